/*
 * Provides the page on which the way of cutting into a pocket is chosen, shared by the offset and
 * zigzag dialogs. The choice travels as one code, split on loading into a kind and a variant, one
 * for each radio group, and joined again on storing. Clicks change the shared page values at once
 * and refresh the picture; the radius is read from its field only when the page is checked.
 */
#include "lib2d/machining/plunge_page.h"

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"
#include "lib2d/context2d.h"

namespace zor2d {
namespace {

constexpr double kFloatMax = 3.4028234663852886e38;
constexpr int kKinds[3] = {1094, 1095, 1105};
constexpr int kVariants[2] = {1096, 1097};
constexpr int kRadius = 1107, kPicture = 1389;

void show(HWND dlg) {
  const PlungePageValues& v = PlungePage();
  CheckRadioGroup(dlg, kKinds, 3, v.kind);
  CheckRadioGroup(dlg, kVariants, 2, v.variant);
  // The radius applies to the third kind only, so its field is disabled for the other two.
  EnableWindow(GetDlgItem(dlg, kRadius), v.kind == 2 ? TRUE : FALSE);
  const char* picture = PlungePagePicture(v);
  SetDlgItemTextA(dlg, kPicture, picture ? picture : "");
}

INT_PTR page_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  PlungePageValues& v = PlungePage();
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemDoubleText(dlg, kRadius, v.radius);
      show(dlg);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && (SetRadioGroupValue(dlg, LOWORD(wp), kKinds, 3, &v.kind) ||
                                       SetRadioGroupValue(dlg, LOWORD(wp), kVariants, 2, &v.variant)))
        show(dlg);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

PlungePageValues& PlungePage() {
  return detail_context2d().parts.get<PlungePageValues>();
}

const char* PlungePagePicture(const PlungePageValues& v) {
  // The third kind has one picture for both variants. Kind 1 with variant 1 gives 2 * 1 + 1 = 3,
  // while kind 2 gives 4 either way.
  const int index = v.kind == 2 ? 4 : 2 * v.kind + v.variant;
  return index >= 0 && index < 5 ? v.pictures[index] : nullptr;
}

HWND CreateDlgEqwCut(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "EQW_CUT", parent, page_proc); }

// The range is checked even while the field is disabled, so a bad radius refuses the page for each
// kind.
int TabSaveDlgEqwCut(HWND dlg) { return GetDlgItemDoubleRange(dlg, kRadius, &PlungePage().radius, 0, kFloatMax); }

void SetTabParamsEqwCut(int code, double radius, const char* const pictures[5]) {
  PlungePageValues& v = PlungePage();
  // Code 3 becomes kind 1 and variant 1, code 5 kind 2 and variant 1. A code outside 0 to 5 leaves
  // the previous choice standing.
  if (code >= 0 && code <= 5) v.kind = code / 2, v.variant = code % 2;
  v.radius = radius;
  // Only the pointers are kept, so the names must outlive the page; a null array clears all five.
  for (int i = 0; i < 5; ++i) v.pictures[i] = pictures ? pictures[i] : nullptr;
}

void GetTabParamsEqwCut(int* code, double* radius) {
  const PlungePageValues& v = PlungePage();
  *code = v.variant + 2 * v.kind;
  *radius = v.radius;
}

}  // namespace zor2d
