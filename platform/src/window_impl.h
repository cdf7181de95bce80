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
#include "platform/export.h"
#include "platform/resources.h"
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
  // Posted messages; a person's input with the keys held when it was made.
  struct Posted {
    MSG msg;
    DWORD keys = 0;
  };
  std::deque<Posted> posted;
  std::deque<std::shared_ptr<SentCall>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quit_code = 0;
  bool alive = true;
  DWORD thread_id = 0;
  int in_send = 0;  // depth of messages being handled for other threads
  // Keyboard focus and the active window belong to each thread, as
  // keyboard input does; guarded by the window lock.
  HWND focus = nullptr;
  HWND active = nullptr;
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

// What a control shows a person beyond its value (the screen only).
struct ScreenState {
  bool pressed = false;   // a button held down
  bool tracking = false;  // the mouse went down in the control
  int hot = -1;           // the item under the pointer (toolbar button, tab)
  long sel_start = 0;     // edit: the selection, in bytes of the text;
  long sel_end = 0;       //       sel_end is where the caret stands
  int scroll_x = 0;       // edit: pixels scrolled to the left
  int top = 0;            // first line or row shown (edit, lists, list view)
};

// Values the standard and common controls keep.
struct ControlData {
  ScreenState screen;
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
  bool owns_image = false;  // a picture static's own picture, loaded by name
  ToolbarBitmap bitmap{nullptr, 0, 0, 0};  // toolbar
  std::vector<ListViewItem> rows;          // list view
  std::vector<ListViewColumn> columns;
  DWORD ex_style = 0;
  int hot = -1;  // list view: the hot item
};

struct Window {
  HWND handle = nullptr;
  std::string class_name;
  UINT class_style = 0;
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
  RECT rect{0, 0, 0, 0};  // left, top, right, bottom relative to the parent's client area
  // Widths of the frame, caption and menu bar around the client area
  // (left, top, right, bottom); none headless (see plat::screen::look).
  RECT frame{0, 0, 0, 0};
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
// messages (no window) stay queued for the thread's own loop. With a
// dialog, its messages and its controls' go through the dialog's keys, as
// its modal loop takes them (a Tab a person typed while it started moves
// the focus).
void pump_pending(HWND dialog = nullptr);

// Sends WM_COMMAND (code, id) from control to its parent.
void notify_parent_command(HWND control, UINT code);
// Sends WM_NOTIFY from control to its parent with a bare header.
LRESULT notify_parent(HWND control, UINT code);

// Messages of the layer to a window's own thread, carried out there
// before any window procedure sees them (the screen's requests).
constexpr UINT kFirstLayerRequest = 0x03F0;
constexpr UINT kLastLayerRequest = 0x03FE;
constexpr UINT kDestroyRequest = 0x03FE;
constexpr UINT kFocusRequest = 0x03FD;  // the window takes its thread's focus
using LayerRequestFn = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
// The screen's handler of requests kFirstLayerRequest .. kDestroyRequest - 1.
void set_layer_request_handler(LayerRequestFn fn);

// Sends a message that carries no pointer and waits at most timeout_ms
// for the answer (the display asks windows this way and never hangs on a
// busy thread); false when no answer came.
bool send_with_timeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, int timeout_ms, LRESULT* result);

// The client rectangle of a window in screen coordinates.
RECT client_screen_rect(HWND hwnd);
// Top-level windows from the bottom to the top of the stack.
ZORPLATFORM_API std::vector<HWND> top_level_order();
// Puts a top-level window on top of the others.
void raise_window(HWND hwnd);
// The keyboard focus of a thread (null when it has none).
ZORPLATFORM_API HWND focus_of_thread(DWORD thread_id);
// A person's input is posted with the mouse buttons and modifier keys held
// when it was made (MK_ flags, kInputAlt); the thread that takes it sees
// them in GetKeyState from then on, as a thread reads its keyboard state
// with its input, however long ago the keys came up.
constexpr DWORD kInputKeysValid = 0x80000000u;
constexpr DWORD kInputAlt = 0x100;
BOOL post_input(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD keys);
// The keys of the last input this thread took; 0 before any.
DWORD input_keys_of_thread();
// Works out a window's frame again (style or menu changed); the client
// size it leaves is told to the window with WM_SIZE when it changed.
void frame_changed(HWND hwnd);
// The frame widths a top-level window of this style gets on the screen.
RECT frame_for(HWND hwnd, DWORD style, bool has_menu);

// A dialog and its controls from a template (dialog units made pixels on
// the screen); WM_INITDIALOG sent, the first field focused, the dialog
// shown. Null when the window cannot be made.
HWND create_dialog_from(const res::DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM init, bool modal);
RECT dialog_units_to_pixels(RECT box);
// The modal loop of a dialog a person answers: messages of the calling
// thread until the dialog ends (a quit message ends it with IDCANCEL and
// is kept for the thread's own loop).
void run_person_modal(HWND dlg);
// The keyboard of a dialog on the screen: Tab and Shift+Tab between the
// controls, Enter the default button, Esc Cancel, the arrows within a
// group of radio buttons, Space a focused button. True when it took the
// message.
bool dialog_navigation(HWND dlg, const MSG& msg);

// The classes of the layer's controls, for their behaviour on the screen.
enum class ControlClass { Button, Edit, Static, ListBox, ComboBox, Tab, Progress, UpDown, Trackbar, StatusBar, Toolbar, ToolTips, ListView, Dialog };
// On the screen a control paints itself and takes the person's mouse and
// keys; everything else goes to its own (headless) procedure, after which
// it is painted again.
LRESULT screen_control(ControlClass kind, WNDPROC own, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Control classes of the layer; registered once before the first lookup.
void register_builtin_classes();
// The proc registered for class_name, or null.
WNDPROC class_proc(const std::string& class_name);
UINT class_style(const std::string& class_name);

}  // namespace plat::win
