#pragma once
// Helpers the screen behaviour of the controls shares between its sources
// (painting, the edit control, lists and pop-up lists).
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "window_impl.h"

namespace plat::win::screen_ctl {

// A copy of a window's data, taken under the lock.
struct View {
  bool ok = false;
  std::string text;
  DWORD style = 0;
  DWORD ex_style = 0;
  bool enabled = true;
  bool visible = false;
  int id = 0;
  HWND parent = nullptr;
  RECT client{};
  ControlData ctl;
};
View view(HWND hwnd);

// Changes a control's data under the lock and paints it again.
template <class F>
void change(HWND hwnd, F f) {
  with(hwnd, [&](Window& w) { f(w.ctl); });
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The font every control draws its text in.
HFONT control_font();
// The text height of the control font.
int line_height();
// Width in pixels of text in the control font.
int text_width(const std::string& text);

// Painting a control: a context over its raster with the control font,
// transparent text; the control is marked painting so that the messages
// its owner sends back while it draws do not ask for another paint.
class Paint {
 public:
  explicit Paint(HWND hwnd);
  ~Paint();
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  PAINTSTRUCT ps_{};
  HGDIOBJ old_font_;
};
bool painting_now();

void fill(HDC dc, RECT r, int sys_colour);
void fill_colour(HDC dc, RECT r, COLORREF colour);
// A sunken white box (edit, list): its border and the inside.
RECT sunken_box(HDC dc, RECT r, bool white);

// Sends WM_DRAWITEM for an owner-drawn control or item to the parent.
bool owner_draw(HWND control, UINT type, UINT item, UINT state, HDC dc, RECT r, ULONG_PTR data);

// The edit behaviour on a text held by a window (edit controls, the edit
// part of a combo box). True when it took the message.
bool edit_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
void paint_edit(HWND hwnd, HDC dc, RECT inside, bool single_line);

// A list of texts dropped below a control, chosen by a click or Enter; the
// index chosen, -1 when dismissed.
int drop_list(HWND owner, const std::vector<std::string>& items, int selected, RECT below_screen);

}  // namespace plat::win::screen_ctl
