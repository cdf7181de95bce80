// The pass page "GR3_STR": order of the passes, sweep, hatching, direction,
// closed contours and their sign, with a picture of the chosen strategy.
#include "platform/dialog.h"
#include "lib2d/context2d.h"
#include "platform/window.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "utils/dialog_fields.h"
#include "lib2d/machining/engraving_pages.h"
#include "lib2d/machining/machining_params.h"

namespace zor2d {
namespace {

// In each group the position of a button is the value stored for it, so the order of the ids
// matters: in kRL, 1243 stands for 0 and 1242 for 1.
constexpr int kOrder[5] = {1151, 1152, 1153, 1158, 1159};
constexpr int kSweep[2] = {1154, 1155};
constexpr int kHatch[2] = {1156, 1157};
constexpr int kRL[2] = {1243, 1242};
constexpr int kSign[2] = {1273, 1274};
constexpr int kNoHatchOffset = 1078, kClosed = 1075, kOutC = 1079, kSepar = 1080, kArcInterp = 1081, kPicture = 1360;

// Orders 0, 1 and 4 use the sweep and hatch settings, while orders 2 and 3 leave the closed box to
// the user; enabling_rules is built on this split.
bool order_hatches(int order) { return order == 0 || order == 1 || order == 4; }
bool order_closes(int order) { return order == 2 || order == 3; }

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

void show_picture(HWND dlg) { SetDlgItemTextA(dlg, kPicture, PassPagePicture(PassPage())); }

// Brings the controls in line with the stored values. It reads PassPage(), not the buttons, so a
// click has to be stored before this is called.
void enabling_rules(HWND dlg) {
  PassPageValues& v = PassPage();
  const bool hatches = order_hatches(v.order);
  for (int id : kSweep) enable(dlg, id, hatches);
  // Sweep 1 shuts off the hatch side and its offset and opens the arc box instead; any other sweep
  // does the reverse.
  for (int id : kHatch) enable(dlg, id, hatches && v.sweep != 1);
  enable(dlg, kNoHatchOffset, hatches && v.sweep != 1);
  enable(dlg, kArcInterp, hatches && v.sweep == 1);
  enable(dlg, kClosed, order_closes(v.order));
  enable(dlg, kSign[0], v.closed != 0);
  // The second sign needs a closed contour, order 2 or 3 and no separ: order 2 with closed set
  // offers it until separ is ticked.
  enable(dlg, kSign[1], v.closed != 0 && order_closes(v.order) && !v.separ);
  CheckRadioGroup(dlg, kSweep, 2, v.sweep);
  CheckRadioGroup(dlg, kHatch, 2, v.hatch_side);
  // This changes the stored value as well as the display, so the sign group is checked again after
  // it.
  if (v.order == 0 || v.order == 1) v.closed_sign = 0;
  CheckRadioGroup(dlg, kSign, 2, v.closed_sign);
}

void fill(HWND dlg) {
  const PassPageValues& v = PassPage();
  CheckDlgButton(dlg, kClosed, v.closed ? 1 : 0);
  CheckDlgButton(dlg, kOutC, v.outc ? 1 : 0);
  CheckDlgButton(dlg, kSepar, v.separ ? 1 : 0);
  CheckDlgButton(dlg, kArcInterp, v.arc_interp ? 1 : 0);
  // The box says the opposite of the stored value: it is ticked when hatch_offset is 0, and
  // ReadPassPage turns it round again.
  CheckDlgButton(dlg, kNoHatchOffset, v.hatch_offset == 0 ? 1 : 0);
  CheckRadioGroup(dlg, kOrder, 5, v.order);
  CheckRadioGroup(dlg, kSweep, 2, v.sweep);
  CheckRadioGroup(dlg, kHatch, 2, v.hatch_side);
  CheckRadioGroup(dlg, kRL, 2, v.rl);
  CheckRadioGroup(dlg, kSign, 2, v.closed_sign);
}

// Stores a click in the page's values at once and then refreshes what depends on it. Each radio
// group is tried in turn, and the chain moves on when SetRadioGroupValue reports that the click
// was not for that group.
void on_command(HWND dlg, int id) {
  PassPageValues& v = PassPage();
  if (id == kClosed) {
    v.closed = IsDlgButtonChecked(dlg, kClosed) ? 1 : 0;
    enabling_rules(dlg);
  } else if (id == kSepar) {
    v.separ = IsDlgButtonChecked(dlg, kSepar) ? 1 : 0;
    enabling_rules(dlg);
  } else if (SetRadioGroupValue(dlg, id, kOrder, 5, &v.order)) {
    // These orders always count as closed. The box is ticked here because enabling_rules then
    // disables it, and the user could not do so.
    if (order_hatches(v.order)) {
      v.closed = 1;
      CheckDlgButton(dlg, kClosed, 1);
    }
    show_picture(dlg);
    enabling_rules(dlg);
  } else if (SetRadioGroupValue(dlg, id, kSweep, 2, &v.sweep)) {
    show_picture(dlg);
    enabling_rules(dlg);
  } else if (SetRadioGroupValue(dlg, id, kHatch, 2, &v.hatch_side)) {
    show_picture(dlg);
  } else if (!SetRadioGroupValue(dlg, id, kRL, 2, &v.rl)) {
    SetRadioGroupValue(dlg, id, kSign, 2, &v.closed_sign);
  }
}

INT_PTR pass_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      fill(dlg);
      enabling_rules(dlg);
      show_picture(dlg);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) on_command(dlg, LOWORD(wp));
      return TRUE;
  }
  return FALSE;
}

}  // namespace

PassPageValues& PassPage() {
  return session_context2d().parts.get<PassPageValues>();
}

const char* PassPagePicture(const PassPageValues& v) {
  // Rows are the order. Column 0 is sweep 1, column 2 is hatch side 1 and column 1 the rest, so
  // order 1 with sweep 0 and side 1 gives "Gr3_6". Orders 2 and 3 have one picture whatever the
  // column.
  static const char* const kPictures[5][3] = {{"Gr3_3", "Gr3_1", "Gr3_2"},
                                              {"Gr3_7", "Gr3_5", "Gr3_6"},
                                              {"Gr3_4", "Gr3_4", "Gr3_4"},
                                              {"Gr3_8", "Gr3_8", "Gr3_8"},
                                              {"Gr3_9", "Gr3_10", "Gr3_11"}};
  // An order outside 0 to 4 would index past the table, so it falls back to the first row.
  const int order = v.order >= 0 && v.order < 5 ? v.order : 0;
  const int column = v.sweep == 1 ? 0 : (v.hatch_side == 1 ? 2 : 1);
  return kPictures[order][column];
}

HWND CreatePassPage(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "GR3_STR", parent, pass_proc); }

// Only the check boxes are read here, since on_command has already stored the radio groups as they
// were clicked.
int ReadPassPage(HWND dlg) {
  PassPageValues& v = PassPage();
  if (v.order == 0 || v.order == 1) {
    v.closed_sign = 0;
    CheckRadioGroup(dlg, kSign, 2, 0);
  }
  v.closed = IsDlgButtonChecked(dlg, kClosed) ? 1 : 0;
  v.outc = IsDlgButtonChecked(dlg, kOutC) ? 1 : 0;
  v.separ = IsDlgButtonChecked(dlg, kSepar) ? 1 : 0;
  v.arc_interp = IsDlgButtonChecked(dlg, kArcInterp) ? 1 : 0;
  v.hatch_offset = IsDlgButtonChecked(dlg, kNoHatchOffset) ? 0 : 1;
  return 1;
}

void LoadPassPageFrom(const Engraving3dParams& p) {
  PassPageValues& v = PassPage();
  v.arc_interp = p.ArcInterp;
  v.separ = p.Separ;
  v.outc = p.OutC;
  v.closed = p.Closed;
  v.closed_sign = 0;
  // Closed carries the sign too: -1 means closed with sign 1, and the page keeps the two apart.
  if (p.Closed == -1) {
    v.closed = 1;
    v.closed_sign = 1;
  }
  v.sweep = p.Sweep;
  v.order = p.Order;
  v.rl = p.RL;
  // Hatch packs the side and the offset into one number: 0 and 1 are the sides without offset, 2
  // and 3 the same sides with it. A 3 becomes side 1 with offset 1, and ApplyPassPageTo rebuilds
  // it as 1 + 2 * 1.
  if (p.Hatch > 1) {
    v.hatch_offset = 1;
    v.hatch_side = p.Hatch - 2;
  } else {
    v.hatch_offset = 0;
    v.hatch_side = p.Hatch;
  }
  if (v.order == 0 || v.order == 1) v.closed = 1;
}

void ApplyPassPageTo(Engraving3dParams* p) {
  PassPageValues& v = PassPage();
  if (v.order == 0 || v.order == 1) v.closed = 1;
  p->Order = v.order;
  p->Separ = v.separ;
  p->OutC = v.outc;
  p->ArcInterp = v.arc_interp;
  p->Sweep = v.sweep;
  p->RL = v.rl;
  p->Closed = v.closed;
  p->Hatch = v.hatch_side + 2 * v.hatch_offset;
  // Puts the sign back into Closed: closed 1 with sign 1 becomes -1. An open contour stays 0, so
  // its sign is not kept in the parameters.
  if (v.closed_sign == 1) p->Closed = -v.closed;
}

void LoadPassPage() { LoadPassPageFrom(Engraving3dModuleVariables().strategy); }
void ApplyPassPageParams() { ApplyPassPageTo(&Engraving3dModuleVariables().strategy); }

void GetPassPageOrderSweep(int* order, int* sweep) {
  *order = PassPage().order;
  *sweep = PassPage().sweep;
}

}  // namespace zor2d
