#include "shell/about_box.h"

#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shell/command_table.h"
#include "shell/dialog_framework.h"
#include "shell/shell_state.h"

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

HDC ZorStartPrinter(int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  plat::ui::record({plat::ui::ShownKind::Status, "printer", "Print1: Printing", "no printer"});
  return nullptr;
}

int ZorStopPrinter(HDC dc) { return dc ? 1 : 0; }

}  // extern "C"
