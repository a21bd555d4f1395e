// A zeroing that survives optimisation: a plain memset followed by a
// compiler barrier that claims to read the memory, so the stores cannot be
// removed as dead. Full speed, unlike a byte loop through a volatile pointer.
#include "frame.hpp"

#if defined(_MSC_VER)
#  include <windows.h>
#endif

namespace tavel {

void wipe(void *p, std::size_t n) noexcept {
    if (n == 0) return;
#if defined(_MSC_VER)
    SecureZeroMemory(p, n);
#else
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
#endif
}

}  // namespace tavel
