// The edit control on the screen: a caret, a selection, typing, the
// cursor keys, the clipboard and the mouse, on the window's own text (also
// the edit part of a combo box).
#include <algorithm>
#include <cctype>

#include "control_screen.h"
#include "platform/codepage.h"
#include "platform/menu.h"
#include "platform/controls.h"
#include "platform/window_input.h"

namespace plat::win::screen_ctl {
namespace {

// Blank pixels between the 2-pixel border and the text, at the left and the right: with
// client.left 0 the text starts at x = 5.
constexpr int kMargin = 3;

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Offsets into the text are bytes, so a step must pass a whole UTF-8 character or a whole \r\n
// pair, or an edit would cut one in half. In "a\r\nb" the step from 1 goes to 3; a two-byte letter
// at 0 gives 2.
long next_char(const std::string& t, long pos) {
  if (pos >= static_cast<long>(t.size())) return static_cast<long>(t.size());
  if (t[static_cast<size_t>(pos)] == '\r' && pos + 1 < static_cast<long>(t.size()) && t[static_cast<size_t>(pos) + 1] == '\n') return pos + 2;
  ++pos;
  while (pos < static_cast<long>(t.size()) && continuation(t[static_cast<size_t>(pos)])) ++pos;
  return pos;
}

long prev_char(const std::string& t, long pos) {
  if (pos <= 0) return 0;
  if (pos >= 2 && t[static_cast<size_t>(pos) - 1] == '\n' && t[static_cast<size_t>(pos) - 2] == '\r') return pos - 2;
  --pos;
  while (pos > 0 && continuation(t[static_cast<size_t>(pos)])) --pos;
  return pos;
}

struct Line {
  long start, end;  // the line's text, without its line end
};

// The loop runs one past the last byte so that the end of the text closes the last line:
// "ab\r\ncd" gives {0,2} and {4,6}, and an empty text gives {0,0}. The result thus has at least
// one line, which lets the callers index it without a test.
std::vector<Line> lines_of(const std::string& t, bool single) {
  std::vector<Line> out;
  if (single) return {Line{0, static_cast<long>(t.size())}};
  long start = 0;
  for (long i = 0; i <= static_cast<long>(t.size()); ++i) {
    if (i < static_cast<long>(t.size()) && t[static_cast<size_t>(i)] != '\n') continue;
    long end = i;
    if (end > start && t[static_cast<size_t>(end) - 1] == '\r') --end;
    out.push_back(Line{start, end});
    start = i + 1;
  }
  return out;
}

// An offset equal to a line's end belongs to that line, so a caret behind its last character stays
// there. An offset past the last line counts as on the last.
size_t line_of(const std::vector<Line>& lines, long pos) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (pos <= lines[i].end) return i;
  return lines.empty() ? 0 : lines.size() - 1;
}

// A copy of the window's state at one moment. It does not follow later changes, so whoever changes
// the text or the selection must take a new one before using the offsets again.
struct EditView {
  std::string text;
  DWORD style = 0;
  bool combo = false;
  bool read_only = false;
  bool single = true;
  long start = 0, end = 0;  // anchor and caret
  int scroll_x = 0, top = 0;
  int limit = 0;
  RECT client{};
};

EditView edit_view(HWND hwnd) {
  View v = view(hwnd);
  EditView e;
  e.text = v.text;
  e.style = v.style;
  char cls[32] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  e.combo = std::string(cls) == WC_COMBOBOX;
  e.single = e.combo || !(v.style & ES_MULTILINE);
  e.read_only = (v.style & ES_READONLY) != 0;
  const long n = static_cast<long>(e.text.size());
  // Clamped because substr throws for a start beyond the size, and the stored offsets are not
  // bound to the present text.
  e.start = std::clamp(v.ctl.screen.sel_start, 0L, n);
  e.end = std::clamp(v.ctl.screen.sel_end, 0L, n);
  e.scroll_x = v.ctl.screen.scroll_x;
  e.top = v.ctl.screen.top;
  e.limit = v.ctl.limit;
  e.client = v.client;
  return e;
}

// The area the text stands in (the combo box keeps its button on the right).
RECT text_area(const EditView& e) {
  RECT r{e.client.left + 2 + kMargin, e.client.top + 2, e.client.right - 2 - kMargin, e.client.bottom - 2};
  if (e.combo) r.right -= e.client.bottom;
  return r;
}

int width_of(const std::string& t, long from, long to) { return text_width(t.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))); }

// Keeps the caret in view: scrolls sideways (one line) or down the lines.
void scroll_to_caret(HWND hwnd) {
  EditView e = edit_view(hwnd);
  const RECT area = text_area(e);
  const auto lines = lines_of(e.text, e.single);
  const size_t li = line_of(lines, e.end);
  const int x = width_of(e.text, lines[li].start, e.end);
  int scroll = e.scroll_x;
  const int w = std::max<int>(1, area.right - area.left);
  // A caret that leaves the view is put a quarter of the width inside, so that typing on does not
  // scroll at each character. With w = 100 and scroll 0, x = 150 gives 75; going back to x = 60
  // then gives 60 - 25 = 35.
  if (x - scroll > w - 2) scroll = x - w + w / 4;
  if (x - scroll < 0) scroll = std::max(0, x - w / 4);
  int top = e.top;
  const int shown = std::max(1, static_cast<int>((area.bottom - area.top) / line_height()));
  if (static_cast<int>(li) < top) top = static_cast<int>(li);
  if (static_cast<int>(li) >= top + shown) top = static_cast<int>(li) - shown + 1;
  with(hwnd, [&](Window& win) {
    win.ctl.screen.scroll_x = scroll;
    win.ctl.screen.top = e.single ? 0 : top;
  });
}

void place_caret(HWND hwnd) {
  // The caret is one per process, so a window without the focus must not move it.
  if (GetFocus() != hwnd) return;
  EditView e = edit_view(hwnd);
  const RECT area = text_area(e);
  const auto lines = lines_of(e.text, e.single);
  const size_t li = line_of(lines, e.end);
  const int x = area.left + width_of(e.text, lines[li].start, e.end) - e.scroll_x;
  const int y = e.single ? area.top + (area.bottom - area.top - line_height()) / 2
                         : area.top + (static_cast<int>(li) - e.top) * line_height();
  SetCaretPos(x, y);
}

// Stores anchor and caret as given, so a selection made backwards has its anchor behind the caret;
// readers that need order take min and max. The scrolling comes before place_caret, which computes
// from the stored scroll offsets.
void select(HWND hwnd, long anchor, long caret) {
  change(hwnd, [&](ControlData& c) {
    c.screen.sel_start = anchor;
    c.screen.sel_end = caret;
  });
  scroll_to_caret(hwnd);
  place_caret(hwnd);
}

void notify_change(HWND hwnd, const EditView& e) {
  notify_parent_command(hwnd, e.combo ? CBN_EDITCHANGE : EN_UPDATE);
  if (!e.combo) notify_parent_command(hwnd, EN_CHANGE);
}

// Puts text in place of the selection (a person's edit).
void replace(HWND hwnd, const std::string& add, bool notify) {
  // Takes its own view, so a selection that a caller has just made with select is what gets
  // replaced; an empty add deletes it.
  EditView e = edit_view(hwnd);
  const long a = std::min(e.start, e.end), b = std::max(e.start, e.end);
  std::string t = e.text.substr(0, static_cast<size_t>(a)) + add + e.text.substr(static_cast<size_t>(b));
  // The limit counts bytes of the whole new text, and 0 sets none. Too long an insertion is
  // refused whole, without a notice; an empty add passes, so deleting works in a full field. With
  // limit 5, "abcd" and 1..3 selected, "xyz" gives "axyzd" and fits.
  if (e.limit > 0 && static_cast<long>(t.size()) > e.limit && add.size() > 0) return;  // the field is full
  with(hwnd, [&](Window& w) {
    w.text = t;
    w.ctl.screen.sel_start = w.ctl.screen.sel_end = a + static_cast<long>(add.size());
  });
  InvalidateRect(hwnd, nullptr, FALSE);
  scroll_to_caret(hwnd);
  place_caret(hwnd);
  if (notify) notify_change(hwnd, e);
}

// Rows above or below the text clamp to the first or last line, so a drag beyond the window still
// gives a valid offset.
long position_at(HWND hwnd, POINT at) {
  EditView e = edit_view(hwnd);
  const RECT area = text_area(e);
  const auto lines = lines_of(e.text, e.single);
  size_t li = 0;
  if (!e.single) li = static_cast<size_t>(std::clamp<int>(e.top + (at.y - area.top) / line_height(), 0, static_cast<int>(lines.size()) - 1));
  const int x = at.x - area.left + e.scroll_x;
  long pos = lines[li].start;
  while (pos < lines[li].end) {
    const long next = next_char(e.text, pos);
    const int before = width_of(e.text, lines[li].start, pos), after = width_of(e.text, lines[li].start, next);
    // The middle of a character decides: for one from 0 to 10 pixels, x = 4 stays before it and x
    // = 6 goes behind it.
    if (x < (before + after) / 2) break;
    pos = next;
  }
  return pos;
}

void copy_selection(const EditView& e) {
  const long a = std::min(e.start, e.end), b = std::max(e.start, e.end);
  if (a != b) plat::set_clipboard_text(e.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

// True means the key is used up. Cursor keys only work out the new caret offset in to, and the
// select at the end applies it; the editing keys act at once and return.
bool key(HWND hwnd, int vk) {
  EditView e = edit_view(hwnd);
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const auto lines = lines_of(e.text, e.single);
  const size_t li = line_of(lines, e.end);
  long to = e.end;
  switch (vk) {
    case VK_LEFT: to = (!shift && e.start != e.end) ? std::min(e.start, e.end) : prev_char(e.text, e.end); break;
    case VK_RIGHT: to = (!shift && e.start != e.end) ? std::max(e.start, e.end) : next_char(e.text, e.end); break;
    case VK_HOME: to = ctrl ? 0 : lines[li].start; break;
    case VK_END: to = ctrl ? static_cast<long>(e.text.size()) : lines[li].end; break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (e.single) return false;
      const int step = (vk == VK_PRIOR || vk == VK_NEXT) ? std::max(1, static_cast<int>((e.client.bottom - 4) / line_height())) : 1;
      const int target = std::clamp(static_cast<int>(li) + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step), 0, static_cast<int>(lines.size()) - 1);
      const int x = width_of(e.text, lines[li].start, e.end);
      long pos = lines[static_cast<size_t>(target)].start;
      // Goes to the last offset on the target line whose width does not pass x, so the caret keeps
      // about the same place across the window even when characters differ in width.
      while (pos < lines[static_cast<size_t>(target)].end && width_of(e.text, lines[static_cast<size_t>(target)].start, next_char(e.text, pos)) <= x)
        pos = next_char(e.text, pos);
      to = pos;
      break;
    }
    case VK_DELETE:
      if (e.read_only) return true;
      if (shift) {
        copy_selection(e);
        replace(hwnd, "", true);
        return true;
      }
      // With nothing selected the next character is selected first, so that replace removes it
      // whole, a \r\n pair included.
      if (e.start == e.end) select(hwnd, e.end, next_char(e.text, e.end));
      replace(hwnd, "", true);
      return true;
    case VK_INSERT:
      if (ctrl) copy_selection(e);
      else if (shift && !e.read_only) replace(hwnd, plat::clipboard_text(), true);
      return true;
    default: return false;
  }
  // With Shift the anchor stays and the selection grows or shrinks; without it both ends meet at
  // to.
  select(hwnd, shift ? e.start : to, to);
  return true;
}

bool typed(HWND hwnd, unsigned ch) {
  EditView e = edit_view(hwnd);
  switch (ch) {
    case 1: select(hwnd, 0, static_cast<long>(e.text.size())); return true;  // Ctrl+A
    case 3: copy_selection(e); return true;                                    // Ctrl+C
    case 22:                                                                   // Ctrl+V
      if (!e.read_only) {
        std::string paste = plat::clipboard_text();
        if (e.single) paste = paste.substr(0, paste.find_first_of("\r\n"));
        replace(hwnd, paste, true);
      }
      return true;
    case 24:  // Ctrl+X
      copy_selection(e);
      if (!e.read_only) replace(hwnd, "", true);
      return true;
    case 8:  // Backspace
      if (e.read_only) return true;
      if (e.start == e.end) select(hwnd, e.end, prev_char(e.text, e.end));
      replace(hwnd, "", true);
      return true;
    case '\r':
      if (e.single || e.read_only) return e.single ? false : true;
      replace(hwnd, "\r\n", true);
      return true;
    case '\t':
      if (e.single || e.read_only) return false;
      replace(hwnd, "\t", true);
      return true;
    default:
      if (ch < 32 || e.read_only) return true;
      // Characters come in the system's code page; the text is UTF-8.
      replace(hwnd, plat::cp1251_to_utf8(std::string(1, static_cast<char>(ch))), true);
      return true;
  }
}

}  // namespace

void paint_edit(HWND hwnd, HDC dc, RECT inside, bool single) {
  EditView e = edit_view(hwnd);
  (void)inside;
  const RECT area = text_area(e);
  const bool focused = GetFocus() == hwnd;
  const auto lines = lines_of(e.text, single);
  const long a = std::min(e.start, e.end), b = std::max(e.start, e.end);
  HRGN clip = CreateRectRgnIndirect(&area);
  SelectClipRgn(dc, clip);
  const int lh = line_height();
  // Rounds up so that a line cut off at the bottom is drawn too: 50 pixels at 16 a line give 4,
  // where scroll_to_caret counts 3 whole ones.
  const int shown = std::max(1, static_cast<int>((area.bottom - area.top + lh - 1) / lh));
  for (int k = 0; k < shown; ++k) {
    const size_t li = static_cast<size_t>(e.top + k);
    if (li >= lines.size()) break;
    const Line& l = lines[li];
    const int y = single ? area.top + (area.bottom - area.top - lh) / 2 : area.top + k * lh;
    const int x0 = area.left - e.scroll_x;
    // Up to three runs: before, inside and after the selection.
    const long cuts[4] = {l.start, std::clamp(a, l.start, l.end), std::clamp(b, l.start, l.end), l.end};
    // For a line at 0..10 with 3..6 selected the cuts are 0, 3, 6, 10. A selection that lies
    // wholly outside the line clamps to one point, which leaves the middle run empty and skipped.
    int x = x0;
    for (int r = 0; r < 3; ++r) {
      if (cuts[r + 1] <= cuts[r]) continue;
      const std::string part = e.text.substr(static_cast<size_t>(cuts[r]), static_cast<size_t>(cuts[r + 1] - cuts[r]));
      const int w = text_width(part);
      const bool lit = r == 1 && focused;
      if (lit) fill(dc, RECT{x, y, x + w, y + lh}, COLOR_HIGHLIGHT);
      SetTextColor(dc, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      TextOutA(dc, x, y, part.c_str(), static_cast<int>(part.size()));
      x += w;
    }
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  place_caret(hwnd);
}

// True means the message is dealt with, false leaves it to the caller. WM_SETFOCUS and
// WM_KILLFOCUS do their work here and still return false.
bool edit_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_PAINT: {
      Paint p(hwnd);
      EditView e = edit_view(hwnd);
      RECT in = sunken_box(p.dc(), e.client, !e.read_only && IsWindowEnabled(hwnd));
      paint_edit(hwnd, p.dc(), in, e.single);
      return true;
    }
    case WM_GETDLGCODE: {
      const bool single = edit_view(hwnd).single;
      *result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (single ? 0 : DLGC_WANTALLKEYS);
      return true;
    }
    case WM_SETFOCUS: {
      // place_caret and ShowCaret need the caret to exist, so it is created first, as high as a
      // line.
      CreateCaret(hwnd, nullptr, 1, line_height());
      EditView e = edit_view(hwnd);
      // A focus that comes without the left button down, as by keyboard, selects the whole text;
      // with it down, the click itself sets the caret.
      if (e.single && GetKeyState(VK_LBUTTON) >= 0) select(hwnd, 0, static_cast<long>(e.text.size()));
      place_caret(hwnd);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return false;  // the procedure tells the parent
    }
    case WM_KILLFOCUS:
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, FALSE);
      return false;
    case WM_LBUTTONDOWN: {
      // The focus comes first because place_caret, called by select, does nothing without it. The
      // capture keeps the moves and the release coming when the pointer leaves the window.
      SetFocus(hwnd);
      SetCapture(hwnd);
      const long pos = position_at(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      const EditView e = edit_view(hwnd);
      select(hwnd, (wp & MK_SHIFT) ? e.start : pos, pos);
      with(hwnd, [](Window& w) { w.ctl.screen.tracking = true; });
      return true;
    }
    case WM_MOUSEMOVE: {
      bool tracking = false;
      with(hwnd, [&](Window& w) { tracking = w.ctl.screen.tracking; });
      if (tracking && (wp & MK_LBUTTON)) select(hwnd, edit_view(hwnd).start, position_at(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
      return true;
    }
    case WM_LBUTTONUP:
      with(hwnd, [](Window& w) { w.ctl.screen.tracking = false; });
      ReleaseCapture();
      return true;
    case WM_LBUTTONDBLCLK: {
      // The word under the pointer.
      const EditView e = edit_view(hwnd);
      long pos = position_at(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      auto word = [&](long p) { return p >= 0 && p < static_cast<long>(e.text.size()) && !std::isspace(static_cast<unsigned char>(e.text[static_cast<size_t>(p)])); };
      // Grows from the pointer to white space on both sides: in "ab cd" a double click at 4 gives
      // 3..5.
      long a = pos, b = pos;
      while (a > 0 && word(a - 1)) --a;
      while (word(b)) ++b;
      select(hwnd, a, b);
      return true;
    }
    case WM_KEYDOWN: return key(hwnd, static_cast<int>(wp));
    case WM_CHAR: return typed(hwnd, static_cast<unsigned>(wp & 0xFF));
    case EM_GETSEL: {
      const EditView e = edit_view(hwnd);
      const long a = std::min(e.start, e.end), b = std::max(e.start, e.end);
      if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(a);
      if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(b);
      *result = MAKELONG(static_cast<unsigned>(a), static_cast<unsigned>(b));
      return true;
    }
    case EM_SETSEL: {
      const long n = static_cast<long>(edit_view(hwnd).text.size());
      long a = static_cast<long>(static_cast<intptr_t>(wp)), b = static_cast<long>(lp);
      // With 10 bytes of text, 0 and -1 select 0..10, -1 as the start puts the caret at 10 with
      // nothing selected, and 2 and 50 give 2..10.
      if (a < 0) {
        a = b = n;  // -1: no selection
      }
      if (b < 0) b = n;
      select(hwnd, std::clamp(a, 0L, n), std::clamp(b, 0L, n));
      return true;
    }
    case EM_REPLACESEL: {
      const char* add = reinterpret_cast<const char*>(lp);
      replace(hwnd, add ? add : "", true);
      return true;
    }
    case WM_COPY: copy_selection(edit_view(hwnd)); return true;
    case WM_CUT:
      // The copy must come first, since replace removes the text it reads.
      copy_selection(edit_view(hwnd));
      replace(hwnd, "", true);
      return true;
    case WM_PASTE: replace(hwnd, plat::clipboard_text(), true); return true;
    case WM_CLEAR: replace(hwnd, "", true); return true;
    default: return false;
  }
}

}  // namespace plat::win::screen_ctl
