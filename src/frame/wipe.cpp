// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The wipe for compilers without GNU inline assembly (others use the inline
// form in frame.hpp).
#include "frame.hpp"

#if !defined(__GNUC__) && !defined(__clang__)
#  if defined(_WIN32)
#    include <windows.h>
#  endif

namespace tavel {

void wipe(void *p, std::size_t n) noexcept {
#  if defined(_WIN32)
    SecureZeroMemory(p, n);
#  else
    auto *v = static_cast<volatile unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i) v[i] = 0;
#  endif
}

}  // namespace tavel
#endif
