// Placeholders until the functions of this subsystem land; delete entries as they do.
#include "tavel.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_TestCryptoFunctions_(void) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_TestSignFunctions_(int32_t) { return 1; }

}  // extern "C"
