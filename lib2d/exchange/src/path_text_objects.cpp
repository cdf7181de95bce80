// The path text of drawing objects: elements, contours walked head to
// tail, texts and dimensions through the path-text output, for a list of
// picked objects or a whole detail.
#include <cmath>
#include <vector>

#include "base/messages.h"
#include "lib2d/detail.h"
#include "lib2d/direction_reversal.h"
#include "lib2d/exchange/dimension_output.h"
#include "lib2d/exchange/path_text.h"
#include "lib2d/exchange/primitive_output.h"
#include "lib2d/undo2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kOutOfMemory = 201;

// A circle has no line of its own in the format: it goes round as two halves.
void circle(const Element2D& e) {
  // With centre (10,20) and radius 5 this moves to (15,20), goes through (10,25) to (5,20), then
  // through (10,15) back to (15,20).
  const double cx = e.start->x, cy = e.start->y, r = e.geom.radius;
  PathTextMove(cx + r, cy);
  PathTextArc(cx, cy + r, cx - r, cy);
  PathTextArc(cx, cy - r, cx + r, cy);
}

// The text built, or null after the error when it could not grow.
const char* finished() {
  // One check at the end is enough, as the failure flag stays set once any line was lost. The
  // partial text is freed before the error is shown.
  if (!PathTextFailed()) return PathTextBuffer();
  FreePathText();
  error_message2d(kOutOfMemory);
  return nullptr;
}

}  // namespace

void PathTextSegment(double x1, double y1, double x2, double y2) {
  PathTextMove(x1, y1);
  PathTextLine(x2, y2);
}

void PathTextMoveArc(double x1, double y1, double xm, double ym, double xe, double ye) {
  PathTextMove(x1, y1);
  PathTextArc(xm, ym, xe, ye);
}

// Only the last three control points are written, so the path must already stand at the first one.
void PathTextBezierRecord(const double xs[4], const double ys[4]) {
  PathTextBezier(xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]);
}

// Direction -1 is a free element, which writes its own move first and is refused if a contour owns
// it. 0 and 1 continue from the current point, forwards or backwards. The result is 0 when the
// element is refused or lacks an end point, else 1.
int PathTextElement(Element2D* e, int direction) {
  if (!e || !e->start || !e->end) return 0;
  if (direction == -1) {
    if (e->contour_count != 0) return 0;
    // A circle leaves before the move below, because its start point is the centre and it makes
    // its own move to the rim.
    if (e->type == kElemCircle) return circle(*e), 1;
    PathTextMove(e->start->x, e->start->y);
  }
  // Walked backwards, an element ends at its start point.
  const DetailPoint* end = direction == 1 ? e->start : e->end;
  switch (e->type) {
    case kElemMarker: PathTextMove(e->start->x, e->start->y); break;
    case kElemLine: PathTextLine(end->x, end->y); break;
    case kElemArc: PathTextArc(e->geom.arc.inner_x, e->geom.arc.inner_y, end->x, end->y); break;
    case kElemSpline:
      // The spline is reversed in place for writing and reversed back at once, so the drawing is
      // unchanged afterwards.
      if (direction == 1) reverse_spline(&e->geom.spline);
      PathTextSpline(&e->geom.spline);
      if (direction == 1) reverse_spline(&e->geom.spline);
      break;
    case kElemCircle:
      if (direction != -1) circle(*e);
      break;
    default: break;
  }
  return 1;
}

void PathTextContour(Contour2D* c) {
  if (!c) return;
  const ContourLink* first = c->first;
  // The starting point is the contour's own, else the first member's start, else the origin.
  double x = c->start ? c->start->x : 0, y = c->start ? c->start->y : 0;
  if (!c->start && first && first->element && first->element->start)
    x = first->element->start->x, y = first->element->start->y;
  PathTextMove(x, y);
  for (ContourLink* l = c->first; l; l = l->next) {
    Element2D* e = l->element;
    if (!e || !e->start || !e->end) continue;
    const double a = std::hypot(e->start->x - x, e->start->y - y), b = std::hypot(e->end->x - x, e->end->y - y);
    // The member is entered at its nearer end. From (0,0), a line from (5,0) to (0,0) gives a = 5
    // and b = 0, so it is written reversed and ends at (5,0). Equal distances keep it forwards.
    const bool reversed = b < a;
    PathTextElement(e, reversed ? 1 : 0);
    // The next member is measured from the end just reached, not from the contour's start.
    const DetailPoint* far = reversed ? e->start : e->end;
    x = far->x, y = far->y;
  }
}

void PathTextText(const Text2D* t) {
  // Text strokes follow the selected output, so path text is chosen before them and the choice is
  // cleared afterwards.
  SetPrimitiveOutput(kPrimPathText);
  OutputTextStrokes(t);
  SetPrimitiveOutput(kPrimNone);
}

void PathTextElements(Element2D* first) {
  for (Element2D* e = first; e; e = e->next)
    if (e->selected != 0 && e->level > 0) PathTextElement(e, -1);
}

void PathTextContours(Contour2D* first) {
  for (Contour2D* c = first; c; c = c->next)
    if (c->selected != 0 && c->level > 0) PathTextContour(c);
}

void PathTextTexts(Text2D* first) {
  SetPrimitiveOutput(kPrimPathText);
  for (Text2D* t = first; t; t = t->next)
    if (t->selected != 0 && t->level > 0) OutputTextStrokes(t);
  SetPrimitiveOutput(kPrimNone);
}

void PathTextDimensions(Dimension2D* first) {
  for (Dimension2D* d = first; d; d = d->next)
    if (d->selected != 0 && d->level > 0) PathTextDimension(d);
}

// Freeing first drops both the earlier text and its failure flag. Picked objects are written
// whatever their mark or level. The text returned lies in the shared buffer, so the caller should
// copy it before another text is built.
const char* SelectionToPathText(ObjectList2D* picked) {
  FreePathText();
  PathTextBegin();
  std::vector<ObjectRef2D*> refs;
  for (ObjectList2D* n = picked; n; n = n->next)
    if (n->ref && n->ref->object) refs.push_back(n->ref);
  // The list links forwards only, so its references are gathered first and then written from the
  // last node to the first.
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    ObjectRef2D& r = **it;
    switch (r.kind) {
      case kKindElement: PathTextElement(static_cast<Element2D*>(r.object), -1); break;
      case kKindContour: PathTextContour(static_cast<Contour2D*>(r.object)); break;
      case kKindText: PathTextText(static_cast<Text2D*>(r.object)); break;
      case kKindDimension: PathTextDimension(static_cast<Dimension2D*>(r.object)); break;
      default: break;
    }
  }
  return finished();
}

// Takes only marked objects on levels above 0, in the order elements, contours, texts, dimensions.
// A null detail still gives the opening line.
const char* DetailToPathText(Detail* d) {
  FreePathText();
  PathTextBegin();
  if (d) {
    PathTextElements(d->first_element);
    PathTextContours(d->first_contour);
    PathTextTexts(d->first_text);
    PathTextDimensions(d->first_dimension);
  }
  return finished();
}

}  // namespace zor2d
