// The machine parameters (registry) and the stock block (settings) dialogs.
#include "uvpost/machine_dialogs.h"

#include <cstring>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/dialog_buttons.h"
#include "shell/command_table.h"
#include "base/messages.h"
#include "utils/dialog_fields.h"
#include "utils/registry.h"
#include "uvpost/technology_settings.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

// Working copy that MachineDialog lends to machine_proc. It changes only when OK finds both
// numbers readable, so after a cancel it still holds the values the dialog opened with.
struct MachineValues {
  double dx, dy;
  int draw, base;
};

// The position in this array is the value of base: 3234 stands for 0 and 3235 for 1.
const int kBaseRadios[] = {3234, 3235};

INT_PTR machine_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* v = reinterpret_cast<MachineValues*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      v = reinterpret_cast<MachineValues*>(lp);
      // The pointer is stored before any control is filled, because setting an edit text can send
      // WM_COMMAND back into this procedure while the dialog is still being set up.
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      SetDlgItemDoubleText(dlg, 3231, v->dx);
      SetDlgItemDoubleText(dlg, 3232, v->dy);
      CheckDlgButton(dlg, 3233, v->draw ? BST_CHECKED : BST_UNCHECKED);
      CheckRadioGroup(dlg, kBaseRadios, 2, v->base ? 1 : 0);
      return TRUE;
    case WM_COMMAND:
      if (EndOnOkCancel(dlg, LOWORD(wp), [&] {
            // Fields are read into a copy, so when dx reads and dy is refused, *v does not end up
            // with half of the input.
            MachineValues n = *v;
            // A refused field keeps the dialog open on it.
            if (!GetDlgItemDoubleExpr(dlg, 3231, &n.dx) || !GetDlgItemDoubleExpr(dlg, 3232, &n.dy)) return false;
            n.draw = IsDlgButtonChecked(dlg, 3233) == BST_CHECKED;
            n.base = IsDlgButtonChecked(dlg, 3235) == BST_CHECKED ? 1 : 0;
            *v = n;
            return true;
          }))
        return TRUE;
      break;
  }
  return FALSE;
}

// Here mode is an index into kModeRadios and kind is the selected row of combo 1210, both counted
// from 0.
struct BlockValues {
  double origin[3], size[3];
  int shown, mode, kind;
};

// The order matters: read_block stores the position of the checked button as the mode, and
// origin_of_mode gives each of the three numbers its meaning.
const int kModeRadios[] = {1205, 1206, 1036};
const int kSizeFields[] = {1207, 1208, 1209};
const int kOriginFields[] = {1037, 1038, 1039};

// Only mode 2 takes a typed origin. The other two derive it from the block size, so their fields
// are locked.
void enable_origin(HWND dlg, int mode) {
  for (int id : kOriginFields) EnableWindow(GetDlgItem(dlg, id), mode == 2);
}

// Collects the whole dialog into a copy and hands it over at the end. The first refused field
// returns false with *v unchanged. The origin fields are read in each mode, locked or not.
bool read_block(HWND dlg, BlockValues* v) {
  BlockValues n = *v;
  for (int k = 0; k < 3; ++k)
    if (!GetDlgItemDoubleExpr(dlg, kSizeFields[k], &n.size[k])) return false;
  for (int k = 0; k < 3; ++k)
    if (!GetDlgItemDoubleExpr(dlg, kOriginFields[k], &n.origin[k])) return false;
  n.shown = IsDlgButtonChecked(dlg, 1211) == BST_CHECKED;
  for (int k = 0; k < 3; ++k)
    if (IsDlgButtonChecked(dlg, kModeRadios[k]) == BST_CHECKED) n.mode = k;
  const LRESULT sel = SendDlgItemMessageA(dlg, 1210, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when no row is selected, and the previous kind then stays.
  if (sel >= 0) n.kind = static_cast<int>(sel);
  *v = n;
  return true;
}

// Ends with 1 for OK, 2 for button 3 and 0 for cancel. The first two both store the fields, and
// StockBlockDialog passes the difference on to its caller.
INT_PTR block_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* v = reinterpret_cast<BlockValues*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      v = reinterpret_cast<BlockValues*>(lp);
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      for (int k = 0; k < 3; ++k) {
        SetDlgItemDoubleText(dlg, kSizeFields[k], v->size[k]);
        SetDlgItemDoubleText(dlg, kOriginFields[k], v->origin[k]);
      }
      CheckDlgButton(dlg, 1211, v->shown ? BST_CHECKED : BST_UNCHECKED);
      CheckRadioGroup(dlg, kModeRadios, 3, v->mode);
      FillComboFromMessage(dlg, 1210, v->kind, 850);
      enable_origin(dlg, v->mode);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // A click on a mode button locks or frees the origin fields at once, while v->mode keeps its
      // old value until read_block runs.
      for (int k = 0; k < 3; ++k)
        if (id == kModeRadios[k]) enable_origin(dlg, k);
      if (id == IDOK || id == 3) {
        // Returning without EndDialog keeps the dialog open, so the user can correct the refused
        // field.
        if (!read_block(dlg, v)) return TRUE;
        EndDialog(dlg, id == IDOK ? 1 : 2);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// The origin a mode gives: 0 centred on the origin, 1 corner at the
// origin, 2 the user's origin.
void origin_of_mode(int mode, const double size[3], const double user[3], double out[3]) {
  // For a size of 100, 60, 20, mode 0 gives -50, -30, -10, mode 1 gives 0, 0, 0 and mode 2 copies
  // user.
  for (int k = 0; k < 3; ++k) out[k] = mode == 0 ? -size[k] / 2 : mode == 1 ? 0 : user[k];
}

int& block_kind_index() { return context().block_kind_index; }

}  // namespace

int MachineDialog(HWND owner, double* dx, double* dy, int* draw, int* base) {
  MachineValues v{*dx, *dy, *draw, *base};
  // The dialog is modal, so the address of the local v stays valid for as long as machine_proc
  // uses it.
  const INT_PTR r = DialogBoxParamA(GetResInstance(), "DNCSTANOK", owner, machine_proc, reinterpret_cast<LPARAM>(&v));
  // DialogBoxParamA returns -1 when the dialog cannot be created. That is treated like a cancel,
  // and the caller's variables stay as they are.
  if (r != 1) return 0;
  *dx = v.dx, *dy = v.dy, *draw = v.draw, *base = v.base;
  return 1;
}

int StockBlockDialog(HWND owner, double origin[3], int* shown, int* origin_mode, int* kind_index, double size[3]) {
  BlockValues v{};
  for (int k = 0; k < 3; ++k) v.origin[k] = origin[k], v.size[k] = size[k];
  v.shown = *shown, v.mode = *origin_mode, v.kind = *kind_index;
  const INT_PTR r = DialogBoxParamA(GetResInstance(), "ZAG", owner, block_proc, reinterpret_cast<LPARAM>(&v));
  if (r != 1 && r != 2) return 0;
  for (int k = 0; k < 3; ++k) origin[k] = v.origin[k], size[k] = v.size[k];
  *shown = v.shown, *origin_mode = v.mode, *kind_index = v.kind;
  return static_cast<int>(r);
}

// Loads the current parameters, lets the user edit them and writes all four to the registry only
// after OK.
int S_Params(HWND parent) {
  int draw, base;
  double dx, dy;
  Get_stanok_params(&draw, &base, &dx, &dy);
  const int r = MachineDialog(parent, &dx, &dy, &draw, &base);
  if (r == 1) {
    RegWriteValue("Draw", "\\Machine", sizeof draw, &draw);
    RegWriteValue("Base", "\\Machine", sizeof base, &base);
    RegWriteValue("Dx", "\\Machine", sizeof dx, &dx);
    RegWriteValue("Dy", "\\Machine", sizeof dy, &dy);
  }
  return r;
}

int SetBlock(HWND parent) {
  TechnologySettings& s = settings();
  double origin[3];
  origin_of_mode(s.block_origin_mode, s.block_size, s.block_origin, origin);
  // The dialog gets pointers into the settings themselves, so an accepted edit is stored on
  // return. The origin goes through a local because a new size can outdate it: in mode 0, a size
  // changed from 100 to 200 leaves -50 in the origin field, and the call below turns it into -100.
  const int r = StockBlockDialog(parent, origin, &s.block_switch, &s.block_origin_mode, &block_kind_index(),
                                 s.block_size);
  // The stored origin follows the mode and sizes as they now are (for
  // mode 2 the origin shown), whatever the dialog returned.
  origin_of_mode(s.block_origin_mode, s.block_size, origin, s.block_origin);
  return r;
}

}  // namespace uvpost
