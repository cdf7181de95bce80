// Point markers, the start symbol and the exported drawing entries.
#include <algorithm>

#include "lib2d/canvas2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/view2d.h"
#include "model/gdi_layer.h"
#include "shell/redraw_thread.h"

namespace {

void poly(Canvas2D& cv, std::initializer_list<POINT> pts) {
  std::vector<POINT> v(pts);
  cv.polyline(v.data(), static_cast<int>(v.size()));
}

void square(Canvas2D& cv, int px, int py, int s) {
  poly(cv, {{px - s, py - s}, {px - s, py + s}, {px + s, py + s}, {px + s, py - s}, {px - s, py - s}});
}

// The start symbol: a cross with two filled quarters in a round outline.
void start_symbol(Canvas2D& cv, int px, int py) {
  // The far end lies one pixel further because GDI lines leave out their last pixel: from px - 8
  // to px + 9 the pixels -8 to 8 are set.
  poly(cv, {{px - 8, py}, {px + 9, py}});
  poly(cv, {{px, py + 8}, {px, py - 9}});
  // Pairs of right end and row above the centre. The rows shorten with height to follow the round
  // outline, filling the upper right quarter; the lines after it fill the lower left one.
  const int upper[5][2] = {{6, 1}, {5, 2}, {5, 3}, {4, 4}, {2, 5}};
  for (const auto& u : upper) poly(cv, {{px + 1, py - u[1]}, {px + u[0], py - u[1]}});
  poly(cv, {{px - 1, py + 1}, {px - 5, py + 1}});
  for (int i = 0; i <= 3; ++i) poly(cv, {{px - 1, py + 2 + i}, {px - 5 + i, py + 2 + i}});
  static const int outline[18][2] = {{6, 0},  {5, -2}, {4, -4}, {2, -5}, {0, -6}, {-2, -5},
                                     {-4, -4}, {-5, -2}, {-6, 0}, {-6, 0}, {-5, 2}, {-4, 4},
                                     {-2, 5}, {0, 6},   {2, 5},  {4, 4},  {5, 2},  {6, 0}};
  POINT pts[18];
  // The table goes round once and ends on its first point, which closes the outline. Its offsets
  // are in pixels, so the symbol keeps its size at any zoom.
  for (int i = 0; i < 18; ++i) pts[i] = POINT{px + outline[i][0], py + outline[i][1]};
  cv.polyline(pts, 18);
}

}  // namespace

void DrawMarkerAtPixel2D(int kind, int px, int py) {
  int size = GetMrkSize();
  // Setting 1 gives 3 pixels, 2 gives 4 and other values 2. Kinds 98 and 99 ignore it.
  int s = size == 1 ? 3 : (size == 2 ? 4 : 2);
  Canvas2D cv;
  switch (kind) {
    case 0: square(cv, px, py, s); break;
    // One stroke that returns through the centre between the two bars.
    case 1: poly(cv, {{px, py - s}, {px, py + s}, {px, py}, {px + s, py}, {px - s - 1, py}}); break;
    case 3: {
      int t = 2 * s;
      poly(cv, {{px, py - t}, {px, py + t}, {px, py}, {px + t, py}, {px - t, py}, {px, py}, {px - t, py - t},
                {px + t, py + t}, {px, py}, {px + t, py - t}, {px - t, py + t}, {px, py}});
      break;
    }
    case 4: square(cv, px, py, 2 * s); break;
    case 98: cv.fill_ellipse(-1, px - 3, py - 3, px + 3, py + 3); break;
    case 99: start_symbol(cv, px, py); break;
    default:
      // Kinds without a case of their own, 2 among them, become a diagonal cross.
      poly(cv, {{px - s, py - s}, {px + s, py + s}, {px, py}, {px + s, py - s}, {px - s - 1, py + s + 1}});
      break;
  }
}

void gr_point(int colour, int kind, double x, double y) {
  const View2D& v = view2d();
  // Tests the marked point alone against the view's bounds, not the clip window used for the
  // curves. A marker just outside is dropped whole, even where its edge would show. Under a
  // preview transform the test is skipped, as the stored place is not the drawn one.
  if (v.transform_mode == 0 && (x > v.xmax || x < v.xmin || y > v.ymax || y < v.ymin)) return;
  SetDrawColor2D(colour);
  int px, py;
  WorldToPixel2D(x, y, &px, &py);
  DrawMarkerAtPixel2D(kind, px, py);
}

void DrawStartPoint2D(double x, double y) {
  // The flag governs this function alone; gr_point with kind 99 draws the same symbol regardless
  // of it.
  if (!view2d().start_shown) return;
  SetDrawColor2D(15);
  int px, py;
  WorldToPixel2D(x, y, &px, &py);
  DrawMarkerAtPixel2D(99, px, py);
}

void* NullDrawArgs2D() { return nullptr; }

extern "C" {

int ZorDrawReq2D() { return DrawReq(); }

void ZorDrawLin2DS(int colour, double x1, double y1, double x2, double y2) { DrawLine2D(colour, x1, y1, x2, y2); }

void ZorDrawLin2D() {
  if (auto* a = static_cast<LineArgs2D*>(NullDrawArgs2D())) DrawLine2D(a->colour, a->x1, a->y1, a->x2, a->y2);
}

void ZorDrawArc2D() {
  if (auto* a = static_cast<ArcArgs2D*>(NullDrawArgs2D()))
    DrawArc2D(a->colour, a->sx, a->sy, a->mx, a->my, a->ex, a->ey, a->cx, a->cy, a->r);
}

void ZorDrawMrk2D() {
  if (auto* a = static_cast<MarkerArgs2D*>(NullDrawArgs2D())) gr_point(a->colour, a->kind, a->x, a->y);
}

}  // extern "C"
