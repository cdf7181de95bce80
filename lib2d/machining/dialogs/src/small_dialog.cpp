// The common frame of the small modal dialogs of the machining commands.
#include "small_dialog.h"
#include "lib2d/context2d.h"

#include "base/resources.h"
#include "base/shell_state.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace zor2d {
namespace {

// The small dialog that is open.
struct OpenSmallDialog {
  SmallDialog* dialog = nullptr;
};
// The dialog's lParam already carries its name, so small_proc finds its SmallDialog through this
// session slot. There is one slot, so one small dialog may be open at a time.
SmallDialog*& open_small() { return session_context2d().parts.get<OpenSmallDialog>().dialog; }

INT_PTR small_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  SmallDialog* d = open_small();
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      d->place.restore(dlg);
      d->show(dlg);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        if (d->read(dlg)) EndDialog(dlg, 1);
      } else if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, 0);
      } else if (HIWORD(wp) == BN_CLICKED && d->click) {
        d->click(dlg, LOWORD(wp));
      }
      return TRUE;
    case WM_DRAWITEM:
      return d->draw && d->draw(wp, lp) ? TRUE : FALSE;
    case WM_DESTROY:
      // WM_DESTROY comes while the window still exists, so its place can be read here after OK and
      // Cancel alike.
      d->place.keep(dlg);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int run_small(SmallDialog& d, const char* name) {
  // Set before the modal call, since WM_INITDIALOG already uses it. Any result other than 1 is
  // returned as 0.
  open_small() = &d;
  const INT_PTR r = ZorDialogBox(GetResInstance2D(), name, GethWndGW(), small_proc);
  open_small() = nullptr;
  return r == 1 ? 1 : 0;
}

}  // namespace zor2d
