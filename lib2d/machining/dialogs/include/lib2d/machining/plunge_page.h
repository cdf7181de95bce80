#pragma once
// The plunge page "EQW_CUT" of the pocketing dialogs: how the cutter goes
// into the material (vertical, inclined, along a helix), each of the first
// two in two variants, and the helix radius. The operation hands over its
// plunge code (variant + 2 x kind, 0..5), the radius and the five pictures
// of its kinds and variants.
#include "platform/win_types.h"

namespace zor2d {

struct PlungePageValues {
  int kind = 0;     // 0 vertical, 1 inclined, 2 helix
  int variant = 0;  // 0 or 1
  double radius = 1.0;
  const char* pictures[5] = {};
};
PlungePageValues& PlungePage();
// The picture the page shows for its kind and variant.
const char* PlungePagePicture(const PlungePageValues& v);

HWND CreateDlgEqwCut(HWND parent);
// Reads the helix radius: 0 when it was refused (the page must stay).
int TabSaveDlgEqwCut(HWND page);
// A code outside 0..5 keeps the page's kind and variant.
void SetTabParamsEqwCut(int code, double radius, const char* const pictures[5]);
void GetTabParamsEqwCut(int* code, double* radius);

}  // namespace zor2d
