// The primitive output switch. The targets whose writers this library has
// receive the primitives; the others only move the pen.
#include "lib2d/exchange/primitive_output.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lib2d/context2d.h"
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
#include "lib2d/text_layout2d.h"

namespace zor2d {
namespace {

// One per session, shared by the setters, the primitives and the text calls. The pen is the end of
// the last primitive. Writers that need a segment's start take it from there, so the segment
// primitives move the pen only after they have written.
struct PrimitiveState {
  int target = 0;
  std::FILE* plotter = nullptr;
  std::FILE* metafile = nullptr;
  std::FILE* postscript = nullptr;
  int level = 0, colour = 0;
  double penX = 0, penY = 0;
  double startX = 0, startY = 0;
  // Cleared by PrimMoveTo and set again by BeginText. PrimEndPath reads it but leaves it as it is.
  int noPathOpen = 1;
  // The text height that ClosingTest measures against. With the initial 10.0, a stroke closes when
  // its ends are less than 0.1 apart.
  double closingSize = 10.0;
  TextStrokeRenderer renderer = nullptr;
};

PrimitiveState& S() {
  return session_context2d().parts.get<PrimitiveState>();
}

void Pen(double x, double y) {
  S().penX = x;
  S().penY = y;
}

// The PostScript and plotter targets write only while their streams are set.
std::FILE* PostScript() { return S().target == kPrimPostScript ? S().postscript : nullptr; }
// Plotter and metafile share the target kPrimPlot, so the streams decide who writes: either one,
// or both when both are set.
std::FILE* Plotter() { return S().target == kPrimPlot ? S().plotter : nullptr; }
// The metafile gets no moves: each of its lines carries its own.
std::FILE* Metafile() { return S().target == kPrimPlot ? S().metafile : nullptr; }
bool PathText() { return S().target == kPrimPathText; }
// Each segment to the core or to the model text starts at the end of the
// one before: that point goes once.
bool CoreObjects() {
  // This test has a side effect: when it returns true, the last point is already dropped. Ask it
  // once per segment, after the other targets. PrimMoveTo and PrimEndPath compare the target
  // directly and so drop nothing.
  if (S().target != kPrimCoreObjects) return false;
  CoreConvDropLast();
  return true;
}
// Drops a point when true, like CoreObjects, so the same care applies.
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
  // Below the limit the last point is put exactly on the start, so a closed contour has no gap.
  // For a height of 5 the limit is 0.05: an end 0.03 away closes, one 0.06 away stays open.
  if (d < 0.01 * S().closingSize) {
    b.last->x = S().startX;
    b.last->y = S().startY;
    b.current->closed = 1;
  } else {
    b.current->closed = 0;
  }
}

// The strokes of a character in the text's own font, sent to the device
// output (mode 4) that the primitives below receive.
void FontRenderer(const Text2D* text, const char* c, const double w[2], const double h[2], double* x,
                  double* y, int draw) {
  const size_t n = text->string ? std::strlen(text->string) : 0;
  // The per-character spacing and the string start go along only when c points into the text's own
  // string. A character from another buffer has no place in that string and gets null for both.
  const bool own = n && c >= text->string && c < text->string + n;
  const signed char* spacing = own ? text->per_char : nullptr;
  const char* start = own ? text->string : nullptr;
  // Without draw only char_advance runs, so no strokes are rendered.
  if (draw)
    render_text_strokes(text->font, kStrokeDevice, c, text->colour, w[0], w[1], h[0], h[1], x, y,
                        text->per_char_flag, spacing, start);
  else
    char_advance(text->font, c, w[0], w[1], h[0], h[1], x, y, text->per_char_flag, spacing, start);
}

void DeviceStart(double x, double y) { PrimMoveTo(x, y); }
// The line's start is dropped, because the pen already stands there.
void DeviceLine(int, double, double, double x2, double y2) { PrimLineTo(x2, y2); }
// Only the middle and end points go on. PrimArcTo takes the start from the pen and works out the
// circle itself where a target needs it.
void DeviceArc(int, double, double, double mx, double my, double ex, double ey, double, double, double) {
  PrimArcTo(mx, my, ex, ey);
}
void DeviceCurve(int, const SplineData2D* chain) {
  // PrimSplineTo wants the end point separately for the pen, so the chain is walked to its last
  // node. An empty chain sends nothing and leaves the pen where it is.
  const SplineNode2D* last = chain->nodes;
  while (last && last->next) last = last->next;
  if (last) PrimSplineTo(const_cast<SplineData2D*>(chain), last->x, last->y);
}
void DeviceBezier(int, const double xs[4], const double ys[4]) { PrimBezierTo(xs, ys); }

// The text strokes of the device mode reach the primitives: wiring inside
// the library, set when it is loaded.
[[maybe_unused]] const bool g_device_output = [] {
  TextStrokeOutput out;
  out.start = DeviceStart;
  out.line = DeviceLine;
  out.arc = DeviceArc;
  out.curve = DeviceCurve;
  out.bezier = DeviceBezier;
  set_text_stroke_output(kStrokeDevice, out);
  return true;
}();

// Every character of a text through the renderer.
TextCharacterVisit2D CharacterVisit(const Text2D* text, TextStrokeRenderer render) {
  // The visitor keeps the pointer, not a copy, so the text must outlive the walk.
  return [text, render](const TextCharacter2D& ch, double* x, double* y, bool draw) {
    const double w[2] = {ch.ax, ch.ay}, h[2] = {ch.ux, ch.uy};
    render(text, ch.c, w, h, x, y, draw ? 1 : 0);
  };
}

// Starts a text at the target: its level and colour, no path open yet.
// The renderer to use, or null when the text's font cannot be had.
TextStrokeRenderer BeginText(const Text2D* text) {
  PrimitiveState& s = S();
  s.level = text->level;
  s.colour = text->colour;
  // With this set, the first PrimMoveTo of the text does not try to end a path left from an
  // earlier output.
  s.noPathOpen = 1;
  // A renderer that was set is used without reading the font, so EndText has nothing to release
  // for it.
  if (s.renderer) return s.renderer;
  return ReadZkfFont(text->font) ? FontRenderer : nullptr;
}

void EndText(const Text2D* text, TextStrokeRenderer r) {
  // Pairs with the ReadZkfFont in BeginText, which is reached only when FontRenderer is the
  // choice.
  if (r == FontRenderer) release_font(text->font);
  if (!S().noPathOpen) PrimEndPath();
}

// SetPrimitiveOutput stores any code, so the range is checked here before a text is sent. The
// initial target 0 counts as known.
bool TargetKnown() { return S().target >= 0 && S().target <= 6; }

}  // namespace

// Returns the new code, not the one it replaces. To restore a target later, read it with
// GetPrimitiveOutput first.
int SetPrimitiveOutput(int code) { return S().target = code; }
int GetPrimitiveOutput() { return S().target; }
void SetPlotterOutputStream(std::FILE* f) { S().plotter = f; }
void SetMetafileOutputStream(std::FILE* f) { S().metafile = f; }
void SetPostScriptOutputStream(std::FILE* f) { S().postscript = f; }
void SetTextStrokeRenderer(TextStrokeRenderer renderer) { S().renderer = renderer; }

// Ends the open path, if there is one, and starts the next at the given point. ClosingTest and
// PlotPenUp need the old start and pen, so with a path open both are overwritten only at the end.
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
    // The pen is lifted where the last path ended, carried to the new point and lowered there.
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
    // The pen is still at the line's start here. The metafile needs both ends, the plotter only
    // the new one.
    if (std::FILE* m = Metafile()) WmfLine(m, S().penX, S().penY, x, y);
  } else if (CoreObjects()) {
    CoreConvLine(S().penX, S().penY, x, y);
  } else if (ModelText()) {
    ModelTextLine(S().penX, S().penY, x, y);
  }
  // Runs even when no writer took the line, so the next segment still has the right start.
  Pen(x, y);
}

void PrimArcTo(double xm, double ym, double xe, double ye) {
  if (S().target == kPrimContourBuilder) {
    double cx = 0, cy = 0, r = 0;
    int dir = 0, collinear = 0;
    dug(S().penX, S().penY, xm, ym, xe, ye, &cx, &cy, &r, &dir, &collinear);
    // Three points on a line have no circle. The builder then gets a straight line to the end, and
    // the middle point is dropped.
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
  // A null spline writes nothing and only moves the pen.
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

// The first point should be the pen position: the PostScript and path text writers get only points
// 1 to 3 and continue from where they are.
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

// The contour builder is tested whatever noPathOpen says, since ClosingTest looks at the builder
// itself. The other branches act only on an open path. Path text, or a metafile without a plotter,
// gets nothing here.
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
  // These values stand when TextAnchorPoint does not handle the text's layout.
  double x = text->x, y = text->y;
  {
    DisplayLock2D lock;
    TextAnchorPoint(text, &x, &y);
  }
  // Must be set before the walk, because a move between two strokes already runs ClosingTest.
  s.closingSize = text->height;
  // Without a renderer no font was obtained and no path opened, so EndText is not due.
  if (!render) return;
  {
    DisplayLock2D lock;
    walk_text_characters(text, text->string, 1, &x, &y, CharacterVisit(text, render));
  }
  EndText(text, render);
}

namespace {

// The machining-contour builder takes a text's strokes through this switch.
void TextStrokesToContours(const Text2D* text) {
  // The target ends as kPrimNone, whatever it was before the call.
  SetPrimitiveOutput(kPrimContourBuilder);
  OutputTextStrokes(text);
  SetPrimitiveOutput(kPrimNone);
}

// The comma expression registers the function during static initialisation; true only gives the
// constant its value.
[[maybe_unused]] const bool g_text_strokes_registered = (SetBCntTextStrokes(TextStrokesToContours), true);

}  // namespace

void OutputDimensionTextStrokes(const Text2D* text, double upper, double lower) {
  if (!text || !TargetKnown()) return;
  const TextStrokeRenderer render = BeginText(text);
  if (!render) return;
  double x = text->x, y = text->y;
  TextAnchorPoint(text, &x, &y);
  walk_dimension_text(text, upper, lower, true, &x, &y, CharacterVisit(text, render));
  EndText(text, render);
}

namespace {

// Sets the target and stream of a stream output for its life.
class StrokeTarget {
 public:
  StrokeTarget(StrokeStream kind, std::FILE* f) {
    // A metafile also runs under kPrimPlot. The streams of the other kinds are set to null, so one
    // left from earlier receives nothing.
    SetPrimitiveOutput(kind == StrokeStream::PostScript ? kPrimPostScript : kPrimPlot);
    SetPlotterOutputStream(kind == StrokeStream::Plotter ? f : nullptr);
    SetMetafileOutputStream(kind == StrokeStream::Metafile ? f : nullptr);
    SetPostScriptOutputStream(kind == StrokeStream::PostScript ? f : nullptr);
  }
  // Clears the target and streams instead of restoring earlier ones. The file is not closed here;
  // it stays with the caller.
  ~StrokeTarget() {
    SetPrimitiveOutput(kPrimNone);
    SetPlotterOutputStream(nullptr);
    SetMetafileOutputStream(nullptr);
    SetPostScriptOutputStream(nullptr);
  }
  StrokeTarget(const StrokeTarget&) = delete;
  StrokeTarget& operator=(const StrokeTarget&) = delete;
};

}  // namespace

void WriteTextStrokes(StrokeStream kind, std::FILE* f, const Text2D* text) {
  // Must be a named object: a temporary would reset the target before the strokes are written.
  const StrokeTarget target(kind, f);
  OutputTextStrokes(text);
}

void WriteDimensionTextStrokes(StrokeStream kind, std::FILE* f, const Text2D* text, double upper, double lower) {
  const StrokeTarget target(kind, f);
  OutputDimensionTextStrokes(text, upper, lower);
}

}  // namespace zor2d
