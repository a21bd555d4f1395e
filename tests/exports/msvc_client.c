// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
/*
 * A client built the MSVC way (clang for i686-pc-windows-msvc, linked by
 * lld-link with /SAFESEH against tavel.lib made from the module definition):
 * it calls the library through the import library and reports through its
 * exit status. No C run time: it declares the three kernel32 functions it uses.
 */
#include "tavel.h"

typedef void *HANDLE;
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE, const void *, unsigned long, unsigned long *,
                                              void *);

static void say(const char *s) {
    unsigned long n = 0, len = 0;
    while (s[len]) ++len;
    WriteFile(GetStdHandle((unsigned long)-11), s, len, &n, 0);
}

void client_main(void) {
    unsigned bad = 0;
    if (htonl(0x01020304u) != 0x04030201u) ++bad;
    if (Tavel_TestCryptoFunctions_() != 0) ++bad;
    if (Tavel_TestSignFunctions_(64) != 0) ++bad;
    say(bad == 0 ? "ok   MSVC-linked client: htonl and both self tests\n"
                 : "FAIL MSVC-linked client\n");
    ExitProcess(bad);
}
