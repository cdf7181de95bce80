// The primitive output switch. The targets whose writers this library has
// receive the primitives; the others only move the pen.
#include "lib2d/exchange/primitive_output.h"

#include <cmath>
#include <cstdlib>

#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/exchange/core_objects.h"
#include "lib2d/exchange/metafile_writer.h"
#include "lib2d/exchange/model_text.h"
#include "lib2d/exchange/path_text.h"
#include "lib2d/exchange/plot_writer.h"
#include "lib2d/exchange/postscript_paths.h"
#include "lib2d/exchange/text_anchor.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/text_fonts.h"
#include "lib2d/tolerance_text.h"

namespace zor2d {
namespace {

constexpr double kDegree = 0.017453292519943;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kSmallestFactor = 0.01;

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

// The PostScript and plotter targets write only while their streams are set.
std::FILE* PostScript() { return S().target == kPrimPostScript ? S().postscript : nullptr; }
std::FILE* Plotter() { return S().target == kPrimPlot ? S().plotter : nullptr; }
// The metafile gets no moves: each of its lines carries its own.
std::FILE* Metafile() { return S().target == kPrimPlot ? S().metafile : nullptr; }
bool PathText() { return S().target == kPrimPathText; }
// Each segment to the core or to the model text starts at the end of the
// one before: that point goes once.
bool CoreObjects() {
  if (S().target != kPrimCoreObjects) return false;
  CoreConvDropLast();
  return true;
}
bool ModelText() {
  if (S().target != kPrimModelText) return false;
  ModelTextDropLast();
  return true;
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

// The strokes of a character in the text's own font.
void FontRenderer(const Text2D* text, const char* c, const double w[2], const double h[2], double* x,
                  double* y, int draw) {
  static const TextStrokeSink sink{PrimMoveTo, PrimLineTo, PrimArcTo, PrimBezierTo};
  if (draw)
    render_text_strokes(text->font, c, w, h, x, y, sink);
  else
    char_advance(text->font, c, w, h, x, y);
}

// The sizes and directions a string is laid out with; a deviation text
// scales them by its factor.
struct TextRun {
  const Text2D* text;
  TextStrokeRenderer render;
  double width, height, spacing, angle, slant;

  TextRun(const Text2D* t, TextStrokeRenderer r)
      : text(t),
        render(r),
        width(t->width),
        height(t->height),
        spacing(t->width < 0 ? -t->spacing1 : t->spacing1),
        angle(t->angle * kDegree),
        slant(t->slant * kDegree) {}

  void scale(double f) {
    width *= f;
    height *= f;
    spacing *= f;
  }
  // Width and height vectors of a character whose baseline runs along `dir`.
  void vectors(double dir, double w[2], double h[2]) const {
    w[0] = width * std::cos(dir);
    w[1] = width * std::sin(dir);
    h[0] = height * std::cos(dir - slant + kHalfPi);
    h[1] = height * std::sin(dir - slant + kHalfPi);
  }
  bool along_arc() const { return std::abs(text->layout) == 2 && text->arc_r > 0; }

  void straight(const char* s, double* x, double* y) const {
    double w[2], h[2];
    vectors(angle, w, h);
    for (const char* c = s; *c; ++c) {
      render(text, c, w, h, x, y, 1);
      *x += spacing * std::cos(angle);
      *y += spacing * std::sin(angle);
    }
  }

  // Each character's baseline is the chord of its own length on the
  // circle; the next one starts on the circle where that chord ends.
  void on_arc(const char* s, double* x, double* y) const {
    const double cx = text->arc_cx, cy = text->arc_cy, R = text->arc_r;
    const double d = width > 0 ? -1.0 : 1.0;
    double theta = std::atan2(*y - cy, *x - cx) - kHalfPi;
    double w[2], h[2];
    for (const char* c = s; *c; ++c) {
      const double sx = *x, sy = *y;
      double ex = sx, ey = sy;
      vectors(theta, w, h);
      render(text, c, w, h, &ex, &ey, 0);
      const double base = theta + d * (std::hypot(ex - sx, ey - sy) / 2) / R;
      vectors(base, w, h);
      render(text, c, w, h, x, y, 1);
      *x += spacing * std::cos(base);
      *y += spacing * std::sin(base);
      theta += d * std::hypot(*x - sx, *y - sy) / R;
      *x = cx - R * std::sin(theta);
      *y = cy + R * std::cos(theta);
    }
  }

  void string(const char* s, double* x, double* y) const {
    if (along_arc())
      on_arc(s, x, y);
    else
      straight(s, x, y);
  }
};

// Starts a text at the target: its level and colour, no path open yet.
// The renderer to use, or null when the text's font cannot be had.
TextStrokeRenderer BeginText(const Text2D* text) {
  PrimitiveState& s = S();
  s.level = text->level;
  s.colour = text->colour;
  s.noPathOpen = 1;
  if (s.renderer) return s.renderer;
  return ReadZkfFont(text->font) ? FontRenderer : nullptr;
}

void EndText(const Text2D* text, TextStrokeRenderer r) {
  if (r == FontRenderer) release_font(text->font);
  if (!S().noPathOpen) PrimEndPath();
}

bool TargetKnown() { return S().target >= 0 && S().target <= 6; }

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
  } else if (std::FILE* f = PostScript()) {
    if (!s.noPathOpen) PsStroke(f);
    PsNewPath(f);
    PsSetColour(f, s.colour);
    PsMoveTo(f, x, y);
  } else if (PathText()) {
    PathTextMove(x, y);
  } else if (s.target == kPrimCoreObjects) {
    if (!s.noPathOpen) CoreConvEndPath();
    CoreConvBeginPath();
  } else if (s.target == kPrimModelText) {
    if (!s.noPathOpen) ModelTextEndPath();
    ModelTextBeginPath(s.level, s.colour);
  } else if (std::FILE* f = Plotter()) {
    if (!s.noPathOpen) PlotPenUp(f, s.penX, s.penY);
    PlotPenUp(f, x, y);
    PlotPenDown(f, x, y);
  }
  Pen(x, y);
  s.startX = x;
  s.startY = y;
  s.noPathOpen = 0;
}

void PrimLineTo(double x, double y) {
  if (S().target == kPrimContourBuilder)
    BCntBuilderAddLine(x, y);
  else if (std::FILE* f = PostScript())
    PsLineTo(f, x, y);
  else if (PathText())
    PathTextLine(x, y);
  else if (S().target == kPrimPlot) {
    if (std::FILE* f = Plotter()) PlotLineTo(f, x, y);
    if (std::FILE* m = Metafile()) WmfLine(m, S().penX, S().penY, x, y);
  } else if (CoreObjects()) {
    CoreConvLine(S().penX, S().penY, x, y);
  } else if (ModelText()) {
    ModelTextLine(S().penX, S().penY, x, y);
  }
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
  } else if (std::FILE* f = PostScript()) {
    PsArcCurves(f, S().penX, S().penY, xm, ym, xe, ye);
  } else if (PathText()) {
    PathTextArc(xm, ym, xe, ye);
  } else if (S().target == kPrimPlot) {
    if (std::FILE* f = Plotter()) PlotArc(f, S().penX, S().penY, xm, ym, xe, ye);
    if (std::FILE* m = Metafile()) WmfArcThroughPoints(m, S().penX, S().penY, xm, ym, xe, ye);
  } else if (CoreObjects()) {
    CoreConvArc(S().penX, S().penY, xm, ym, xe, ye);
  } else if (ModelText()) {
    ModelTextArc(S().penX, S().penY, xm, ym, xe, ye);
  }
  Pen(xe, ye);
}

void PrimSplineTo(SplineData2D* spline, double xe, double ye) {
  if (spline) {
    if (S().target == kPrimContourBuilder)
      BCntBuilderAddSpline(*spline, 0);
    else if (std::FILE* f = PostScript())
      PsSplineCurves(f, spline);
    else if (PathText())
      PathTextSpline(spline);
    else if (S().target == kPrimPlot) {
      if (std::FILE* f = Plotter()) PlotSpline(f, *spline);
      if (std::FILE* m = Metafile()) MetafileSpline(m, *spline);
    } else if (CoreObjects()) {
      CoreConvSpline(spline);
    } else if (ModelText()) {
      ModelTextSpline(spline);
    }
  }
  Pen(xe, ye);
}

void PrimBezierTo(const double xs[4], const double ys[4]) {
  if (S().target == kPrimContourBuilder)
    BCntBuilderAddBezierSpan(xs, ys);
  else if (std::FILE* f = PostScript())
    PsCurveTo(f, xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]);
  else if (PathText())
    PathTextBezier(xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]);
  else if (S().target == kPrimPlot) {
    if (std::FILE* f = Plotter()) PlotBezier(f, xs, ys);
    if (std::FILE* m = Metafile()) MetafileBezier(m, xs, ys);
  } else if (CoreObjects()) {
    CoreConvBezier(xs, ys);
  } else if (ModelText()) {
    ModelTextBezier(xs, ys);
  }
  Pen(xs[3], ys[3]);
}

void PrimEndPath() {
  if (S().target == kPrimContourBuilder)
    ClosingTest();
  else if (std::FILE* f = PostScript(); f && !S().noPathOpen)
    PsStroke(f);
  else if (std::FILE* g = Plotter(); g && !S().noPathOpen)
    PlotPenUp(g, S().penX, S().penY);
  else if (S().target == kPrimCoreObjects && !S().noPathOpen)
    CoreConvEndPath();
  else if (S().target == kPrimModelText && !S().noPathOpen)
    ModelTextEndPath();
}

void OutputTextStrokes(const Text2D* text) {
  PrimitiveState& s = S();
  if (!text || !TargetKnown() || !text->string || !*text->string) return;
  const TextStrokeRenderer render = BeginText(text);
  double x = text->x, y = text->y;
  {
    DisplayLock2D lock;
    TextAnchorPoint(text, &x, &y);
  }
  s.closingSize = text->height;
  if (!render) return;
  {
    DisplayLock2D lock;
    TextRun(text, render).string(text->string, &x, &y);
  }
  EndText(text, render);
}

namespace {

// The machining-contour builder takes a text's strokes through this switch.
void TextStrokesToContours(const Text2D* text) {
  SetPrimitiveOutput(kPrimContourBuilder);
  OutputTextStrokes(text);
  SetPrimitiveOutput(kPrimNone);
}

[[maybe_unused]] const bool g_text_strokes_registered = (SetBCntTextStrokes(TextStrokesToContours), true);

}  // namespace

void OutputDimensionTextStrokes(const Text2D* text, double upper, double lower) {
  if (!text || !TargetKnown()) return;
  const TextStrokeRenderer render = BeginText(text);
  if (!render) return;
  double x = text->x, y = text->y;
  TextAnchorPoint(text, &x, &y);
  TextRun run(text, render);
  double w[2], raise[2];
  run.vectors(run.angle, w, raise);
  if (text->string && *text->string) run.string(text->string, &x, &y);
  // The deviations follow the number, each from where the number ended;
  // their size factors accumulate.
  char part[64];
  for (int i = 0;; ++i) {
    double factor = 1, px = x, py = y;
    if (format_tolerance_text(i, upper, lower, raise[0], raise[1], &factor, &px, &py, part) < 0) break;
    run.scale(factor < kSmallestFactor ? 1.0 : factor);
    run.string(part, &px, &py);
  }
  EndText(text, render);
}

}  // namespace zor2d
