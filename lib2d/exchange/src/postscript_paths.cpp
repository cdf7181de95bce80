#include "lib2d/exchange/postscript_paths.h"

#include "lib2d/bezier_nodes.h"
#include "lib2d/detail.h"
#include "lib2d/exchange/spline_spans.h"

namespace zor2d {
namespace {

// The PostScript export's own colour table, index 0..15.
constexpr int kPalette[16][3] = {{0, 0, 0},     {0, 0, 168},    {0, 168, 0},    {0, 168, 168},
                                 {168, 0, 0},   {168, 0, 168},  {168, 84, 0},   {168, 168, 168},
                                 {84, 84, 84},  {84, 84, 255},  {84, 255, 84},  {84, 255, 255},
                                 {255, 84, 84}, {255, 84, 255}, {255, 255, 84}, {255, 255, 255}};
constexpr int kArcNodes = 13;

int written(std::FILE* f, int r) { return r >= 0 && !std::ferror(f) ? 1 : 0; }

struct CurveSink {
  std::FILE* f;
  int ok = 1;
};

void curve_span(const double xs[4], const double ys[4], void* user) {
  auto* s = static_cast<CurveSink*>(user);
  s->ok &= PsCurveTo(s->f, xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]);
}

}  // namespace

int PsNewPath(std::FILE* f) { return written(f, std::fprintf(f, "n\n")); }
int PsStroke(std::FILE* f) { return written(f, std::fprintf(f, "s\n")); }
int PsMoveTo(std::FILE* f, double x, double y) { return written(f, std::fprintf(f, "%f %f m\n", x, y)); }
int PsLineTo(std::FILE* f, double x, double y) { return written(f, std::fprintf(f, "%f %f l\n", x, y)); }

int PsCurveTo(std::FILE* f, double x1, double y1, double x2, double y2, double x3, double y3) {
  return written(f, std::fprintf(f, "%f %f %f %f %f %f c\n", x1, y1, x2, y2, x3, y3));
}

int PsSetColour(std::FILE* f, int colour) {
  if (colour < 0 || colour > 15) return 1;
  const int* c = kPalette[colour];
  return written(f, std::fprintf(f, "%.3lg %.3lg %.3lg rgb\n", c[0] / 255.0, c[1] / 255.0, c[2] / 255.0));
}

int PsSplineCurves(std::FILE* f, const SplineData2D* spline) {
  if (!spline) return 1;
  CurveSink sink{f};
  ForEachSplineSpan(*spline, curve_span, &sink);
  return sink.ok;
}

int PsArcCurves(std::FILE* f, double xs, double ys, double xm, double ym, double xe, double ye) {
  SplineNode2D nodes[kArcNodes];
  SplineData2D arc{};
  arc_to_bezier(xs, ys, xm, ym, xe, ye, &arc, nodes);
  return PsSplineCurves(f, &arc);
}

}  // namespace zor2d
