#include "lib2d/exchange/plot_writer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/crlapr.h"
#include "lib2d/detail.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPlotSize = 10000;
constexpr double kSamePosition = 0.01;

struct Plot {
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1, scale = 1;
  int turned = 0;
  double width1 = 0, width2 = 0;
  int pen = -1;
  double lastX = 0, lastY = 0;
  int penUp = 1;
};
Plot& P() {
  static Plot p;
  return p;
}

int ok(std::FILE* f, int r) { return r >= 0 && !std::ferror(f) ? 1 : 0; }

// Rounded to two decimals as the file holds it.
double Rounded(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%7.2f", v);
  double r = v;
  std::sscanf(text, "%lg", &r);
  return r;
}

int Move(std::FILE* f, const char* op, double x, double y) {
  return ok(f, std::fprintf(f, "  %s%7.2f,%7.2f\n", op, x, y));
}

// One pixel of the current 2D view in drawing units.
double PixelSize() {
  const View2D& v = view2d();
  return v.pixel_width > 0 ? v.width / v.pixel_width : v.width / 1000;
}

// The approximation of a curve as it is written: each piece starts where
// the one before ended.
struct BezierPlot {
  std::FILE* f;
  double x, y;
  int ok = 1;
};

}  // namespace

void PlotTransform(double* x, double* y) {
  const Plot& p = P();
  const double px = p.turned ? (p.ymax - *y) * p.scale : (*x - p.xmin) * p.scale;
  const double py = p.turned ? (*x - p.xmin) * p.scale : (*y - p.ymin) * p.scale;
  *x = Rounded(px);
  *y = Rounded(py);
}

int PlotBegin(std::FILE* f, double xmin, double xmax, double ymin, double ymax, int turned, double width1,
              double width2) {
  if (!ok(f, std::fprintf(f, " IN; \n SP1; \n"))) return 0;
  Plot& p = P();
  p.xmin = std::min(xmin, xmax), p.xmax = std::max(xmin, xmax);
  p.ymin = std::min(ymin, ymax), p.ymax = std::max(ymin, ymax);
  p.turned = turned;
  p.width1 = width1, p.width2 = width2;
  const double side = std::max(p.xmax - p.xmin, p.ymax - p.ymin);
  if (side < kTiny) return 0;
  p.scale = kPlotSize / side;
  p.pen = -1;
  return ok(f, std::fprintf(f, "PW %lg; \n PA0,0; \n", width1));
}

int PlotEnd(std::FILE* f) { return ok(f, std::fprintf(f, " SP0;\n")); }

int PlotSelectPen(std::FILE* f, int pen) {
  if (pen == P().pen) return 1;
  P().pen = pen;
  return ok(f, std::fprintf(f, "SP%d;\n ", pen));
}

int PlotPenDown(std::FILE* f, double x, double y) {
  PlotTransform(&x, &y);
  P().lastX = x, P().lastY = y, P().penUp = 0;
  return Move(f, "PD", x, y);
}

int PlotPenUp(std::FILE* f, double x, double y) {
  PlotTransform(&x, &y);
  P().penUp = 1;
  return Move(f, "PU", x, y);
}

int PlotLineTo(std::FILE* f, double x, double y) {
  PlotTransform(&x, &y);
  Plot& p = P();
  if (std::fabs(x - p.lastX) < kSamePosition && std::fabs(y - p.lastY) < kSamePosition) return 1;
  p.lastX = x, p.lastY = y, p.penUp = 0;
  return Move(f, "PA", x, y);
}

int PlotArc(std::FILE* f, double ax, double ay, double mx, double my, double ex, double ey) {
  double cx = 0, cy = 0, r = 0;
  int dir = 0, collinear = 0;
  dug(ax, ay, mx, my, ex, ey, &cx, &cy, &r, &dir, &collinear);
  if (r < kTiny) return 1;
  const double cr = (mx - ax) * (ey - ay) - (ex - ax) * (my - ay);
  if (std::fabs(cr) < kTiny) return PlotLineTo(f, ex, ey);
  const double v = std::sqrt(PixelSize() / r);
  if (v > 1.5) return PlotLineTo(f, mx, my) & PlotLineTo(f, ex, ey);
  const double phiE = std::atan2(ey - cy, ex - cx);
  double phi = std::atan2(ay - cy, ax - cx);
  const double c = 1 - v * v / 2;
  const double step = cr > 0 ? v : -v;
  if (cr > 0 && phi > phiE) phi -= kTwoPi;
  if (cr <= 0 && phi < phiE) phi += kTwoPi;
  // The running point turns step by step by (c, ±v) in place of cos and sin.
  double px = ax, py = ay;
  int written = 1;
  for (;;) {
    phi += step;
    if (cr > 0 ? phi >= phiE : phi <= phiE) break;
    const double dx = px - cx, dy = py - cy;
    px = cx + c * dx - step * dy;
    py = cy + c * dy + step * dx;
    written &= PlotLineTo(f, px, py);
  }
  return written & PlotLineTo(f, ex, ey);
}

int PlotLinePiece(std::FILE* f, double ax, double ay, double bx, double by) {
  PlotTransform(&ax, &ay);
  PlotTransform(&bx, &by);
  return Move(f, "PU", ax, ay) & Move(f, "PD", ax, ay) & Move(f, "PD", bx, by) & Move(f, "PU", bx, by);
}

namespace {

// The control tables from t0 to t1 as lines and arcs, from the curve point
// (x0, y0) at t0, and a last line to (x1, y1).
int PlotApproximated(std::FILE* f, const double* xs, const double* ys, double t0, double t1, double x0,
                     double y0, double x1, double y1) {
  BezierPlot plot{f, x0, y0};
  const LineArcSink sink{
      [](double x, double y, void* u) {
        auto* b = static_cast<BezierPlot*>(u);
        b->ok &= PlotLineTo(b->f, x, y);
        b->x = x, b->y = y;
      },
      [](double xm, double ym, double xe, double ye, double, double, double, void* u) {
        auto* b = static_cast<BezierPlot*>(u);
        b->ok &= PlotArc(b->f, b->x, b->y, xm, ym, xe, ye);
        b->x = xe, b->y = ye;
      },
      &plot};
  approximate_lines_arcs(xs, ys, t0, t1, get_Zor_epsilon_2d(), sink);
  return plot.ok & PlotLineTo(f, x1, y1);
}

// The point of a control table at parameter t (span trunc(t)).
void TablePoint(const double* xs, const double* ys, int spans, double t, double* x, double* y) {
  const int k = std::clamp(static_cast<int>(std::floor(t)), 0, std::max(spans - 1, 0));
  const double u = t - k;
  *x = bezier_value(u, xs[3 * k], xs[3 * k + 1], xs[3 * k + 2], xs[3 * k + 3]);
  *y = bezier_value(u, ys[3 * k], ys[3 * k + 1], ys[3 * k + 2], ys[3 * k + 3]);
}

}  // namespace

int PlotBezier(std::FILE* f, const double xs[4], const double ys[4]) {
  return PlotApproximated(f, xs, ys, 0, 1, xs[0], ys[0], xs[3], ys[3]);
}

int PlotSpline(std::FILE* f, const SplineData2D& spline) {
  const int n = spline.node_count;
  if (n < 2 || !spline.nodes) return 1;
  std::vector<double> xs(3 * n), ys(3 * n);
  GetSplineBezierPoints(spline, xs.data(), ys.data(), 0);
  double x0, y0, x1, y1;
  TablePoint(xs.data(), ys.data(), n - 1, spline.first_param, &x0, &y0);
  TablePoint(xs.data(), ys.data(), n - 1, spline.last_param, &x1, &y1);
  return PlotApproximated(f, xs.data(), ys.data(), spline.first_param, spline.last_param, x0, y0, x1, y1);
}

}  // namespace zor2d
