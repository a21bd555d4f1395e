// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
/* A DLL that does nothing but what tavel.dll's entry point may do, linked the
 * same way: the load test's baseline for what the loader itself allocates. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

__declspec(dllexport) int control_dll_marker(void) { return 1; }
