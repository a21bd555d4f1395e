// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The GOST R 34.11-94 step function with SSE2 (key generation and mixing as
// vector shuffles and masks). The 32-bit builds compile only this file for
// SSE2 and run it only where the processor reports it.
#include "../cipher/target.hpp"
#include "hash.hpp"

#if defined(TAVEL_HASH_X86)
// The standard headers are read before the instruction set is switched, so
// none of their inline functions is compiled for SSE2 here; the library's
// that follow are templates and always-inline helpers, none emitted out of
// line: this object defines only the functions below.
#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#if !defined(__SSE2__)
#define TAVEL_HASH_SWITCHED 1
TAVEL_TARGET_BEGIN("sse2")
#endif

#define TAVEL_HASH_SSE2 1
#include "step_impl.hpp"

namespace tavel::hash {

TAVEL_HASH_FORMS(sse2)

}  // namespace tavel::hash

#if defined(TAVEL_HASH_SWITCHED)
TAVEL_TARGET_END
#endif
#endif
