// The editor's main window: start-up, layout, the component's
// notifications, the commands and their states, and the title.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "styling.h"
#include "utils/text_buffer_window.h"

namespace zsledit {
namespace {

using namespace utils::edit_msg;

constexpr const char* kMainClass = "ZSLEditorWnd";

// Stacks the toolbar above the component. The toolbar keeps its height and takes the full width;
// when it is hidden, top stays 0 and the component fills the client area. The null checks allow a
// call before the children exist.
void layout() {
  Editor& e = editor();
  RECT c;
  GetClientRect(e.main, &c);
  int top = 0;
  if (e.toolbar_visible && e.toolbar) {
    RECT t;
    GetWindowRect(e.toolbar, &t);
    top = t.bottom - t.top;
    MoveWindow(e.toolbar, 0, 0, c.right, top, TRUE);
  }
  if (e.component_window) MoveWindow(e.component_window, 0, top, c.right, c.bottom - top, TRUE);
  InvalidateRect(e.main, nullptr, TRUE);
}

HWND make_toolbar(HWND parent) {
  const struct {
    int id;
    // Index of the button's image; -1 marks a separator, which also has id 0. The other ids are
    // the ones command handles, so a click takes the same path as the menu item.
    int picture;
  } buttons[] = {{0, -1}, {101, 6}, {102, 7}, {106, 8}, {0, -1}, {203, 0}, {204, 1}, {205, 2}, {206, 5}, {0, -1}, {201, 3}, {202, 4}};
  std::vector<TBBUTTON> b;
  for (const auto& x : buttons) {
    TBBUTTON t{};
    t.iBitmap = x.picture < 0 ? 0 : x.picture;
    t.idCommand = x.id;
    t.fsState = TBSTATE_ENABLED;
    t.fsStyle = x.id == 0 ? TBSTYLE_SEP : TBSTYLE_BUTTON;
    b.push_back(t);
  }
  return CreateToolbarEx(parent, WS_CHILD | WS_VISIBLE, kToolbarId, 15, nullptr, 0, b.data(), int(b.size()), 100, 24, 16,
                         16, sizeof(TBBUTTON));
}

void on_create(HWND h) {
  Editor& e = editor();
  // Set here and not after CreateWindowExA returns, because messages handled during creation
  // already use e.main.
  e.main = h;
  e.component_window = CreateWindowExA(0, utils::kTextBufferClass, "Editor Control window", WS_CHILD | WS_VISIBLE, 0, 0,
                                       100, 100, h, reinterpret_cast<HMENU>(static_cast<intptr_t>(kComponentId)),
                                       nullptr, nullptr);
  if (!e.component_window) fatal("Can't create editing control");
  e.toolbar = make_toolbar(h);
  if (!e.toolbar) fatal("Can't create toolbar");
  ShowWindow(e.toolbar, e.toolbar_visible ? SW_SHOW : SW_HIDE);
  // From here on e.sci calls the component through this function and pointer. They belong to the
  // component window, so e.sci must not be used once that window is gone.
  e.sci = Component(reinterpret_cast<DirectFunction>(SendMessageA(e.component_window, kGetDirectFunction, 0, 0)),
                    reinterpret_cast<void*>(SendMessageA(e.component_window, kGetDirectPointer, 0, 0)));
  SetupEditorStyles(e.sci);
}

void on_notify(const utils::TextBufferNotify& r) {
  Editor& e = editor();
  using N = utils::EditNotification;
  switch (r.n.code) {
    case N::StyleNeeded: {
      // Styling is widened to whole lines. If lines start at 0, 10 and 20, styling has reached 13
      // and position 15 is needed, the range is 10 to 20. The max below keeps the end from falling
      // short of the requested position when there is no following line start.
      const long start = e.sci(kPositionFromLine, WPARAM(e.sci(kLineFromPosition, WPARAM(e.sci(kGetEndStyled)))));
      const long end = e.sci(kPositionFromLine, WPARAM(e.sci(kLineFromPosition, WPARAM(r.n.position)) + 1));
      UpdateFolding(e.sci, e.scanner, e.api, start, std::max(end, long(r.n.position)));
      break;
    }
    case N::CharAdded:
      if (r.n.ch == '\n' && e.auto_indent) AutoIndent(e.sci);
      if (r.n.ch == '(') ShowCallTip(e.sci, e.api, e.sci(kGetCurrentPos));
      if (r.n.ch == ')' && e.sci(kCallTipActive)) e.sci(kCallTipCancel);
      break;
    case N::SavePointReached:
    case N::SavePointLeft:
      // The flag follows the component's save point, so undoing back to the saved text clears it
      // again.
      e.modified = r.n.code == N::SavePointLeft;
      update_command_states();
      update_title();
      break;
    case N::UpdateUi: update_command_states(); break;
    case N::MarginClick: e.sci(kToggleFold, WPARAM(e.sci(kLineFromPosition, WPARAM(r.n.position)))); break;
    default: break;
  }
}

LRESULT main_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Editor& e = editor();
  switch (m) {
    case WM_CREATE: on_create(h); return 0;
    case WM_SIZE: layout(); update_command_states(); return 0;
    case WM_SETFOCUS:
      if (e.component_window) SetFocus(e.component_window);
      update_command_states();
      return 0;
    case WM_COMMAND: command(LOWORD(w)); return 0;
    case WM_NOTIFY:
      // Only the component's notifications have this layout. Those from the toolbar arrive here
      // too, and must not be read through the cast.
      if (w == kComponentId) on_notify(*reinterpret_cast<const utils::TextBufferNotify*>(l));
      return 0;
    case WM_CLOSE:
      // DefWindowProcA would destroy the window without asking, so this message is handled here;
      // after a cancelled question the window simply stays.
      if (ask_to_save()) DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      // Saving here rather than in WM_CLOSE also covers a direct DestroyWindow, as main does after
      // a script. It must happen before the child windows go.
      write_settings();
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(h, m, w, l);
  }
}

// The menu item and the toolbar button share one id, so a single call keeps both in step.
void enable(int id, bool on) {
  Editor& e = editor();
  EnableMenuItem(GetMenu(e.main), UINT(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  if (e.toolbar) SendMessageA(e.toolbar, TB_ENABLEBUTTON, WPARAM(id), on);
}

void check(int id, bool on) { CheckMenuItem(GetMenu(editor().main), UINT(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }

// The check mark holds the option's state: write_file reads it back from the menu for 40001.
void toggle_check(int id) {
  HMENU menu = GetMenu(editor().main);
  check(id, !(GetMenuState(menu, UINT(id), MF_BYCOMMAND) & MF_CHECKED));
}

}  // namespace

// The one Editor is built on the first call and lives until the program exits. Window and dialog
// procedures reach their state through it.
Editor& editor() {
  static Editor e;
  return e;
}

// Can be called before any window exists, so the box has no owner. The message goes to stderr
// first because the box waits for an answer. main clears errno at the start, so an earlier value
// can't become the exit code.
[[noreturn]] void fatal(const char* message) {
  // The system's last error, or 1: a fatal end is never reported as success.
  const int code = errno != 0 ? errno : 1;
  char caption[32];
  std::snprintf(caption, sizeof caption, "error %d", code);
  std::fprintf(stderr, "%s: %s\n", caption, message);
  MessageBoxA(nullptr, message, caption, MB_OK | MB_ICONERROR);
  std::fflush(stdout);
  std::exit(code);
}

// Quotes appear only around a real path. Without one the name follows the script type. The save
// question uses the same text as the title.
std::string title_name() {
  Editor& e = editor();
  if (e.path) return "\"" + *e.path + "\"";
  return e.script_type == 0 ? "untitled.zsl" : e.script_type == 1 ? "untitled.pss" : "untitled";
}

void update_title() { SetWindowTextA(editor().main, (title_name() + (editor().modified ? "*" : "")).c_str()); }

void update_command_states() {
  Editor& e = editor();
  // Size and focus messages can arrive while the window is being created, before on_create has
  // filled e.sci.
  if (!e.sci) return;
  const bool selection = e.sci(kGetSelectionStart) != e.sci(kGetSelectionEnd);
  enable(203, selection);
  enable(204, selection);
  enable(106, e.modified);
  enable(201, e.sci(kCanUndo) != 0);
  enable(202, e.sci(kCanRedo) != 0);
  enable(205, e.sci(kCanPaste) != 0);
  check(503, e.toolbar_visible);
  check(1002, e.auto_indent);
}

// The order matters: menu and accelerators come from the resources, and the component's class must
// be registered before the main window is created, because WM_CREATE makes the component during
// that call. Each failure ends the program through fatal, so the function returns only true.
bool create_editor_window(HINSTANCE instance) {
  Editor& e = editor();
  e.resources = plat::res::instance("zsledtrc");
  if (!plat::res::find_menu("WIN95", "zsledtrc")) fatal("Can't open zsleditrc.dll");
  e.accelerators = LoadAcceleratorsA(e.resources, "ACCELS");
  if (!e.accelerators) fatal("Can't load accelerators table");
  if (!utils::register_text_buffer_class(instance)) fatal("Can't open scintill.dll");
  WNDCLASSA wc{};
  wc.lpfnWndProc = main_proc;
  wc.hInstance = instance;
  wc.lpszClassName = kMainClass;
  if (!RegisterClassA(&wc)) fatal("Can't register class");
  HWND h = CreateWindowExA(0, kMainClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, LoadMenuA(e.resources, "WIN95"), instance, nullptr);
  if (!h) fatal("Main window creation failed");
  layout();
  return true;
}

// Menu, toolbar, accelerators and script steps all arrive here through WM_COMMAND. Cases that
// break refresh the command states and the title below; those that return skip this.
void command(int id) {
  Editor& e = editor();
  switch (id) {
    case 101:
      // Asked before anything is touched, so a cancelled question leaves document and path intact.
      if (!ask_to_save()) return;
      e.path.reset();
      e.sci(kClearAll);
      e.sci(kSetSavePoint);
      // Without this, undo could bring the previous document's text back into the new one.
      e.sci(kEmptyUndoBuffer);
      break;
    case 102: {
      if (!ask_to_save()) return;
      char path[1024] = {};
      OPENFILENAMEA ofn{};
      ofn.lStructSize = sizeof ofn;
      ofn.hwndOwner = e.main;
      ofn.lpstrFilter = e.script_type == 1   ? "Post processor *.pss\0*.pss\0All files *.*\0*.*\0"
                        : e.script_type == 0 ? "Zorva scripts *.zsl\0*.zsl;\0All files *.*\0*.*\0"
                                             : "All files *.*\0*.*\0";
      ofn.lpstrFile = path;
      ofn.nMaxFile = sizeof path;
      ofn.Flags = OFN_HIDEREADONLY;
      if (GetOpenFileNameA(&ofn)) open_file(path);
      break;
    }
    case 106: save(); break;
    case 110: save_as(); break;
    case 201: e.sci(kUndo); break;
    case 202: e.sci(kRedo); break;
    case 203: e.sci(kCut); break;
    case 204: e.sci(kCopy); break;
    case 205: e.sci(kPaste); break;
    case 206: SetFocus(e.component_window), e.sci(kClear); break;
    case 207: SetFocus(e.component_window), e.sci(kSelectAll); break;
    case 210: find_dialog(false); break;
    case 211: FindNext(e.sci, e.search); break;
    case 216: find_dialog(true); break;
    case 233: CompleteWord(e.sci, e.api); break;
    case 500: IndentLines(e.sci); break;
    case 501: UnindentLines(e.sci); break;
    case 502: {
      // The current width decides: 0 means hidden, so the numbers are switched on with width 30.
      // read_settings uses the same two widths.
      const bool on = e.sci(kGetMarginWidthN, 0) == 0;
      e.sci(kSetMarginWidthN, 0, on ? 30 : 0);
      check(502, on);
      break;
    }
    case 503:
      e.toolbar_visible = !e.toolbar_visible;
      ShowWindow(e.toolbar, e.toolbar_visible ? SW_SHOW : SW_HIDE);
      layout();
      break;
    // Returns at once because the window may be destroyed by now, and the updates below would use
    // it.
    case 504: SendMessageA(e.main, WM_CLOSE, 0, 0); return;
    case 505: go_to_line_dialog(); break;
    case 506: context_help(); break;
    case 902: about_dialog(); break;
    case 1001: {
      const bool on = e.sci(kGetIndentationGuides) == 0;
      e.sci(kSetIndentationGuides, on);
      check(1001, on);
      break;
    }
    // The menu's check mark follows in update_command_states below, which reads this flag.
    case 1002: e.auto_indent = !e.auto_indent; break;
    case 1003: e.sci(kToggleFold, WPARAM(e.sci(kLineFromPosition, WPARAM(e.sci(kGetCurrentPos))))); break;
    case 40001: toggle_check(40001); break;
    case 40002: tab_dialog(); break;
    default: return;
  }
  update_command_states();
  update_title();
}

}  // namespace zsledit
