// The main window, the toolbox and the design surface with its grid.
#include <cstring>

#include "designer.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace dlgbuild {
namespace {

constexpr const char* kMainClass = "dlgbuild";
constexpr const char* kSurfaceClass = "DlgbuildSurface";
constexpr const char* kToolboxClass = "DlgbuildToolbox";
constexpr int kToolboxWidth = 180;
constexpr int kSurfaceX = 5;
constexpr int kSurfaceY = 7;
constexpr int kSurfaceWidth = 602;  // 301 x 180 dialog units
constexpr int kSurfaceHeight = 360;

struct ToolButton {
  int id;
  const char* tip;
  RECT box;
};
// The ids must run on from 124 without gaps, because toolbox_click turns them into an index, and
// the first six must follow the order of Kind.
const ToolButton kToolButtons[8] = {
    {124, "Создать кнопку", {20, 30, 70, 80}},
    {125, "Создать строку редактирования", {67, 30, 117, 80}},
    {126, "Создать текст", {114, 30, 164, 80}},
    {127, "Создать рамку", {20, 77, 70, 127}},
    {128, "Создать кнопку-переключатель", {67, 77, 117, 127}},
    {129, "Создать кнопку-флажок", {114, 77, 164, 127}},
    {130, "Создать выпадающий список", {20, 124, 70, 174}},
    {131, "Вставить bmp-файл", {67, 124, 117, 174}},
};

// Keeps the surface at its place with a client area snapped to the grid.
void keep_surface_on_grid() {
  Designer& d = designer();
  // While the first surface is being created, its messages arrive before the handle has been
  // stored.
  if (!d.surface) return;
  RECT outer, client;
  GetWindowRect(d.surface, &outer);
  GetClientRect(d.surface, &client);
  const int w = snap(client.right, d.state.grid), h = snap(client.bottom, d.state.grid);
  // Also ends the recursion: the SetWindowPos below sends WM_SIZE, which leads back here, and by
  // then the size is on the grid.
  if (w == client.right && h == client.bottom) return;
  const int frame_w = (outer.right - outer.left) - client.right, frame_h = (outer.bottom - outer.top) - client.bottom;
  // With grid 10, a client width of 596 becomes 600, and a frame of 16 makes the outer width 616.
  SetWindowPos(d.surface, nullptr, kSurfaceX, kSurfaceY, w + frame_w, h + frame_h, SWP_NOZORDER);
  d.design.client_width = w;
  d.design.client_height = h;
}

void layout_toolbox() {
  Designer& d = designer();
  RECT c;
  GetClientRect(d.main, &c);
  MoveWindow(d.toolbox, c.right - kToolboxWidth, 0, kToolboxWidth, c.bottom, TRUE);
}

LRESULT main_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND:
      designer_command(LOWORD(w));
      return 0;
    case WM_SIZE:
      // The main window gets its first sizes before the toolbox exists.
      if (designer().toolbox) layout_toolbox();
      return 0;
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(h, m, w, l);
  }
}

void paint_grid(HWND h) {
  Designer& d = designer();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  // inside_client tests mouse positions against this rectangle, so it is refreshed at each paint.
  GetClientRect(h, &d.surface_client);
  const int g = d.state.grid;
  // Without a grid nothing is drawn, but BeginPaint and EndPaint still have to run, or Windows
  // would keep sending WM_PAINT.
  if (g > 0) {
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(200, 200, 200));
    HGDIOBJ old = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Rectangle leaves out its right and bottom edge; the extra pixel makes neighbouring cells
    // share a line, at 0, 10, 20 and so on for grid 10.
    for (int y = 0; y < d.surface_client.bottom; y += g)
      for (int x = 0; x < d.surface_client.right; x += g) Rectangle(dc, x, y, x + g + 1, y + g + 1);
    SelectObject(dc, old_brush);
    // The pen has to be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  EndPaint(h, &ps);
}

// The band is drawn by inverting the pixels of its outline: drawing it twice erases it.
void draw_band(HWND h) {
  Designer& d = designer();
  HDC dc = GetDC(h);
  const int old = SetROP2(dc, R2_NOT);
  // The empty brush leaves the inside alone; otherwise the whole area would be inverted, not just
  // the outline.
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, d.band_start.x, d.band_start.y, d.band_end.x, d.band_end.y);
  SelectObject(dc, old_brush);
  SetROP2(dc, old);
  ReleaseDC(h, dc);
}

POINT snapped_point(LPARAM l) {
  const int g = designer().state.grid;
  return POINT{snap(GET_X_LPARAM(l), g), snap(GET_Y_LPARAM(l), g)};
}

bool inside_client(LPARAM l) {
  const RECT& c = designer().surface_client;
  const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

// The control the tool makes on the band's rectangle, kept only when its
// property dialog is confirmed.
void make_drawn_control() {
  Designer& d = designer();
  const std::optional<Kind> kind = kind_of_tool(d.tool);
  // With the selection tool, 0, a drawn band makes no control.
  if (!kind) return;
  DesignControl c = make_control(*kind, d.state);
  c.rect = RECT{d.band_start.x, d.band_start.y, d.band_end.x, d.band_end.y};
  // The window has to exist before apply_properties, which reads its check state and then moves
  // it.
  create_control_window(c);
  if (!apply_properties(c)) {
    DestroyWindow(c.window);
    // The tooltip belongs to the surface, not to the control, so it does not go away with the
    // control's window.
    if (c.tooltip) DestroyWindow(c.tooltip);
    return;
  }
  // Listed last, which is when control_proc starts to handle the control's mouse. Growing the
  // vector may move its entries, so pointers from control_of do not survive this.
  d.design.lists[int(*kind)].push_back(c);
}

void surface_popup(HWND h, LPARAM l) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1001, "Свойства диалога");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 32774, "Выход");
  POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  // Mouse messages are relative to the window, but TrackPopupMenu expects screen coordinates.
  ClientToScreen(h, &p);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, p.x, p.y, 0, h, nullptr);
  DestroyMenu(menu);
  // A dismissed menu gives 0, which designer_command would take as the order to clear the tool.
  if (chosen) designer_command(chosen);
}

}  // namespace

Designer& designer() {
  static Designer d;
  return d;
}

LRESULT surface_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Designer& d = designer();
  switch (m) {
    case WM_PAINT:
      paint_grid(h);
      keep_surface_on_grid();
      return 0;
    case WM_SIZE:
      keep_surface_on_grid();
      return 0;
    case WM_MOVE: {  // the surface stays where it was put
      // SetWindowPos sends WM_MOVE again while it puts the surface back; the flag stops that from
      // repeating without end.
      static bool moving_back = false;
      if (moving_back) return 0;
      moving_back = true;
      SetWindowPos(h, nullptr, kSurfaceX, kSurfaceY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      keep_surface_on_grid();
      moving_back = false;
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!inside_client(l)) return 0;
      d.band_start = d.band_end = snapped_point(l);
      d.banding = true;
      return 0;
    case WM_MOUSEMOVE:
      if (d.tool == 0) return 0;
      d.cursor = 32515;  // the cross
      if (d.banding && (w & MK_LBUTTON) && inside_client(l)) {
        // The order matters: the first call erases the old outline, and only then may band_end
        // change for the new one.
        draw_band(h);
        d.band_end = snapped_point(l);
        draw_band(h);
      }
      return 0;
    case WM_LBUTTONUP:
      if (!d.banding) return 0;
      d.banding = false;
      // Erases the last outline, so it must come before band_end takes the final point.
      draw_band(h);
      d.band_end = snapped_point(l);
      make_drawn_control();
      return 0;
    case WM_RBUTTONDOWN:
      surface_popup(h, l);
      return 0;
    case WM_COMMAND:
      if (LOWORD(w) == IDCANCEL) {
        d.tool = 0;
        return 0;
      }
      if (LOWORD(w) == IDOK) return 0;
      return SendMessageA(d.main, m, w, l);  // commands the surface does not take go to the main window
    default: return DefWindowProcA(h, m, w, l);
  }
}

LRESULT toolbox_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Designer& d = designer();
  if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
    const int id = LOWORD(w);
    if (id == IDCANCEL) {  // Esc
      std::memset(d.toolbox_pressed, 0, sizeof d.toolbox_pressed);
      // Command 0 returns the designer to the selection tool, in step with the released buttons.
      designer_command(0);
      return 0;
    }
    const int command = toolbox_click(d.toolbox_pressed, id);
    if (command >= 0) designer_command(command);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// Needs designer().main and instance to be set. The counters in the state go on across designs, so
// the new one gets a symbol and number not used before in this run.
void new_design_surface() {
  Designer& d = designer();
  d.tool = 0;
  std::memset(d.toolbox_pressed, 0, sizeof d.toolbox_pressed);
  if (d.surface) DestroyWindow(d.surface);  // its controls go with it
  d.state.ids.clear();
  // Replacing the design drops the old controls, so it follows the destruction of their windows,
  // during which control_proc still looks them up.
  d.design = make_design(d.state, snap(kSurfaceWidth, d.state.grid), snap(kSurfaceHeight, d.state.grid));
  // The size passed here includes frame and caption bar, so the client area comes out smaller;
  // keep_surface_on_grid measures it and brings it onto the grid.
  d.surface = CreateWindowExA(0, kSurfaceClass, d.design.caption.c_str(), WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME,
                              kSurfaceX, kSurfaceY, d.design.client_width, d.design.client_height, d.main, nullptr,
                              designer().instance, nullptr);
  GetClientRect(d.surface, &d.surface_client);
  keep_surface_on_grid();
  // Read again because the step before may have resized the surface.
  GetClientRect(d.surface, &d.surface_client);
}

// Builds from the outside in: classes, main window, surface, toolbox, buttons. Each window needs
// its parent's handle.
bool create_designer_windows(HINSTANCE instance) {
  designer().instance = instance;
  const struct {
    const char* name;
    WNDPROC proc;
  } classes[] = {{kMainClass, main_proc}, {kSurfaceClass, surface_proc}, {kToolboxClass, toolbox_proc}};
  for (const auto& c : classes) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = c.proc;
    wc.hInstance = instance;
    wc.lpszClassName = c.name;
    if (!RegisterClassA(&wc)) return false;
  }
  Designer& d = designer();
  d.main = CreateWindowExA(0, kMainClass, "dlgbuild", WS_OVERLAPPEDWINDOW, 0, 0, 896 + kToolboxWidth, 552, nullptr,
                           LoadMenuA(plat::res::instance("dlgbuild"), "130"), instance, nullptr);
  if (!d.main) return false;
  new_design_surface();
  d.toolbox = CreateWindowExA(0, kToolboxClass, "", WS_CHILD | WS_VISIBLE, 0, 0, kToolboxWidth, 428, d.main, nullptr,
                              instance, nullptr);
  // One tooltip window, made at the first button, serves the whole toolbox.
  HWND tips = nullptr;
  for (const ToolButton& b : kToolButtons) {
    HWND button = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, b.box.left, b.box.top,
                                  b.box.right - b.box.left, b.box.bottom - b.box.top, d.toolbox,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(b.id)), instance, nullptr);
    set_tool_tip(tips, d.toolbox, button, b.tip);
  }
  layout_toolbox();
  // Selects the 10-pixel grid and ticks its menu item; the main window and the surface must exist
  // by now.
  set_grid(32778);
  ShowWindow(d.main, SW_SHOWNORMAL);
  return true;
}

void set_grid(int command) {
  Designer& d = designer();
  // 32775 gives 7 pixels, 32777 gives 12, 32779 turns the grid off and anything else gives 10.
  const int grid = command == 32775 ? 7 : command == 32777 ? 12 : command == 32779 ? 0 : 10;
  for (UINT item : {32775u, 32777u, 32778u, 32779u})
    CheckMenuItem(GetMenu(d.main), item, MF_BYCOMMAND | (item == UINT(command) ? MF_CHECKED : MF_UNCHECKED));
  // Stored before the repaint, because WM_PAINT draws the new grid and then fits the surface to
  // it. UpdateWindow makes that happen at once.
  d.state.grid = grid;
  InvalidateRect(d.surface, nullptr, TRUE);
  UpdateWindow(d.surface);
}

// Menu, toolbox and popup commands all meet here; an id without a branch is ignored.
void designer_command(int id) {
  Designer& d = designer();
  if (id == 0) {
    d.tool = 0;
  } else if (kind_of_tool(id)) {
    d.tool = id;
  } else if (id >= 32775 && id <= 32779 && id != 32776) {
    set_grid(id);
  } else if (id == 32774) {
    DestroyWindow(d.main);
  } else if (id == 32771) {
    save_design();
  } else if (id == 32789) {
    open_design();
  } else if (id == 32788) {
    CompileResourceScript(true);
  } else if (id == 32772) {
    CompileResourceScript(false);
  } else if (id == 1001) {
    dialog_properties();
  }
}

}  // namespace dlgbuild
