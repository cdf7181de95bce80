// The side panels and the docked edit window. Panel windows are made,
// moved and destroyed by the window thread only; other threads reach the
// stacks through message 1286, which they send and wait for.
#include "shell/side_panels.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "registry_values.h"
#include "shell_windows.h"
#include "shell/command_table.h"
#include "shell/command_thread.h"
#include "shell/toolbar.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "base/window_messages.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kNameSize = 32;
// Counts the main panel too, so at most four sub-panels hang below it.
constexpr int kMaxDepth = 5;
// Includes the closing zero byte, which leaves 255 characters for the panel names.
constexpr int kStateSize = 256;
constexpr int kDefaultEditWidth = 150;
// A push-like check box that shows its picture and, beside it, the
// command's name (the tool tip text): a person finds a command by its name.
constexpr DWORD kButtonStyle = 0x40011002 | BS_LEFT;
constexpr WPARAM kImageBitmap = 0;
// Indexed by the menu size: size 1 gives button pictures of 16 pixels, size 2 of 24.
constexpr double kScales[3] = {0.5, 1.0, 1.5};
// Room around a caption: between the picture and the text, and after it;
// and the button's raised edge on every side, so that the whole picture
// shows inside it.
constexpr int kCaptionGap = 4;
constexpr int kCaptionEnd = 8;
constexpr int kButtonEdge = 3;

// The bitmap strips of the panel buttons, by strip index.
constexpr const char* kStripNames[] = {
    "TOOLBAR1",    "BM_MAIN3D",   "BM_IZM",      "BM_POINTS",    "BM_MAIN2D",  "BM_MILL3D",  "BM_2D_POINTS",
    "BM_2D_LINES", "BM_2D_ARC",   "BM_2D_CURVES", "BM_LINES",    "BM_CURVES",  "BM_PLANES",  "BM_SURF",
    "BM_CREPATH",  "BM_MODCRV",   "BM_TRANS",    "BM_SHELL",     "BM_CRVUTL",  "BM_2D_CONT", "BM_2D_DIM",
    "BM_2D_MODIF", "BM_2D_TRANS", "BM_2D_MILL",  "BM_2D_UTIL",   "BM_2D_PATH", "BM_2D_PVIEW", "BM_2D_TEXT",
    "BM_MACRO",    "BM_BOUNDS",   "BM_APT",      "BM_2D_PUNCH"};
constexpr int kStripImage = 16;

// The strip and image numbers say where the picture comes from. The bitmap is null until
// button_bitmap first makes it, belongs to this record and is deleted by FreePanelBitmaps.
struct Button {
  unsigned id;
  int strip;
  int image;
  HBITMAP bitmap;
};

struct PanelRecord {
  std::string name;
  std::vector<Button> buttons;
};

// The checked button is a child of the entry's window and goes with it, so it must not be used
// after the entry is popped.
struct StackEntry {
  HWND window = nullptr;
  HWND checked = nullptr;
  std::string name;
};

struct Stack {
  std::vector<StackEntry> entries;  // entry 0: the side's main panel
};

// The press that waits for its command to start. The place in the stack is noted with the button,
// so that MarkPanelButton can find the entry again.
struct Pending {
  HWND button = nullptr;
  int side = -1;
  int index = -1;
};

// The 2D flag picks the registry key under which the panels are saved and restored around docking;
// placing stops PlaceEditWindow from entering itself.
struct Docked {
  HWND window = nullptr;
  int width = 0;
  bool mode2d = false;
  bool placing = false;
};

struct Panels {
  std::vector<PanelRecord> records;
  // The pending button is set by the window thread and taken or cleared by
  // command threads (a refused command clears it while another computes).
  std::mutex pending_lock;
  size_t last_found = 0;
  Stack stacks[2];
  Pending pending;
  std::string name_buffer;
  Docked docked;
  std::vector<HBITMAP> strips;  // loaded on first use, by strip index
  int menu_size = 0;  // 0: not read yet
  bool buttons_registered = false;
};

Panels& P() { return zor::model::session().state<Panels>(); }

bool button_pending() {
  Panels& p = P();
  std::lock_guard lk(p.pending_lock);
  return p.pending.button != nullptr;
}

// The 35 panels of the panel table, "MN_2D_MACROS" and one spare record.
void make_records() {
  // Fills the list once. Its length does not change afterwards, so the pointers that find_record
  // returns stay valid.
  Panels& p = P();
  if (!p.records.empty()) return;
  size_t count = 0;
  const MenuPanelEntry* table = GetMenuPanelTable(&count);
  for (size_t i = 0; i < count; ++i) p.records.push_back({table[i].panel, {}});
  p.records.push_back({"MN_2D_MACROS", {}});
  p.records.push_back({"", {}});
}

PanelRecord* find_record(const char* name) {
  Panels& p = P();
  make_records();
  // An empty name is turned away here, so the spare record with the empty name is never found.
  if (!name || !*name) return nullptr;
  // The last hit is tried first, because buttons are registered panel by panel and the same name
  // is asked for many times in a row.
  if (p.last_found < p.records.size() && p.records[p.last_found].name == name) return &p.records[p.last_found];
  for (size_t i = 0; i < p.records.size(); ++i)
    if (p.records[i].name == name) {
      p.last_found = i;
      return &p.records[i];
    }
  return nullptr;
}

const char* main_panel(int mode, int side) {
  if (side == 0) return mode == 0 ? "MN_MILL" : "MN_2D_MILL";
  return mode == 0 ? "MN_MAIN1" : "MN_2D_MAIN";
}

const char* state_key(int mode) { return mode == 0 ? "\\Menu3D" : "\\Menu2D"; }
const char* state_value(int side) { return side == 0 ? "MenuL" : "MenuR"; }

int button_pixels() { return static_cast<int>(16 * GetMenuScale()); }

HBITMAP strip_bitmap(int strip) {
  Panels& p = P();
  if (strip < 0 || strip >= static_cast<int>(std::size(kStripNames))) return nullptr;
  // The list gets its full length at once, with null for strips not loaded yet. A strip that
  // failed to load stays null and is tried again at the next request.
  if (p.strips.empty()) p.strips.assign(std::size(kStripNames), nullptr);
  HBITMAP& b = p.strips[static_cast<size_t>(strip)];
  if (!b) b = LoadBitmapA(GetResInstance(), kStripNames[strip]);
  return b;
}

// The button's s × s image: its 16 × 16 cell of the strip, stretched; the
// button face where the strip has no such cell.
HBITMAP button_bitmap(Button& b) {
  if (b.bitmap) return b.bitmap;
  const int s = button_pixels();
  HDC dst = CreateCompatibleDC(nullptr);
  b.bitmap = CreateCompatibleBitmap(dst, s, s);
  if (!b.bitmap) {
    DeleteDC(dst);
    return nullptr;
  }
  HGDIOBJ old_dst = SelectObject(dst, b.bitmap);
  RECT all{0, 0, s, s};
  FillRect(dst, &all, GetSysColorBrush(COLOR_BTNFACE));
  BITMAP info{};
  HBITMAP strip = strip_bitmap(b.strip);
  // The cell must lie wholly inside the strip: image 3 needs a width of at least 4 × 16 = 64
  // pixels. Otherwise the plain button face painted above remains.
  if (strip && GetObjectA(strip, sizeof info, &info) && (b.image + 1) * kStripImage <= info.bmWidth) {
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old_src = SelectObject(src, strip);
    SetStretchBltMode(dst, COLORONCOLOR);
    StretchBlt(dst, 0, 0, s, s, src, b.image * kStripImage, 0, kStripImage, kStripImage, SRCCOPY);
    SelectObject(src, old_src);
    DeleteDC(src);
  }
  // The bitmap is taken out of the device context before that is deleted, which leaves it free to
  // be set on a button.
  SelectObject(dst, old_dst);
  DeleteDC(dst);
  return b.bitmap;
}

// The caption of a button: its command's tool tip.
std::string button_caption(unsigned id) {
  char text[256] = {};
  return GetCommandTipText(text, sizeof text, id) ? std::string(text) : std::string();
}

// The widest caption of a panel's buttons in the buttons' font (nothing to
// measure where windows have no look).
int caption_width(const PanelRecord& r) {
  if (!plat::screen::look()) return 0;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int widest = 0;
  for (const Button& b : r.buttons) {
    const std::string t = button_caption(b.id);
    SIZE size{};
    if (!t.empty() && GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &size)) widest = std::max<int>(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The gaps are added only when there is a caption: a widest text of 80 pixels gives 80 + 4 + 8 =
  // 92, and none gives 0, a button with just its picture.
  return widest ? widest + kCaptionGap + kCaptionEnd : 0;
}

INT_PTR panel_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// The width that borders add around the client area, needed to turn a wanted client size into a
// window size.
int frame_width(HWND w) {
  RECT wr{}, cr{};
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  return (wr.right - wr.left) - (cr.right - cr.left);
}
int frame_height(HWND w) {
  RECT wr{}, cr{};
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  return (wr.bottom - wr.top) - (cr.bottom - cr.top);
}

RECT window_rect(HWND w) {
  RECT r{};
  if (w) GetWindowRect(w, &r);
  return r;
}

// The panel's position in the graphic window's client coordinates.
void move_panel(HWND w, int x, int y) {
  RECT r = window_rect(w);
  SetWindowPos(w, nullptr, x, y, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOSIZE);
}

int graphic_width() {
  int w = 0, h = 0;
  GetGWSize(&w, &h);
  return w;
}

// Puts the panels of a side one under the other from the top corner.
void layout_side(int side) {
  int y = 0;
  for (StackEntry& e : P().stacks[side].entries) {
    RECT r = window_rect(e.window);
    const int width = r.right - r.left;
    // The right side keeps one pixel free at the edge: a panel 100 wide in a graphic window 800
    // wide starts at 699.
    const int x = side == 0 ? 0 : graphic_width() - width - (side == 1 ? 1 : 0);
    move_panel(e.window, x, y);
    // One pixel separates the panels: below heights of 200 and 150 the next ones start at 201 and
    // 352.
    y += (r.bottom - r.top) + 1;
  }
}

void push_panel(int side) {
  Panels& p = P();
  Stack& s = p.stacks[side];
  // A full stack ignores the request before any window is made, so nothing has to be undone.
  if (static_cast<int>(s.entries.size()) >= kMaxDepth) return;
  HWND w = CreatePanelWindow(p.name_buffer.c_str());
  if (!w) return;
  int y = 0, x = 0;
  RECT r = window_rect(w);
  const int width = r.right - r.left;
  if (!s.entries.empty()) {
    // Under the panel above, on the side's edge: a sub-panel wider than
    // it grows into the graphic window, never out of it.
    RECT prev = window_rect(s.entries.back().window);
    // Right-hand panels line up by their right edges: under a panel ending at 800, one 120 wide
    // starts at 680. These are screen coordinates, hence the conversion before move_panel.
    POINT corner{side == 0 ? prev.left : prev.right - width, prev.bottom + 1};
    if (HWND gw = GethWndGW()) ScreenToClient(gw, &corner);
    x = corner.x, y = corner.y;
  } else {
    x = side == 0 ? 0 : graphic_width() - width - 1;
  }
  move_panel(w, x, y);
  ShowWindow(w, SW_SHOW);
  if (!s.entries.empty()) {
    // The parent shows which sub-panel is open by checking the button whose command id belongs to
    // that panel's name. The old check goes first, so one button at most is checked.
    StackEntry& parent = s.entries.back();
    if (parent.checked) SendMessageA(parent.checked, BM_SETCHECK, 0, 0);
    parent.checked = GetDlgItem(parent.window, static_cast<int>(PanelCommandId(p.name_buffer.c_str())));
    if (parent.checked) SendMessageA(parent.checked, BM_SETCHECK, BST_CHECKED, 0);
  }
  // Added only now, since push_back may move the entries and would leave the parent reference
  // above dangling.
  s.entries.push_back({w, nullptr, p.name_buffer});
  SetFocus(w);
}

void pop_panel(int side) {
  Stack& s = P().stacks[side];
  if (s.entries.empty()) return;
  HWND w = s.entries.back().window;
  // The entry goes before the window, so messages sent during the destruction no longer find this
  // panel in the stack.
  s.entries.pop_back();
  if (w) DestroyWindow(w);
}

// Runs a stack action in the window thread: sent when the main window
// exists, done here otherwise.
void stack_action(int action, int side) {
  // SendMessage returns only when the action is done. Loops that pop until the stack is short
  // enough depend on this, as they look at its size after each call.
  if (HWND main = GethWnd())
    SendMessageA(main, kMsgPanels, static_cast<WPARAM>(action), static_cast<LPARAM>(side));
  else
    PanelStackMessage(action, side);
}

void pop_all(int side) {
  while (!P().stacks[side].entries.empty()) stack_action(1, side);
}

std::string saved_state(int mode, int side) {
  return read_registry_bytes(state_key(mode), state_value(side), kStateSize).value_or(std::string());
}

// The names from the main panel downwards, each ended by a carriage return. Text too long for the
// registry value is cut at 255 characters, which can shorten the last name.
std::string stack_text(int side) {
  std::string text;
  for (const StackEntry& e : P().stacks[side].entries) text += e.name + "\r";
  if (text.size() >= kStateSize) text.resize(kStateSize - 1);
  return text;
}

// The main panel of the side, then each saved sub-panel at its level.
void restore_side(int mode, int side, const std::string& saved) {
  pop_all(side);
  OpenSidePanel(main_panel(mode, side), 0, side);
  // The first name is skipped, because the mode and side already determine the main panel. For A,
  // return, B, return, zero byte, the loop opens B at level 1; the rest is only the zero byte,
  // which is stripped, and the empty name ends the loop.
  size_t at = saved.find('\r');
  for (int level = 1; at != std::string::npos; ++level) {
    const size_t end = saved.find('\r', at + 1);
    std::string name = saved.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (!name.empty() && name.back() == '\0') name.pop_back();
    if (name.empty()) break;
    OpenSidePanel(name.c_str(), level, side);
    at = end;
  }
}

int current_mode_of_docked() { return P().docked.mode2d ? 1 : 0; }

void narrow_graphic_window(int width) {
  int cw = 0, ch = 0;
  GetMainClientSize(&cw, &ch);
  int x = 0, y = 0, w = 0, h = 0;
  GetGWRect(&x, &y, &w, &h);
  // Leaves room for the docked window and two pixels more: a client width of 1000 with 150 docked
  // gives 848. A width of 0 gives the space back.
  const int gw = cw - width - 2;
  // The new rectangle is recorded before MoveWindow, which sends its size messages while it runs.
  set_graphic_rect(x, y, gw, h);
  if (HWND g = GethWndGW()) MoveWindow(g, x, y, gw, h, TRUE);
}

// The side and stack index of a panel window, or false.
bool locate(HWND panel, int* side, int* index) {
  for (int s : {0, 1}) {
    auto& entries = P().stacks[s].entries;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].window == panel) {
        *side = s, *index = static_cast<int>(i);
        return true;
      }
  }
  return false;
}

void focus_right(int index) {
  auto& entries = P().stacks[1].entries;
  // An index off either end means the graphic window, which closes the Tab cycle through the
  // right-hand panels.
  if (index < 0 || index >= static_cast<int>(entries.size()))
    SetFocus(GethWndGW());
  else
    SetFocus(entries[index].window);
}

void tab_from(HWND panel) {
  int side = 0, index = 0;
  const auto& right = P().stacks[1].entries;
  // A window outside the right stack counts as one past its last panel: Tab then leads to the
  // graphic window, Shift+Tab to the last panel. With two panels, Tab from index 1 gives 2 and so
  // the graphic window as well.
  if (!locate(panel, &side, &index) || side != 1) index = static_cast<int>(right.size());
  index += GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  focus_right(index);
}

INT_PTR panel_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      // Further clicks are swallowed until the pending press has been taken up or cleared.
      if (button_pending()) return TRUE;
      int id = LOWORD(wp);
      if (id == IDCANCEL) {
        give_input(kInputEsc);
        return TRUE;
      }
      // The dialog manager turns Enter into IDOK, so the button with the focus is pressed in its
      // place.
      if (id == IDOK) id = GetDlgCtrlID(GetFocus());
      int side = 0, index = 0;
      if (!locate(dlg, &side, &index)) return TRUE;
      press_panel_button(side, index, static_cast<unsigned>(id));
      return TRUE;
    }
    case WM_CHAR:
      if (wp == VK_TAB) {
        tab_from(dlg);
        return TRUE;
      }
      break;
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(lp);
      if (h && h->code == TTN_NEEDTEXTA) PanelToolTipText(h);
      return TRUE;
    }
    case WM_DESTROY: RemovePanelTools(dlg); return FALSE;
    case WM_ERASEBKGND: return TRUE;
  }
  return FALSE;
}

}  // namespace

std::vector<std::string> panel_stack(int side) {
  std::vector<std::string> names;
  for (const StackEntry& e : P().stacks[side & 1].entries) names.push_back(e.name);
  return names;
}

HWND panel_window(int side, int index) {
  const auto& entries = P().stacks[side & 1].entries;
  return index >= 0 && index < static_cast<int>(entries.size()) ? entries[index].window : nullptr;
}

unsigned checked_panel_button(int side, int index) {
  // Here and in the two functions above, only the lowest bit of the side counts, so the index into
  // the two stacks stays in range.
  const auto& entries = P().stacks[side & 1].entries;
  if (index < 0 || index >= static_cast<int>(entries.size()) || !entries[index].checked) return 0;
  return static_cast<unsigned>(GetDlgCtrlID(entries[index].checked));
}

int panel_button_count(const char* name) {
  const PanelRecord* r = find_record(name);
  return r ? static_cast<int>(r->buttons.size()) : -1;
}

void press_panel_button(int side, int index, unsigned id) {
  Panels& p = P();
  auto& entries = p.stacks[side & 1].entries;
  {
    std::lock_guard lk(p.pending_lock);
    // One press at a time: a second one is dropped without a command.
    if (p.pending.button) return;
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    p.pending = {GetDlgItem(entries[index].window, static_cast<int>(id)), side & 1, index};
    // An id without a button in this panel still needs a non-null mark, since null means that
    // nothing is pending.
    if (!p.pending.button) p.pending.button = entries[index].window;
  }
  // The lock is released by now. The command may lead back to button_pending or
  // ClearPendingPanelButton, which take the same non-recursive mutex.
  if (HWND main = GethWnd())
    SendMessageA(main, WM_COMMAND, id, 0);
  else
    start_command(id);
}

// Pops directly and not through stack_action, so it has to run in the thread that made the panels;
// Windows lets no other thread destroy them. The buttons and their bitmaps are freed after the
// windows.
void reset_side_panels() {
  for (int side : {0, 1})
    while (!P().stacks[side].entries.empty()) pop_panel(side);
  FreePanelButtons();
  Panels& p = P();
  ClearPendingPanelButton();
  p.docked = {};
  p.menu_size = 0;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

// The level is the number of panels to keep. With three open and level 1, two are closed and the
// new one lands at index 1. An empty name only closes panels.
void OpenSidePanel(const char* name, int level, int side) {
  side &= 1;
  while (static_cast<int>(P().stacks[side].entries.size()) > level) stack_action(1, side);
  if (!name || !*name) return;
  // The name travels in the shared buffer because the message carries only action and side;
  // push_panel reads it before this call goes on. At most 31 characters are used.
  P().name_buffer.assign(name, strnlen(name, kNameSize - 1));
  stack_action(0, side);
}

void PanelStackMessage(int action, int side) {
  switch (action) {
    case 0: push_panel(side & 1); break;
    case 1: pop_panel(side & 1); break;
    case 2: CreateToolbar(); break;
    default: break;
  }
}

HWND CreatePanelWindow(const char* name) {
  PanelRecord* r = find_record(name);
  if (!r) return nullptr;
  HWND dlg = CreateDialogParamA(GetResInstance(), "EMPTYMENU", GethWndGW(), panel_proc, 0);
  if (!dlg) return nullptr;
  const int s = button_pixels();
  // The picture's edge is counted on both sides: size 1 gives 16 + 2 × 3 = 22 pixels before the
  // frame and the caption are added.
  const int bw = s + 2 * kButtonEdge + frame_width(dlg) + caption_width(*r), bh = s + 2 * kButtonEdge + frame_height(dlg);
  int shown = 0;
  for (Button& b : r->buttons) {
    HWND c = CreateWindowExA(0, "button", button_caption(b.id).c_str(), kButtonStyle, 0, shown * bh, bw, bh, dlg,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(b.id)), GetResInstance(), nullptr);
    // The row number advances only for buttons that were made, so a failure leaves no gap.
    if (!c) continue;
    SendMessageA(c, BM_SETIMAGE, kImageBitmap, reinterpret_cast<LPARAM>(button_bitmap(b)));
    ShowWindow(c, SW_SHOW);
    ++shown;
  }
  // A panel without buttons is not shown at all; push_panel gets null and leaves the stack as it
  // was.
  if (shown == 0) {
    DestroyWindow(dlg);
    return nullptr;
  }
  SetWindowPos(dlg, nullptr, 0, 0, bw + frame_width(dlg), shown * bh + frame_height(dlg), SWP_NOZORDER | SWP_NOMOVE);
  AddPanelTools(dlg);
  return dlg;
}

int AddPanelButton(const char* name, unsigned id, int strip, int image) {
  PanelRecord* r = find_record(name);
  if (!r) return 0;
  try {
    r->buttons.push_back({id, strip, image < 0 ? 0 : image, nullptr});
  } catch (const std::bad_alloc&) {
    // When memory runs out the panel loses all its buttons, not just the new one.
    r->buttons.clear();
    return 0;
  }
  return 1;
}

void InitPanelButtons() {
  Panels& p = P();
  // Without this flag a second call would append every button again. FreePanelButtons resets it.
  if (p.buttons_registered) return;
  p.buttons_registered = true;
  static constexpr unsigned kMain1[] = {3065, 3066, 3067, 40529, 3068, 3069, 3070, 3071, 3170, 3072};
  // Pictures are not numbered by position here: 3067 and 40529 share image 2, and the later ones
  // shift by one.
  static constexpr int kMain1Images[] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8};
  for (size_t i = 0; i < std::size(kMain1); ++i) AddPanelButton("MN_MAIN1", kMain1[i], 1, kMain1Images[i]);
  static constexpr unsigned kMill[] = {3075, 3077, 3162, 3076, 3078, 40280};
  for (size_t i = 0; i < std::size(kMill); ++i) AddPanelButton("MN_MILL", kMill[i], 5, static_cast<int>(i));
  // The image number is the position in this list even when an earlier command is disabled and
  // left out, so each command keeps its own picture. A new entry in the middle would shift all
  // that follow.
  static constexpr unsigned k2DMain[] = {3153, 3154, 3155, 3156, 3134, 40281, 3135, 3138, 3136, 3137};
  for (size_t i = 0; i < std::size(k2DMain); ++i)
    if (IsCommandEnabled(k2DMain[i])) AddPanelButton("MN_2D_MAIN", k2DMain[i], 4, static_cast<int>(i));
  static constexpr unsigned k2DMill[] = {40287, 40225, 40226, 40227, 40312, 40228, 40229, 40232,
                                         40209, 40313, 40314, 40296, 40367, 40370, 40581, 40295};
  for (size_t i = 0; i < std::size(k2DMill); ++i)
    if (IsCommandEnabled(k2DMill[i])) AddPanelButton("MN_2D_MILL", k2DMill[i], 23, static_cast<int>(i));
  RegisterTableButtons();
}

// To be called once the panels are closed, because their buttons display these bitmaps. Strips and
// pictures are made again on next use, in the scale then valid.
void FreePanelBitmaps() {
  for (PanelRecord& r : P().records)
    for (Button& b : r.buttons)
      if (b.bitmap) {
        DeleteObject(b.bitmap);
        b.bitmap = nullptr;
      }
  for (HBITMAP& strip : P().strips)
    if (strip) {
      DeleteObject(strip);
      strip = nullptr;
    }
}

void FreePanelButtons() {
  FreePanelBitmaps();
  // Only the buttons go; the panel names stay, since make_records fills the list just once.
  for (PanelRecord& r : P().records) r.buttons.clear();
  P().buttons_registered = false;
}

void RestoreSidePanels(int mode) {
  RestoreSidePanel(mode, 0);
  RestoreSidePanel(mode, 1);
}

void RestoreSidePanel(int mode, int side) {
  // The right side waits while an edit window is docked there.
  if ((side & 1) == 1 && P().docked.window) return;
  restore_side(mode, side & 1, saved_state(mode, side & 1));
}

void SavePanelState(int mode) {
  const std::string left = stack_text(0), right = stack_text(1);
  // One byte more than the text writes the closing zero, at most 255 + 1 = 256 bytes.
  write_registry_bytes(state_key(mode), "MenuL", left.c_str(), static_cast<int>(left.size()) + 1);
  if (!write_registry_bytes(state_key(mode), "MenuR", right.c_str(), static_cast<int>(right.size()) + 1))
    gprintf("Error writing registry");
}

void SaveAndClosePanels(int free_buttons) {
  // While an edit window is docked the right stack is empty. Saving now would overwrite the panels
  // that DockEditWindow stored before closing them.
  if (!P().docked.window) SavePanelState(IsMode2D());
  pop_all(0);
  pop_all(1);
  FreePanelBitmaps();
  if (free_buttons) FreePanelButtons();
}

void RebuildSidePanels() {
  const int mode = IsMode2D();
  // The open panels are saved before they are closed, as the restore below reads them back from
  // the registry. The bitmaps follow the windows, so that the new buttons get pictures in the
  // current size.
  if (!P().docked.window) SavePanelState(mode);
  pop_all(0);
  pop_all(1);
  FreePanelBitmaps();
  stack_action(2, 0);
  RestoreSidePanel(mode, 0);
  RestoreSidePanel(mode, 1);
  RelayoutMainWindow();
}

void LayoutSidePanels() {
  layout_side(0);
  if (!P().docked.window) layout_side(1);
}

void RelayoutMainWindow() {
  HWND main = GethWnd();
  if (!main) return;
  int w = 0, h = 0;
  GetMainClientSize(&w, &h);
  SendMessageA(main, WM_SIZE, 0, MAKELPARAM(static_cast<unsigned>(w), static_cast<unsigned>(h)));
  InvalidateRect(main, nullptr, TRUE);
}

void MarkPanelButton(int running) {
  Panels& p = P();
  if (running) {
    Pending taken;
    {
      std::lock_guard lk(p.pending_lock);
      // Copied under the lock and used outside it, so that no message is sent while the mutex is
      // held.
      taken = p.pending;
    }
    if (!taken.button) return;
    auto& entries = p.stacks[taken.side].entries;
    // The stack may have become shorter since the press; the entry is then left alone and only the
    // pending mark is cleared.
    if (taken.index < static_cast<int>(entries.size())) {
      StackEntry& e = entries[taken.index];
      if (e.checked) SendMessageA(e.checked, BM_SETCHECK, 0, 0);
      e.checked = taken.button;
      SendMessageA(e.checked, BM_SETCHECK, BST_CHECKED, 0);
      while (static_cast<int>(entries.size()) > taken.index + 1) stack_action(1, taken.side);
    }
    // Cleared last, so clicks stay ignored while the deeper panels are being closed.
    ClearPendingPanelButton();
    return;
  }
  for (int side : {0, 1}) {
    auto& entries = p.stacks[side].entries;
    if (entries.empty() || !entries.back().checked) continue;
    // Only the deepest panel loses its check. The checks above it show which sub-panel is open and
    // must stay.
    SendMessageA(entries.back().checked, BM_SETCHECK, 0, 0);
    entries.back().checked = nullptr;
  }
}

void ClearPendingPanelButton() {
  Panels& p = P();
  std::lock_guard lk(p.pending_lock);
  p.pending = {};
}

void FocusNextPanel(HWND window) {
  const auto& right = P().stacks[1].entries;
  if (window) {
    tab_from(window);
    return;
  }
  if (right.empty()) return;
  // Coming from outside the panels, Tab enters at the first one and Shift+Tab at the last.
  SetFocus(GetKeyState(VK_SHIFT) < 0 ? right.back().window : right.front().window);
}

int IsPanelChild(HWND window) {
  for (int side : {0, 1})
    for (const StackEntry& e : P().stacks[side].entries)
      if (e.window && IsChild(e.window, window)) return 1;
  return 0;
}

int RoutePanelMessage(MSG* message) {
  for (int side : {1, 0})
    for (const StackEntry& e : P().stacks[side].entries)
      if (e.window && IsDialogMessageA(e.window, message)) return 1;
  return 0;
}

void DockEditWindow(HWND window) {
  Docked& d = P().docked;
  // The right-hand panels are saved before they close. The mode comes from the docked state, so
  // SetEditWindowMode2D has to be called earlier to choose the right key.
  SavePanelState(current_mode_of_docked());
  pop_all(1);
  d.window = window;
  SetCommandsBlocked(1);
  d.width = read_registry_int("\\Menu", "EditWndWidth").value_or(kDefaultEditWidth);
  // Comes before PlaceEditWindow, which takes the top and bottom from the graphic window as it
  // then stands.
  narrow_graphic_window(d.width);
  PlaceEditWindow();
}

void UndockEditWindow() {
  Docked& d = P().docked;
  write_registry_int("\\Menu", "EditWndWidth", d.width);
  d.window = nullptr;
  SetCommandsBlocked(0);
  // The graphic window is widened first, because the restored panels are placed by its width.
  narrow_graphic_window(0);
  const int mode = current_mode_of_docked();
  restore_side(mode, 1, saved_state(mode, 1));
}

void SetEditWindowWidth(int width) {
  P().docked.width = width;
  if (P().docked.window) narrow_graphic_window(width);
}

void GetEditWindowRect(RECT* rect) {
  if (!rect) return;
  RECT tb = window_rect(GetToolbarWnd());
  RECT gw = window_rect(GethWndGW());
  // Measured back from the toolbar's right end: at 1000 with a width of 150 the left edge is 850.
  rect->left = tb.right - P().docked.width;
  rect->right = tb.right;
  rect->top = gw.top - 1;
  rect->bottom = gw.bottom + 1;
}

void PlaceEditWindow() {
  Docked& d = P().docked;
  // MoveWindow sends its messages before it returns, and one of them may lead back here; the flag
  // ends such a nested call at once.
  if (!d.window || d.placing) return;
  d.placing = true;
  RECT r{};
  GetEditWindowRect(&r);
  MoveWindow(d.window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  d.placing = false;
}

int GetEditWindowWidth() { return P().docked.window ? P().docked.width : 0; }

void SetEditWindowMode2D(int flag) { P().docked.mode2d = flag != 0; }

int ReadMenuSize() {
  const int v = read_registry_int("\\Menu", "MenuSize").value_or(1);
  P().menu_size = std::clamp(v, 1, 2);
  return P().menu_size;
}

// Read from the registry on first use only. The clamp keeps real sizes at 1 or 2, so 0 can mean
// not read yet.
int GetMenuSize() { return P().menu_size ? P().menu_size : ReadMenuSize(); }

void SetMenuSize(int size) {
  P().menu_size = std::clamp(size, 1, 2);
  write_registry_int("\\Menu", "MenuSize", P().menu_size);
}

double GetMenuScale() { return kScales[GetMenuSize()]; }

}  // extern "C"

namespace {

// Registers the side panels' opener with the command table as the library
// loads; the flag is written once by its own initialisation and never read.
[[maybe_unused]] const bool g_opener = (zor::shell::set_panel_opener(OpenSidePanel), true);

}  // namespace
