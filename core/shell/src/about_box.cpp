#include "shell/about_box.h"

#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "base/shell_state.h"

namespace zor::shell {
namespace {

DialogPlace g_place;

INT_PTR about_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      g_place.restore(dlg);
      return TRUE;
    case WM_DESTROY:
      g_place.keep(dlg);
      return FALSE;
    case WM_COMMAND:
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
  ZorDialogBox(GetResInstance(), "ABOUT", GethWndGW(), about_proc);
  return 1;
}


}  // extern "C"
