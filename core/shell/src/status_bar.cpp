#include "shell/status_bar.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/owner_draw.h"
#include "platform/screen.h"
#include "model/selection.h"
#include "model/views.h"
#include "base/entry_table.h"

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "base/messages.h"
#include "shell/host_entry.h"
#include "base/shell_state.h"
#include "shell_windows.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kDepthLabel = 351;
constexpr int kPolygonLabel = 352;
constexpr int kPolygonSetting = 353;
constexpr int kRingSlots = 5;
constexpr int kStatusBarId = 2;
constexpr int kTextMargin = 8;  // a pane's border and the text's inset
constexpr double kParallel = 1e-9;
constexpr DWORD kStatusBarStyle = 0x54000103;

// Part texts and the message ring are written by command threads and the
// window thread alike.
struct StatusBar {
  std::mutex mutex;
  HWND window = nullptr;
  std::array<std::string, kStatusPanes> panes;
  // The owner-drawn message pane keeps a pointer to its text: a buffer
  // that lives as long as the process.
  std::array<char, kMessageSize> drawn{};
  std::array<std::array<char, kMessageSize>, kRingSlots> ring{};
  int ring_index = 0;
  CursorToModel converters[2] = {nullptr, nullptr};
  // A refresh asked of the window thread and not yet done.
  std::atomic<bool> refresh_posted{false};
};

StatusBar& bar() { return zor::model::session().state<StatusBar>(); }

void set_pane_locked(StatusBar& b, int pane, const std::string& text) {
  b.panes[static_cast<size_t>(pane)] = text;
  if (pane == kMessagePane) plat::ui::record({plat::ui::ShownKind::Status, std::to_string(pane), text, {}});
}

// The status window belongs to the window thread: it is written there
// directly, and other threads ask for a refresh instead of waiting on it.
void publish() {
  HWND w;
  {
    std::lock_guard lock(bar().mutex);
    w = bar().window;
  }
  if (!w) return;
  if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId())
    refresh_status_window();
  else if (HWND main = GethWnd(); main && !bar().refresh_posted.exchange(true))
    // One request at a time: a long computation's progress texts do not
    // flood the window thread's queue.
    PostMessageA(main, kMsgStatusRefresh, 0, 0);
}

void set_axes_locked(StatusBar& b, int plane) {
  static constexpr const char* kLabels[3][2] = {{"X:", "Y:"}, {"X:", "Z:"}, {"Y:", "Z:"}};
  const auto& pair = kLabels[plane >= 0 && plane <= 2 ? plane : 0];
  if (b.panes[0] == pair[0] && b.panes[2] == pair[1]) return;
  set_pane_locked(b, 0, pair[0]);
  set_pane_locked(b, 2, pair[1]);
}

std::string format_number(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The widths of the labels and of the polygon setting as the status bar
// draws them: the labels are the resource library's texts, which the
// character cells of the panes would cut.
void measure_start_texts(HWND w, int widths[kStatusPanes]) {
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  auto measure = [dc](const std::string& t) {
    SIZE size{};
    GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &size);
    return static_cast<int>(size.cx);
  };
  char number[50];
  std::snprintf(number, sizeof number, plat::get_message(kPolygonSetting).c_str(), 4);
  widths[0] = widths[2] = measure("X:");
  widths[4] = measure(plat::get_message(kDepthLabel));
  widths[6] = measure(plat::get_message(kPolygonLabel));
  widths[7] = measure(number);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
}

}  // namespace

std::string status_pane_text(int pane) {
  if (pane < 0 || pane >= kStatusPanes) return {};
  std::lock_guard lock(bar().mutex);
  return bar().panes[static_cast<size_t>(pane)];
}

void set_status_pane(int pane, const std::string& text) {
  if (pane < 0 || pane >= kStatusPanes) return;
  {
    std::lock_guard lock(bar().mutex);
    set_pane_locked(bar(), pane, text);
  }
  publish();
}

void refresh_status_window() {
  bar().refresh_posted = false;
  HWND w;
  std::array<std::string, kStatusPanes> panes;
  {
    std::lock_guard lock(bar().mutex);
    w = bar().window;
    panes = bar().panes;
    plat::copy_bounded(panes[kMessagePane], bar().drawn.data(), kMessageSize);
  }
  if (!w) return;
  for (int i = 0; i < kStatusPanes; ++i) {
    // Panes 0, 2, 4 and 6 have no borders; pane 8 is owner-drawn.
    UINT flags = static_cast<UINT>(i);
    if (i % 2 == 0 && i < kMessagePane) flags |= SBT_NOBORDERS;
    if (i == kMessagePane) flags |= SBT_OWNERDRAW;
    const char* text = i == kMessagePane ? bar().drawn.data() : panes[static_cast<size_t>(i)].c_str();
    SendMessageA(w, SB_SETTEXTA, flags, reinterpret_cast<LPARAM>(text));
  }
}

void status_pane_edges(int char_width, int edges[kStatusPanes], const int* text_widths) {
  static constexpr int kEdges[kStatusPanes - 1] = {2, 12, 14, 24, 26, 33, 37, 41};
  int left = 0;
  for (int i = 0; i < kStatusPanes - 1; ++i) {
    const int cells = (kEdges[i] - (i ? kEdges[i - 1] : 0)) * char_width;
    const int text = text_widths && text_widths[i] > 0 ? text_widths[i] + kTextMargin : 0;
    left = edges[i] = left + std::max(cells, text);
  }
  edges[kStatusPanes - 1] = -1;
}

bool cursor_on_view_plane(int x, int y, double* u, double* v, int* plane) {
  double a = x, b = y;
  ScreenToModel(&a, &b);
  const int view = GetCurrentView();
  if (view >= 0 && view <= 2) {
    *u = a, *v = b, *plane = view;
    return true;
  }
  // The arbitrary view: the ray through the cursor, along the view's depth,
  // meets the work plane. View coordinates (a, depth, b) are the model
  // point turned by the view matrix, whose transpose turns them back.
  double m[9];
  view_get_matrix(m);
  double n[3];
  GetWorkViewNormal(n);
  const double along = n[0] * m[3] + n[1] * m[4] + n[2] * m[5];
  if (std::fabs(along) < kParallel) return false;
  double p[3];
  for (int i = 0; i < 3; ++i) p[i] = m[i] * a + m[6 + i] * b;
  const double t = (GetWorkDepth() - (n[0] * p[0] + n[1] * p[1] + n[2] * p[2])) / along;
  for (int i = 0; i < 3; ++i) p[i] += t * m[3 + i];
  if (n[1] != 0) *u = p[0], *v = p[2], *plane = 1;
  else if (n[0] != 0) *u = p[1], *v = p[2], *plane = 2;
  else *u = p[0], *v = p[1], *plane = 0;
  return true;
}

void set_cursor_converter(int mode_kind, CursorToModel fn) {
  std::lock_guard lock(bar().mutex);
  bar().converters[mode_kind ? 1 : 0] = fn;
}

void fill_start_texts(HWND window) {
  StatusBar& b = bar();
  std::lock_guard lock(b.mutex);
  b.window = window;
  set_pane_locked(b, 0, "X:");
  set_pane_locked(b, 1, "");
  set_pane_locked(b, 2, "Y:");
  set_pane_locked(b, 3, "");
  set_pane_locked(b, 4, plat::get_message(kDepthLabel));
  set_pane_locked(b, 5, "0");
  set_pane_locked(b, 6, plat::get_message(kPolygonLabel));
  char number[50];
  std::snprintf(number, sizeof number, plat::get_message(kPolygonSetting).c_str(), 4);
  set_pane_locked(b, 7, number);
  b.panes[kMessagePane].clear();
}


}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void CreateStatusBar(HWND parent) {
  HWND w = nullptr;
  if (parent) {
    w = CreateWindowExA(0, STATUSCLASSNAME, "Zorva", kStatusBarStyle, 0, 0, 0, 0, parent,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(kStatusBarId)), nullptr, nullptr);
    int width = 0;
    zor_get_char_met(&width, nullptr);
    int edges[kStatusPanes];
    int text_widths[kStatusPanes] = {};
    if (w && plat::screen::look()) measure_start_texts(w, text_widths);
    status_pane_edges(width, edges, text_widths);
    if (w) SendMessageA(w, SB_SETPARTS, kStatusPanes, reinterpret_cast<LPARAM>(edges));
  }
  fill_start_texts(w);
  publish();
}

HWND GetStatusBarWnd() {
  std::lock_guard lock(bar().mutex);
  return bar().window;
}

int StatusBarDrawItem(const void* draw_item) {
  const auto* d = static_cast<const DRAWITEMSTRUCT*>(draw_item);
  if (!d || d->CtlID != static_cast<UINT>(kStatusBarId)) return 0;
  // The prompt in white on the highlight colour; an empty pane in the menu colour.
  const char* text = reinterpret_cast<const char*>(d->itemData);
  const bool empty = !text || !*text;
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(empty ? COLOR_MENU : COLOR_HIGHLIGHT));
  if (empty) return 1;
  const COLORREF old_colour = SetTextColor(d->hDC, RGB(255, 255, 255));
  const int old_mode = SetBkMode(d->hDC, TRANSPARENT);
  RECT r = d->rcItem;
  r.left += 2;
  DrawTextA(d->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
  SetBkMode(d->hDC, old_mode);
  SetTextColor(d->hDC, old_colour);
  return 1;
}

void StatusBarShowCursor(int x, int y) {
  CursorToModel fn;
  const bool mode2d = IsMode2D() != 0;
  {
    std::lock_guard lock(bar().mutex);
    fn = bar().converters[mode2d ? 1 : 0];
  }
  double u = 0, v = 0;
  int plane = -1;  // the labels stay
  if (fn) {
    if (!fn(x, y, &u, &v)) return;
  } else if (mode2d) {
    auto locate = entry<void(double*, double*)>("request_locator_2D");
    if (!locate) return;
    u = x, v = y;
    locate(&u, &v);
  } else if (!cursor_on_view_plane(x, y, &u, &v, &plane)) {
    return;
  }
  {
    std::lock_guard lock(bar().mutex);
    // In the arbitrary view the pair is the work plane's.
    if (plane >= 0 && GetCurrentView() == 3) set_axes_locked(bar(), plane);
    set_pane_locked(bar(), 1, format_number("% .2f", u));
    set_pane_locked(bar(), 3, format_number("% .2f", v));
  }
  publish();
}

void StatusBarSetAxes(int plane) {
  {
    std::lock_guard lock(bar().mutex);
    set_axes_locked(bar(), plane);
  }
  publish();
}

void StatusBarShowDepth(double value) { set_status_pane(5, format_number("%lg", value)); }

void StatusBarShowNumber(int n) {
  char text[50];
  std::snprintf(text, sizeof text, plat::get_message(kPolygonSetting).c_str(), n);
  set_status_pane(7, text);
}

void _SB_Message(const char* text) {
  StatusBar& b = bar();
  {
    std::lock_guard lock(b.mutex);
    if (text) {
      b.ring_index = (b.ring_index + 1) % kRingSlots;
      plat::copy_bounded(text, b.ring[static_cast<size_t>(b.ring_index)].data(), kMessageSize);
    } else {
      b.ring_index = (b.ring_index + kRingSlots - 1) % kRingSlots;
    }
    set_pane_locked(b, kMessagePane, b.ring[static_cast<size_t>(b.ring_index)].data());
  }
  publish();
}

}  // extern "C"
