#include "shell/host_entry.h"
#include "shell/level_window.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

#include "neighbour_services.h"
#include "shell/apt_editor.h"
#include "shell/entity_commands.h"
#include "shell/side_panels.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "registry_values.h"
#include "shell/command_handlers.h"
#include "shell/command_table.h"
#include "shell/command_thread.h"
#include "model/gdi_layer.h"
#include "model/main_params.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/session.h"
#include "model/opengl_display.h"
#include "shell/progress_bar.h"
#include "base/error_window.h"
#include "base/dialog_framework.h"
#include "shell/main_menu.h"
#include "base/messages.h"
#include "shell/shell_services.h"
#include "base/shell_state.h"
#include "shell/status_bar.h"
#include "shell/text_editor_dialog.h"
#include "shell/toolbar.h"
#include "shell_windows.h"
#include "utils/file_utils.h"
#include "utils/ini_file.h"
#include "utils/param_store.h"
#include "utils/program_path.h"

namespace zor::shell {
namespace {

constexpr int kGraphicWindowId = 1;
constexpr int kListControlId = 4;
constexpr DWORD kGraphicStyle = 0x56000000;
constexpr unsigned kOpenStartupModel = 101;
constexpr unsigned kStart2DOnly = 40290;
constexpr unsigned kAutoScale = 2108;
constexpr unsigned kUndo = 40236;
constexpr int kCrashQuestion = 911;
constexpr int kNoPopupText = 762;

// The item of the list window the person chose last (-1: none yet).
struct ListChoice {
  std::atomic<int> item{-1};
};
std::atomic<int>& list_item() { return zor::model::session().state<ListChoice>().item; }

bool shift_or_ctrl(WPARAM wp) { return (wp & (MK_SHIFT | MK_CONTROL)) != 0; }
int mouse_x(LPARAM lp) { return GET_X_LPARAM(lp); }
int mouse_y(LPARAM lp) { return GET_Y_LPARAM(lp); }

void post_command(unsigned id) {
  if (HWND main = GethWnd()) PostMessageA(main, WM_COMMAND, id, 0);
}

// ---- The graphic window ------------------------------------------------------

LRESULT graphic_window(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      gks_init_pens();
      break;
    case WM_DESTROY:
      EnterDisplay();
      gks_free_pens();
      SethDC(nullptr);
      LeaveDisplay();
      return 0;
    case WM_SIZE: {
      const int w = LOWORD(static_cast<uintptr_t>(lp)), h = HIWORD(static_cast<uintptr_t>(lp));
      set_graphic_size(w, h);
      const bool first = take_first_size();
      const int mode = IsMode2D();
      if (mode == 0) {
        ViewFitWindow();
      } else if (!first) {
        // The 2D resize takes no argument: it is called through its own type.
        if (auto resize = entry<int()>("zor_resize_window_2D")) resize();
      }
      // The first size opens the model the host named, or starts the
      // 2D-only mode on a new plane.
      if (first) {
        if (mode == 2)
          post_command(kStart2DOnly);
        else if (ZorGetPath()[0])
          post_command(kOpenStartupModel);
      }
      return 0;
    }
    case WM_PAINT: {
      RECT r{};
      if (!GetUpdateRect(hwnd, &r, FALSE)) break;
      MouseAction(0, -1, 0, &r);
      ValidateRect(hwnd, &r);
      return 0;
    }
    case WM_MOUSEMOVE:
      StatusBarShowCursor(mouse_x(lp), mouse_y(lp));
      MouseAction(static_cast<int>(wp), mouse_x(lp), mouse_y(lp), nullptr);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      BeginViewDrag(static_cast<int>(wp), mouse_x(lp), mouse_y(lp));
      // Shift and Ctrl with the left button drive the view.
      if (!shift_or_ctrl(wp)) give_input(kInputPoint, true, mouse_x(lp), mouse_y(lp));
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      BeginViewDrag(static_cast<int>(wp), mouse_x(lp), mouse_y(lp));
      if (!EntityPopupMenu(hwnd, 2, mouse_x(lp), mouse_y(lp)) && !shift_or_ctrl(wp)) give_input(kInputEnd);
      return 0;
    case WM_MBUTTONDOWN:
      BeginViewDrag(static_cast<int>(wp), mouse_x(lp), mouse_y(lp));
      if (EntityPopupMenu(hwnd, 16, mouse_x(lp), mouse_y(lp))) return 0;
      break;
    case WM_MBUTTONDBLCLK:
      post_command(kAutoScale);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      EndViewDrag();
      break;
    case WM_MOUSEWHEEL:
      // The keys held go with the wheel: Ctrl rotates, Shift pans.
      MouseAction(static_cast<int>(LOWORD(wp)), -2, -static_cast<int16_t>(HIWORD(wp)), nullptr);
      return 0;
    case WM_NOTIFY: {
      const auto* h = reinterpret_cast<const NMHDR*>(lp);
      if (h && h->idFrom == kListControlId && h->code == NM_DBLCLK) {
        list_item() = static_cast<int>(SendMessageA(h->hwndFrom, LB_GETCURSEL, 0, 0));
        give_list_input();
      }
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- Start-up ------------------------------------------------------------------

// The model's long computations show the shell's progress bar once the
// main window runs.
const zor::model::ProgressCalls kProgressBar{InitProgressBar, ProgressBar, EndProgressBar};

void init_core() {
  zor::model::set_progress_calls(&kProgressBar);
  // The parameter file of the program folder fills the store; a missing
  // file is no error, the built-in values stay.
  if (std::FILE* f = std::fopen(utils::param_file_path().c_str(), "r")) {
    ZPRM_ReadTable(f);
    std::fclose(f);
    ReadMainParams();
  }
  // Nothing to undo or redo yet.
  EnableUndo(0);
  EnableRedo(0);
  LocateIniFile();
  InitLevel();
  CreateBasePlanes();
  view_default();
  if (IsMode2D() == 0) PressViewButton(0);
  RegisterCtlClasses();
  TempWriteTest();
  if (read_registry_int(nullptr, "SHADEMODE").value_or(0) != 0) {
    ShadingOn();
    set_shading_on(IsShadingOn() != 0);
  }
  SetShadingButtons();
  ClearModelChanged();
}

// Offers to save the work when the process is about to end by an error
// nobody caught.
void crash_handler() {
  // Once for the process: an error while asking ends it.
  static std::atomic<bool> once{false};
  if (!once.exchange(true)) {
    try {
      if (MessageBoxA(GethWnd(), get_message(kCrashQuestion), "Zorva-3D", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
        if (IsMode2D() == 2)
          call_entry("M2D_File", 3);
        else
          SaveModelAfterCrash();
      }
    } catch (...) {
    }
  }
  std::abort();
}

// The main window's font: average character width and line height. The
// headless windows keep a fixed cell, as no font is shown.
void measure_main_font(HWND hwnd) {
  if (!plat::screen::look()) return set_char_metrics(8, 16);
  HDC dc = GetDC(hwnd);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // The average width over the alphabet, as dialog units take it.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE all{};
  GetTextExtentPoint32A(dc, kAlphabet, 52, &all);
  ReleaseDC(hwnd, dc);
  const int width = (all.cx / 26 + 1) / 2;
  set_char_metrics(width > 0 ? width : 8, tm.tmHeight > 0 ? tm.tmHeight + tm.tmExternalLeading : 16);
}

// A frame one pixel outside the graphic window, in the palette's colour 7.
void paint_main(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  int x = 0, y = 0, w = 0, h = 0;
  GetGWRect(&x, &y, &w, &h);
  if (w > 0 && h > 0) {
    HGDIOBJ old_pen = SelectObject(dc, gs_get_pen(7));
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, x - 1, y - 1, x + w + 1, y + h + 1);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
  }
  EndPaint(hwnd, &ps);
}

void start_up(HWND hwnd) {
  // Floating point stays IEEE double with default rounding in every thread.
  init_command_locks();
  set_main_window(hwnd);
  InitModuleMask();
  LoadMainMenu(IsMode2D() == 0 ? "ZORVA-3D" : "ZORVA-2D");
  ReadCursorSize();
  SortCommandTable();
  create_tool_tips();
  create_input_events();
  measure_main_font(hwnd);
  use_level_windows();
  EnterDisplay();
  StartRedrawThread();
  HWND gw = CreateWindowExA(0, GetClassNameGW(), "", kGraphicStyle, 0, 0, 0, 0, hwnd,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kGraphicWindowId)), GetResInstance(), nullptr);
  set_graphic_window(gw);
  LeaveDisplay();
  CreateToolbar();
  CreateStatusBar(hwnd);
  RestoreSidePanels(IsMode2D());
  init_core();
  // The terminate handler is the process's: set once.
  static std::once_flag filter;
  std::call_once(filter, [] { std::set_terminate(crash_handler); });
}

// ---- Layout --------------------------------------------------------------------

int window_height(HWND w) {
  RECT r{};
  return w && IsWindowVisible(w) && GetWindowRect(w, &r) ? static_cast<int>(r.bottom - r.top) : 0;
}

void layout(int width, int height) {
  set_main_client_size(width, height);
  int status_h = 0;
  if (HWND sb = GetStatusBarWnd(); sb && IsWindowVisible(sb)) {
    status_h = window_height(sb);
    MoveWindow(sb, 0, height - status_h, width, status_h, TRUE);
  }
  int toolbar_h = 0;
  if (HWND tb = GetToolbarWnd(); tb && IsWindowVisible(tb)) {
    SendMessageA(tb, TB_AUTOSIZE, 0, 0);
    InvalidateRect(tb, nullptr, TRUE);
    const int rows = static_cast<int>(SendMessageA(tb, TB_GETROWS, 0, 0));
    toolbar_h = (toolbar_button_height() + 4) * ((rows + 1) / 2);
  }
  const int gx = 1, gy = toolbar_h + 1;
  const int gw = width - GetEditWindowWidth() - 2, gh = height - toolbar_h - status_h - 2;
  EnterDisplay();
  if (HWND g = GethWndGW()) MoveWindow(g, gx, gy, gw, gh, TRUE);
  set_graphic_rect(gx, gy, gw, gh);
  LeaveDisplay();
  LayoutSidePanels();
  PlaceEditWindow();
}

// ---- The main window -------------------------------------------------------------

LRESULT main_window(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      start_up(hwnd);
      return 0;
    case WM_DESTROY:
      SaveAndClosePanels(1);
      destroy_tool_tips();
      SaveWindowState();
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
      PlaceEditWindow();
      return 0;
    case WM_SIZE:
      layout(LOWORD(static_cast<uintptr_t>(lp)), HIWORD(static_cast<uintptr_t>(lp)));
      return 0;
    case WM_PAINT:
      paint_main(hwnd);
      return 0;
    case WM_CLOSE:
      if (ConfirmCloseDocument()) DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
      return ConfirmCloseDocument() ? 1 : 0;
    case WM_ENDSESSION:
      if (wp) SaveWindowState();
      return 0;
    case WM_SETCURSOR:
      // A click on the window while a modal dialog is open answers it.
      if (static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp))) == HTERROR) {
        const int button = HIWORD(static_cast<uintptr_t>(lp)) == WM_RBUTTONDOWN ? 2 : 1;
        if (MouseAnswerTopDialog(button)) return 0;
      }
      break;
    case WM_DRAWITEM:
      if (StatusBarDrawItem(reinterpret_cast<const void*>(lp))) return 0;
      break;
    case WM_NOTIFY: {
      // Tool-tip text requests of the toolbar (from it or its tip window).
      auto* h = reinterpret_cast<NMHDR*>(lp);
      HWND tb = GetToolbarWnd();
      if (h && tb && h->code == TTN_NEEDTEXTA && (h->hwndFrom == tb || GetParent(h->hwndFrom) == tb)) ToolbarTipText(h);
      return 0;
    }
    case WM_CHAR:
      if (wp == 27) {
        give_input(kInputEsc);
        return 0;
      }
      if (wp == 13) {
        give_input(kInputPoint);
        return 0;
      }
      if (wp == 9) FocusNextPanel(nullptr);
      break;
    case WM_COMMAND: {
      // A key (an accelerator's command) runs what the mode makes of it.
      const unsigned id = HIWORD(wp) == 1 ? key_command_of_mode(LOWORD(wp)) : LOWORD(wp);
      // Undo while a command runs takes back its last input.
      if (id == kUndo && running_commands() > 0)
        give_input(kInputTakeBack);
      else
        start_command(id);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (HWND g = GethWndGW()) SendMessageA(g, msg, wp, lp);
      return 0;
    case kMsgCursor:
      SetCursorShape(static_cast<int>(wp));
      return 0;
    case kMsgPanels:
      PanelStackMessage(static_cast<int>(wp), static_cast<int>(lp));
      return 0;
    case kMsgProgress:
      ProgressWindowMessage(static_cast<int>(wp));
      return 0;
    case kMsgAptEditor:
      AptEditorCommand(static_cast<int>(wp));
      return 0;
    case kMsgModeless:
      if (reinterpret_cast<void*>(lp) == error_window_descriptor())
        error_window_message(static_cast<int>(wp));
      else
        ModelessDialogMessage(static_cast<int>(wp), reinterpret_cast<void*>(lp));
      return 0;
    case kMsgOpenGL:
      OpenGLContextMessage();
      return 0;
    case kMsgStatusRefresh:
      refresh_status_window();
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int selected_list_item() { return list_item(); }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

LRESULT ZorMP(int kind, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return kind == 0 ? graphic_window(hwnd, msg, wp, lp) : main_window(hwnd, msg, wp, lp);
}

int TestUDlgMsg(MSG* msg) {
  if (!msg) return 0;
  if (modeless_takes_message(msg)) return 1;
  if (RoutePanelMessage(msg)) return 1;
  if (TextEditorTakesMessage(msg)) return 1;
  if (AptEditorIsDialogMessage(msg)) return 1;
  HWND err = error_window_handle();
  return err && IsDialogMessageA(err, msg) ? 1 : 0;
}

void EndAllProc() {
  end_command_framework();
  StopRedrawThread();
}

void ZorSetBackColor(int, CommandEntry** table, size_t* size_bytes) {
  const unsigned mask = ReadModuleMask();
  std::string path = ZorGetPath();
  const size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? std::string{} : path.substr(dot + 1);
  for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext != "DSW" && !(mask & (2 | 4))) set_mode(2);
  CommandEntry* t = GetCommandTable(size_bytes);
  if (table) *table = t;
}

int WprocMain() { return 1; }
int WprocGW() { return 1; }
int ZorCommandsRunning() { return running_commands(); }

int EntityPopupMenu(HWND window, int button, int x, int y) {
  int code = button == 16 ? 2 : 4;
  if (GetKeyState(VK_SHIFT) < 0) code += 16;
  if (GetKeyState(VK_CONTROL) < 0) code += 8;
  // A plain right click is the end of an input while a command waits; with
  // no command it opens the menu, as on any desktop.
  const bool idle_right_click = code == 4 && running_commands() == 0;
  if (code != popup_binding() && !idle_right_click) return 0;
  const bool is3d = IsMode2D() == 0;
  int message = 0;
  int flags[9] = {};
  int found = 0;
  if (is3d) {
    found = PopupPick3D(x, y, &message, flags);
  } else if (auto enquiry = reinterpret_cast<int (*)(int, int, int*, int*)>(find_entry("PopupEntityEnquiry_2D"))) {
    found = enquiry(x, y, &message, flags);
  }
  if (!found) message = 0;
  auto popup_over = [is3d] {
    if (is3d)
      PopupCancel3D();
    else if (auto flash = reinterpret_cast<int (*)()>(find_entry("PopupEntityFlash_2D")))
      flash();
  };
  const std::string text = message ? plat::get_message(message) : std::string{};
  if (text.empty()) {
    zor_error_message(kNoPopupText, message);
    popup_over();
    return 1;
  }
  HMENU menu = CreatePopupMenu();
  int item = 0;
  size_t from = 0;
  while (item < 9 && from <= text.size()) {
    size_t cr = text.find('\r', from);
    std::string line = text.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
    from = cr == std::string::npos ? text.size() + 1 : cr + 1;
    if (line == "-") {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT f = MF_STRING;
    if (flags[item] & 1) f |= MF_CHECKED;
    if (flags[item] & 2) f |= MF_GRAYED;
    AppendMenuA(menu, f, 40332u + static_cast<unsigned>(item), line.c_str());
    ++item;
  }
  POINT at{x, y};  // the menu stands at the click, in screen coordinates
  ClientToScreen(window, &at);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
  DestroyMenu(menu);
  if (chosen)
    post_command(static_cast<unsigned>(chosen));
  else
    popup_over();
  return 1;
}

void TrackLine(const char* text) {
  // The trace is appended line by line, not replaced as a user's file is.
  if (FILE* f = std::fopen("track.txt", "a")) {
    std::fprintf(f, "%s\n", text ? text : "");
    std::fclose(f);
  }
}

}  // extern "C"
