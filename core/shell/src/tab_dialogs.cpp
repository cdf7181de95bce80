/*
 * Fills a tab control with titles and keeps one page window visible beneath it. InitTabDlg sets up
 * the tabs and shows the first page, TabOnNotify swaps pages as the selection changes, and
 * DestroyTabWnds ends the page windows. A page window is created when its tab is first shown and
 * is then only hidden, so what was entered survives a switch.
 */
#include "shell/tab_dialogs.h"

#include <string>

#include "platform/dialog.h"
#include "shell/dialog_utils.h"
#include "base/messages.h"

namespace {

constexpr size_t kTitlesLimit = 255;

// A failed leave check keeps the page; the selection change that the tab
// control still reports then selects it again. Thread-local: the flag
// belongs to the thread whose dialog it is.
thread_local bool t_leave_refused = false;

// MoveWindow takes coordinates of the dialog's client area, so the tab's screen rectangle is
// converted first. TCM_ADJUSTRECT with FALSE then shrinks it to the display area below the tab
// strip.
void fit_page(HWND dialog, HWND tab, HWND page) {
  RECT r{};
  GetWindowRect(tab, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(dialog, &tl);
  ScreenToClient(dialog, &br);
  RECT area{tl.x, tl.y, br.x, br.y};
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  MoveWindow(page, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void show_page(HWND dialog, HWND tab, TabPage& page) {
  if (!page.window && page.create) {
    page.window = page.create(dialog);
    if (page.window) {
      // Keyboard navigation (and the person's answers) enter the page.
      SetControlParent(page.window);
      fit_page(dialog, tab, page.window);
    }
  }
  if (page.window) ShowWindow(page.window, SW_SHOW);
}

}  // namespace

extern "C" {

int InitTabDlg(HWND dialog, TabPage* pages, int count, int first, int titles, int tab_id) {
  HWND tab = GetDlgItem(dialog, tab_id);
  SetControlParent(tab);
  std::string text = std::string(get_message(titles)).substr(0, kTitlesLimit);
  size_t start = 0;
  for (int i = 0; i < count; ++i) {
    size_t end = text.find('\r', start);
    std::string title = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // With fewer titles than tabs, start stays at the end of the text and the remaining tabs get
    // empty titles: "A\rB" with a count of 3 leaves the third blank.
    start = end == std::string::npos ? text.size() : end + 1;
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // TCM_SETCURSEL sends no selection notifications, so the first page must be shown here. The
  // caller's current index must start out equal to first.
  SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(first), 0);
  show_page(dialog, tab, pages[first]);
  t_leave_refused = false;
  return 1;
}

int TabOnNotify(HWND dialog, const NMHDR* n, TabPage* pages, int* current) {
  if (!n || !current) return 0;
  if (n->code == TCN_SELCHANGING) {
    TabPage& page = pages[*current];
    t_leave_refused = page.leave && page.window && !page.leave(page.window);
    return t_leave_refused ? 1 : 0;
  }
  if (n->code == TCN_SELCHANGE) {
    HWND tab = n->hwndFrom;
    if (t_leave_refused) {
      SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(*current), 0);
      t_leave_refused = false;
      return 0;
    }
    if (pages[*current].window) ShowWindow(pages[*current].window, SW_HIDE);
    *current = static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
    show_page(dialog, tab, pages[*current]);
  }
  return 0;
}

void DestroyTabWnds(TabPage* pages, int count) {
  for (int i = 0; i < count; ++i) {
    if (pages[i].window) DestroyWindow(pages[i].window);
    // Cleared so that a later show creates the page again.
    pages[i].window = nullptr;
  }
}

}  // extern "C"
