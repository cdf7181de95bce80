// Cell output: the pieces of the current cell as drawing points, drawn in
// the 2D window while the cells are built (with the cutter's outline at the
// points near the contours) and written as medial-axis points with their
// distances through the engraving point writer. Both flatten each piece
// adaptively within the 2D tolerance.
#include <cmath>

#include "lib2d/context2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"

namespace zor2d {

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr int kHighlightedStyle = 4;

CellSite& S() { return cell_state(); }

// The walk's direction over a piece: a line site's from start to end, a
// corner's from end to start, so that both follow the contour.
void Direction(const CellPiece* p, double* s, double* e) {
  if (S().kind == 1)
    *s = p->t1, *e = p->t0;
  else
    *s = p->t0, *e = p->t1;
}

// The drawing point and distance at parameter t.
void PointAt(const CellPiece* p, double t, double* x, double* y, double* d) {
  const double v = CellPieceValue(p, t);
  *d = p->kind <= kCellQuadratic ? v * S().scale : v;
  *x = t, *y = v;
  SiteToWorld(x, y);
}

// The cutter's outline at a cell point whose distance d is below the
// view's scale value: the cutter that reaches down to touch the contours
// there, a circle of radius d. The toolpath display draws it as at a first
// point, with the trace option off (an outline, not a filled footprint),
// which is put back on every way out.
void MarkCutterOutline(double x, double y, double d) {
  struct TraceOff {
    int old = ExchangeTraceOption(0);
    ~TraceOff() { ExchangeTraceOption(old); }
  };
  SetLineStyle2D(0);
  {
    TraceOff off;
    DrawToolOutlineAtFirstPoint(x, y, d);
  }
  SetLineStyle2D(kHighlightedStyle);
}

}  // namespace

namespace {
// Where the cells' points and arcs go: the toolpath writer unless a check
// puts its own collector in place.
struct KeptSink {
  CellOutputSink sink{&AddCellPoint, &AddCellArc};
};
}  // namespace

CellOutputSink& cell_output_sink() { return session_context2d().parts.get<KeptSink>().sink; }

void DrawCellPiece(int colour, const CellPiece* p) {
  MillCore& m = mill_core();
  const double t = get_Zor_epsilon_2d();
  double s, e;
  Direction(p, &s, &e);
  const double T = e - s;
  double px, py, d;
  PointAt(p, s, &px, &py, &d);
  if (std::fabs(T) < kEps) return;
  double h = T, q = e, pr = s + T / 2;
  for (int guard = 0; guard < 100000; ++guard) {
    double qx, qy, mx, my, dm;
    PointAt(p, q, &qx, &qy, &d);
    if (d > m.maxCellRadius) m.maxCellRadius = d;
    PointAt(p, pr, &mx, &my, &dm);
    const double cx = qx - px, cy = qy - py, c2 = cx * cx + cy * cy;
    const double x = cx * (my - py) - cy * (mx - px);
    if (c2 >= t * t && x * x / c2 >= t * t && std::fabs(h) > kEps) {
      h /= 2, q -= h, pr = q - h / 2;
      continue;
    }
    DrawLine2D(colour, px, py, qx, qy);
    if (d < view2d().scale_value) MarkCutterOutline(qx, qy, d);
    px = qx, py = qy;
    if (std::fabs(q - s) >= std::fabs(T) - kEps) return;
    q += h, pr = q - h / 2;  // the probe halfway along the step
  }
}

void DrawSiteCell(int baseColour) {
  const CellSite& s = S();
  if (s.kind != 0 && s.kind != 1) return;
  static const int offset[6] = {0, 0, 1, 2, 1, 3};
  for (const CellPiece* p = s.head; p; p = p->next) {
    if (p->kind < kCellLinear || p->kind > kCellCircle) return;
    DrawCellPiece(baseColour + offset[p->kind], p);
  }
}

void WriteCellPiece(const CellPiece* p) {
  const CellOutputSink& out = cell_output_sink();
  const double R = mill_core().radius, t = get_Zor_epsilon_2d();
  double s, e;
  Direction(p, &s, &e);
  double x0, y0, z0;
  PointAt(p, s, &x0, &y0, &z0);
  out.point(x0, y0, std::fmin(z0, R), p->site, p->obstacle);
  const double T = e - s;
  if (std::fabs(T) < kEps) return;
  double x1, y1, z1;
  if (p->kind == kCellLinear) {
    PointAt(p, e, &x1, &y1, &z1);
    out.point(x1, y1, std::fmin(z1, R), p->site, p->obstacle);
    return;
  }
  if (p->kind == kCellCircle && std::fabs(T) > 0.16) {
    double xm, ym, zm;
    PointAt(p, (s + e) / 2, &xm, &ym, &zm);
    PointAt(p, e, &x1, &y1, &z1);
    out.arc(x1, y1, z1, S().x0, S().y0, xm, ym, p->site, p->obstacle);
    return;
  }
  const double lim = t * t / 4;
  double h = T, q = e, pr = s + T / 2;
  for (int guard = 0; guard < 100000; ++guard) {
    double xm, ym, zm;
    PointAt(p, q, &x1, &y1, &z1);
    PointAt(p, pr, &xm, &ym, &zm);
    const double dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    double dev = 0;
    auto plane = [&](double a, double b, double da, double db, double am, double bm) {
      const double l2 = da * da + db * db;
      if (l2 > t) {
        const double c = (am - a) * db - (bm - b) * da;
        dev += c * c / l2;
      }
    };
    plane(x0, y0, dx, dy, xm, ym);
    plane(x0, z0, dx, dz, xm, zm);
    plane(y0, z0, dy, dz, ym, zm);
    if (dev >= lim && dx * dx + dy * dy >= lim && std::fabs(h) > kEps) {
      h /= 2, q -= h, pr = q - h / 2;
      continue;
    }
    out.point(x1, y1, std::fmin(z1, R), p->site, p->obstacle);
    x0 = x1, y0 = y1, z0 = z1;
    if (std::fabs(q - s) >= std::fabs(T) - kEps) return;
    q += h, pr = q - h / 2;  // the probe halfway along the step
  }
}

void WriteSiteCellPath() {
  CellSite& s = S();
  if (!s.head || (s.kind != 0 && s.kind != 1)) return;
  if (s.kind == 1) {
    FindCellPiecesTail();
    for (const CellPiece* p = s.tail; p; p = p->prev) WriteCellPiece(p);
  } else {
    for (const CellPiece* p = s.head; p; p = p->next) WriteCellPiece(p);
  }
}

}  // namespace zor2d
