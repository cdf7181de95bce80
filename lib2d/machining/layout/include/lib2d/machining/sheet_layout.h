#pragma once
// Parts laid out on a sheet: the grid of equal parts (plain, or mixing
// turned and unturned copies), the shelf nesting of different parts along
// a strip, and the command that copies picked outlines to the placements.

namespace zor2d {

// A part's box to be placed.
struct NestRect {
  double width = 0, height = 0;
  int flag = 1;
};

// A placed copy: its lower-left corner, its placed width and height (the
// part's height and width when turned) and the 1-based index of the part.
struct NestPlacement {
  double x = 0, y = 0;
  double width = 0, height = 0;
  int index = 0;
};

// ---- The grid of equal parts ----
bool RectFits(const NestRect& r, double width_limit, double height_limit);
void SwapRectSides(NestRect* r);
NestPlacement RotatedPlacement(const NestPlacement& p);
void MirrorPlacementsY(NestPlacement* p, int count, double y0, double height);
// Rows of unturned (k) and turned (i) copies that fill the sheet's height.
void BestBandSplit(const NestRect& r, double W, double H, double g, double m, int* k, int* i);
int MixedGridCount(const NestRect& r, double W, double H, double g, double m);
// Each returns a new array (delete[]) of *count placements; null and count
// 0 when nothing fits. A negative gap or margin, or a zero pitch (gap and
// part size both 0), places nothing.
NestPlacement* SimpleGridLayout(NestRect r, double W, double H, double X0, double Y0, double g, double m, int* count);
NestPlacement* MixedGridLayout(NestRect r, double W, double H, double X0, double Y0, double g, double m, int* count);
NestPlacement* GridLayout(NestRect r, double W, double H, double X0, double Y0, double g, double m, int mixed,
                          int* count);

// ---- Nesting along a strip ----
// Places every rectangle on the strip of width `across` (y from the margin
// to across - margin), in columns one after another along x, `gap` between
// parts, a part turned by 90 degrees when that narrows its column and it
// fits across so. The
// placements are one per rectangle, in order; 1 when all were placed, 0
// when one fits the strip in neither orientation.
int Raskroy(double gap, double margin, double across, int count, const NestRect* rects, NestPlacement* placed);

// ---- The layout settings and command ----
struct SheetLayoutSettings {
  double across = 1000, along = 1000;  // sheet sizes: y and x extent
  double gap = 0, margin = 0;
  int rotate = 0;       // outlines turned to their smallest box first
  int method = 0;       // 0 nesting, 1 grid
  int from_contour = 0; // the sheet picked as a contour
};
SheetLayoutSettings& SheetLayoutValues();

}  // namespace zor2d

extern "C" {
// "RASKLAD": the across and along sizes, the margin, the gap, the rotate
// option, the method and the sheet-from-contour option (and the contour
// colour of the 2D settings). 1 after OK, 0 after Cancel.
int SheetLayoutDialog(double* across, double* along, double* margin, double* gap, int* rotate, int* method,
                      int* from_contour);
// Sub-code 13 of the utility group.
int LayoutDetailsOnSheet();
}
