/*
 * Writes the parts of an Encapsulated PostScript file: header comments, short operator names, page
 * setup, and the paths built from them. Path coordinates are in millimetres, which the page setup
 * scales to points, so it has to come before any drawing. The short names also have to be defined
 * by the prolog first. Splines and arcs become Bezier curves, except in PsArc, which draws chords.
 * Functions return 1 on success and 0 when a write fails, and calls with nothing to draw count as
 * success.
 */
#include "lib2d/exchange/postscript_paths.h"

#include "lib2d/bezier_nodes.h"
#include "lib2d/detail.h"
#include "lib2d/exchange/spline_spans.h"
#include "lib2d/exchange/view_arc_chords.h"
#include "lib2d/geometry2d.h"

namespace zor2d {
namespace {

// The PostScript export's own colour table, index 0..15.
constexpr int kPalette[16][3] = {{0, 0, 0},     {0, 0, 168},    {0, 168, 0},    {0, 168, 168},
                                 {168, 0, 0},   {168, 0, 168},  {168, 84, 0},   {168, 168, 168},
                                 {84, 84, 84},  {84, 84, 255},  {84, 255, 84},  {84, 255, 255},
                                 {255, 84, 84}, {255, 84, 255}, {255, 255, 84}, {255, 255, 255}};
constexpr int kArcNodes = 13;
constexpr double kTiny = 1.1920929e-7;
// 72 points to the inch over 25.4 mm. The scale in PsPageSetup repeats this number, and the two
// must agree or the box no longer fits the drawing.
constexpr double kPointsPerMm = 2.8346457;

// A stream error stays set, so one lost write also turns later results to 0.
int written(std::FILE* f, int r) { return r >= 0 && !std::ferror(f) ? 1 : 0; }

struct CurveSink {
  std::FILE* f;
  int ok = 1;
};

// The first control point is the current point in PostScript's curveto, so only the other three
// are passed.
void curve_span(const double xs[4], const double ys[4], void* user) {
  auto* s = static_cast<CurveSink*>(user);
  s->ok &= PsCurveTo(s->f, xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]);
}

}  // namespace

int PsHeader(std::FILE* f) { return written(f, std::fprintf(f, "%%!PS-Adobe-2.0 EPSF-1.2\n")); }

int PsBoundingBox(std::FILE* f, double x0, double y0, double x1, double y1) {
  // The box is read in points and not affected by the scale set later, so it is converted here:
  // 100 mm becomes 283.46457.
  return written(f, std::fprintf(f, "%%%%BoundingBox: %f %f %f %f\n", x0 * kPointsPerMm, y0 * kPointsPerMm,
                                 x1 * kPointsPerMm, y1 * kPointsPerMm));
}

int PsTitle(std::FILE* f, const char* text) { return written(f, std::fprintf(f, "%%%%Title: %s\n", text ? text : "")); }
int PsCreator(std::FILE* f) { return written(f, std::fprintf(f, "%%%%Creator: Zorva 3D\n")); }

// A null time means now, in local time.
int PsCreationDate(std::FILE* f, const std::tm* when) {
  std::tm now{};
  if (!when) {
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &now);
    when = &now;
  }
  const int year = 1900 + when->tm_year;
  // The year is cut to two digits: 2005 less 100 * 20 leaves 5, printed as 05.
  return written(f, std::fprintf(f, "%%%%CreationDate: %2d-%02d-%02d\n", when->tm_mday, when->tm_mon + 1,
                                 year - 100 * (year / 100)));
}

int PsProlog(std::FILE* f) {
  return written(f, std::fprintf(f,
                                 "/m {moveto} bind def\n/l {lineto} bind def\n/s {stroke} bind def\n"
                                 "/n {newpath} bind def\n/c {curveto} bind def\n/w {setlinewidth} bind def\n"
                                 "/rgb {setrgbcolor} bind def\n/cp {closepath} bind def\n"));
}

int PsPageSetup(std::FILE* f) {
  // Joins and line ends are round. After the scale one unit is a millimetre, so the .1 of
  // PsLineWidth is a tenth of a millimetre.
  return written(f, std::fprintf(f, "1 setlinejoin\n1 setlinecap\n2.8346457 2.8346457 scale\n"));
}

int PsTrailer(std::FILE* f) { return written(f, std::fprintf(f, "showpage\n%%%%EOF\n")); }
int PsLineWidth(std::FILE* f) { return written(f, std::fprintf(f, ".1 w\n")); }

int PsNewPath(std::FILE* f) { return written(f, std::fprintf(f, "n\n")); }
int PsStroke(std::FILE* f) { return written(f, std::fprintf(f, "s\n")); }
int PsClosePath(std::FILE* f) { return written(f, std::fprintf(f, "cp\n")); }
int PsMoveTo(std::FILE* f, double x, double y) { return written(f, std::fprintf(f, "%f %f m\n", x, y)); }
int PsLineTo(std::FILE* f, double x, double y) { return written(f, std::fprintf(f, "%f %f l\n", x, y)); }

int PsCurveTo(std::FILE* f, double x1, double y1, double x2, double y2, double x3, double y3) {
  return written(f, std::fprintf(f, "%f %f %f %f %f %f c\n", x1, y1, x2, y2, x3, y3));
}

// A complete path of its own, stroked at once, so it must not be called while another path is
// still being built: the new path would discard it.
int PsLinePiece(std::FILE* f, double ax, double ay, double bx, double by) {
  return PsNewPath(f) & PsMoveTo(f, ax, ay) & PsLineTo(f, bx, by) & PsStroke(f);
}

int PsArc(std::FILE* f, double ax, double ay, double mx, double my, double ex, double ey) {
  double cx = 0, cy = 0, r = 0;
  int dir = 0, collinear = 0;
  dug(ax, ay, mx, my, ex, ey, &cx, &cy, &r, &dir, &collinear);
  // An arc of no size is skipped as a success. If the three points lie in a line the radius means
  // nothing and drawing goes ahead.
  if (!collinear && r < kTiny) return 1;
  struct Chords {
    std::FILE* f;
    int ok = 1;
  } chords{f};
  chords.ok = PsNewPath(f) & PsMoveTo(f, ax, ay);
  ViewArcChords(ax, ay, mx, my, ex, ey,
                [](double x, double y, void* u) {
                  auto* c = static_cast<Chords*>(u);
                  // A failed chord is remembered while the rest are still tried.
                  c->ok &= PsLineTo(c->f, x, y);
                },
                &chords);
  return chords.ok & PsStroke(f);
}

int PsSetColour(std::FILE* f, int colour) {
  // A colour outside the table writes nothing, so the one set before stays in force, and the call
  // still counts as success.
  if (colour < 0 || colour > 15) return 1;
  const int* c = kPalette[colour];
  // Table values of 0 to 255 become the 0 to 1 that setrgbcolor takes: 168 is written as 0.659.
  return written(f, std::fprintf(f, "%.3lg %.3lg %.3lg rgb\n", c[0] / 255.0, c[1] / 255.0, c[2] / 255.0));
}

// Makes no move of its own, so the path must already stand at the first node.
int PsSplineCurves(std::FILE* f, const SplineData2D* spline) {
  if (!spline) return 1;
  CurveSink sink{f};
  ForEachSplineSpan(*spline, curve_span, &sink);
  return sink.ok;
}

// The arc is turned into a spline with its nodes in a local array, then takes the same way out as
// any spline. The caller has to move to the arc's start first.
int PsArcCurves(std::FILE* f, double xs, double ys, double xm, double ym, double xe, double ye) {
  SplineNode2D nodes[kArcNodes];
  SplineData2D arc{};
  arc_to_bezier(xs, ys, xm, ym, xe, ye, &arc, nodes);
  return PsSplineCurves(f, &arc);
}

}  // namespace zor2d
