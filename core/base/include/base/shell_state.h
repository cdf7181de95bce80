#pragma once
// The shell state: one instance for the process, read by every module
// through these accessors. The host sets the paths before it creates the
// main window; the window thread writes the rest.
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Host calls made before the main window exists.
// The program path from the host's command line: one leading double quote
// skipped, cut at the next double quote, or at the first blank when the
// line is not quoted.
ZOR3D_API void ZorSetExePath(const char* command_line);
// Keeps a copy of path; returns its length including the terminating zero.
ZOR3D_API int ZorSetCmdLinePath(const char* path);
// The model file to open at start-up.
ZOR3D_API void ZorSetPath(const char* path);

HWND GethWnd();
ZOR3D_API HWND GethWndGW();
HDC GethDC();
ZOR3D_API void SethDC(HDC dc);
HMENU GetMainMenu();
// 0 3D; 1 2D drafting on a work plane entered from 3D; 2 2D-only mode.
ZOR3D_API int IsMode2D();
ZOR3D_API void zor_get_char_met(int* width, int* height);
ZOR3D_API void zor_get_graph_window(int* x0, int* y0, int* width, int* height, int* width2, int* height2);
void GetGWSize(int* width, int* height);
void GetGWRect(int* x, int* y, int* width, int* height);
void GetMainClientSize(int* width, int* height);
ZOR3D_API const char* ZorGetPath();
ZOR3D_API const char* ZorGetExePath();
const char* ZorGetCmdLinePath();
// buffer of at least 260 bytes: the parameter file (utils::param_file_path).
void ZorGetIniPath(char* buffer);
ZOR3D_API void ZorGetTolerance(double* tolerance);
ZOR3D_API void ZorSetTolerance(double tolerance);
int ZorGetMaxVal(int a, int b, int c, int d);
int ZorGetMinVal(int a, int b, int c, int d);
int ZorMaskSet(int value);
ZOR3D_API const char* GetClassNameGW();

}  // extern "C"

namespace zor::shell {

// Largest path the shell keeps (bytes, terminator included).
inline constexpr int kPathSize = 260;

// Writers used by the window thread and the mode switch.
void set_main_window(HWND hwnd);
ZOR3D_API void set_graphic_window(HWND hwnd);
void set_main_menu(HMENU menu);
ZOR3D_API void set_mode(int mode);
void set_main_client_size(int width, int height);
void set_graphic_rect(int x, int y, int width, int height);
ZOR3D_API void set_graphic_size(int width, int height);
void set_char_metrics(int width, int height);
// First-size flag: true until the graphic window's first size message.
bool take_first_size();
// Back to the state at load (tests and a second start of the host).
void reset_state();

}  // namespace zor::shell
