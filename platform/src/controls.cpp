// The standard and common controls of the layer: window procedures that
// keep each control's value and answer the messages code and tests use.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/ui_driver.h"
#include "platform/window_input.h"
#include "window_impl.h"

namespace plat::win {
namespace {

// The sort bit has a different value for list boxes and combo boxes, so each message table below
// carries its own and list_proc tests the one it was given.
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;

// Reads or changes a control's data under the window lock.
template <class F>
auto data(HWND hwnd, F f) -> decltype(f(std::declval<ControlData&>())) {
  using R = decltype(f(std::declval<ControlData&>()));
  // The result starts as a zero value, and that is what the caller gets if with does not run the
  // function. Because r must hold something, f may not return void; this is why lambdas below that
  // only change data still end in a return of some value.
  R r{};
  with(hwnd, [&](Window& w) { r = f(w.ctl); });
  return r;
}

// Yields 0 when with does not run the lambda, which callers read as a window with no style bits
// set.
DWORD style_of(HWND hwnd) {
  DWORD s = 0;
  with(hwnd, [&](Window& w) { s = w.style; });
  return s;
}

// Compares without regard to case and treats an empty prefix as a match for every string. The
// casts to unsigned char are needed because tolower is undefined for negative char values, which
// bytes above 127 can be.
bool istarts(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

// Copies without bound, as the list and combo messages do: the caller
// sized the buffer from the text length message.
LRESULT copy_item(const std::string& s, LPARAM lp) {
  char* out = reinterpret_cast<char*>(lp);
  // A missing buffer answers -1, the same value list_proc gives for a bad index.
  if (!out) return -1;
  // The extra byte carries the terminator, while the returned length leaves it out. For "abc" four
  // bytes are written and 3 is returned, so a buffer sized from the text length message needs one
  // byte more than that length.
  std::memcpy(out, s.c_str(), s.size() + 1);
  return static_cast<LRESULT>(s.size());
}

// ---- Buttons ----------------------------------------------------------------

void check_radio_in_group(HWND button) {
  HWND parent = GetParent(button);
  std::vector<HWND> siblings;
  // The child list is copied out so that the walk below, which reads the style and data of each
  // sibling through further calls to with, runs after this call has ended.
  with(parent, [&](Window& w) { siblings = w.children; });
  // The group runs from the nearest WS_GROUP control before the button to
  // the next WS_GROUP control after it.
  auto pos = std::find(siblings.begin(), siblings.end(), button);
  if (pos == siblings.end()) return;
  // The search starts at the button itself, so a button that carries WS_GROUP is the first of its
  // own group. Without any WS_GROUP before it, the group starts at the first child.
  auto first = pos;
  while (first != siblings.begin() && !(style_of(*first) & WS_GROUP)) --first;
  // Starting one past the button keeps its own WS_GROUP bit from ending the group at once. With
  // children A(group), B, C, D(group) and B clicked, first is A and last is D, so A, B and C are
  // visited.
  auto last = pos + 1;
  while (last != siblings.end() && !(style_of(*last) & WS_GROUP)) ++last;
  for (auto it = first; it != last; ++it) {
    DWORD t = style_of(*it) & BS_TYPEMASK;
    // Other kinds of control may stand inside the group and keep their check value.
    if (t != BS_AUTORADIOBUTTON && t != BS_RADIOBUTTON) continue;
    // The exchange sets the clicked button to 1 and the others to 0 and hands back the former
    // value, so that only buttons whose mark really changed are repainted.
    const int was = data(*it, [&](ControlData& c) { return std::exchange(c.check, *it == button ? 1 : 0); });
    // On the screen the button that lost its mark shows it.
    if (was != (*it == button ? 1 : 0) && plat::screen::look()) InvalidateRect(*it, nullptr, FALSE);
  }
}

// Keeps the check value and image in the control's data. Only BM_CLICK changes the check by the
// button's type and tells the parent; BM_SETCHECK stores the given value silently and leaves the
// other radio buttons of the group as they are.
LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case BM_GETCHECK: return data(hwnd, [](ControlData& c) { return c.check; });
    case BM_SETCHECK: data(hwnd, [&](ControlData& c) { return c.check = static_cast<int>(wp); }); return 0;
    case BM_GETSTATE: return data(hwnd, [](ControlData& c) { return c.check; });
    case BM_SETSTATE: return 0;
    case BM_SETSTYLE:
      // Only the low 16 bits, which hold the button's own styles, are replaced; the window styles
      // above them stay. Style 0x50010003 with wp 0x0009 becomes 0x50010009.
      with(hwnd, [&](Window& w) { w.style = (w.style & ~0xFFFFu) | (static_cast<DWORD>(wp) & 0xFFFF); });
      return 0;
    case BM_GETIMAGE: return data(hwnd, [](ControlData& c) { return c.image; });
    case BM_SETIMAGE: return data(hwnd, [&](ControlData& c) { return std::exchange(c.image, lp); });
    case BM_CLICK: {
      // A disabled button neither changes its check nor notifies its parent.
      if (!IsWindowEnabled(hwnd)) return 0;
      DWORD type = style_of(hwnd) & BS_TYPEMASK;
      // The automatic types change their own value here: a check box turns any nonzero value to 0
      // and 0 to 1, and a three-state box goes 0, 1, 2 and back to 0. Other types keep their value
      // and only send the notification.
      if (type == BS_AUTOCHECKBOX) data(hwnd, [](ControlData& c) { return c.check = c.check ? 0 : 1; });
      else if (type == BS_AUTO3STATE) data(hwnd, [](ControlData& c) { return c.check = (c.check + 1) % 3; });
      else if (type == BS_AUTORADIOBUTTON) check_radio_in_group(hwnd);
      // Sent after the check has changed and outside the data call, so a parent that asks for
      // BM_GETCHECK in its handler sees the new value.
      notify_parent_command(hwnd, BN_CLICKED);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- Edit ---------------------------------------------------------------------

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      // The notification follows the default handling, so the parent can read the new text. A
      // multi-line edit stays silent here, although EM_REPLACESEL below notifies for both kinds.
      if (!(style_of(hwnd) & ES_MULTILINE)) notify_parent_command(hwnd, EN_CHANGE);
      return r;
    }
    case WM_SETFOCUS: notify_parent_command(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notify_parent_command(hwnd, EN_KILLFOCUS); return 0;
    case EM_LIMITTEXT: data(hwnd, [&](ControlData& c) { return c.limit = static_cast<int>(wp); }); return 0;
    // A stored limit of 0 stands for no limit set and is reported as the large default instead.
    case EM_GETLIMITTEXT: return data(hwnd, [](ControlData& c) { return c.limit ? c.limit : 0x7FFFFFFE; });
    case EM_GETSEL: return 0;
    case EM_SETSEL: return 0;
    case EM_SETREADONLY:
      with(hwnd, [&](Window& w) { w.style = wp ? (w.style | ES_READONLY) : (w.style & ~ES_READONLY); });
      return TRUE;
    case EM_GETLINECOUNT: {
      std::string t;
      with(hwnd, [&](Window& w) { t = w.text; });
      // Counts line feeds, so an empty text has one line and "a\r\nb" has two. A text that ends in
      // a line feed counts the empty line after it.
      return 1 + std::count(t.begin(), t.end(), '\n');
    }
    case EM_REPLACESEL: {  // the caret stands at the end of the text
      const char* add = reinterpret_cast<const char*>(lp);
      // A null pointer adds nothing, and the parent still gets EN_CHANGE. The undo flag in wp is
      // not used.
      with(hwnd, [&](Window& w) { w.text += add ? add : ""; });
      notify_parent_command(hwnd, EN_CHANGE);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- List box and combo box -----------------------------------------------------

struct ListMessages {
  // One message number for each operation that the two controls share. The tables below fill these
  // fields by position, so a field added or moved here must be added or moved in both of them.
  UINT add, insert, del, reset, count, getcur, setcur, gettext, gettextlen, find, findexact, select, getdata, setdata;
  DWORD sort_style;
  // Marks the table whose control has an edit part to keep in step with the selection, and selects
  // which of the messages at the end of list_proc apply.
  bool combo;
};

// With this table list_proc acts as a list box, and with the next one as a combo box. Both must
// name the messages in the same order, or one operation would answer to another's number.
constexpr ListMessages kList{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT,
                             LB_GETCURSEL, LB_SETCURSEL,    LB_GETTEXT,      LB_GETTEXTLEN,   LB_FINDSTRING,
                             LB_FINDSTRINGEXACT, LB_SELECTSTRING, LB_GETITEMDATA, LB_SETITEMDATA, LBS_SORT, false};
constexpr ListMessages kCombo{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT,
                              CB_GETCURSEL, CB_SETCURSEL,    CB_GETLBTEXT,    CB_GETLBTEXTLEN, CB_FINDSTRING,
                              CB_FINDSTRINGEXACT, CB_SELECTSTRING, CB_GETITEMDATA, CB_SETITEMDATA, CBS_SORT, true};

// Searches all items once, beginning after start and wrapping round, and returns the index or -1.
// The start item is looked at last, so repeating a search from the last hit steps through the
// matches and finds the same item again if it is the only one.
int find_item(const ControlData& c, WPARAM start, const char* text, bool exact) {
  if (!text) return -1;
  const int n = static_cast<int>(c.items.size());
  int from = static_cast<int>(static_cast<intptr_t>(start));
  // A start of -1 or one out of range begins at item 0. With 3 items and start 2, from becomes 3,
  // which the remainder below turns into 0; the visiting order is then 0, 1, 2.
  from = (from < 0 || from >= n) ? 0 : from + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    const std::string& s = c.items[i];
    // An exact match is a prefix match of equal length, so it ignores case as well: "ABC" finds
    // "abc" but not "abcd".
    if (exact ? (s.size() == std::strlen(text) && istarts(s, text)) : istarts(s, text)) return i;
  }
  return -1;
}

// A combo box shows its selected item in its edit part.
void sync_combo_text(HWND hwnd, const ListMessages& m) {
  if (!m.combo) return;
  // Called after the steps that can change the selection. With no valid selection the text is
  // cleared, so the edit part does not go on showing an item that was deleted.
  with(hwnd, [&](Window& w) {
    if (w.ctl.cursel >= 0 && w.ctl.cursel < static_cast<int>(w.ctl.items.size())) w.text = w.ctl.items[w.ctl.cursel];
    else w.text.clear();
  });
}

// Handles both controls: the incoming message is compared with the numbers in m instead of in a
// switch, since the numbers differ between the tables. The items, item_data and cursel fields move
// together here: item_data has one entry for each item, and cursel is an index into items or -1.
LRESULT list_proc(const ListMessages& m, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const char* text = reinterpret_cast<const char*>(lp);
  if (msg == m.add || msg == m.insert) {
    // Sorting applies only to the add message; an insert goes where the caller asks even in a
    // sorted control.
    const bool sort = (style_of(hwnd) & m.sort_style) && msg == m.add;
    return data(hwnd, [&](ControlData& c) -> LRESULT {
      std::string s = text ? text : "";
      int n = static_cast<int>(c.items.size());
      int at = n;
      if (msg == m.insert) {
        // The signed conversion lets -1 arrive as -1, which means append. An index equal to the
        // count appends too, and a larger one fails with -1 before anything is changed.
        at = static_cast<int>(static_cast<intptr_t>(wp));
        if (at < 0) at = n;
        if (at > n) return -1;
      } else if (sort) {
        // The binary search relies on the items already being in order. An equal text goes after
        // those present: adding "b" to "a", "b", "c" gives index 2. The comparison is by bytes, so
        // capitals come before small letters.
        at = static_cast<int>(std::upper_bound(c.items.begin(), c.items.end(), s) - c.items.begin());
      }
      c.items.insert(c.items.begin() + at, s);
      // The same position is used in both vectors, or later items would take on the data of their
      // neighbours.
      c.item_data.insert(c.item_data.begin() + at, 0);
      // The selection stays on the same item. With item 2 selected, an insert at 1 moves cursel to
      // 3 and an insert at 3 leaves it. An empty selection of -1 is never at or above the
      // position, so it stays empty.
      if (c.cursel >= at) ++c.cursel;
      return at;
    });
  }
  if (msg == m.del) {
    LRESULT r = data(hwnd, [&](ControlData& c) -> LRESULT {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(c.items.size())) return -1;
      c.items.erase(c.items.begin() + i);
      c.item_data.erase(c.item_data.begin() + i);
      // Deleting the selected item leaves nothing selected, while deleting one before it moves the
      // index down. With cursel 3, deleting item 1 gives 2, which is the same item in its new
      // place.
      if (c.cursel == i) c.cursel = -1;
      else if (c.cursel > i) --c.cursel;
      return static_cast<LRESULT>(c.items.size());
    });
    // Runs after the data call has ended, since it enters with for the same window itself.
    sync_combo_text(hwnd, m);
    return r;
  }
  if (msg == m.reset) {
    data(hwnd, [](ControlData& c) {
      c.items.clear();
      c.item_data.clear();
      return c.cursel = -1;
    });
    sync_combo_text(hwnd, m);
    return 0;
  }
  if (msg == m.count) return data(hwnd, [](ControlData& c) { return static_cast<LRESULT>(c.items.size()); });
  if (msg == m.getcur) return data(hwnd, [](ControlData& c) { return static_cast<LRESULT>(c.cursel); });
  if (msg == m.setcur) {
    LRESULT r = data(hwnd, [&](ControlData& c) -> LRESULT {
      int i = static_cast<int>(static_cast<intptr_t>(wp));
      // An index out of range, including -1, clears the selection and returns -1. The caller gets
      // the same answer for a clear it asked for and for a bad index.
      if (i < 0 || i >= static_cast<int>(c.items.size())) {
        c.cursel = -1;
        return -1;
      }
      return c.cursel = i;
    });
    sync_combo_text(hwnd, m);
    return r;
  }
  if (msg == m.gettext || msg == m.gettextlen) {
    // The text is copied out first, and the write to the caller's buffer happens after the data
    // call. The length message takes the same path but does not touch lp.
    std::string s;
    bool ok = data(hwnd, [&](ControlData& c) {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(c.items.size())) return false;
      s = c.items[i];
      return true;
    });
    if (!ok) return -1;
    return msg == m.gettextlen ? static_cast<LRESULT>(s.size()) : copy_item(s, lp);
  }
  if (msg == m.find || msg == m.findexact)
    return data(hwnd, [&](ControlData& c) { return static_cast<LRESULT>(find_item(c, wp, text, msg == m.findexact)); });
  if (msg == m.select) {
    LRESULT r = data(hwnd, [&](ControlData& c) -> LRESULT {
      int i = find_item(c, wp, text, false);
      // Without a match the selection stays as it was and -1 is returned. The search is by prefix,
      // so "ap" selects "Apple".
      if (i >= 0) c.cursel = i;
      return i;
    });
    sync_combo_text(hwnd, m);
    return r;
  }
  if (msg == m.getdata)
    return data(hwnd, [&](ControlData& c) -> LRESULT {
      int i = static_cast<int>(wp);
      // A bad index answers -1, which cannot be told apart from an item whose stored value is -1.
      return (i < 0 || i >= static_cast<int>(c.item_data.size())) ? -1 : c.item_data[i];
    });
  if (msg == m.setdata)
    return data(hwnd, [&](ControlData& c) -> LRESULT {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(c.item_data.size())) return -1;
      c.item_data[i] = lp;
      return 0;
    });
  // One selected index is kept for the whole list box, so the answer is 1 for that row and 0 for
  // the others.
  if (!m.combo && msg == LB_GETSEL) return data(hwnd, [&](ControlData& c) -> LRESULT { return c.cursel == static_cast<int>(wp); });
  if (!m.combo && msg == LB_SETSEL)
    return data(hwnd, [&](ControlData& c) -> LRESULT {
      int i = static_cast<int>(lp);
      // Here wp says whether to select and lp names the row. Selecting replaces the former row,
      // and deselecting has an effect only for the row that is selected or for -1.
      if (wp) c.cursel = i;
      else if (c.cursel == i || i == -1) c.cursel = -1;
      return 0;
    });
  if (m.combo && msg == CB_SHOWDROPDOWN) return TRUE;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// A window procedure has four parameters, so this function and the next bind the message table and
// give the class table at the end a function it can name as a template argument.
LRESULT listbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return list_proc(kList, hwnd, msg, wp, lp); }
LRESULT combobox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return list_proc(kCombo, hwnd, msg, wp, lp); }

// ---- Tab control ------------------------------------------------------------------

LRESULT tab_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Only the insert, set and get item messages carry this structure in lp; the other cases do not
  // look at it.
  auto* item = reinterpret_cast<TCITEMA*>(lp);
  switch (msg) {
    case TCM_INSERTITEMA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        int n = static_cast<int>(c.items.size());
        // A position past the end appends and a negative one goes to the front. With 3 tabs a wp
        // of 10 gives 3, and the caller learns the real place from the return value.
        int at = std::clamp(static_cast<int>(wp), 0, n);
        c.items.insert(c.items.begin() + at, (item && (item->mask & TCIF_TEXT) && item->pszText) ? item->pszText : "");
        c.item_data.insert(c.item_data.begin() + at, (item && (item->mask & TCIF_PARAM)) ? item->lParam : 0);
        // The first tab added becomes the selected one. After that a tab inserted at or before the
        // selected one moves the index up, so the same tab stays selected.
        if (c.cursel < 0) c.cursel = 0;
        else if (c.cursel >= at && n > 0) ++c.cursel;
        return at;
      });
    case TCM_SETITEMA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        int i = static_cast<int>(wp);
        if (!item || i < 0 || i >= static_cast<int>(c.items.size())) return FALSE;
        // The mask decides which fields count; a set text bit with a null pointer leaves the old
        // label in place.
        if ((item->mask & TCIF_TEXT) && item->pszText) c.items[i] = item->pszText;
        if (item->mask & TCIF_PARAM) c.item_data[i] = item->lParam;
        return TRUE;
      });
    case TCM_GETITEMA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        int i = static_cast<int>(wp);
        if (!item || i < 0 || i >= static_cast<int>(c.items.size())) return FALSE;
        if ((item->mask & TCIF_TEXT) && item->pszText) plat::copy_bounded(c.items[i], item->pszText, item->cchTextMax);
        if (item->mask & TCIF_PARAM) item->lParam = c.item_data[i];
        return TRUE;
      });
    case TCM_GETITEMCOUNT: return data(hwnd, [](ControlData& c) { return static_cast<LRESULT>(c.items.size()); });
    case TCM_DELETEITEM:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= static_cast<int>(c.items.size())) return FALSE;
        c.items.erase(c.items.begin() + i);
        c.item_data.erase(c.item_data.begin() + i);
        // Keeps the index inside the shorter list. With tabs 0 to 2 and the last one selected,
        // deleting it gives 1; deleting the only tab gives -1.
        if (c.cursel >= static_cast<int>(c.items.size())) c.cursel = static_cast<int>(c.items.size()) - 1;
        return TRUE;
      });
    case TCM_DELETEALLITEMS:
      return data(hwnd, [](ControlData& c) -> LRESULT {
        c.items.clear();
        c.item_data.clear();
        c.cursel = -1;
        return TRUE;
      });
    case TCM_GETCURSEL: return data(hwnd, [](ControlData& c) { return static_cast<LRESULT>(c.cursel); });
    case TCM_SETCURSEL:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= static_cast<int>(c.items.size())) return -1;
        // Returns the tab selected before. No notification goes to the parent from here, so code
        // that changes the tab itself must update its own pages.
        return std::exchange(c.cursel, i);
      });
    case TCM_ADJUSTRECT: return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- Progress bar, up-down, trackbar ---------------------------------------------------

int clamp_pos(const ControlData& c, int v) { return std::clamp(v, std::min(c.min, c.max), std::max(c.min, c.max)); }

// Keeps pos inside the range by passing it through clamp_pos after a change of range or position.
// The setters return the former value, which is why they use exchange or save the old value first.
LRESULT progress_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case PBM_SETRANGE:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        // The former range is packed into two 16-bit halves with the low limit below: 0 to 100
        // gives 0x00640000. Limits that need more than 16 bits lose their upper part in this
        // answer but not in the stored fields.
        LRESULT old = MAKELONG(static_cast<unsigned>(c.min), static_cast<unsigned>(c.max));
        // These halves are read as unsigned, so this message can set limits from 0 to 65535;
        // negative or larger limits need PBM_SETRANGE32.
        c.min = LOWORD(static_cast<uintptr_t>(lp));
        c.max = HIWORD(static_cast<uintptr_t>(lp));
        c.pos = clamp_pos(c, c.pos);
        return old;
      });
    case PBM_SETRANGE32:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        LRESULT old = MAKELONG(static_cast<unsigned>(c.min), static_cast<unsigned>(c.max));
        c.min = static_cast<int>(wp);
        c.max = static_cast<int>(lp);
        c.pos = clamp_pos(c, c.pos);
        return old;
      });
    case PBM_GETRANGE: return data(hwnd, [&](ControlData& c) -> LRESULT { return wp ? c.min : c.max; });
    case PBM_SETPOS: return data(hwnd, [&](ControlData& c) -> LRESULT { return std::exchange(c.pos, clamp_pos(c, static_cast<int>(wp))); });
    case PBM_DELTAPOS:
      // The cast to int turns a negative step passed in wp back into a negative number, so the bar
      // can also move down; it stops at the limits and does not start over.
      return data(hwnd, [&](ControlData& c) -> LRESULT { return std::exchange(c.pos, clamp_pos(c, c.pos + static_cast<int>(wp))); });
    case PBM_SETSTEP: return data(hwnd, [&](ControlData& c) -> LRESULT { return std::exchange(c.step, static_cast<int>(wp)); });
    case PBM_STEPIT:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        int old = c.pos;
        int next = c.pos + c.step;
        // With range 0 to 100, position 95 and step 10, next is 105 and the new position is 0 + 5
        // = 5. Landing exactly on 100 stays at 100, and a negative step stops at the lower limit.
        c.pos = next > c.max ? c.min + (next - c.max) : clamp_pos(c, next);  // starts over past the end
        return old;
      });
    case PBM_GETPOS: return data(hwnd, [](ControlData& c) -> LRESULT { return c.pos; });
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Writes the position as decimal text into the buddy window if the style asks for it and a buddy
// is set. The handle and position are read first and the text is set after with has ended, because
// setting text sends a message to the buddy. If that is a single-line edit, edit_proc then sends
// EN_CHANGE to its parent.
void updown_to_buddy(HWND hwnd) {
  HWND buddy = nullptr;
  int pos = 0;
  with(hwnd, [&](Window& w) {
    if (w.style & UDS_SETBUDDYINT) buddy = w.ctl.buddy;
    pos = w.ctl.pos;
  });
  if (buddy) SetWindowTextA(buddy, std::to_string(pos).c_str());
}

LRESULT updown_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Here min is greater than max. That is allowed for an up-down control, and clamp_pos orders
    // the two limits before clamping because std::clamp is undefined when its low bound is above
    // its high one.
    case WM_CREATE: data(hwnd, [](ControlData& c) { c.min = 100; return c.max = 0; }); return 0;  // the control's own default range
    case UDM_SETRANGE:
      data(hwnd, [&](ControlData& c) {
        // The low half is the upper limit and the high half the lower one, the reverse of the
        // trackbar's TBM_SETRANGE. The halves are signed: a low half of 10 and a high half of
        // 0xFFF6 give a range from -10 to 10.
        c.max = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)));
        c.min = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp)));
        return c.pos = clamp_pos(c, c.pos);
      });
      return 0;
    case UDM_SETRANGE32:
      data(hwnd, [&](ControlData& c) {
        c.min = static_cast<int>(wp);
        c.max = static_cast<int>(lp);
        return c.pos = clamp_pos(c, c.pos);
      });
      return 0;
    case UDM_GETRANGE:
      return data(hwnd, [](ControlData& c) -> LRESULT { return MAKELONG(static_cast<unsigned>(c.max), static_cast<unsigned>(c.min)); });
    case UDM_GETRANGE32:
      data(hwnd, [&](ControlData& c) {
        // Either pointer may be null when the caller wants only one limit.
        if (wp) *reinterpret_cast<int*>(wp) = c.min;
        if (lp) *reinterpret_cast<int*>(lp) = c.max;
        return 0;
      });
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      // The older message carries a signed 16-bit value, so 0xFFFF means -1; the 32-bit message
      // takes the whole number.
      int v = msg == UDM_SETPOS ? static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp))) : static_cast<int>(lp);
      LRESULT old = data(hwnd, [&](ControlData& c) -> LRESULT { return std::exchange(c.pos, clamp_pos(c, v)); });
      // The buddy gets the position after clamping, not the value asked for: with range 0 to 10,
      // setting 50 writes "10". It is written even if the position did not change.
      updown_to_buddy(hwnd);
      return old;
    }
    // Only the low 16 bits of the position fit, and the high half stays 0. A position of -1 is
    // returned as 65535, so a caller must read the low half as signed or use UDM_GETPOS32.
    case UDM_GETPOS: return data(hwnd, [](ControlData& c) -> LRESULT { return MAKELONG(static_cast<unsigned>(c.pos), 0); });
    case UDM_GETPOS32:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        // The optional flag reports an error to the caller; the position comes from the control's
        // own field and not from the buddy's text, so it is set to FALSE.
        if (lp) *reinterpret_cast<BOOL*>(lp) = FALSE;
        return c.pos;
      });
    // Returns the former buddy. The new one gets no text at this point; it is first written by the
    // next set-position message.
    case UDM_SETBUDDY: return data(hwnd, [&](ControlData& c) { return reinterpret_cast<LRESULT>(std::exchange(c.buddy, reinterpret_cast<HWND>(wp))); });
    case UDM_GETBUDDY: return data(hwnd, [](ControlData& c) { return reinterpret_cast<LRESULT>(c.buddy); });
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Uses the same fields and clamping as the up-down control. The new values come in lp, and the
// redraw flag in wp is not used.
LRESULT trackbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case TBM_GETPOS: return data(hwnd, [](ControlData& c) -> LRESULT { return c.pos; });
    case TBM_GETRANGEMIN: return data(hwnd, [](ControlData& c) -> LRESULT { return c.min; });
    case TBM_GETRANGEMAX: return data(hwnd, [](ControlData& c) -> LRESULT { return c.max; });
    case TBM_SETPOS: data(hwnd, [&](ControlData& c) { return c.pos = clamp_pos(c, static_cast<int>(lp)); }); return 0;
    case TBM_SETRANGE:
      data(hwnd, [&](ControlData& c) {
        // Here the low half is the minimum and the high half the maximum, both signed.
        c.min = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)));
        c.max = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp)));
        return c.pos = clamp_pos(c, c.pos);
      });
      return 0;
    // Each limit can be set alone, so min may stand above max between two such messages; clamp_pos
    // accepts that, but the position is clamped at each step and may be moved by the passing
    // range.
    case TBM_SETRANGEMIN: data(hwnd, [&](ControlData& c) { c.min = static_cast<int>(lp); return c.pos = clamp_pos(c, c.pos); }); return 0;
    case TBM_SETRANGEMAX: data(hwnd, [&](ControlData& c) { c.max = static_cast<int>(lp); return c.pos = clamp_pos(c, c.pos); }); return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- Status bar ----------------------------------------------------------------------
// Plain pane texts are recorded by the UI driver as status texts. An
// owner-drawn pane carries its owner's data, which the layer does not read;
// its owner records what it draws.

LRESULT status_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case SB_SETPARTS:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        int n = static_cast<int>(wp);
        // Refuses the request before any field is touched, so a failed call leaves the old panes
        // whole.
        if (n < 1 || n > 256 || !lp) return FALSE;
        const int* edges = reinterpret_cast<const int*>(lp);
        c.parts.assign(edges, edges + n);
        // The text, flags and data vectors are indexed by pane and must keep the same length.
        // Going from 4 panes to 2 drops the texts of the last two, and new panes start empty.
        c.part_text.resize(n);
        c.part_flags.resize(n);
        c.item_data.resize(n);
        return TRUE;
      });
    case SB_GETPARTS:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        int* out = reinterpret_cast<int*>(lp);
        // Copies no more edges than the caller has room for and no more than exist. A null buffer
        // only asks for the count, which is returned in full even if fewer edges were copied.
        for (int i = 0; out && i < static_cast<int>(wp) && i < static_cast<int>(c.parts.size()); ++i) out[i] = c.parts[i];
        return static_cast<LRESULT>(c.parts.size());
      });
    // Setting the window's text also sets pane 0, so both ways of writing a simple status line end
    // up in the same place and are recorded.
    case WM_SETTEXT: DefWindowProcA(hwnd, msg, wp, lp); return status_proc(hwnd, SB_SETTEXTA, 0, lp);
    case SB_SETTEXTA: {
      // The low byte of wp is the pane and the bits above it are drawing flags: 0x1001 is pane 1
      // with the flag 0x1000.
      const int part = static_cast<int>(wp & 0xFF);
      const UINT flags = static_cast<UINT>(wp & ~0xFFu);
      std::string text;
      bool ok = data(hwnd, [&](ControlData& c) {
        // Accepted without storing, which also keeps this number from growing the vectors to 256
        // panes.
        if (part == 255) return true;  // the simple-mode pane
        // A text may come before SB_SETPARTS, as it does from CreateStatusWindowA, so the vectors
        // grow to reach the pane. They can therefore be longer than parts, which holds only the
        // edges.
        if (part >= static_cast<int>(c.part_text.size())) {
          c.part_text.resize(part + 1);
          c.part_flags.resize(part + 1);
          c.item_data.resize(part + 1);
        }
        c.part_flags[part] = flags;
        // For an owner-drawn pane lp is a value of the owner's and may not point to text, so it is
        // kept as it is and never read as a string. The old text is cleared so that it does not
        // linger.
        if (flags & SBT_OWNERDRAW) {
          c.item_data[part] = lp;
          c.part_text[part].clear();
        } else {
          c.part_text[part] = lp ? reinterpret_cast<const char*>(lp) : "";
          text = c.part_text[part];
        }
        return true;
      });
      // The text was copied out above so that the recording happens after the data call has ended.
      if (ok && !(flags & SBT_OWNERDRAW)) plat::ui::record({plat::ui::ShownKind::Status, "pane " + std::to_string(part), text, {}});
      return ok;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      const int part = static_cast<int>(wp & 0xFF);
      std::string text;
      LPARAM owner_data = 0;
      bool owner_drawn = false;
      data(hwnd, [&](ControlData& c) {
        // A pane that was never set leaves the variables at their defaults, so the caller gets an
        // empty text and length 0.
        if (part >= static_cast<int>(c.part_text.size())) return false;
        text = c.part_text[part];
        owner_drawn = (c.part_flags[part] & SBT_OWNERDRAW) != 0;
        owner_data = c.item_data[part];
        return true;
      });
      // The owner gets back the value it passed in, whichever of the two messages it used, and the
      // buffer is not written.
      if (owner_drawn) return owner_data;
      if (msg == SB_GETTEXTA && lp) copy_item(text, lp);
      return static_cast<LRESULT>(text.size());
    }
    case SB_SIMPLE: return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- Toolbar --------------------------------------------------------------------------

LRESULT set_button_state(HWND hwnd, WPARAM id, BYTE bit, bool on) {
  return data(hwnd, [&](ControlData& c) -> LRESULT {
    for (auto& b : c.buttons) {
      // Buttons are found by command id and not by position. Separators are passed over because
      // their id is not a command and could equal that of a real button. Only the first match is
      // changed.
      if (b.idCommand != static_cast<int>(id) || (b.fsStyle & TBSTYLE_SEP)) continue;
      b.fsState = on ? (b.fsState | bit) : (b.fsState & ~bit);
      return TRUE;
    }
    return FALSE;
  });
}

LRESULT button_state(HWND hwnd, WPARAM id) {
  return data(hwnd, [&](ControlData& c) -> LRESULT {
    for (auto& b : c.buttons)
      if (b.idCommand == static_cast<int>(id) && !(b.fsStyle & TBSTYLE_SEP)) return b.fsState;
    // An id without a button gives -1, which the callers must tell apart from a state of 0.
    return -1;
  });
}

LRESULT toolbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The switch value for the enable, check, press and hide messages, taken from the low half of
  // lp. For other messages lp may be a pointer, and the value is then not used.
  const bool on = LOWORD(static_cast<uintptr_t>(lp)) != 0;
  switch (msg) {
    case TB_BUTTONSTRUCTSIZE:
    case TB_AUTOSIZE: return 0;
    case TB_SETBITMAPSIZE:
    case TB_SETBUTTONSIZE: return TRUE;
    case TB_ADDBITMAP: return 0;
    case TB_GETROWS: return 1;
    case TB_ADDBUTTONSA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        const auto* b = reinterpret_cast<const TBBUTTON*>(lp);
        if (!b) return FALSE;
        // Takes wp buttons from an array that starts at lp and copies the structures, so the array
        // may go away after the call. Any pointer held inside a structure is copied as a pointer
        // only.
        c.buttons.insert(c.buttons.end(), b, b + wp);
        return TRUE;
      });
    case TB_INSERTBUTTONA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        const auto* b = reinterpret_cast<const TBBUTTON*>(lp);
        if (!b) return FALSE;
        // An index past the end appends. Since wp is unsigned, -1 becomes a very large number and
        // appends too.
        size_t at = std::min(static_cast<size_t>(wp), c.buttons.size());
        c.buttons.insert(c.buttons.begin() + static_cast<long>(at), *b);
        return TRUE;
      });
    case TB_DELETEBUTTON:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        // One comparison covers negative indexes as well, because they arrive as very large
        // unsigned numbers.
        if (wp >= c.buttons.size()) return FALSE;
        c.buttons.erase(c.buttons.begin() + static_cast<long>(wp));
        return TRUE;
      });
    case TB_BUTTONCOUNT: return data(hwnd, [](ControlData& c) { return static_cast<LRESULT>(c.buttons.size()); });
    case TB_GETBUTTON:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (wp >= c.buttons.size() || !lp) return FALSE;
        *reinterpret_cast<TBBUTTON*>(lp) = c.buttons[wp];
        return TRUE;
      });
    case TB_COMMANDTOINDEX:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        // The index counts separators although they cannot be the answer: in a bar of button,
        // separator, button, the second button has index 2. This matches the positions used by
        // TB_GETBUTTON and TB_DELETEBUTTON.
        for (size_t i = 0; i < c.buttons.size(); ++i)
          if (c.buttons[i].idCommand == static_cast<int>(wp) && !(c.buttons[i].fsStyle & TBSTYLE_SEP)) return static_cast<LRESULT>(i);
        return -1;
      });
    case TB_ENABLEBUTTON: return set_button_state(hwnd, wp, TBSTATE_ENABLED, on);
    case TB_CHECKBUTTON: return set_button_state(hwnd, wp, TBSTATE_CHECKED, on);
    case TB_PRESSBUTTON: return set_button_state(hwnd, wp, TBSTATE_PRESSED, on);
    case TB_HIDEBUTTON: return set_button_state(hwnd, wp, TBSTATE_HIDDEN, on);
    // The test for s >= 0 is needed because -1 has every bit set; without it an unknown button
    // would count as enabled, and likewise as checked or pressed below.
    case TB_ISBUTTONENABLED: { LRESULT s = button_state(hwnd, wp); return s >= 0 && (s & TBSTATE_ENABLED); }
    case TB_ISBUTTONCHECKED: { LRESULT s = button_state(hwnd, wp); return s >= 0 && (s & TBSTATE_CHECKED); }
    case TB_ISBUTTONPRESSED: { LRESULT s = button_state(hwnd, wp); return s >= 0 && (s & TBSTATE_PRESSED); }
    case TB_GETSTATE: return button_state(hwnd, wp);
    case TB_SETSTATE:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        for (auto& b : c.buttons)
          if (b.idCommand == static_cast<int>(wp) && !(b.fsStyle & TBSTYLE_SEP)) {
            // Replaces the whole state byte, unlike the single-bit messages above, so a caller
            // that leaves out TBSTATE_ENABLED also disables the button.
            b.fsState = static_cast<BYTE>(LOWORD(static_cast<uintptr_t>(lp)));
            return TRUE;
          }
        return FALSE;
      });
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- Tool tips --------------------------------------------------------------------------

LRESULT tooltips_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
  switch (msg) {
    case TTM_ACTIVATE: return 0;
    case TTM_ADDTOOLA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (!ti) return FALSE;
        // The callback marker is a special pointer value and not the address of a text, so it must
        // be recognised before a string is built from it. Such a tool is kept with an empty text
        // and the callback flag set.
        const bool cb = ti->lpszText == LPSTR_TEXTCALLBACKA;
        c.tools.push_back({ti->hwnd, ti->uId, (cb || !ti->lpszText) ? std::string{} : std::string(ti->lpszText), cb});
        return TRUE;
      });
    case TTM_DELTOOLA:
      data(hwnd, [&](ControlData& c) {
        if (!ti) return 0;
        auto& t = c.tools;
        // A tool is known by its window and id together. Adding does not look for an earlier entry
        // with the same pair, so this removes every match and not just the first.
        t.erase(std::remove_if(t.begin(), t.end(), [&](const ToolEntry& e) { return e.window == ti->hwnd && e.id == ti->uId; }), t.end());
        return 0;
      });
      return 0;
    case TTM_GETTOOLCOUNT: return data(hwnd, [](ControlData& c) { return static_cast<LRESULT>(c.tools.size()); });
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- List view -----------------------------------------------------------------------------

struct StateChange {
  // A copy of what the notification needs. It does not refer to the row itself, because a parent's
  // handler may insert or delete rows while further changes wait to be sent.
  int item;
  UINT old_state, new_state;
  LPARAM param;
};

void notify_item_changed(HWND hwnd, const StateChange& c) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // Fields not set below stay zero. The structure lives on the stack, which is enough because
  // SendMessageA returns only after the parent has handled it; a parent must not keep the pointer.
  NMLISTVIEW nm{};
  nm.hdr = {hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), LVN_ITEMCHANGED};
  nm.iItem = c.item;
  nm.uNewState = c.new_state;
  nm.uOldState = c.old_state;
  nm.uChanged = LVIF_STATE;
  nm.lParam = c.param;
  SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Sets state bits of one row (or all rows for -1); the parent hears of
// every row that changed, after the change.
LRESULT set_item_state(HWND hwnd, int index, UINT state, UINT mask) {
  // Changes are gathered during the data call and sent after it, so that a parent can query or
  // change the list from its handler. With several rows, all have their new state before the first
  // notification goes out.
  std::vector<StateChange> changes;
  bool ok = data(hwnd, [&](ControlData& c) {
    const int n = static_cast<int>(c.rows.size());
    if (index >= n || index < -1) return false;
    // An index of 3 visits row 3 alone, and -1 visits rows 0 to n - 1. For an empty list -1 visits
    // nothing and still succeeds.
    for (int i = index < 0 ? 0 : index; i < (index < 0 ? n : index + 1); ++i) {
      UINT old = c.rows[i].state;
      // Bits outside the mask keep their value. A row that is focused and selected has 0x3; state
      // 0 with mask 0x2 leaves 0x1, so only the selection goes.
      c.rows[i].state = (old & ~mask) | (state & mask);
      if (c.rows[i].state != old) changes.push_back({i, old, c.rows[i].state, c.rows[i].param});
    }
    return true;
  });
  for (const auto& ch : changes) notify_item_changed(hwnd, ch);
  return ok;
}

// Grows the row when a column has no text yet, so rows need not have a text for each column.
// Reading through it can grow the row too. The reference holds only until the row's texts change,
// so it is used within one data call.
std::string& cell(ListViewItem& row, int sub) {
  if (sub >= static_cast<int>(row.texts.size())) row.texts.resize(sub + 1);
  return row.texts[sub];
}

// The callback marker counts as no text, since it is not an address that may be read.
bool has_text(const LVITEMA* it) { return it && (it->mask & LVIF_TEXT) && it->pszText && it->pszText != LPSTR_TEXTCALLBACKA; }

// The rows of a list view: items, their texts and states.
std::optional<LRESULT> list_view_rows(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* item = reinterpret_cast<LVITEMA*>(lp);
  const int index = static_cast<int>(static_cast<intptr_t>(wp));
  switch (msg) {
    case LVM_GETITEMCOUNT: return data(hwnd, [](ControlData& c) { return static_cast<LRESULT>(c.rows.size()); });
    case LVM_INSERTITEMA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (!item) return -1;
        ListViewItem row;
        // A new row's text goes to its first column; texts for other columns come later through
        // the set messages.
        if (has_text(item)) row.texts.push_back(item->pszText);
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
        // With check boxes on, state image 1 is the empty box and 2 the ticked one, the value the
        // list_view_rows function for tests looks for. A row inserted without a state image starts
        // unticked.
        if ((c.ex_style & LVS_EX_CHECKBOXES) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
        int at = std::clamp(item->iItem, 0, static_cast<int>(c.rows.size()));
        c.rows.insert(c.rows.begin() + at, std::move(row));
        return at;
      });
    case LVM_SETITEMA: {
      if (!item) return FALSE;
      bool ok = data(hwnd, [&](ControlData& c) {
        if (item->iItem < 0 || item->iItem >= static_cast<int>(c.rows.size())) return false;
        auto& row = c.rows[item->iItem];
        if (has_text(item)) cell(row, item->iSubItem) = item->pszText;
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        return true;
      });
      // The state goes through set_item_state after the other fields are stored and the data call
      // has ended, so the parent is notified and sees the new text. Changes of text, image or
      // param alone send nothing.
      if (ok && (item->mask & LVIF_STATE)) set_item_state(hwnd, item->iItem, item->state, item->stateMask);
      return ok;
    }
    case LVM_GETITEMA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (!item || item->iItem < 0 || item->iItem >= static_cast<int>(c.rows.size())) return FALSE;
        auto& row = c.rows[item->iItem];
        if ((item->mask & LVIF_TEXT) && item->pszText) plat::copy_bounded(cell(row, item->iSubItem), item->pszText, item->cchTextMax);
        if (item->mask & LVIF_PARAM) item->lParam = row.param;
        if (item->mask & LVIF_IMAGE) item->iImage = row.image;
        if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
        return TRUE;
      });
    case LVM_SETITEMTEXTA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        // For the two item text messages the row comes from wp and only the column from the
        // structure, unlike the set and get item messages, which take the row from iItem.
        if (!item || index < 0 || index >= static_cast<int>(c.rows.size())) return FALSE;
        cell(c.rows[index], item->iSubItem) = item->pszText ? item->pszText : "";
        return TRUE;
      });
    case LVM_GETITEMTEXTA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (!item || !item->pszText || index < 0 || index >= static_cast<int>(c.rows.size())) return 0;
        return plat::copy_bounded(cell(c.rows[index], item->iSubItem), item->pszText, item->cchTextMax);
      });
    case LVM_DELETEITEM:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(c.rows.size())) return FALSE;
        c.rows.erase(c.rows.begin() + index);
        return TRUE;
      });
    case LVM_DELETEALLITEMS: data(hwnd, [](ControlData& c) { c.rows.clear(); return 0; }); return TRUE;
    case LVM_GETNEXTITEM:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        // Only the selected and focused flags are looked at. When both are given a row must have
        // both, and when neither is given each row matches, so the next row is returned.
        const UINT want = static_cast<UINT>(lp) & (LVNI_SELECTED | LVNI_FOCUSED);
        // The search begins after the given row, so a loop can pass back the last result; -1
        // begins at row 0. It does not wrap, and -1 ends the loop.
        for (int i = index < 0 ? 0 : index + 1; i < static_cast<int>(c.rows.size()); ++i)
          if ((c.rows[i].state & want) == want) return i;
        return -1;
      });
    case LVM_GETSELECTEDCOUNT:
      return data(hwnd, [](ControlData& c) {
        return static_cast<LRESULT>(std::count_if(c.rows.begin(), c.rows.end(), [](const ListViewItem& r) { return r.state & LVIS_SELECTED; }));
      });
    case LVM_SETITEMSTATE: return item ? set_item_state(hwnd, index, item->state, item->stateMask) : FALSE;
    case LVM_GETITEMSTATE:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(c.rows.size())) return 0;
        return c.rows[index].state & static_cast<UINT>(lp);
      });
  }
  // An empty result means the message is not a row message. It has to differ from 0, which is a
  // valid answer here, such as FALSE or a count of none.
  return std::nullopt;
}

// The columns of a list view.
std::optional<LRESULT> list_view_columns(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* col = reinterpret_cast<LVCOLUMNA*>(lp);
  const int index = static_cast<int>(static_cast<intptr_t>(wp));
  switch (msg) {
    case LVM_INSERTCOLUMNA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (!col) return -1;
        ListViewColumn k;
        if ((col->mask & LVCF_TEXT) && col->pszText) k.text = col->pszText;
        if (col->mask & LVCF_WIDTH) k.width = col->cx;
        if (col->mask & LVCF_FMT) k.fmt = col->fmt;
        int at = std::clamp(index, 0, static_cast<int>(c.columns.size()));
        c.columns.insert(c.columns.begin() + at, std::move(k));
        return at;
      });
    case LVM_GETCOLUMNA:
    case LVM_SETCOLUMNA:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (!col || index < 0 || index >= static_cast<int>(c.columns.size())) return FALSE;
        auto& k = c.columns[index];
        // Both messages share the bounds check, and the mask selects the fields in both
        // directions: set copies from the structure to the column, get from the column to the
        // structure.
        if (msg == LVM_SETCOLUMNA) {
          if ((col->mask & LVCF_TEXT) && col->pszText) k.text = col->pszText;
          if (col->mask & LVCF_WIDTH) k.width = col->cx;
          if (col->mask & LVCF_FMT) k.fmt = col->fmt;
        } else {
          if ((col->mask & LVCF_TEXT) && col->pszText) plat::copy_bounded(k.text, col->pszText, col->cchTextMax);
          if (col->mask & LVCF_WIDTH) col->cx = k.width;
          if (col->mask & LVCF_FMT) col->fmt = k.fmt;
        }
        return TRUE;
      });
    case LVM_DELETECOLUMN:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(c.columns.size())) return FALSE;
        c.columns.erase(c.columns.begin() + index);
        return TRUE;
      });
    case LVM_GETCOLUMNWIDTH:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        return (index < 0 || index >= static_cast<int>(c.columns.size())) ? 0 : c.columns[index].width;
      });
    case LVM_SETCOLUMNWIDTH:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(c.columns.size())) return FALSE;
        c.columns[index].width = static_cast<int>(lp);
        return TRUE;
      });
  }
  return std::nullopt;
}

// A list view's extended style, hot row and the places of its cells.
std::optional<LRESULT> list_view_layout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const int index = static_cast<int>(static_cast<intptr_t>(wp));
  switch (msg) {
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        // A mask of 0 means all bits, so the style is replaced as a whole; otherwise only the bits
        // in the mask change. The former style is returned.
        DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
        return std::exchange(c.ex_style, (c.ex_style & ~mask) | (static_cast<DWORD>(lp) & mask));
      });
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return data(hwnd, [](ControlData& c) -> LRESULT { return c.ex_style; });
    case LVM_ENSUREVISIBLE: return TRUE;
    case LVM_SETHOTITEM:
      return data(hwnd, [&](ControlData& c) -> LRESULT { return std::exchange(c.hot, index); });
    case LVM_GETHOTITEM: return data(hwnd, [](ControlData& c) -> LRESULT { return c.hot; });
    case LVM_SUBITEMHITTEST: {
      auto* hit = reinterpret_cast<LVHITTESTINFO*>(lp);
      if (!hit) return -1;
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        // The miss is written first, so each early return below leaves a complete answer for the
        // caller.
        hit->iItem = hit->iSubItem = -1;
        hit->flags = LVHT_NOWHERE;
        const int y = hit->pt.y - kListViewHeaderHeight;
        // The sign is tested before dividing because integer division rounds towards zero: a point
        // slightly above the first row would otherwise count as row 0.
        const int row = y >= 0 ? y / kListViewRowHeight : -1;
        if (row < 0 || row >= static_cast<int>(c.rows.size())) return -1;
        int left = 0;
        for (size_t k = 0; k < c.columns.size(); ++k) {
          // Each column includes its left edge but not its right one. With widths 100 and 50, x =
          // 100 falls in column 1 and x = 150 in none.
          if (hit->pt.x >= left && hit->pt.x < left + c.columns[k].width) {
            hit->iItem = row;
            hit->iSubItem = static_cast<int>(k);
            hit->flags = LVHT_ONITEMLABEL;
            return row;
          }
          left += c.columns[k].width;
        }
        return -1;
      });
    }
    case LVM_GETSUBITEMRECT: {
      auto* rc = reinterpret_cast<RECT*>(lp);
      if (!rc) return FALSE;
      return data(hwnd, [&](ControlData& c) -> LRESULT {
        // The top field carries the column in and the rectangle's top edge out, so it must be read
        // before the rectangle is filled.
        const int sub = rc->top;
        if (index < 0 || index >= static_cast<int>(c.rows.size()) || sub < 0 ||
            sub >= static_cast<int>(c.columns.size()))
          return FALSE;
        int left = 0;
        for (int k = 0; k < sub; ++k) left += c.columns[k].width;
        rc->left = left;
        rc->right = left + c.columns[sub].width;
        // Rows are placed below the header by their index alone, the same geometry the hit test
        // uses; a change to one has to be made in the other.
        rc->top = kListViewHeaderHeight + index * kListViewRowHeight;
        rc->bottom = rc->top + kListViewRowHeight;
        return TRUE;
      });
    }
  }
  return std::nullopt;
}

// Offers the message to the three groups in turn, and the first that knows it gives the answer. A
// result that holds 0 still counts as handled, because the test is whether the optional has a
// value.
LRESULT list_view_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (auto r = list_view_rows(hwnd, msg, wp, lp)) return *r;
  if (auto r = list_view_columns(hwnd, msg, wp, lp)) return *r;
  if (auto r = list_view_layout(hwnd, msg, wp, lp)) return *r;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// A picture static names its picture by its text, as a dialog names its
// template: the bitmap of that name in the library of the static's
// instance. The static owns a picture it loaded and deletes it.
void load_named_picture(HWND hwnd, const char* name) {
  // Other kinds of static show their text as text, so they keep whatever image they have.
  if ((static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & SS_TYPEMASK) != SS_BITMAP) return;
  // A null or empty name loads nothing, and the code below then removes the picture held so far.
  HBITMAP picture = name && *name ? LoadBitmapA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)), name) : nullptr;
  LPARAM old = 0;
  bool owned = false;
  data(hwnd, [&](ControlData& c) {
    // The new picture and its ownership go in together and the old pair comes out, so the old
    // picture is deleted only once the control no longer refers to it.
    old = std::exchange(c.image, reinterpret_cast<LPARAM>(picture));
    owned = std::exchange(c.owns_image, picture != nullptr);
    return 0;
  });
  // A picture that was set through STM_SETIMAGE is not owned and is left for its owner to delete.
  if (owned && old) DeleteObject(reinterpret_cast<HGDIOBJ>(old));
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The name given at creation is used directly, and the message then goes on to the default
  // handling below.
  if (msg == WM_CREATE && lp) load_named_picture(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lp)->lpszName);
  if (msg == WM_SETTEXT) {
    const LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
    load_named_picture(hwnd, reinterpret_cast<const char*>(lp));
    return r;
  }
  if (msg == WM_DESTROY) {
    LPARAM own = 0;
    // Takes the image out as it reads it, so the same picture cannot be deleted a second time. An
    // image that is not owned stays in place and is not deleted.
    data(hwnd, [&](ControlData& c) { return own = c.owns_image ? std::exchange(c.image, 0) : 0; });
    if (own) DeleteObject(reinterpret_cast<HGDIOBJ>(own));
  }
  // A static control may hold a picture; one set from outside stays its owner's.
  if (msg == STM_SETIMAGE)
    return data(hwnd, [&](ControlData& c) {
      // The former picture is returned, and the control gives up its claim on it even if it had
      // loaded it itself, so deleting it is then up to the caller.
      c.owns_image = false;
      return std::exchange(c.image, lp);
    });
  if (msg == STM_GETIMAGE) return data(hwnd, [](ControlData& c) { return c.image; });
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// The dialog class is registered by the dialog source.
LRESULT dialog_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Each control's procedure behind the screen's: on the screen the control
// also paints itself and takes a person's input.
template <ControlClass K, WNDPROC P>
LRESULT on_screen(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The choice is made for each message and not at registration. The plain procedure P is passed
  // on to the screen's one, so the value handling above serves both ways of running.
  return plat::screen::look() ? screen_control(K, P, hwnd, msg, wp, lp) : P(hwnd, msg, wp, lp);
}

void register_builtin_classes() {
  static std::once_flag once;
  // May be called many times and from several threads: the first call registers the classes, and
  // others wait until it has finished.
  std::call_once(once, [] {
    using K = ControlClass;
    // Pairs each class name with its procedure and class style. Each template instance is a
    // separate function, so a control's kind is fixed by its class and need not be looked up at
    // run time.
    struct {
      const char* name;
      WNDPROC proc;
      UINT style;
    } classes[] = {
        {WC_BUTTON, on_screen<K::Button, button_proc>, 0},
        {WC_EDIT, on_screen<K::Edit, edit_proc>, CS_DBLCLKS},
        {WC_STATIC, on_screen<K::Static, plain_proc>, 0},
        {WC_LISTBOX, on_screen<K::ListBox, listbox_proc>, CS_DBLCLKS},
        {WC_COMBOBOX, on_screen<K::ComboBox, combobox_proc>, CS_DBLCLKS},
        {WC_TABCONTROL, on_screen<K::Tab, tab_proc>, 0},
        {PROGRESS_CLASS, on_screen<K::Progress, progress_proc>, 0},
        {UPDOWN_CLASS, on_screen<K::UpDown, updown_proc>, 0},
        {TRACKBAR_CLASS, on_screen<K::Trackbar, trackbar_proc>, 0},
        {STATUSCLASSNAME, on_screen<K::StatusBar, status_proc>, 0},
        {TOOLBARCLASSNAME, on_screen<K::Toolbar, toolbar_proc>, 0},
        {TOOLTIPS_CLASS, on_screen<K::ToolTips, tooltips_proc>, 0},
        {WC_LISTVIEW, on_screen<K::ListView, list_view_proc>, CS_DBLCLKS},
        {"#32770", on_screen<K::Dialog, dialog_class_proc>, 0},
    };
    for (const auto& c : classes) {
      WNDCLASSA wc{};
      wc.style = c.style;
      wc.lpfnWndProc = c.proc;
      wc.lpszClassName = c.name;
      RegisterClassA(&wc);
    }
  });
}

}  // namespace plat::win

namespace plat {

std::vector<ListViewRow> list_view_rows(HWND list_view) {
  std::vector<ListViewRow> out;
  win::with(list_view, [&](win::Window& w) {
    // Copies each row while with runs, so the result stays valid when the list changes later. A
    // row counts as checked only if its state image is 2; image 1 and no image both give false.
    for (const auto& r : w.ctl.rows)
      out.push_back({r.texts, (r.state & LVIS_SELECTED) != 0, (r.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2), r.param});
  });
  return out;
}

std::vector<std::string> list_view_columns(HWND list_view) {
  std::vector<std::string> out;
  win::with(list_view, [&](win::Window& w) {
    for (const auto& c : w.ctl.columns) out.push_back(c.text);
  });
  return out;
}

ToolbarBitmap toolbar_bitmap(HWND toolbar) {
  // This empty value is returned if with does not run the lambda.
  ToolbarBitmap b{nullptr, 0, 0, 0};
  win::with(toolbar, [&](win::Window& w) { b = w.ctl.bitmap; });
  return b;
}

std::vector<ToolbarButtonState> toolbar_buttons(HWND toolbar) {
  std::vector<ToolbarButtonState> out;
  win::with(toolbar, [&](win::Window& w) {
    for (const auto& b : w.ctl.buttons) out.push_back({b.idCommand, b.iBitmap, b.fsState, b.fsStyle});
  });
  return out;
}

std::vector<std::string> status_texts(HWND status_bar) {
  std::vector<std::string> out;
  // The position in the result is the pane number. Owner-drawn panes appear as empty strings,
  // since only their owner's value is kept.
  win::with(status_bar, [&](win::Window& w) { out = w.ctl.part_text; });
  return out;
}

std::vector<std::string> list_items(HWND list_or_combo) {
  std::vector<std::string> out;
  win::with(list_or_combo, [&](win::Window& w) { out = w.ctl.items; });
  return out;
}

std::vector<ToolTipEntry> tool_tips(HWND tooltip_window) {
  std::vector<ToolTipEntry> out;
  win::with(tooltip_window, [&](win::Window& w) {
    // A tool whose text comes from a callback has an empty text here and is known by its callback
    // flag.
    for (const auto& t : w.ctl.tools) out.push_back({t.window, t.id, t.text, t.callback});
  });
  return out;
}

}  // namespace plat

void InitCommonControls() { plat::win::register_builtin_classes(); }

// The structure that names the wanted classes is not read; the whole table is registered whatever
// it asks for.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) {
  plat::win::register_builtin_classes();
  return TRUE;
}

HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int, HINSTANCE bitmap_instance, UINT_PTR bitmap_id,
                     const TBBUTTON* buttons, int button_count, int, int, int bitmap_width, int bitmap_height, UINT) {
  // The window is created with no size, and the id travels in the menu parameter, as is usual for
  // child windows. The unnamed parameters of this function have no effect.
  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAME, "", style, 0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                            bitmap_instance, nullptr);
  if (!tb) return nullptr;
  // The bitmap's source is only noted here, for toolbar_bitmap to report; nothing is loaded at
  // this point. It is stored before the buttons are added.
  plat::win::with(tb, [&](plat::win::Window& w) { w.ctl.bitmap = {bitmap_instance, bitmap_id, bitmap_width, bitmap_height}; });
  // The buttons are copied by the message, so the caller's array is not needed afterwards. A null
  // array or a count of 0 gives an empty toolbar.
  if (buttons && button_count > 0) SendMessageA(tb, TB_ADDBUTTONSA, static_cast<WPARAM>(button_count), reinterpret_cast<LPARAM>(buttons));
  return tb;
}

HWND CreateStatusWindowA(LONG style, const char* text, HWND parent, UINT id) {
  HWND sb = CreateWindowExA(0, STATUSCLASSNAME, text, static_cast<DWORD>(style), 0, 0, 0, 0, parent,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  // The text is also sent as pane 0, because status_proc fills panes only from messages and not
  // from the name given at creation. This grows the pane vectors to one entry before any parts are
  // set.
  if (sb && text) SendMessageA(sb, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return sb;
}
