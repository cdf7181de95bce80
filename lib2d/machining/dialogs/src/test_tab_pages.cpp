/*
 * Runs a two-page tab dialog, one page for a real number and one for an integer. The values exist
 * twice: the pages show and save a working copy in the detail context, while TabTest in the
 * session context keeps them between openings. RunOperationTabDialog gets hand_to_pages and
 * take_from_pages to copy between the two. Pages show their values only when created, so the load
 * has to precede that, and the store is of use only after the pages were saved.
 */
#include "lib2d/machining/test_tab_pages.h"

#include "base/resources.h"
#include "base/shell_state.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/operation_tab_dialog.h"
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
  return detail_context2d().parts.get<TabValues>();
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
int TabSaveDlgTab1(HWND page) { return GetDlgItemDoubleExpr(page, kReal, &values().real); }
int TabSaveDlgTab2(HWND page) { return GetDlgItemIntExpr(page, kInteger, &values().integer); }
void SetTab1Value(double value) { values().real = value; }
double GetTab1Value() { return values().real; }
void SetTab2Value(int value) { values().integer = value; }
int GetTab2Value() { return values().integer; }

namespace {

constexpr int kTabControl = 3312;
constexpr int kTabTitles = 400;

// What the test dialog keeps between its openings.
struct TabTest {
  // Shown at the first opening of a session; later openings start from what take_from_pages
  // stored.
  double real = 7.0;
  int integer = 2;
  OperationTabState state;
};
TabTest& tab_test() {
  return session_context2d().parts.get<TabTest>();
}

void hand_to_pages() {
  SetTab1Value(tab_test().real);
  SetTab2Value(tab_test().integer);
}

void take_from_pages() {
  tab_test().real = GetTab1Value();
  tab_test().integer = GetTab2Value();
}

}  // namespace

int TabTestDialog() {
  // Static because spec keeps only a pointer to it. The order fixes which page belongs to which
  // tab, and page_count must match it.
  static const OperationPage pages[] = {{CreateDlgTab1, TabSaveDlgTab1}, {CreateDlgTab2, TabSaveDlgTab2}};
  OperationTabSpec spec;
  spec.template_name = "TABTEST";
  spec.tab_control = kTabControl;
  spec.tab_names = kTabTitles;
  spec.page_count = 2;
  spec.pages = pages;
  spec.start_at_first = false;
  // Both callbacks take no argument, which is why they reach the values through tab_test().
  spec.load = hand_to_pages;
  spec.store = take_from_pages;
  spec.resources = GetResInstance;
  // The state is passed from the session object and not from a local, so it carries over to the
  // next opening.
  return RunOperationTabDialog(spec, tab_test().state, GethWndGW());
}

double TabTestReal() { return tab_test().real; }
int TabTestInteger() { return tab_test().integer; }

}  // namespace zor2d
