// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Windows module entry: only turns off the per-thread notifications.
#if defined(_WIN32)
#  include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
#endif
