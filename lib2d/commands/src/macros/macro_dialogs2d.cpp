// Dialogs a script builds while it runs: the 2D mode's scripts share the
// core's run-time dialog (its table, its "EMPTYBOX" and how its fields are
// read), so both modes' DLG_ rows behave alike.
#include "lib2d/macros2d.h"
#include "macro_args2d.h"
#include "modelling/macro3d.h"

namespace {

int forward(const char* row, void** a) {
  // The core offers every DLG_ row the 2D table names.
  return ScriptDialogFunction(row)(a);
}

}  // namespace

namespace zor2d {

void ResetMacroDialog2D() { ResetScriptDialog(); }
int NextMacroDialogId2D() { return NextScriptDialogId(); }

}  // namespace zor2d

#define ZOR2D_DIALOG_ROW(fn, row) \
  ZOR2D_MACRO_FN(fn) { return forward(row, a); }
ZOR2D_DIALOG_ROW(dlg_box, "DLG_BOX")
ZOR2D_DIALOG_ROW(dlg_button, "DLG_BUTTON")
ZOR2D_DIALOG_ROW(dlg_ctl_gray, "DLG_CTL_GRAY")
ZOR2D_DIALOG_ROW(dlg_ctl_pos, "DLG_CTL_POS")
ZOR2D_DIALOG_ROW(dlg_end, "DLG_END")
ZOR2D_DIALOG_ROW(dlg_get_int, "DLG_GET_INT")
ZOR2D_DIALOG_ROW(dlg_get_list, "DLG_GET_LIST")
ZOR2D_DIALOG_ROW(dlg_get_real, "DLG_GET_REAL")
ZOR2D_DIALOG_ROW(dlg_get_str, "DLG_GET_STR")
ZOR2D_DIALOG_ROW(dlg_list, "DLG_LIST")
ZOR2D_DIALOG_ROW(dlg_picbmp, "DLG_PICBMP")
ZOR2D_DIALOG_ROW(dlg_set_int, "DLG_SET_INT")
ZOR2D_DIALOG_ROW(dlg_set_int_val, "DLG_SET_INT_VAL")
ZOR2D_DIALOG_ROW(dlg_set_real, "DLG_SET_REAL")
ZOR2D_DIALOG_ROW(dlg_set_real_val, "DLG_SET_REAL_VAL")
ZOR2D_DIALOG_ROW(dlg_set_str, "DLG_SET_STR")
ZOR2D_DIALOG_ROW(dlg_set_str_val, "DLG_SET_STR_VAL")
ZOR2D_DIALOG_ROW(dlg_show, "DLG_SHOW")
#undef ZOR2D_DIALOG_ROW
