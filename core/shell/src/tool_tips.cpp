#include <atomic>
#include <cstdio>

#include "platform/controls.h"
#include "platform/sync.h"
#include "shell/side_panels.h"
#include "shell/command_table.h"
#include "base/shell_state.h"
#include "model/session.h"
#include "shell_windows.h"

namespace zor::shell {
namespace {

constexpr DWORD kToolTipStyle = WS_POPUP | 0x01;  // pop-up, always tip
// The window thread's tip window and the message hook that feeds it.
struct ToolTips {
  std::atomic<HWND> window{nullptr};
  std::atomic<HHOOK> hook{nullptr};
};
ToolTips& tips_state() { return zor::model::session().state<ToolTips>(); }
std::atomic<HWND>& tip_window() { return tips_state().window; }
std::atomic<HHOOK>& tip_hook() { return tips_state().hook; }

// The window thread's message hook: the pointer's moves and the buttons
// over a side panel's controls go to the tip window, which shows their tips.
LRESULT relay_to_tips(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  HWND tips = tip_window();
  if (code == HC_ACTION && m && tips) {
    switch (m->message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
        if (IsPanelChild(m->hwnd)) SendMessageA(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(m));
        break;
      default: break;
    }
  }
  return CallNextHookEx(tip_hook(), code, wp, lp);
}

}  // namespace

void create_tool_tips() {
  if (tip_window()) return;
  tip_window() = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", kToolTipStyle, 0, 0, 0, 0, GethWndGW(), nullptr,
                           GetResInstance(), nullptr);
  if (!tip_hook()) tip_hook() = SetWindowsHookExA(WH_GETMESSAGE, relay_to_tips, nullptr, GetCurrentThreadId());
}

void destroy_tool_tips() {
  if (HHOOK h = tip_hook().exchange(nullptr)) UnhookWindowsHookEx(h);
  if (HWND w = tip_window().exchange(nullptr)) DestroyWindow(w);
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void CreateToolTips() { create_tool_tips(); }
void RemoveToolTipHook() {
  if (HHOOK h = tip_hook().exchange(nullptr)) UnhookWindowsHookEx(h);
}

// Adds each child control of a panel as a tool whose text is asked for on demand.
void AddPanelTools(HWND panel) {
  HWND tips = tip_window();
  if (!tips || !panel) return;
  for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = panel;
    ti.uId = reinterpret_cast<UINT_PTR>(c);
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void RemovePanelTools(HWND panel) {
  HWND tips = tip_window();
  if (!tips || !panel) return;
  for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = panel;
    ti.uId = reinterpret_cast<UINT_PTR>(c);
    SendMessageA(tips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

// The tip of a panel control: "ID: n", replaced by the command's tip text.
void PanelToolTipText(void* notification) {
  auto* info = static_cast<NMTTDISPINFOA*>(notification);
  if (!info) return;
  HWND control = reinterpret_cast<HWND>(info->hdr.idFrom);
  const unsigned id = static_cast<unsigned>(GetDlgCtrlID(control));
  // The tip control reads the text after the call returns: a buffer of the
  // thread that answers, kept until its next tip.
  static thread_local char text[256];
  std::snprintf(text, sizeof text, "ID: %ld", static_cast<long>(id));
  GetCommandTipText(text, sizeof text, id);
  info->lpszText = text;
}

}  // extern "C"
