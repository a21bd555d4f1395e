// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The refusal of a degenerate secret or result, out of line so that its one
// branch is a single, named place (the constant-time check allows it here).
#include "frame.hpp"

namespace tavel {

__attribute__((noinline)) int status_if_zero(uint32_t acc, int status) noexcept {
    // A real branch, so each path returns a constant rather than a value
    // computed from acc.
    if (acc == 0) {
        __asm__ __volatile__("");
        return status;
    }
    return TAVEL_OK;
}

}  // namespace tavel
