#pragma once
// The pass page "GR3_STR" and the depth page "GR3_PARAM" of the tabbed 3D
// engraving dialog. Their values are the page variables, images of the
// engraving strategy block: loaded from the strategy variables before the
// dialog opens, read from a page when the user leaves it, and applied to
// the strategy variables after OK.
#include "platform/win_types.h"

namespace zor2d {

struct Engraving3dParams;

HWND CreatePassPage(HWND parent);
HWND CreateMillPage(HWND parent);
// 1; the pass page's controls always read.
int ReadPassPage(HWND page);
// 1 when every field was read; 0 when a field was refused (its range
// message was shown and it holds the focus): the page must stay.
int ReadMillPage(HWND page);

void LoadPassPage();
void LoadMillPage();
void ApplyPassPageParams();
void ApplyMillPageParams();
// The same from and into a given strategy block.
void LoadPassPageFrom(const Engraving3dParams& p);
void LoadMillPageFrom(const Engraving3dParams& p);
void ApplyPassPageTo(Engraving3dParams* p);
void ApplyMillPageTo(Engraving3dParams* p);

// The cutter page keeps the depth page consistent with the cutter.
void LimitMillPageDepth(double length);
void SetMillPageStep(double diameter);
void GetPassPageOrderSweep(int* order, int* sweep);

// The depth page's values (tests).
struct MillPageValues {
  double Hclr = 10.0, Hbeg = 0, Intool = 0, Step = 0.5, Ang = 0, Intool2 = 0, DownPlus = 0, Depth = 0, Sloy = 0,
         DeltaH = 0, Dz = 0;
};
MillPageValues& MillPage();
// The pass page's values.
struct PassPageValues {
  int order = 0, sweep = 0, hatch_side = 1, hatch_offset = 0, rl = 0, closed = 1, closed_sign = 0, outc = 0,
      separ = 0, arc_interp = 0;
};
PassPageValues& PassPage();
// The strategy picture that the pass page shows for its values ("Gr3_1" ...).
const char* PassPagePicture(const PassPageValues& v);

}  // namespace zor2d
