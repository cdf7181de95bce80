#pragma once
// Threads, events, critical sections and waits, Win32-shaped, over the
// C++ standard library.
#include "platform/win_types.h"

DWORD GetCurrentThreadId();
DWORD GetTickCount();
void Sleep(DWORD ms);
