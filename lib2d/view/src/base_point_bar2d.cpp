// The reference-point selector and the entity colour bar.
#include "lib2d/base_point_bar2d.h"

#include <cmath>

#include "platform/dialog.h"
#include "platform/window.h"
#include "shell/colour_lists.h"
#include "shell/command_thread.h"
#include "base/command_queries.h"
#include "base/dialog_framework.h"
#include "base/resources.h"
#include "lib2d/context2d.h"

namespace {

// The id ranges of the two bars overlap, which works because they belong to separate dialogs:
// PUANSPR holds the kind buttons, CLRENT the colour lists.
constexpr int kFirstKindButton = 1370;  // 1370..1378, index = kind
constexpr int kFirstColourList = 1372;  // 1372..1378
constexpr int kCommonList = 1037;
constexpr int kOneColour = 1371;

// The rectangle is kept as half extents, since BasePointOfRect2D only needs distances from an edge
// to the centre.
struct BasePoint2D {
  double half_w = 0, half_h = 0, x = 0, y = 0, angle = 0;
  int kind = 0;
  ModelessDialog bar{"PUANSPR", nullptr, -1, BasePointBarProc2D, nullptr, nullptr};
  zor::shell::DialogPlace place;
};

struct ColourBar2D {
  // The colours the seven lists are filled with when the bar opens. The array below holds what the
  // lists showed when the one-colour box was last ticked, so that unticking can bring it back.
  int colours[7] = {12, 12, 12, 12, 8, 12, 12};
  int saved[7] = {12, 12, 12, 12, 8, 12, 12};
  int common = 12;
  int one_for_all = 1;
  ModelessDialog bar{"CLRENT", nullptr, -1, EntityColourBarProc2D, nullptr, nullptr};
  zor::shell::DialogPlace place;
};

BasePoint2D& B() {
  return session_context2d().parts.get<BasePoint2D>();
}
ColourBar2D& C() {
  return session_context2d().parts.get<ColourBar2D>();
}

// Falls back to the base library's resources when the 2D library has no instance of its own.
HINSTANCE resources() {
  HINSTANCE h = GetResInstance2D();
  return h ? h : GetResInstance();
}

// The instance is looked up at each opening. Request code 0 opens the bar; the closing functions
// send 1.
void open_bar(ModelessDialog& d) {
  d.instance = resources();
  zor::shell::modeless_request(0, &d);
}

// Either the seven lists or the common one can be used, never both.
void enable_lists(HWND dlg, bool one) {
  for (int i = 0; i < 7; ++i) EnableWindow(GetDlgItem(dlg, kFirstColourList + i), !one);
  EnableWindow(GetDlgItem(dlg, kCommonList), one);
}

void fill_lists(HWND dlg, const int* colours) {
  for (int i = 0; i < 7; ++i) InitColorList(dlg, kFirstColourList + i, colours[i]);
}

}  // namespace

// The close requests have to go first: the assignments below overwrite each ModelessDialog
// together with its window handle, and an open bar could then no longer be reached through it.
void reset_base_point_bars2d() {
  if (B().bar.window) zor::shell::modeless_request(1, &B().bar);
  if (C().bar.window) zor::shell::modeless_request(1, &C().bar);
  B() = BasePoint2D{};
  C() = ColourBar2D{};
}

// A null kind opens the bar with the kind chosen last.
void OpenBasePointBar2D(int* kind) {
  if (kind) B().kind = *kind;
  open_bar(B().bar);
}

void CloseBasePointBar2D() { zor::shell::modeless_request(1, &B().bar); }

int GetBasePointKind2D(int* kind) {
  if (kind) *kind = B().kind;
  return 1;
}

// Sets the angle back to 0, so SetBaseRectAngle2D has to be called after this, not before.
void SetBaseRect2D(double width, double height, double x, double y) {
  BasePoint2D& b = B();
  b.half_w = width * 0.5, b.half_h = height * 0.5, b.x = x, b.y = y, b.angle = 0;
}

// In radians, as it goes straight to std::cos and std::sin.
void SetBaseRectAngle2D(double angle) { B().angle = angle; }

// The kinds are the nine points of a 3 x 3 grid read row by row from the
// top left; the result is the position plus the rotated vector from that
// point to the centre.
void BasePointOfRect2D(double* x, double* y) {
  const BasePoint2D& b = B();
  // OpenBasePointBar2D stores a kind unchecked; one outside the grid leaves the caller's x and y
  // as they were.
  if (b.kind < 0 || b.kind > 8) return;
  const int col = b.kind % 3, row = b.kind / 3;
  // For a 10 by 4 rectangle at (0, 0) with kind 2, the top right point, col is 2 and row is 0, so
  // u = -5 and v = -2. Unrotated, the result is (-5, -2). Kind 4 gives 0 for both, so the position
  // itself comes back.
  const double u = (1 - col) * b.half_w;   // to the centre along the width
  const double v = (row - 1) * b.half_h;   // to the centre along the height
  const double c = std::cos(b.angle), s = std::sin(b.angle);
  *x = b.x + c * u - s * v;
  *y = b.y + s * u + c * v;
}

int SetBasePointBarWindow2D(HWND) { return 1; }

INT_PTR BasePointBarProc2D(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  BasePoint2D& b = B();
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, b.bar.name);
      b.place.restore(dlg, zor::shell::FirstPlace::BottomLeft);
      // Each of the nine buttons is set explicitly, so exactly the one for the current kind ends
      // up checked if the kind is in range.
      for (int i = 0; i < 9; ++i) CheckDlgButton(dlg, kFirstKindButton + i, i == b.kind ? 1 : 0);
      return TRUE;
    case WM_DESTROY: b.place.keep(dlg); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id >= kFirstKindButton && id < kFirstKindButton + 9) b.kind = id - kFirstKindButton;
      else if (id == IDCANCEL) SetRetStat(kInputEsc);
      return TRUE;
    }
  }
  return FALSE;
}

void OpenEntityColourBar(const int colours[7]) {
  for (int i = 0; i < 7; ++i) C().colours[i] = colours[i];
  open_bar(C().bar);
}

// An open bar is read straight from its controls, since choices made there are not copied to the
// state as they happen. Without a window the stored values are used. In one-colour mode all seven
// results are the common colour.
void ReadEntityColourBar(int colours[7]) {
  ColourBar2D& c = C();
  HWND dlg = c.bar.window;
  for (int i = 0; i < 7; ++i) {
    if (c.one_for_all) colours[i] = dlg ? GetColorList(dlg, kCommonList) : c.common;
    else colours[i] = dlg ? GetColorList(dlg, kFirstColourList + i) : c.colours[i];
  }
}

void CloseEntityColourBar(int colours[7]) {
  ColourBar2D& c = C();
  // The lists can only be read while the window exists, so this comes before the close request.
  if (HWND dlg = c.bar.window)
    for (int i = 0; i < 7; ++i) c.colours[i] = GetColorList(dlg, kFirstColourList + i);
  for (int i = 0; i < 7; ++i) colours[i] = c.colours[i];
  zor::shell::modeless_request(1, &c.bar);
}

INT_PTR EntityColourBarProc2D(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  ColourBar2D& c = C();
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, c.bar.name);
      c.place.restore(dlg, zor::shell::FirstPlace::BottomLeft);
      fill_lists(dlg, c.colours);
      InitColorList(dlg, kCommonList, c.common);
      CheckDlgButton(dlg, kOneColour, c.one_for_all ? 1 : 0);
      enable_lists(dlg, c.one_for_all != 0);
      return TRUE;
    case WM_DESTROY:
      // WM_DESTROY arrives before the child windows are destroyed, so the common list can still be
      // read here.
      c.common = GetColorList(dlg, kCommonList);
      c.place.keep(dlg);
      return FALSE;
    case WM_DRAWITEM:
      // Each of the seven lists is offered the item in turn until one accepts it; the common list
      // comes last.
      for (int id = kFirstColourList; id < kFirstColourList + 7; ++id)
        if (DrawColorItem(id, static_cast<int>(wp), reinterpret_cast<const void*>(lp))) return TRUE;
      return DrawColorItem(kCommonList, static_cast<int>(wp), reinterpret_cast<const void*>(lp)) ? TRUE : FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == IDCANCEL) {
        SetRetStat(kInputEsc);  // the bar stays; the waiting command ends
        return TRUE;
      }
      if (id == kOneColour) {
        c.one_for_all = IsDlgButtonChecked(dlg, kOneColour) == 1;
        if (c.one_for_all) {
          // The seven choices are saved before the loop below overwrites them with the common
          // colour. Reversing the two would lose them, and unticking would only bring the common
          // colour back.
          for (int i = 0; i < 7; ++i) c.saved[i] = GetColorList(dlg, kFirstColourList + i);
          const int common = GetColorList(dlg, kCommonList);
          for (int i = 0; i < 7; ++i) InitColorList(dlg, kFirstColourList + i, common);
        } else {
          fill_lists(dlg, c.saved);
        }
        enable_lists(dlg, c.one_for_all != 0);
        return TRUE;
      }
      // Other notifications from the list, such as its opening, are left alone. The new colour is
      // copied to the seven lists but not to saved, so unticking still restores the separate
      // choices.
      if (id == kCommonList && HIWORD(wp) == CBN_SELCHANGE) {
        const int common = GetColorList(dlg, kCommonList);
        for (int i = 0; i < 7; ++i) InitColorList(dlg, kFirstColourList + i, common);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}
