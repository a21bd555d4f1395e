// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
/*
 * Loads tavel.dll and checks what loading it does: the image has no TLS
 * directory, DisableThreadLibraryCalls succeeds on its handle (it fails for
 * modules with static TLS), and loading it allocates nothing on the process's
 * heaps beyond what the loader allocates for a DLL that runs nothing (the
 * control DLL, loaded first and measured the same way). Then one call proves
 * the library works without any start-up of its own.
 * Usage: tavel_dll_load PATH-TO-tavel.dll PATH-TO-control.dll
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "tavel.h"

/* Bytes in use on every heap of the process. */
static SIZE_T heap_bytes(void) {
    HANDLE heaps[64];
    DWORD n = GetProcessHeaps(64, heaps);
    SIZE_T total = 0;
    for (DWORD i = 0; i < n && i < 64; ++i) {
        PROCESS_HEAP_ENTRY e;
        memset(&e, 0, sizeof e);
        if (!HeapLock(heaps[i])) continue;
        while (HeapWalk(heaps[i], &e))
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += e.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

static const IMAGE_NT_HEADERS *nt_headers(HMODULE m) {
    const unsigned char *base = (const unsigned char *)m;
    const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
    return (const IMAGE_NT_HEADERS *)(base + dos->e_lfanew);
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s TAVEL_DLL CONTROL_DLL\n", argv[0]);
        return 2;
    }
    int bad = 0;
    /* The system DLLs tavel.dll imports are loaded first: their own start-up
     * is theirs, not the library's. Then a first load of the control DLL warms
     * up the loader's lazily created structures. */
    static const char *const system_dlls[] = {"kernel32.dll", "msvcrt.dll", "bcrypt.dll"};
    for (unsigned i = 0; i < sizeof system_dlls / sizeof system_dlls[0]; ++i)
        if (!LoadLibraryA(system_dlls[i])) {
            printf("FAIL cannot load %s\n", system_dlls[i]);
            return 1;
        }
    HMODULE warm = LoadLibraryA(argv[2]);
    if (!warm) {
        printf("FAIL cannot load %s (%lu)\n", argv[2], (unsigned long)GetLastError());
        return 1;
    }
    FreeLibrary(warm);

    SIZE_T h0 = heap_bytes();
    HMODULE control = LoadLibraryA(argv[2]);
    SIZE_T h1 = heap_bytes();
    HMODULE tavel = LoadLibraryA(argv[1]);
    SIZE_T h2 = heap_bytes();
    if (!control || !tavel) {
        printf("FAIL cannot load the DLLs (%lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    long control_cost = (long)(h1 - h0), tavel_cost = (long)(h2 - h1);
    /* The loader's bookkeeping grows with the module's name and import list:
     * a few hundred bytes apart; a run-time start-up costs kilobytes. */
    if (tavel_cost > control_cost + 1024) {
        printf("FAIL loading tavel.dll allocated %ld bytes on the heap (a DLL that runs "
               "nothing: %ld)\n", tavel_cost, control_cost);
        bad = 1;
    } else {
        printf("ok   heap growth at load: %ld bytes (control DLL %ld)\n", tavel_cost, control_cost);
    }

    const IMAGE_NT_HEADERS *nt = nt_headers(tavel);
    const IMAGE_DATA_DIRECTORY *tls = &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    if (tls->VirtualAddress != 0 || tls->Size != 0) {
        printf("FAIL the image has a TLS directory\n");
        bad = 1;
    } else {
        printf("ok   no TLS directory\n");
    }
    if (!DisableThreadLibraryCalls(tavel)) {
        printf("FAIL DisableThreadLibraryCalls on tavel.dll: error %lu\n",
               (unsigned long)GetLastError());
        bad = 1;
    } else {
        printf("ok   DisableThreadLibraryCalls succeeds\n");
    }

    typedef int(TAVEL_CALL * selftest_fn)(void);
    selftest_fn selftest = (selftest_fn)(void (*)(void))GetProcAddress(tavel, "Tavel_TestCryptoFunctions_");
    if (!selftest || selftest() != 0) {
        printf("FAIL Tavel_TestCryptoFunctions_ in the freshly loaded DLL\n");
        bad = 1;
    } else {
        printf("ok   the cipher self test passes with nothing run at load\n");
    }
    FreeLibrary(tavel);
    FreeLibrary(control);
    return bad;
}
