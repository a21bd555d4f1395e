// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
/*
 * Loads the shared library at run time and resolves every exported name:
 * on Windows by name and by ordinal (both must give the same address), on
 * other systems by name through dlsym, checking that the symbol comes from
 * the library itself and not from another module (htonl, htons). htonl and
 * htons are also called through the resolved addresses.
 * Usage: tavel_loader PATH-TO-LIBRARY
 */
#if !defined(_WIN32)
#  define _GNU_SOURCE /* dladdr */
#endif
#include <stdio.h>
#include <stdint.h>
#include <string.h>

#include "tavel_exports.h"

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

#define COUNT (sizeof tavel_exports / sizeof tavel_exports[0])

/* Calls the byte swaps through the resolved addresses, with the calling
 * convention of the header (cdecl), and checks their results. */
#if defined(_WIN32)
#  define LOADER_CDECL __cdecl
#else
#  define LOADER_CDECL
#endif
typedef uint32_t(LOADER_CDECL *swap32_fn)(uint32_t);
typedef uint16_t(LOADER_CDECL *swap16_fn)(uint32_t); /* a 32-bit slot of which the low half is read */

static unsigned check_calls(const char *how, swap32_fn swap32, swap16_fn swap16) {
    unsigned bad = 0;
    if (!swap32 || swap32(0x01020304u) != 0x04030201u) {
        printf("FAIL htonl %s\n", how);
        ++bad;
    }
    if (!swap16 || swap16(0xABCD1234u) != 0x3412u) {
        printf("FAIL htons %s\n", how);
        ++bad;
    }
    return bad;
}

int main(int argc, char **argv) {
    unsigned i, failures = 0;
    if (argc != 2) {
        fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
#if defined(_WIN32)
    {
        HMODULE lib = LoadLibraryA(argv[1]);
        if (!lib) {
            fprintf(stderr, "LoadLibrary(%s) failed: %lu\n", argv[1], (unsigned long)GetLastError());
            return 1;
        }
        for (i = 0; i < COUNT; ++i) {
            FARPROC by_name = GetProcAddress(lib, tavel_exports[i].name);
            FARPROC by_ordinal =
                GetProcAddress(lib, MAKEINTRESOURCEA((WORD)tavel_exports[i].ordinal));
            if (!by_name || !by_ordinal || by_name != by_ordinal) {
                printf("FAIL %s @%u: by name %p, by ordinal %p\n", tavel_exports[i].name,
                       tavel_exports[i].ordinal, (void *)(size_t)by_name,
                       (void *)(size_t)by_ordinal);
                ++failures;
            }
        }
        /* One past the last ordinal resolves to nothing. */
        if (GetProcAddress(lib, MAKEINTRESOURCEA((WORD)(COUNT + 1)))) {
            printf("FAIL ordinal %u resolves\n", (unsigned)(COUNT + 1));
            ++failures;
        }
        failures += check_calls("by name", (swap32_fn)(void (*)(void))GetProcAddress(lib, "htonl"),
                                (swap16_fn)(void (*)(void))GetProcAddress(lib, "htons"));
        failures += check_calls("by ordinal",
                                (swap32_fn)(void (*)(void))GetProcAddress(lib, MAKEINTRESOURCEA(73)),
                                (swap16_fn)(void (*)(void))GetProcAddress(lib, MAKEINTRESOURCEA(74)));
        FreeLibrary(lib);
    }
#else
    {
        void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        Dl_info self;
        memset(&self, 0, sizeof self);
        if (!lib) {
            fprintf(stderr, "dlopen(%s) failed: %s\n", argv[1], dlerror());
            return 1;
        }
        for (i = 0; i < COUNT; ++i) {
            void *sym = dlsym(lib, tavel_exports[i].name);
            Dl_info info;
            if (!sym || !dladdr(sym, &info) || !info.dli_fname) {
                printf("FAIL %s does not resolve\n", tavel_exports[i].name);
                ++failures;
                continue;
            }
            /* The first name (Tavel_FillByRandom_) fixes which module is ours. */
            if (i == 0) self = info;
            if (info.dli_fbase != self.dli_fbase) {
                printf("FAIL %s resolves into %s\n", tavel_exports[i].name, info.dli_fname);
                ++failures;
            }
        }
        {
            union { void *p; swap32_fn f; } s32;
            union { void *p; swap16_fn f; } s16;
            s32.p = dlsym(lib, "htonl");
            s16.p = dlsym(lib, "htons");
            failures += check_calls("by name", s32.f, s16.f);
        }
        dlclose(lib);
    }
#endif
    if (failures) {
        printf("%u failures over %u names\n", failures, (unsigned)COUNT);
        return 1;
    }
    printf("%u names resolve\n", (unsigned)COUNT);
    return 0;
}
