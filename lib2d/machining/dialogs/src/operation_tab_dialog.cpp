/*
 * Runs a modal frame with a tab control in which only the page of the selected tab exists as a
 * window. Page contents outlive their windows because a page's check is called before the tab is
 * left, and the new page is then created afresh. RunOperationTabDialog loads the values, publishes
 * the spec and state through open_dialog for the window procedure, and stores the values if the
 * frame closes with OK. The state keeps the current tab and the window placement between runs.
 */
#include "lib2d/machining/operation_tab_dialog.h"

#include <string>

#include "base/messages.h"
#include "base/resources.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "shell/dialog_utils.h"
#include "lib2d/context2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Longer tab name lists are cut to this many characters before they are split, so names past the
// limit are shortened or lost.
constexpr size_t kNamesLimit = 255;
// Command id that saves the current values as defaults and leaves the dialog open.
constexpr int kSaveDefaults = 3;

// The instance whose dialog is open (one at a time, in the command's thread).
struct OpenTabDialog {
  const OperationTabSpec* spec = nullptr;
  OperationTabState* state = nullptr;
};
OpenTabDialog& open_dialog() {
  return session_context2d().parts.get<OpenTabDialog>();
}

void destroy_page(OperationTabState& s) {
  // The window may already have gone with its parent, hence the IsWindow test; clearing the handle
  // makes a second call harmless.
  if (s.page && IsWindow(s.page)) DestroyWindow(s.page);
  s.page = nullptr;
}

// The page fills the display area of the tab control.
void place_page(HWND tab, HWND page) {
  RECT r{};
  GetWindowRect(tab, &r);
  // With FALSE the message turns the control's window rectangle into the area left for the page.
  // The result is in screen coordinates, while MoveWindow needs those of the tab control, the
  // page's parent.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(tab, &tl);
  ScreenToClient(tab, &br);
  MoveWindow(page, tl.x, tl.y, br.x - tl.x, br.y - tl.y, TRUE);
  ShowWindow(page, SW_SHOW);
}

void make_page(HWND tab) {
  const OpenTabDialog& d = open_dialog();
  destroy_page(*d.state);
  // Indexes without a check: current must already lie within page_count, which
  // RunOperationTabDialog and on_notify see to.
  const OperationPage& p = d.spec->pages[d.state->current];
  d.state->page = p.create ? p.create(tab) : nullptr;
  if (!d.state->page) return;
  // The keyboard (and the person's answers) move on into the page.
  SetControlParent(d.state->page);
  place_page(tab, d.state->page);
}

int check_page() {
  const OpenTabDialog& d = open_dialog();
  const OperationPage& p = d.spec->pages[d.state->current];
  // A page without a check, or one that could not be created, counts as accepted; otherwise the
  // person could not leave its tab.
  return p.check && d.state->page ? p.check(d.state->page) : 1;
}

void init(HWND dlg, LPARAM lp) {
  const OpenTabDialog& d = open_dialog();
  ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
  d.state->place.restore(dlg);
  if (d.spec->caption) {
    const char* caption = get_message2d(d.spec->caption);
    // An empty message leaves the title of the dialog template in place.
    if (*caption) SetWindowTextA(dlg, caption);
  }
  HWND tab = GetDlgItem(dlg, d.spec->tab_control);
  SetControlParent(tab);
  const std::string names = std::string(get_message2d(d.spec->tab_names)).substr(0, kNamesLimit);
  if (names.empty()) return;
  for (int i = 0; i < d.spec->page_count; ++i) {
    std::string name = OperationTabName(names.c_str(), i);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = name.data();
    SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(d.state->current), 0);
  make_page(tab);
}

LRESULT on_notify(const NMHDR* n) {
  const OpenTabDialog& d = open_dialog();
  OperationTabState& s = *d.state;
  if (n->code == TCN_SELCHANGING) {
    s.last_check = check_page();
    // For TCN_SELCHANGING a result of 1 forbids the change, so a refused page stays selected.
    return s.last_check ? 0 : 1;
  }
  if (n->code == TCN_SELCHANGE) {
    HWND tab = n->hwndFrom;
    // Should the selection move although the check failed, it is set back to the tab whose page is
    // still shown.
    if (!s.last_check) {
      SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(s.current), 0);
      return 0;
    }
    s.current = static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
    // TCM_GETCURSEL gives -1 when no tab is selected; that must not reach the page array.
    if (s.current < 0 || s.current >= d.spec->page_count) s.current = 0;
    make_page(tab);
  }
  return 0;
}

INT_PTR frame_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  const OpenTabDialog& d = open_dialog();
  switch (msg) {
    case WM_INITDIALOG:
      init(dlg, lp);
      return TRUE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lp);
      if (!n || static_cast<int>(n->idFrom) != d.spec->tab_control) return FALSE;
      // A dialog procedure's own return value only says that the message was handled; the answer
      // to the notification has to go through DWLP_MSGRESULT.
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, on_notify(n));
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          // A refused field keeps the dialog open on it.
          if (check_page()) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        case kSaveDefaults:
          if (check_page()) {
            // Store comes first, since write_defaults reads the records and not the pages. The
            // caller's records therefore keep these values even if Cancel follows.
            if (d.spec->store) d.spec->store();
            if (d.spec->write_defaults) d.spec->write_defaults();
          }
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // WM_DESTROY reaches the frame before its children are destroyed, so placement and page can
      // still be handled here.
      d.state->place.keep(dlg);
      destroy_page(*d.state);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Returns the i-th name of a list separated by carriage returns. For "A\rB\rC" and i = 1 the first
// pass takes "A" and moves start to 2, the second takes "B". With i = 5 the last name, "C",
// stands; a null list gives an empty name.
std::string OperationTabName(const char* names, int i) {
  std::string text = names ? names : "";
  std::string name;
  size_t start = 0;
  for (int k = 0; k <= i && start <= text.size(); ++k) {
    const size_t end = text.find('\r', start);
    if (start == text.size() && k > 0) break;  // no more names: the last one stands
    name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return name;
}

int RunOperationTabDialog(const OperationTabSpec& spec, OperationTabState& state, HWND owner) {
  const int saved = state.current;
  if (spec.start_at_first) state.current = 0;
  if (state.current < 0 || state.current >= spec.page_count) state.current = 0;
  // Load must precede the dialog box, because the first page is created during WM_INITDIALOG and
  // shows the loaded values.
  if (spec.load) spec.load();
  OpenTabDialog& d = open_dialog();
  // Kept by value and put back below, so a tab dialog opened from within another does not leave
  // the outer one with the wrong spec.
  const OpenTabDialog outer = d;
  d = {&spec, &state};
  const HINSTANCE resources = spec.resources ? spec.resources() : GetResInstance2D();
  const INT_PTR r = ZorDialogBox(resources, spec.template_name, owner, frame_proc);
  d = outer;
  if (r == 1 && spec.store) spec.store();
  if (spec.start_at_first) state.current = saved;
  // Cancel and a failure to create the dialog both end as 0, with nothing stored on that path.
  return r == 1 ? 1 : 0;
}

}  // namespace zor2d
