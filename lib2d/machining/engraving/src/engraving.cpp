// Engraving of the marked objects of the detail and of texts.
#include "lib2d/machining/engraving.h"

#include <cmath>

#include "base/command_queries.h"
#include "base/messages.h"
#include "lib2d/detail.h"
#include "lib2d/group_list2d.h"
#include "lib2d/machining/contour_path_writer.h"
#include "lib2d/machining/engraving_strokes.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/pick2d.h"
#include "lib2d/text_anchor2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/text_layout2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Writes the toolpath of marked contours, elements and texts, and chains loose elements into
// contours. EngraveObjects repeats two steps: next_object picks a candidate from the current
// position, and write_object clears its mark and writes it. For contours and elements after_object
// then moves that position, so the order of the work depends on each object written before. Texts
// go through EngraveTextStrokes, which swaps in stroke receivers that feed the Engrave calls while
// characters are laid out on a line or an arc. A failed write or the escape key ends the run with
// 0.
constexpr int kCountMessage = 305;
constexpr int kEngravedColour = 11;
constexpr double kDeg = 0.017453292519943295;

void stroke_start(double x, double y) { EngraveMoveTo(x, y); }
// The start of the segment is dropped, as the path goes on from the point reached by the previous
// stroke or by stroke_start.
void stroke_line(int, double, double, double x2, double y2) { EngraveLineTo(x2, y2); }
void stroke_arc(int, double, double, double mx, double my, double ex, double ey, double, double, double) {
  EngraveArcTo(mx, my, ex, ey);
}
void stroke_curve(int, const SplineData2D* chain) {
  if (chain) EngraveSpline(*chain);
}
void stroke_bezier(int, const double xs[4], const double ys[4]) { EngraveBezier(xs, ys); }

// The toolpath receivers of the text strokes while a text is engraved.
struct ToolpathStrokes {
  // Member initialisers run before the constructor body, so this holds the receivers that were set
  // before the body replaces them.
  TextStrokeOutput saved = text_stroke_output(kStrokeToolpath);
  ToolpathStrokes() {
    TextStrokeOutput out;
    out.start = stroke_start;
    out.line = stroke_line;
    out.arc = stroke_arc;
    out.curve = stroke_curve;
    out.bezier = stroke_bezier;
    set_text_stroke_output(kStrokeToolpath, out);
  }
  // Restoring in the destructor covers all ways out of the scope in which the text is drawn.
  ~ToolpathStrokes() { set_text_stroke_output(kStrokeToolpath, saved); }
};

// One character rendered from the pen with the direction a (degrees).
void render_char(Text2D* t, const char* at, double a, double* x, double* y) {
  const double ax = t->width * std::cos(a * kDeg), ay = t->width * std::sin(a * kDeg);
  // The up direction is square to the baseline less the slant: with a = 0 and a slant of 15 it
  // points to 75 degrees, so the character leans forward.
  const double b = (a - t->slant + 90) * kDeg;
  const double ux = t->height * std::cos(b), uy = t->height * std::sin(b);
  render_text_strokes(t->font, kStrokeToolpath, at, kEngravedColour, ax, ay, ux, uy, x, y, kKernText, t->per_char,
                      t->string);
}

void straight_text(Text2D* t, double x, double y, double spacing) {
  for (const char* at = t->string; *at; ++at) {
    render_char(t, at, t->angle, &x, &y);
    x += spacing * std::cos(t->angle * kDeg);
    y += spacing * std::sin(t->angle * kDeg);
  }
}

void arc_text(Text2D* t, double x, double y, double spacing) {
  // A positive width runs clockwise, so beta falls from character to character; a negative width
  // runs the other way. The division by r below relies on the caller's test that arc_r is
  // positive.
  const double r = t->arc_r, sigma = t->width > 0 ? -1 : 1;
  // beta is the baseline direction at the pen, not the pen's polar angle: at the top of the circle
  // the polar angle is 90 and beta is 0.
  double beta = std::atan2(y - t->arc_cy, x - t->arc_cx) / kDeg - 90;
  for (const char* at = t->string; *at; ++at) {
    const double px = t->arc_cx - r * std::sin(beta * kDeg), py = t->arc_cy + r * std::cos(beta * kDeg);
    double ex = px, ey = py;
    const double ax = t->width * std::cos(beta * kDeg), ay = t->width * std::sin(beta * kDeg);
    const double b = (beta - t->slant + 90) * kDeg;
    char_advance(t->font, at, ax, ay, t->height * std::cos(b), t->height * std::sin(b), &ex, &ey, kKernText,
                 t->per_char, t->string);
    const double c = std::hypot(ex - px, ey - py);
    // The character is turned to the tangent at its middle. An advance of 2 on a radius of 10
    // gives 2 / 20 = 0.1 radian, about 5.7 degrees past beta.
    const double delta = beta + sigma * c / (2 * r) / kDeg;
    double qx = px, qy = py;
    render_char(t, at, delta, &qx, &qy);
    qx += spacing * std::cos(delta * kDeg);
    qy += spacing * std::sin(delta * kDeg);
    // The distance really moved, spacing included, is taken as arc length: 2.5 on a radius of 10
    // turns beta by 0.25 radian. The next pen point is computed from beta, which puts it back on
    // the circle.
    beta += sigma * std::hypot(qx - px, qy - py) / r / kDeg;
  }
}

// The state of one EngraveObjects run. The position in s is where the next search starts; drill
// selects the drilling search and lets a closed arc contour become a single point; pointKind 2
// makes markers use WritePathPointIfMoved.
struct Engraving {
  EngraveState s;
  int pointKind = 0;
  bool drill = false;
};

// Mode 0 goes on from the exit and mode 2 from the entry, while other modes keep searching from
// the original position. When the path was run backwards the heading is the start angle turned
// round: 30 becomes -150.
void after_object(Engraving& g, const EngraveCandidate& c, double startAngle, double endAngle, bool atStart) {
  if (g.s.mode == 0) g.s.x = c.outX, g.s.y = c.outY;
  else if (g.s.mode == 2) g.s.x = c.inX, g.s.y = c.inY;
  if (g.s.tangential) g.s.direction = atStart ? endAngle : startAngle - 180;
}

int write_contour(Engraving& g, Contour2D* c, const EngraveCandidate& k) {
  DrawContour2D(c);
  // The request only points at these two locals, so it must not outlive this call.
  DetailPoint in{0, 0, k.inX, k.inY, nullptr, nullptr}, out{0, 0, k.outX, k.outY, nullptr, nullptr};
  ContourPathRequest r;
  r.entry.point = &in;
  r.contour = c;
  r.exit.point = &out;
  r.pickX = k.inX, r.pickY = k.inY;
  if (!WriteContourPath2D(r) || TextToolpathWriteFailed()) return 0;
  double a = 0, b = 0;
  contour_start_angle(c, &a);
  contour_end_angle(c, &b);
  // An entry within 1e-9 of the contour's start counts as a forward run; this decides which end
  // gives the heading for the tangential search.
  after_object(g, k, a, b, c->start && std::hypot(c->start->x - k.inX, c->start->y - k.inY) < 1e-9);
  return 1;
}

int write_element(Engraving& g, Element2D* e, const EngraveCandidate& k) {
  if (e->type == kElemMarker) {
    DrawElement2D(e);
    // These writers report failure with a nonzero value, the reverse of this function's own
    // result.
    const int r = g.pointKind == 2 ? WritePathPointIfMoved(k.inX, k.inY) : WritePathMoveXY(k.inX, k.inY, 0);
    if (r) return 0;
    after_object(g, k, 0, 0, true);
    return 1;
  }
  // A single element is wrapped in a temporary contour so that write_contour can serve it too. The
  // wrapper is dissolved on the failed add as well as after writing.
  Contour2D* temp = new_contour();
  if (!temp || !add_contour_element(temp, e)) {
    if (temp) dissolve_contour(temp);
    return 0;
  }
  const int r = write_contour(g, temp, k);
  dissolve_contour(temp);
  return r;
}

int write_object(Engraving& g, const EngraveCandidate& k) {
  switch (k.kind) {
    case 1: {
      auto* c = static_cast<Contour2D*>(k.object);
      // The mark is cleared before anything is written. next_of_list skips unmarked objects, so
      // this is what moves a run in list order forward.
      c->selected = 0;
      double cx = 0, cy = 0;
      if (g.drill && k.inX == k.outX && k.inY == k.outY && c->start == c->end && c->first &&
          c->first->element->type == kElemArc) {
        cx = k.inX, cy = k.inY;
        if (WritePathPointIfMoved(cx, cy)) return 0;
        if (g.s.mode == 0) g.s.x = cx, g.s.y = cy;
        return 1;
      }
      return write_contour(g, c, k);
    }
    case 2: {
      auto* e = static_cast<Element2D*>(k.object);
      e->selected = 0;
      return write_element(g, e, k);
    }
    default: {
      auto* t = static_cast<Text2D*>(k.object);
      t->selected = 0;
      DrawText2D(t);
      engrave_stroke_state().level = 0;
      // A text leaves g.s unchanged, so the next object is chosen from the position held before
      // it.
      if (!EngraveTextStrokes(t)) return 0;
      return TextToolpathWriteFailed() ? 0 : 1;
    }
  }
}

// The next node of the pick list from its end whose object is still marked.
bool next_of_list(Engraving& g, ObjectList2D* picks, EngraveCandidate* k) {
  ObjectList2D* last = nullptr;
  // The list is walked forward only, so the last marked node seen is the one nearest the end. Each
  // call rescans the list.
  for (ObjectList2D* n = picks; n; n = n->next) {
    if (!n->ref || !n->ref->object) continue;
    const int kind = n->ref->kind;
    const bool marked = kind == kKindContour   ? static_cast<Contour2D*>(n->ref->object)->selected != 0
                        : kind == kKindElement ? static_cast<Element2D*>(n->ref->object)->selected != 0
                        : kind == kKindText    ? static_cast<Text2D*>(n->ref->object)->selected != 0
                                               : false;
    if (marked) last = n;
  }
  if (!last) return false;
  const ObjectRef2D* ref = last->ref;
  k->object = ref->object;
  const DetailPoint *s = nullptr, *e = nullptr;
  if (ref->kind == kKindText) {
    k->kind = 3;
    return true;
  }
  if (ref->kind == kKindContour) k->kind = 1, s = static_cast<Contour2D*>(ref->object)->start,
                                  e = static_cast<Contour2D*>(ref->object)->end;
  else k->kind = 2, s = static_cast<Element2D*>(ref->object)->start, e = static_cast<Element2D*>(ref->object)->end;
  // An element or contour without an end point is entered and left at its start.
  if (!e) e = s;
  // The nearer end becomes the entry and a tie goes to the start; mode 2 keeps the start. From (0,
  // 0) a line from (10, 0) to (3, 0) is entered at (3, 0) and left at (10, 0).
  const bool fromEnd = g.s.mode != 2 && std::hypot(e->x - g.s.x, e->y - g.s.y) < std::hypot(s->x - g.s.x, s->y - g.s.y);
  k->inX = fromEnd ? e->x : s->x, k->inY = fromEnd ? e->y : s->y;
  k->outX = fromEnd ? s->x : e->x, k->outY = fromEnd ? s->y : e->y;
  return true;
}

// List order comes before the tangential search, and that before drilling; the mode only matters
// when none of them applies. Returns the candidate's kind, or 0 when nothing is left.
int next_object(Engraving& g, bool listOrder, ObjectList2D* picks, EngraveCandidate* k) {
  if (listOrder) return next_of_list(g, picks, k) ? k->kind : 0;
  if (g.s.tangential) return NextObjectTangential(g.s, k);
  if (g.drill) return NextObjectDrill(g.s, k);
  return g.s.mode == 2 ? NextObjectNearestStart(g.s, k) : NextObjectNearest(g.s, k);
}

}  // namespace

int EngraveObjects(int mode, int tangential, double threshold, double* x, double* y, ObjectList2D* picks,
                   int* pointsMode) {
  Engraving g;
  g.s = {mode, tangential, threshold, *x, *y, 0};
  int selectionMode = 0, kinds = 0;
  GetSelectionMode2D(&selectionMode, &kinds);
  const bool listOrder = selectionMode == 1 && picks;
  // The request for points mode is used up here: it is reset once the mark is written, and a
  // failed write leaves it set.
  if (pointsMode && *pointsMode) {
    if (WriteToolpathMark900()) return 0;
    *pointsMode = 0;
    g.pointKind = 2;
    g.drill = true;
  }
  for (int counter = 1;; ++counter) {
    if (zor_esc_hit()) return 0;
    if (counter % 10 == 0) message2d(kCountMessage, counter);
    EngraveCandidate k;
    if (next_object(g, listOrder, picks, &k) == 0) break;
    if (!write_object(g, k)) return 0;
  }
  // Reached only when all objects were written; after a failure or escape the caller's position
  // stays as it was.
  if (mode == 0 || mode == 2) *x = g.s.x, *y = g.s.y;
  return 1;
}

int EngraveTextStrokes(Text2D* t) {
  // A text with nothing to draw, or whose font cannot be read, counts as done and does not stop
  // the run. Leaving here also keeps the stroke receivers untouched.
  if (!t || !t->font || !t->string || !ReadZkfFont(t->font)) return 1;
  ToolpathStrokes strokes;
  engrave_stroke_state().failed = 0;
  double x = t->x, y = t->y;
  TextAnchorPoint(t, &x, &y);
  // The spacing takes the sign of the width, so that a text running backwards still opens up:
  // width -3 with spacing 0.5 steps by -0.5.
  const double spacing = t->width < 0 ? -t->spacing2 : t->spacing2;
  if (t->layout == 2 && t->arc_r > 0) arc_text(t, x, y, spacing);
  else straight_text(t, x, y, spacing);
  release_font(t->font);
  return engrave_stroke_state().failed ? 0 : 1;
}

int ChainElementsToContours(double* x, double* y) {
  EngraveState s;
  s.x = *x, s.y = *y;
  Contour2D* current = nullptr;
  for (int counter = 1;; ++counter) {
    if (counter % 10 == 0) message2d(kCountMessage, counter);
    EngraveCandidate k;
    if (NextElementNearest(s, &k) == 0) break;
    auto* e = static_cast<Element2D*>(k.object);
    e->selected = 0;
    // A marker loses its mark but neither breaks the current contour nor moves the position.
    if (e->type == kElemMarker) continue;
    // An element that cannot be added to the current contour opens a new one; the contour built so
    // far stays as it is.
    if (!current || !add_contour_element(current, e)) {
      current = new_contour();
      if (!current || !add_contour_element(current, e)) break;
    }
    DrawContour2D(current);
    s.x = k.outX, s.y = k.outY;
  }
  *x = s.x, *y = s.y;
  return 1;
}

}  // namespace zor2d
