#pragma once
// The primitives with which the 2D library draws in world coordinates:
// colours of the 2D palette, line styles and pens, lines, arcs, circles,
// splines and Bezier segments, point markers, machining-contour chains,
// filled regions, punch imprints and tool footprints. Each rejects what
// lies wholly outside the clip window first (except under a preview
// transform) and draws into the view's drawing context.
#include <cstdint>

#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "platform/gdi.h"

struct BCnt;
struct BCntElement;

// ---- Colours, styles, pens ----
COLORREF PaletteColour2D(int colour);  // drawing colour 0..37 to RGB
int ModelColourToDraw2D(int model_colour);  // 0..15 to a drawing colour
void SetDrawColor2D(int c);
int CurrentDrawColor2D();
void SetWideColourMode2D(int on);
COLORREF SetLineStyle2D(int style);
int CurrentLineStyle2D();
void SelectPen2D(int on);
// The pen width the current colour and style draw with.
int CurrentPenWidth2D();

// ---- Primitives ----
void DrawLine2D(int colour, double x1, double y1, double x2, double y2);
void DrawArc2D(int colour, double sx, double sy, double mx, double my, double ex, double ey, double cx, double cy,
               double r);
// The arc from (x1, y1) through (xm, ym) to (x2, y2); a line when the
// three points lie on one.
void DrawArcThroughPoints2D(int colour, double x1, double y1, double xm, double ym, double x2, double y2);
void DrawCircle2D(int colour, double cx, double cy, double r);
void DrawSpline2D(int colour, const SplineData2D* spline);
void DrawBezier2D(double t0, double t1, const double x[4], const double y[4], double clip_xmin, double clip_ymin,
                  double clip_xmax, double clip_ymax);
extern "C" void gr_point(int colour, int kind, double x, double y);
// A marker of the kind in the current colour at a pixel (no rejection).
void DrawMarkerAtPixel2D(int kind, int px, int py);
void DrawEllipseBox2D(int colour, double x1, double y1, double x2, double y2);
void DrawRectangleBox2D(int colour, double x1, double y1, double x2, double y2);

// ---- Machining contours, fills, imprints, footprints ----
void DrawBCntList2D(int colour, BCnt* list);
BCntElement* DrawBCntListAt2D(int colour, BCnt* list, double dx, double dy, BCntElement* stop);
void FillBCntList2D(int colour, BCnt* list);
// A shaped punch: its outline (as the punch records carry it) and the
// reference point the imprint is placed by.
struct PunchShape2D {
  const PunchElement2D* nodes = nullptr;
  int count = 0;
  double ref_x = 0, ref_y = 0;
};
int DrawPunchShape2D(int colour, int kind, double cx, double cy, double w, double h, const PunchShape2D* shape);
void DrawToolFootprint2D(int colour, double x1, double y1, double r1, double x2, double y2, double r2);
void DrawToolSweep2D(int colour, double sx, double sy, double mx, double my, double ex, double ey, double r);

// ---- Previews into a dialog's own control (its rectangle in pixels) ----
void PreviewPunchShape2D(HDC dc, int left, int top, int right, int bottom, int kind, double w, double h,
                         const PunchShape2D* shape);
void PreviewBCntFill2D(HDC dc, int left, int top, int right, int bottom, int fit, double w, double h, BCnt* list);
void PreviewBCntFillColour2D(int colour, HDC dc, int left, int top, int right, int bottom, int fit, double w,
                             double h, BCnt* list);

// ---- Polyline buffer (pixels; batches of 20 points) ----
void PolylineAdd2D(int px, int py);
void PolylineEnd2D(int px, int py);
void PolylineFlush2D();

// ---- Exports ----
extern "C" {
int ZorDrawReq2D();
void ZorDrawLin2DS(int colour, double x1, double y1, double x2, double y2);
void ZorDrawLin2D();
void ZorDrawArc2D();
void ZorDrawMrk2D();
}
// Argument blocks of the exports without arguments.
struct LineArgs2D {
  double x1, y1, x2, y2;
  int32_t colour;
};
struct ArcArgs2D {
  double sx, sy, mx, my, ex, ey, cx, cy, r;
  int32_t colour;
};
struct MarkerArgs2D {
  double x, y;
  int32_t colour, kind;
};
// The argument block source of the three exports; yields none.
void* NullDrawArgs2D();
