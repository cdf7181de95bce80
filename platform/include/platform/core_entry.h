#pragma once
// The message entry of the core library (zor3d) as the host program calls
// it. The core exports these with C linkage; the host finds them at run
// time (libzor3d.so in the program folder, or the library named by the
// environment variable ZOR_CORE; ZOR_CORE=none runs without a core).
#include "platform/win_types.h"

extern "C" {

// Before the main window exists: the program's command line (the program
// path, optionally quoted, then the arguments), a copy of the command-line
// path (returns its length with the terminating zero), the model to open.
using ZorSetExePathFn = void (*)(const char* command_line);
using ZorSetCmdLinePathFn = int (*)(const char* path);
using ZorSetPathFn = void (*)(const char* model_path);
// The class name of the graphic window ("Zorva-3D_GW").
using GetClassNameGWFn = const char* (*)();
// Every message of the main window (kind 1) and the graphic window (kind 0).
using ZorMPFn = LRESULT (*)(int kind, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Offered every message of the loop first; nonzero when consumed.
using TestUDlgMsgFn = int (*)(MSG* msg);
// After the loop has ended.
using EndAllProcFn = void (*)();
// Optional, for headless runs: the number of command threads started and
// not yet ended, counting a command from the moment its thread is started
// (so that a posted command is never missed). The host runs the next
// script step only when it is 0.
using ZorCommandsRunningFn = int (*)();
// Optional, for headless runs: nonzero while the core still has drawing
// to do (queued repaints and view changes); a picture of the graphic
// window is taken only when it is 0.
using ZorDrawingPendingFn = int (*)();
// Every library the host loads after the core exports one registration
// function (its name is in the host's load table): it registers the
// library's entries with the core and returns nonzero when they are in
// place. The host calls it once, right after loading the library.
using ZorRegisterLibraryFn = int (*)();

}  // extern "C"

// Names of the exports, as the host looks them up.
inline constexpr const char* kZorSetExePath = "ZorSetExePath";
inline constexpr const char* kZorSetCmdLinePath = "ZorSetCmdLinePath";
inline constexpr const char* kZorSetPath = "ZorSetPath";
inline constexpr const char* kGetClassNameGW = "GetClassNameGW";
inline constexpr const char* kZorMP = "ZorMP";
inline constexpr const char* kTestUDlgMsg = "TestUDlgMsg";
inline constexpr const char* kEndAllProc = "EndAllProc";
inline constexpr const char* kZorCommandsRunning = "ZorCommandsRunning";
inline constexpr const char* kZorDrawingPending = "ZorDrawingPending";
