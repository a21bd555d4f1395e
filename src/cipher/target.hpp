// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Switching the instruction set of the functions that follow, for the files
// that hold one kernel each: TAVEL_TARGET_BEGIN("avx2") ... TAVEL_TARGET_END.
// Headers read before the switch keep the build's own instruction set.
#pragma once

#define TAVEL_PRAGMA(...) _Pragma(#__VA_ARGS__)
#if defined(__clang__)
#define TAVEL_TARGET_BEGIN(isa) \
    TAVEL_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define TAVEL_TARGET_END TAVEL_PRAGMA(clang attribute pop)
#else
#define TAVEL_TARGET_BEGIN(isa) TAVEL_PRAGMA(GCC push_options) TAVEL_PRAGMA(GCC target(isa))
#define TAVEL_TARGET_END TAVEL_PRAGMA(GCC pop_options)
#endif
