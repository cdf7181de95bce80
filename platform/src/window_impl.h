#pragma once
// Internal state of windows and message queues, shared by the window,
// control, dialog and menu sources of the layer.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/window.h"

namespace plat::win {

struct ThreadQueue;

// A message sent to a window of another thread, waiting to be handled.
struct SentCall {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's queue mutex
  std::exception_ptr error;
  std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  std::chrono::milliseconds interval;
  std::chrono::steady_clock::time_point due;
  TIMERPROC proc;
};

// One per thread that owns windows or sends messages.
struct ThreadQueue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentCall>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quit_code = 0;
  bool alive = true;
  DWORD thread_id = 0;
  int in_send = 0;  // depth of messages being handled for other threads
};

struct ToolEntry {
  HWND window;
  UINT_PTR id;
  std::string text;
  bool callback;
};

struct ListViewItem {
  std::vector<std::string> texts;
  UINT state = 0;
  LPARAM param = 0;
  int image = 0;
};

struct ListViewColumn {
  std::string text;
  int width = 0;
  int fmt = 0;
};

// Values the standard and common controls keep.
struct ControlData {
  int check = 0;
  std::vector<std::string> items;  // list, combo, tab pages
  std::vector<LPARAM> item_data;
  int cursel = -1;
  int pos = 0;
  int min = 0;
  int max = 100;
  int step = 10;
  HWND buddy = nullptr;
  int limit = 0;
  std::vector<int> parts;            // status bar panes: right edges
  std::vector<std::string> part_text;
  std::vector<UINT> part_flags;
  std::vector<TBBUTTON> buttons;     // toolbar
  std::vector<ToolEntry> tools;      // tool tips
  LPARAM image = 0;
  ToolbarBitmap bitmap{nullptr, 0, 0, 0};  // toolbar
  std::vector<ListViewItem> rows;          // list view
  std::vector<ListViewColumn> columns;
  DWORD ex_style = 0;
  int hot = -1;  // list view: the hot item
};

struct Window {
  HWND handle = nullptr;
  std::string class_name;
  WNDPROC proc = nullptr;
  DLGPROC dlgproc = nullptr;
  bool is_dialog = false;
  std::string text;
  HWND parent = nullptr;
  HWND owner = nullptr;
  int id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  bool enabled = true;
  bool visible = false;
  RECT rect{0, 0, 0, 0};  // left, top, right, bottom relative to the parent
  LONG_PTR user_data = 0;
  LONG_PTR msg_result = 0;
  LONG_PTR dlg_user = 0;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  std::vector<HWND> children;
  std::shared_ptr<ThreadQueue> queue;
  DWORD thread_id = 0;
  bool destroying = false;
  // dialogs
  std::string template_name;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  // painting
  bool invalid = false;
  bool paint_queued = false;
  RECT update{0, 0, 0, 0};
  ControlData ctl;
};

// The one lock over every window's data. Never held while a window or
// dialog procedure runs.
std::mutex& lock();
// The window behind a handle, or null (also for a destroyed window).
std::shared_ptr<Window> find(HWND hwnd);
// Runs f on the window's data under the lock; false when there is no window.
bool with(HWND hwnd, const std::function<void(Window&)>& f);

std::shared_ptr<ThreadQueue> current_queue();
DWORD current_thread_id();

// Handles sent messages, then dispatches every posted message (and due
// timer) of the calling thread that is already there; never waits. Thread
// messages (no window) stay queued for the thread's own loop.
void pump_pending();

// Sends WM_COMMAND (code, id) from control to its parent.
void notify_parent_command(HWND control, UINT code);
// Sends WM_NOTIFY from control to its parent with a bare header.
LRESULT notify_parent(HWND control, UINT code);

// Control classes of the layer; registered once before the first lookup.
void register_builtin_classes();
// The proc registered for class_name, or null.
WNDPROC class_proc(const std::string& class_name);

}  // namespace plat::win
