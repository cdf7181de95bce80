/*
 * Writes HPGL commands for pen moves, lines, arcs, circles, markers and splines, scaled from a
 * drawing window to plotter units. PlotBegin must come first, because it stores the window, scale
 * and orientation in the session's plot state, which the other calls read. That state also keeps
 * the last drawn position and the chosen pen, so that repeated points and pen choices are left
 * out. Curves are broken into chords or pieces that end up as plain line moves. Functions return 1
 * on success and 0 when a write fails.
 */
#include "lib2d/exchange/plot_writer.h"

#include <algorithm>
#include <cmath>

#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/exchange/curve_segments.h"
#include "lib2d/exchange/view_arc_chords.h"
#include "lib2d/geometry2d.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
// The longer side of the drawing window is stretched to this many plotter units.
constexpr double kPlotSize = 10000;
constexpr double kSamePosition = 0.01;

// The window and both widths are in the caller's units, while lastX and lastY are plotter units
// already rounded as in the file.
struct Plot {
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1, scale = 1;
  int turned = 0;
  double width1 = 0, width2 = 0;
  int pen = -1;
  double lastX = 0, lastY = 0;
  int penUp = 1;
};
Plot& P() {
  return session_context2d().parts.get<Plot>();
}

// A stream error stays set, so a failed earlier write also makes later calls report 0.
int ok(std::FILE* f, int r) { return r >= 0 && !std::ferror(f) ? 1 : 0; }

// Rounded to two decimals as the file holds it.
double Rounded(double v) {
  // Goes through text so that the remembered position equals the printed one: 12.346 becomes
  // 12.35.
  char text[64];
  std::snprintf(text, sizeof text, "%7.2f", v);
  double r = v;
  std::sscanf(text, "%lg", &r);
  return r;
}

// Takes plotter coordinates and does not transform them, so callers do that first.
int Move(std::FILE* f, const char* op, double x, double y) {
  return ok(f, std::fprintf(f, "  %s%7.2f,%7.2f\n", op, x, y));
}

}  // namespace

void PlotTransform(double* x, double* y) {
  // With a window of 0 to 200 by 0 to 100 the scale is 50. The corner (200,100) goes to
  // (10000,5000), or when turned to (0,10000), as y then runs down the first axis and x along the
  // second.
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
  // Corners may come in either order.
  p.xmin = std::min(xmin, xmax), p.xmax = std::max(xmin, xmax);
  p.ymin = std::min(ymin, ymax), p.ymax = std::max(ymin, ymax);
  p.turned = turned;
  p.width1 = width1, p.width2 = width2;
  const double side = std::max(p.xmax - p.xmin, p.ymax - p.ymin);
  // A window that is a single point has no scale and is refused; one with only one flat side still
  // works.
  if (side < kTiny) return 0;
  p.scale = kPlotSize / side;
  // No pen is taken as chosen yet, so the first PlotSelectPen in a new plot writes its command.
  p.pen = -1;
  return ok(f, std::fprintf(f, "PW %lg; \n PA0,0; \n", width1));
}

int PlotDimensionWidth(std::FILE* f) { return ok(f, std::fprintf(f, "PW %lg; \n PA0,0;\n", P().width2)); }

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
  // Compared after rounding, so a step too small to show in the file adds no command and counts as
  // success.
  if (std::fabs(x - p.lastX) < kSamePosition && std::fabs(y - p.lastY) < kSamePosition) return 1;
  p.lastX = x, p.lastY = y, p.penUp = 0;
  return Move(f, "PA", x, y);
}

// Draws on from the current position, so the pen must already be down at the first point. One
// failed chord makes the whole result 0.
int PlotArc(std::FILE* f, double ax, double ay, double mx, double my, double ex, double ey) {
  struct Chords {
    std::FILE* f;
    int ok = 1;
  } chords{f};
  ViewArcChords(ax, ay, mx, my, ex, ey,
                [](double x, double y, void* u) {
                  auto* c = static_cast<Chords*>(u);
                  c->ok &= PlotLineTo(c->f, x, y);
                },
                &chords);
  return chords.ok;
}

int PlotMarker(std::FILE* f, double x, double y) {
  PlotTransform(&x, &y);
  // The arms of the cross reach two drawing units from the point. They are added after the
  // transform, so the cross looks the same in either orientation.
  const double d = 2 * P().scale;
  return Move(f, "PD", x - d, y) & Move(f, "PD", x + d, y) & Move(f, "PU", x + d, y) & Move(f, "PU", x, y + d) &
         Move(f, "PD", x, y + d) & Move(f, "PD", x, y - d);
}

int PlotCircle(std::FILE* f, double cx, double cy, double r) {
  double ex = cx + r, ey = cy;
  PlotTransform(&ex, &ey);
  const int moved = PlotPenUp(f, cx, cy) & PlotPenDown(f, cx, cy);
  const Plot& p = P();
  // The radius in plotter units is the distance from a transformed rim point to the centre, which
  // PlotPenDown has just stored as the last position. At scale 50, a radius of 3 gives about 150.
  return moved & ok(f, std::fprintf(f, "  CI%7.2f\n", std::hypot(ex - p.lastX, ey - p.lastY)));
}

int PlotArcSegment(std::FILE* f, double ax, double ay, double mx, double my, double ex, double ey) {
  double cx = 0, cy = 0, r = 0;
  int dir = 0, collinear = 0;
  dug(ax, ay, mx, my, ex, ey, &cx, &cy, &r, &dir, &collinear);
  // An arc shrunk to a point writes nothing and counts as success. Three points in a line have no
  // radius to test and are still drawn.
  if (!collinear && r < kTiny) return 1;
  return PlotPenUp(f, ax, ay) & PlotPenDown(f, ax, ay) & PlotArc(f, ax, ay, mx, my, ex, ey) & PlotPenUp(f, ex, ey);
}

int PlotLinePiece(std::FILE* f, double ax, double ay, double bx, double by) {
  // Move writes coordinates as given, so both ends are transformed here.
  PlotTransform(&ax, &ay);
  PlotTransform(&bx, &by);
  return Move(f, "PU", ax, ay) & Move(f, "PD", ax, ay) & Move(f, "PD", bx, by) & Move(f, "PU", bx, by);
}

namespace {

// A line piece is a "PA" to each end; the first is left out when the pen is there.
int LinePiece(std::FILE* f, double x1, double y1, double x2, double y2) {
  return PlotLineTo(f, x1, y1) & PlotLineTo(f, x2, y2);
}
// The curve code delivers lines and arcs through this pair, so both end in PlotLineTo.
const CurvePieceWriter kPieces{LinePiece, PlotArc};

}  // namespace

int PlotBezier(std::FILE* f, const double xs[4], const double ys[4]) {
  // The closing line makes sure the curve ends at its last control point, and drops out if the
  // pieces already got there.
  return WriteBezierPieces(f, xs, ys, kPieces) & PlotLineTo(f, xs[3], ys[3]);
}

int PlotSpline(std::FILE* f, const SplineData2D& spline) {
  double ex = 0, ey = 0;
  const int written = WriteSplinePieces(f, spline, kPieces, &ex, &ey);
  // Without two nodes there is no curve end, and ex and ey cannot be relied on for a closing line.
  if (spline.node_count < 2 || !spline.nodes) return written;
  return written & PlotLineTo(f, ex, ey);
}

}  // namespace zor2d
