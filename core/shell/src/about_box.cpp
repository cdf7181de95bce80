/*
 * Shows the modal "ABOUT" box over the graphic window; its place is restored when it opens and
 * kept when it is destroyed, so it reopens where it was left.
 */
#include "shell/about_box.h"

#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "base/shell_state.h"
#include "model/session.h"

namespace zor::shell {
namespace {

// Where the person left the box, for the run.
struct AboutPlace : DialogPlace {};
DialogPlace& place() { return zor::model::session().state<AboutPlace>(); }

INT_PTR about_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      place().restore(dlg);
      return TRUE;
    case WM_DESTROY:
      place().keep(dlg);
      return FALSE;
    case WM_COMMAND:
      // Esc and the title bar's close button arrive as IDCANCEL too.
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int AboutBox(int) {
  // The code given to EndDialog is dropped here: the result is 1 for OK and Cancel alike.
  ZorDialogBox(GetResInstance(), "ABOUT", GethWndGW(), about_proc);
  return 1;
}


}  // extern "C"
