#pragma once
// Opening a document with the desktop's program for it, Win32-shaped. A
// person's desktop gets the document through xdg-open, started directly
// with the document's full path as its one argument (no shell sees it);
// headless the UI driver answers the request (an "open" answer naming the
// document), and a request it holds no answer for fails at once.
#include "platform/win_types.h"

// Results of 32 and below are failures, as the system's callers test them.
constexpr int SE_ERR_FNF = 2;       // no such regular file
constexpr int SE_ERR_NOASSOC = 31;  // no program opens it, or a verb other than "open"
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_OPENED = 42;

// verb: "open" or null; parameters and folder must be null or empty (a
// document takes none). The value is a number, as the system's returns it.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters, const char* folder,
                        int show);
