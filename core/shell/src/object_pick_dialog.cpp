/*
 * Holds what may be picked in the model, as a pick type and bit masks of element types and
 * colours, and runs the modeless dialog that shows and changes it. InitGetObjDialog fills the
 * state and opens the 2D or 3D template; the buttons then either hand a status to the waiting
 * command or change the filters, and EndGetObjDialog closes the window and opens the filters wide.
 * The state is shared between threads under one mutex that cannot be locked twice by the same
 * thread, so it must be released before show is called.
 */
#include "shell/object_pick_dialog.h"

#include <mutex>

#include "model/gdi_layer.h"
#include "platform/dialog.h"
#include "platform/owner_draw.h"
#include "shell/command_thread.h"
#include "base/dialog_framework.h"
#include "base/shell_state.h"
#include "model/session.h"

namespace zor::shell {
namespace {

// The pick type counts from 1: button 3034 is type 1, 3037 is type 4.
constexpr int kPickTypes[4] = {3034, 3035, 3036, 3037};
// The position of a button is its bit in the element masks, and the two templates differ: 3041 is
// bit 3 in 3D but bit 2 in 2D.
constexpr int kElements3D[5] = {3038, 3039, 3040, 3041, 3042};
constexpr int kElements2D[7] = {3038, 3039, 3041, 3040, 3152, 3151, 3153};
// The position is the bit in colour_mask, so all twelve colours together are 0xFFF.
constexpr int kColours[12] = {3048, 3049, 3050, 3051, 3052, 3053, 3054, 3055, 3056, 3060, 3061, 3062};
// The palette colour of each colour button.
constexpr int kButtonColours[12] = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14};
constexpr int kAllElements = 3044, kInvertElements = 3045, kAllColours = 3046, kInvertColours = 3047;
constexpr int kFinish = 3;
constexpr int kAllFilters = 0xFFFF;

// Declared ahead because the initialisers of ObjectPick name it.
INT_PTR pick_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// The masks say which buttons are enabled, the types which are checked. The two filters are
// derived from them and kept apart, so that closing the dialog can widen the filters without
// losing what was chosen.
struct ObjectPick {
  std::mutex mutex;
  int pick_type = 1, pick_mask = 1, elem_types = 0, elem_mask = 0, colour_mask = 0xFFF;
  bool enter_disabled = false;
  bool mode2d = false;  // which template is open
  int elem_filter = kAllFilters, colour_filter = kAllFilters;
  DialogPlace place;
  ModelessDialog dialog_3d{"GETOBJDLG", nullptr, -1, pick_proc, nullptr};
  ModelessDialog dialog_2d{"GETOBJDLG2D", nullptr, -1, pick_proc, nullptr};
};

ObjectPick& O() { return zor::model::session().state<ObjectPick>(); }

const int* element_ids(bool mode2d, int* n) {
  *n = mode2d ? 7 : 5;
  return mode2d ? kElements2D : kElements3D;
}

// Picking follows every change of the element types, their mask or the colours.
void update_filters_locked(ObjectPick& o) {
  // An element type counts only if it is both chosen and allowed: types 10110 with mask 00111 in
  // binary give 00110.
  o.elem_filter = o.elem_mask & o.elem_types;
  o.colour_filter = o.colour_mask;
}

// Brings every button in line with the state and recomputes the filters. It takes the mutex
// itself, so a caller must not hold it.
void show(HWND dlg) {
  ObjectPick& o = O();
  std::lock_guard lock(o.mutex);
  for (int i = 0; i < 4; ++i) {
    EnableWindow(GetDlgItem(dlg, kPickTypes[i]), (o.pick_mask >> i) & 1);
    CheckDlgButton(dlg, kPickTypes[i], o.pick_type == i + 1 ? 1 : 0);
  }
  int n = 0;
  const int* ids = element_ids(o.mode2d, &n);
  for (int i = 0; i < n; ++i) {
    EnableWindow(GetDlgItem(dlg, ids[i]), (o.elem_mask >> i) & 1);
    CheckDlgButton(dlg, ids[i], (o.elem_types >> i) & 1);
  }
  for (int i = 0; i < 12; ++i) {
    CheckDlgButton(dlg, kColours[i], (o.colour_mask >> i) & 1);
    // Only marks the button for repainting; draw_colour_button reads the mask when WM_DRAWITEM
    // arrives.
    InvalidateRect(GetDlgItem(dlg, kColours[i]), nullptr, FALSE);
  }
  EnableWindow(GetDlgItem(dlg, IDOK), !o.enter_disabled);
  update_filters_locked(o);
}

// Buttons that change the filters without answering the command.
bool change_filters(HWND dlg, int id) {
  ObjectPick& o = O();
  {
    // The lock ends with this block, before show locks the same mutex again.
    std::lock_guard lock(o.mutex);
    int n = 0;
    const int* ids = element_ids(o.mode2d, &n);
    bool handled = true;
    // Bits outside the mask stay as they are: with types 01000 and mask 00111 in binary, choosing
    // all gives 01111 and inverting after that gives 01000 again. The filter still leaves out bit
    // 3.
    if (id == kAllElements)
      o.elem_types |= o.elem_mask;
    else if (id == kInvertElements)
      o.elem_types ^= o.elem_mask;
    else if (id == kAllColours)
      o.colour_mask = 0xFFF;
    else if (id == kInvertColours)
      o.colour_mask ^= 0xFFF;
    else {
      handled = false;
      for (int i = 0; i < n; ++i)
        if (id == ids[i]) {
          // An element button keeps its own check mark, so the bit is set from it.
          o.elem_types = IsDlgButtonChecked(dlg, id) ? (o.elem_types | (1 << i)) : (o.elem_types & ~(1 << i));
          handled = true;
        }
      for (int i = 0; i < 12; ++i)
        if (id == kColours[i]) {
          // A colour button is drawn by this dialog, so its state lives in the mask and a click
          // flips the bit.
          o.colour_mask ^= 1 << i;
          handled = true;
        }
    }
    if (!handled) return false;
  }
  show(dlg);
  return true;
}

// A colour button: its colour framed in black; a black box inset by a
// fifth of the width and a quarter of the height while the colour is off;
// the focus rectangle inset by a tenth.
bool draw_colour_button(const DRAWITEMSTRUCT* d) {
  int i = 0;
  while (i < 12 && kColours[i] != static_cast<int>(d->CtlID)) ++i;
  // False for a control that is no colour button, which leaves the message unhandled.
  if (i == 12 || !d->hDC) return false;
  int mask = 0;
  {
    std::lock_guard lock(O().mutex);
    mask = O().colour_mask;
  }
  const RECT& r = d->rcItem;
  const int w = r.right - r.left, h = r.bottom - r.top;
  HGDIOBJ old_pen = SelectObject(d->hDC, GetStockObject(BLACK_PEN));
  HGDIOBJ old_brush = SelectObject(d->hDC, gs_get_brush(kButtonColours[i]));
  Rectangle(d->hDC, r.left, r.top, r.right, r.bottom);
  // For a button 50 wide and 20 high the black box runs from 10 to 40 across and from 5 to 15
  // down.
  if (!((mask >> i) & 1)) {
    SelectObject(d->hDC, GetStockObject(BLACK_BRUSH));
    Rectangle(d->hDC, r.left + w / 5, r.top + h / 4, r.right - w / 5, r.bottom - h / 4);
  }
  // The device context belongs to the system, so its own brush and pen go back in before the
  // return.
  SelectObject(d->hDC, old_brush);
  SelectObject(d->hDC, old_pen);
  if (d->itemState & ODS_FOCUS) {
    RECT f{r.left + w / 10, r.top + h / 10, r.right - w / 10, r.bottom - h / 10};
    DrawFocusRect(d->hDC, &f);
  }
  return true;
}

INT_PTR pick_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_DRAWITEM: return draw_colour_button(reinterpret_cast<const DRAWITEMSTRUCT*>(lp)) ? TRUE : FALSE;
    case WM_INITDIALOG:
      O().place.restore(dlg, FirstPlace::LowerRight);
      show(dlg);
      return TRUE;
    case WM_DESTROY:
      O().place.keep(dlg);
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // These buttons only hand a status over and do not close the window; the command does that
      // with EndGetObjDialog.
      if (id == IDOK) return hand_dialog_status(kInputTyped), TRUE;
      if (id == IDCANCEL) return hand_dialog_status(kInputEsc), TRUE;
      if (id == kFinish) return hand_dialog_status(kInputEnd), TRUE;
      for (int i = 0; i < 4; ++i)
        if (id == kPickTypes[i]) {
          {
            // Stored before the status is handed over, so the command that wakes up finds the new
            // type.
            std::lock_guard lock(O().mutex);
            O().pick_type = i + 1;
          }
          hand_dialog_status(kInputOption);
          return TRUE;
        }
      return change_filters(dlg, id) ? TRUE : FALSE;
    }
  }
  return FALSE;
}


// Goes by the mode noted in InitGetObjDialog, not the current one, so later calls reach the window
// that was opened even if the mode has changed since.
ModelessDialog& open_dialog() {
  ObjectPick& o = O();
  return o.mode2d ? o.dialog_2d : o.dialog_3d;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

// The state must be complete before the dialog opens, because WM_INITDIALOG shows it at once. The
// lock is released first, since the window thread needs the same mutex to do so.
void InitGetObjDialog(int pick_type, int pick_mask, int elem_types, int elem_mask, int colour_mask, int enter_disabled) {
  {
    std::lock_guard lock(O().mutex);
    ObjectPick& o = O();
    o.pick_type = pick_type, o.pick_mask = pick_mask, o.elem_types = elem_types, o.elem_mask = elem_mask;
    o.colour_mask = colour_mask, o.enter_disabled = enter_disabled != 0;
    o.mode2d = IsMode2D() != 0;
    update_filters_locked(o);
  }
  ModelessDialog& d = open_dialog();
  modeless_request(0, &d);
  take_queued_answer(d.window, d.name);
}

HWND GetObjDialogWindow() { return open_dialog().window; }

int GetObjPickType() {
  std::lock_guard lock(O().mutex);
  return O().pick_type;
}
int GetObjPickMask() {
  std::lock_guard lock(O().mutex);
  return O().pick_mask;
}
int GetObjElemType() {
  std::lock_guard lock(O().mutex);
  return O().elem_types;
}
int GetObjElemMask() {
  std::lock_guard lock(O().mutex);
  return O().elem_mask;
}
int GetObjColorType() {
  std::lock_guard lock(O().mutex);
  return O().colour_mask;
}
int IsEnterEnabled() {
  std::lock_guard lock(O().mutex);
  return O().enter_disabled ? 0 : 1;
}

// The flag is stored as well as applied, so that a later show does not undo it.
void EnableEnterBut(int on) {
  {
    std::lock_guard lock(O().mutex);
    O().enter_disabled = on == 0;
  }
  if (HWND w = open_dialog().window) EnableWindow(GetDlgItem(w, IDOK), on != 0);
}

// Leaves the mode and the Enter state alone, so the element bits are still read in the order of
// the open template.
void SetGetObjCtrls(int pick_type, int pick_mask, int elem_types, int elem_mask, int colour_mask) {
  {
    std::lock_guard lock(O().mutex);
    ObjectPick& o = O();
    o.pick_type = pick_type, o.pick_mask = pick_mask, o.elem_types = elem_types, o.elem_mask = elem_mask;
    o.colour_mask = colour_mask;
    update_filters_locked(o);
  }
  if (HWND w = open_dialog().window) show(w);
}

// Takes all values under one lock, so they belong together; a null pointer skips its value.
void GetGetObjCtrls(int* pick_type, int* pick_mask, int* elem_types, int* elem_mask, int* colour_mask, int* enter_disabled) {
  std::lock_guard lock(O().mutex);
  const ObjectPick& o = O();
  if (pick_type) *pick_type = o.pick_type;
  if (pick_mask) *pick_mask = o.pick_mask;
  if (elem_types) *elem_types = o.elem_types;
  if (elem_mask) *elem_mask = o.elem_mask;
  if (colour_mask) *colour_mask = o.colour_mask;
  if (enter_disabled) *enter_disabled = o.enter_disabled ? 1 : 0;
}

void EndGetObjDialog() {
  // Closed before the filters are widened; the other way round, a last click in the open dialog
  // could narrow them again.
  modeless_request(1, &open_dialog());
  std::lock_guard lock(O().mutex);
  O().elem_filter = kAllFilters;
  O().colour_filter = kAllFilters;
}

void GetObjPickFilters(int* elem_filter, int* colour_filter) {
  std::lock_guard lock(O().mutex);
  if (elem_filter) *elem_filter = O().elem_filter;
  if (colour_filter) *colour_filter = O().colour_filter;
}

}  // extern "C"
