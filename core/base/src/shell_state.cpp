/*
 * Keeps the session's shared shell state: the program, command line and model paths, and the
 * window handles, sizes, mode and tolerance. Setters fill it and plain C getters hand it out. Path
 * writes take a mutex, while the window values are separate atomics that are read without a lock.
 * ZorSetPath touches both groups, because the model's extension can switch the mode.
 */
#include "base/shell_state.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/messages.h"
#include "base/session_states.h"
#include "utils/program_path.h"

namespace zor::shell {
namespace {

// Paths are written by the host before the main window exists and read by
// every thread afterwards; the lock keeps a reader from seeing half a copy.
struct Paths {
  std::mutex mutex;
  char exe[kPathSize] = {};
  char cmd_line[kPathSize] = {};
  char model[kPathSize] = {};
};

Paths& paths() { return zor::base::session_state<Paths>(); }

// Each field is atomic by itself. A width and its height are two separate stores, not one step.
struct Windows {
  std::atomic<HWND> main{nullptr};
  std::atomic<HWND> graphic{nullptr};
  std::atomic<HDC> dc{nullptr};
  std::atomic<HMENU> menu{nullptr};
  // Starts at 0 and becomes 2 when ZorSetPath meets a DET file; IsMode2D returns this number
  // itself, not just 0 or 1.
  std::atomic<int> mode{0};
  std::atomic<int> client_w{0}, client_h{0};
  std::atomic<int> gw_x{1}, gw_y{0}, gw_w{0}, gw_h{0};
  std::atomic<int> char_w{8}, char_h{16};
  std::atomic<bool> first_size{true};
  std::atomic<double> tolerance{0.01};
};

// Read by every call that draws or asks for a window.
Windows& win() { return zor::base::cached_session_state<Windows>(); }

void copy_path(char* dst, std::string_view src) { plat::copy_bounded(src, dst, kPathSize); }

}  // namespace

void set_main_window(HWND hwnd) { win().main = hwnd; }
void set_graphic_window(HWND hwnd) { win().graphic = hwnd; }
void set_main_menu(HMENU menu) { win().menu = menu; }
void set_mode(int mode) { win().mode = mode; }
void set_main_client_size(int width, int height) {
  win().client_w = width;
  win().client_h = height;
}
void set_graphic_rect(int x, int y, int width, int height) {
  win().gw_x = x;
  win().gw_y = y;
  win().gw_w = width;
  win().gw_h = height;
}
void set_graphic_size(int width, int height) {
  win().gw_w = width;
  win().gw_h = height;
}
void set_char_metrics(int width, int height) {
  win().char_w = width;
  win().char_h = height;
}
// The exchange reads and clears the flag in one step, so a single caller gets true until
// reset_state sets it again.
bool take_first_size() { return win().first_size.exchange(false); }

// Puts back the starting values, except the character size, which stays as last set. A zero first
// byte is enough to make each path an empty string.
void reset_state() {
  Windows& w = win();
  w.main = nullptr;
  w.graphic = nullptr;
  w.dc = nullptr;
  w.menu = nullptr;
  w.mode = 0;
  w.client_w = w.client_h = 0;
  w.gw_x = 1;
  w.gw_y = w.gw_w = w.gw_h = 0;
  w.first_size = true;
  w.tolerance = 0.01;
  std::lock_guard lock(paths().mutex);
  paths().exe[0] = paths().cmd_line[0] = paths().model[0] = 0;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void ZorSetExePath(const char* command_line) {
  // The utility library keeps the program path for every deliverable; the
  // shell keeps its own bounded copy for the C exports.
  utils::set_exe_path(command_line);
  // Read back from the library, so the shell's copy holds the path as the library keeps it and not
  // the raw command line.
  const std::string exe = utils::exe_path_as_set();
  std::lock_guard lock(paths().mutex);
  copy_path(paths().exe, exe);
}

// Returns the length of the given path plus its terminator, even if the stored copy was cut:
// "a.prt" gives 6 and null gives 1.
int ZorSetCmdLinePath(const char* path) {
  std::string_view s = path ? path : "";
  std::lock_guard lock(paths().mutex);
  copy_path(paths().cmd_line, s);
  return static_cast<int>(s.size()) + 1;
}

// Stores the model path, completing a bare name with the current folder. "part.det " loses its
// trailing space, becomes part.det in the current folder and sets mode 2.
void ZorSetPath(const char* path) {
  std::string p = path ? path : "";
  while (!p.empty() && p.back() == ' ') p.pop_back();
  // The colon counts as a separator, so "C:part.det" has the folder "C:" and is stored as given.
  size_t sep = p.find_last_of("\\/:");
  std::string folder = sep == std::string::npos ? std::string{} : p.substr(0, sep + 1);
  std::string file = sep == std::string::npos ? p : p.substr(sep + 1);
  if (folder.empty()) {
    // A bare name lies in the current folder; no name at all is "UNTITLED".
    size_t dot = file.rfind('.');
    // A name that is only an extension keeps it: ".det" becomes "UNTITLED.det", so the mode test
    // below still sees DET.
    if (dot == 0 || file.empty()) file = "UNTITLED" + (dot == std::string::npos ? std::string{} : file.substr(dot));
    // With an error code the call does not throw; on failure the folder is empty and the bare name
    // is stored.
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    p = (cwd / file).string();
  }
  size_t dot = file.rfind('.');
  std::string ext = dot == std::string::npos ? std::string{} : file.substr(dot + 1);
  // toupper is undefined for negative values, so each char passes through unsigned char first.
  for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Other extensions leave the mode as it was; they do not set it back to 0.
  if (ext == "DET") win().mode = 2;
  std::lock_guard lock(paths().mutex);
  copy_path(paths().model, p);
}

HWND GethWnd() { return win().main; }
HWND GethWndGW() { return win().graphic; }
HDC GethDC() { return win().dc; }
void SethDC(HDC dc) { win().dc = dc; }
HMENU GetMainMenu() { return win().menu; }
int IsMode2D() { return win().mode; }

void zor_get_char_met(int* width, int* height) {
  if (width) *width = win().char_w;
  if (height) *height = win().char_h;
}

// Gives the graphic window in its own coordinates, so the origin is 0,0 and the same size fills
// both pairs. GetGWRect gives the stored position instead. Null pointers are skipped.
void zor_get_graph_window(int* x0, int* y0, int* width, int* height, int* width2, int* height2) {
  int w = win().gw_w, h = win().gw_h;
  if (x0) *x0 = 0;
  if (y0) *y0 = 0;
  if (width) *width = w;
  if (height) *height = h;
  if (width2) *width2 = w;
  if (height2) *height2 = h;
}

void GetGWSize(int* width, int* height) {
  if (width) *width = win().gw_w;
  if (height) *height = win().gw_h;
}

void GetGWRect(int* x, int* y, int* width, int* height) {
  if (x) *x = win().gw_x;
  if (y) *y = win().gw_y;
  if (width) *width = win().gw_w;
  if (height) *height = win().gw_h;
}

void GetMainClientSize(int* width, int* height) {
  if (width) *width = win().client_w;
  if (height) *height = win().client_h;
}

// These three return the session's own buffers, not copies, so the text changes with the next set
// call. Copy it to keep it.
const char* ZorGetPath() { return paths().model; }
const char* ZorGetExePath() { return paths().exe; }
const char* ZorGetCmdLinePath() { return paths().cmd_line; }

// The buffer must have room for kPathSize characters.
void ZorGetIniPath(char* buffer) {
  if (buffer) plat::copy_bounded(utils::param_file_path(), buffer, kPathSize);
}

void ZorGetTolerance(double* tolerance) {
  if (tolerance) *tolerance = win().tolerance;
}
void ZorSetTolerance(double tolerance) { win().tolerance = tolerance; }

// Only the last two arguments count: (5, 9, 3, 3) gives 1 and (5, 9, 3, 4) gives 0.
int ZorGetMaxVal(int, int, int c, int d) { return c == d ? 1 : 0; }
int ZorGetMinVal(int, int, int c, int d) { return c == d ? 1 : 0; }
// Flips the low 16 bits and leaves the higher ones: 0x00F0 gives 0xFF0F, and a second call gives
// 0x00F0 back.
int ZorMaskSet(int value) { return value ^ 0xFFFF; }
const char* GetClassNameGW() { return "Zorva-3D_GW"; }

}  // extern "C"
