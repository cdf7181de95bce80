/*
 * Two dialog pages, one editing a real number and one an integer, both kept in one static
 * TabValues that outlives the windows. A value has to be set before its page is created, because
 * the page fills its field only on WM_INITDIALOG. The save functions read the field back and need
 * the page window to exist still; after that the getters give the new values.
 */
#include "lib2d/machining/test_tab_pages.h"

#include "base/resources.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"

namespace zor2d {
namespace {

constexpr int kReal = 3313, kInteger = 3314;

struct TabValues {
  double real = 0;
  int integer = 0;
};
TabValues& values() {
  static TabValues v;
  return v;
}

INT_PTR tab1_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  SetDlgItemDoubleText(dlg, kReal, values().real);
  return TRUE;
}

INT_PTR tab2_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  SetDlgItemIntText(dlg, kInteger, values().integer);
  return TRUE;
}

}  // namespace

// The pages live in the core's resources, beside the test dialog.
HWND CreateDlgTab1(HWND parent) { return CreateDialogParamA(GetResInstance(), "TAB1", parent, tab1_proc, 0); }
HWND CreateDlgTab2(HWND parent) { return CreateDialogParamA(GetResInstance(), "TAB2", parent, tab2_proc, 0); }
// The result of the field helper goes straight to the caller.
int TabSaveDlgTab1(HWND page) { return GetDlgItemDoubleExpr(page, kReal, &values().real); }
int TabSaveDlgTab2(HWND page) { return GetDlgItemIntExpr(page, kInteger, &values().integer); }
void SetTab1Value(double value) { values().real = value; }
double GetTab1Value() { return values().real; }
void SetTab2Value(int value) { values().integer = value; }
int GetTab2Value() { return values().integer; }

}  // namespace zor2d
