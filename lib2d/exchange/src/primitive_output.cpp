// The primitive output switch. The targets whose writers this library has
// receive the primitives; the others only move the pen.
#include "lib2d/exchange/primitive_output.h"

#include <cmath>
#include <cstring>

#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/geometry2d.h"
#include "lib2d/exchange/text_anchor.h"
#include "lib2d/machining/bcnt_builder.h"

namespace zor2d {
namespace {

constexpr double kDegree = 0.017453292519943;
constexpr double kHalfPi = 1.5707963267948966;

struct PrimitiveState {
  int target = 0;
  std::FILE* plotter = nullptr;
  std::FILE* metafile = nullptr;
  std::FILE* postscript = nullptr;
  int level = 0, colour = 0;
  double penX = 0, penY = 0;
  double startX = 0, startY = 0;
  int noPathOpen = 1;
  double closingSize = 10.0;
  TextStrokeRenderer renderer = nullptr;
};

PrimitiveState& S() {
  static PrimitiveState state;
  return state;
}

void Pen(double x, double y) {
  S().penX = x;
  S().penY = y;
}

// A stroke of the contour builder closes when it ends within 1 % of the
// text's height of its start.
void ClosingTest() {
  BCntBuilder& b = bcnt_builder();
  if (!b.current || !b.last) return;
  const double d = std::hypot(b.last->x - S().startX, b.last->y - S().startY);
  if (d < 0.01 * S().closingSize) {
    b.last->x = S().startX;
    b.last->y = S().startY;
    b.current->closed = 1;
  } else {
    b.current->closed = 0;
  }
}

}  // namespace

int SetPrimitiveOutput(int code) { return S().target = code; }
int GetPrimitiveOutput() { return S().target; }
void SetPlotterOutputStream(std::FILE* f) { S().plotter = f; }
void SetMetafileOutputStream(std::FILE* f) { S().metafile = f; }
void SetPostScriptOutputStream(std::FILE* f) { S().postscript = f; }
void SetTextStrokeRenderer(TextStrokeRenderer renderer) { S().renderer = renderer; }

void PrimMoveTo(double x, double y) {
  PrimitiveState& s = S();
  if (s.noPathOpen) Pen(x, y);
  if (s.target == kPrimContourBuilder) {
    if (!s.noPathOpen) ClosingTest();
    BCntBuilderNewContour();
    BCntElement first{};
    first.kind = 1;
    first.x = x;
    first.y = y;
    BCntBuilderAddElement(first);
  }
  Pen(x, y);
  s.startX = x;
  s.startY = y;
  s.noPathOpen = 0;
}

void PrimLineTo(double x, double y) {
  if (S().target == kPrimContourBuilder) BCntBuilderAddLine(x, y);
  Pen(x, y);
}

void PrimArcTo(double xm, double ym, double xe, double ye) {
  if (S().target == kPrimContourBuilder) {
    double cx = 0, cy = 0, r = 0;
    int dir = 0, collinear = 0;
    dug(S().penX, S().penY, xm, ym, xe, ye, &cx, &cy, &r, &dir, &collinear);
    if (collinear)
      BCntBuilderAddLine(xe, ye);
    else
      BCntBuilderAddSegment(xm, ym, xe, ye, cx, cy, r);
  }
  Pen(xe, ye);
}

void PrimSplineTo(SplineData2D* spline, double xe, double ye) {
  if (S().target == kPrimContourBuilder && spline) BCntBuilderAddSpline(*spline, 0);
  Pen(xe, ye);
}

void PrimBezierTo(const double xs[4], const double ys[4]) {
  if (S().target == kPrimContourBuilder) BCntBuilderAddBezierSpan(xs, ys);
  Pen(xs[3], ys[3]);
}

void PrimEndPath() {
  if (S().target == kPrimContourBuilder) ClosingTest();
}

void OutputTextStrokes(const Text2D* text) {
  PrimitiveState& s = S();
  if (!text || s.target < 0 || s.target > 6 || !text->string || !*text->string) return;
  s.level = text->level;
  s.colour = text->colour;
  s.noPathOpen = 1;
  double x = text->x, y = text->y;
  {
    DisplayLock2D lock;
    TextAnchorPoint(text, &x, &y);
  }
  s.closingSize = text->height;
  const double a = text->angle * kDegree, slant = text->slant * kDegree;
  const double width[2] = {text->width * std::cos(a), text->width * std::sin(a)};
  const double height[2] = {text->height * std::cos(a - slant + kHalfPi),
                            text->height * std::sin(a - slant + kHalfPi)};
  if (!s.renderer) return;
  const double spacing = text->width < 0 ? -text->spacing1 : text->spacing1;
  {
    DisplayLock2D lock;
    const int n = static_cast<int>(std::strlen(text->string));
    for (int i = 0; i < n; ++i) {
      s.renderer(text, i, width, height, &x, &y);
      x += spacing * std::cos(a);
      y += spacing * std::sin(a);
    }
  }
  if (!s.noPathOpen) PrimEndPath();
}

}  // namespace zor2d
