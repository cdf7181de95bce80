// What the drawing commands share.
#include "drawing_steps2d.h"

#include <cmath>

#include "lib2d/create2d.h"
#include "lib2d/undo2d.h"

namespace zor2d::drawing {

// Gives the drawing commands a common way to read a pick and to create lines and arcs that undo
// knows about. A pick is turned into its elements or into the one that was hit, and new geometry
// is recorded only if it could be created. A line opens and closes its own undo step, while an arc
// relies on the caller having opened one.
std::vector<Element2D*> members_of(const ObjectRef2D& ref) {
  std::vector<Element2D*> v;
  if (ref.kind == kKindContour) {
    for (const ContourLink* l = static_cast<const Contour2D*>(ref.object)->first; l; l = l->next)
      if (l->element) v.push_back(l->element);
  } else if (ref.kind == kKindElement && ref.object) {
    v.push_back(static_cast<Element2D*>(ref.object));
  }
  return v;
}

Element2D* element_of(const ObjectRef2D& ref) {
  // Null when no member was hit, so callers test the result.
  if (ref.kind == kKindContour) return static_cast<Element2D*>(ref.sub_object);
  return ref.kind == kKindElement ? static_cast<Element2D*>(ref.object) : nullptr;
}

Point2D start_of(const Element2D* e) { return {e->start->x, e->start->y}; }
Point2D end_of(const Element2D* e) { return {e->end->x, e->end->y}; }

Element2D* line_in_own_step(double x1, double y1, double x2, double y2) {
  Element2D* e = create_line(x1, y1, x2, y2);
  if (!e) return nullptr;
  Undo_beginStep();
  Undo_createE(e);
  Undo_closeStep();
  return e;
}

Element2D* arc_recorded(const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& c, double r) {
  // m decides which of the two arcs between s and e is meant.
  Element2D* a = create_arc(s.x, s.y, m.x, m.y, e.x, e.y, c.x, c.y, r);
  if (a) Undo_createE(a);
  return a;
}

void arc_by_sweep(const Point2D& c, double r, double a0, double sweep, Point2D* s, Point2D* m, Point2D* e) {
  *s = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
  *m = {c.x + r * std::cos(a0 + sweep / 2), c.y + r * std::sin(a0 + sweep / 2)};
  *e = {c.x + r * std::cos(a0 + sweep), c.y + r * std::sin(a0 + sweep)};
}

}  // namespace zor2d::drawing
