// Which part of the last split a corner construction keeps, and the
// directions in which two elements leave their common end.
#include <cmath>

#include "lib2d/bezier_numerics.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"

namespace {

// Directions here are unit vectors, and two of them are compared by the sign of their dot product.
// The drop functions work on the two parts that the shared drafting edits hold in split_first and
// split_second, so a split has to come before them; trim mode 2 makes them return null and leave
// both parts alone. junction_direction needs no split: it finds the common end itself and leaves
// that point in the shared state.
constexpr double kEps = 1.1920929e-7;

Point2D unit(double x, double y) {
  const double l = std::hypot(x, y);
  return l > 0 ? Point2D{x / l, y / l} : Point2D{0, 0};
}

Point2D spline_direction(const SplineData2D& s, double param) {
  // The index is held to the existing spans, so the last node is read as the end of the span
  // before it: with 4 nodes, param 3 gives index 2 and t = 1.
  int index = static_cast<int>(std::floor(param));
  if (index > s.node_count - 2) index = s.node_count - 2;
  if (index < 0) index = 0;
  const SplineNode2D* n = s.nodes;
  for (int i = 0; i < index && n && n->next; ++i) n = n->next;
  if (!n || !n->next) return {0, 0};
  const SplineNode2D* m = n->next;
  const double t = param - index;
  double dx, dy;
  bezier_value_deriv(t, n->x, n->out_x, m->in_x, m->x, &dx);
  bezier_value_deriv(t, n->y, n->out_y, m->in_y, m->y, &dy);
  Point2D d = unit(dx, dy);
  // A parameter range that runs backwards runs the element against the curve.
  if (s.first_param > s.last_param) d = {-d.x, -d.y};
  return d;
}

bool near_point(const DetailPoint* p, double x, double y, double tol) { return Hypot2D(p->x - x, p->y - y) < tol; }

// The direction leaving (x, y) into e: reversed at e's end point.
Point2D leaving(const Element2D* e, double x, double y, double tol) {
  Point2D d = element_direction_at(e, x, y);
  // Directions run from start to end, so at the end point the way into the element is the opposite
  // one.
  if (near_point(e->end, x, y, tol)) d = {-d.x, -d.y};
  return d;
}

void drop(Element2D* part, bool record) {
  // A part that still belongs to a contour is left in place, though the callers return the other
  // part all the same.
  if (!part || part->contour_count > 0) return;
  if (record) {
    Undo_deleteE(part);
    return;
  }
  EraseElement2D(part);
  delete_element(part);
}

Element2D* drop_toward(Element2D* r, double x, double y, bool record) {
  DraftingEdits2D& s = drafting_edits2d();
  if (!r || !s.split_first || !s.split_second || s.trim_mode == 2) return nullptr;
  s.direction_ref = {x, y};
  const Point2D d1 = leaving(r, x, y, kEps);
  const Point2D d2 = leaving(s.split_first, x, y, kEps);
  Element2D* kept = s.split_first;
  Element2D* gone = s.split_second;
  // The part leaving on the same side as r goes. With r along (1, 0) and split_first along (1, 0)
  // the product is 1, so split_second is kept; a right angle or a zero direction gives 0 and does
  // the same.
  if (d1.x * d2.x + d1.y * d2.y >= 0) kept = s.split_second, gone = s.split_first;
  drop(gone, record);
  return kept;
}

}  // namespace

Point2D element_direction_at(const Element2D* e, double x, double y) {
  if (!e || !e->start) return {0, 0};
  switch (e->type) {
    case kElemLine: return unit(e->end->x - e->start->x, e->end->y - e->start->y);
    case kElemArc: {
      const ArcData2D& a = e->geom.arc;
      double cx, cy, r;
      int sense = 1, collinear = 0;
      dug(e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y, &cx, &cy, &r, &sense, &collinear);
      const Point2D radial = unit(x - a.cx, y - a.cy);
      // The tangent is the radius turned by a quarter: at radial (1, 0), sense 1 gives (0, 1) and
      // any other sense (0, -1).
      return sense == 1 ? Point2D{-radial.y, radial.x} : Point2D{radial.y, -radial.x};
    }
    case kElemSpline: {
      const SplineData2D& s = e->geom.spline;
      // Away from both ends the stored spline_param is used, so it must already belong to (x, y).
      double t = drafting_edits2d().spline_param;
      if (near_point(e->end, x, y, kEps)) t = s.last_param;
      else if (near_point(e->start, x, y, kEps)) t = s.first_param;
      return spline_direction(s, t);
    }
    default: return {0, 0};
  }
}

void set_trim_mode(int mode) { drafting_edits2d().trim_mode = mode; }

Element2D* drop_piece_toward(Element2D* r, double x, double y) { return drop_toward(r, x, y, false); }
Element2D* drop_piece_toward_undo(Element2D* r, double x, double y) { return drop_toward(r, x, y, true); }

Element2D* drop_piece_at_point(int flag, const Point2D& q) {
  DraftingEdits2D& s = drafting_edits2d();
  if (!flag || !s.split_first || !s.split_second || s.trim_mode == 2) return nullptr;
  auto at_end = [&](const Element2D* e) {
    return near_point(e->start, q.x, q.y, kEps) || near_point(e->end, q.x, q.y, kEps);
  };
  // The second part is tested first, so it is the one dropped when q is an end of both.
  if (at_end(s.split_second)) {
    drop(s.split_second, false);
    return s.split_first;
  }
  if (at_end(s.split_first)) {
    drop(s.split_first, false);
    return s.split_second;
  }
  return nullptr;
}

// Returns -1 without a common end, 1 when the elements leave it in opposing directions, as (1, 0)
// and (-1, 0) do, and otherwise 0, right angles included. If both ends of a touch b, a's start is
// taken.
int junction_direction(Element2D* a, Element2D* b) {
  if (!a || !b || !a->start || !b->start) return -1;
  const double tol = get_Zor_epsilon_2d();
  const DetailPoint* q = nullptr;
  for (const DetailPoint* p : {a->start, a->end})
    if (!q && (near_point(b->end, p->x, p->y, tol) || near_point(b->start, p->x, p->y, tol))) q = p;
  if (!q) return -1;
  DraftingEdits2D& s = drafting_edits2d();
  s.direction_ref = s.last_point = {q->x, q->y};
  const Point2D da = leaving(a, q->x, q->y, tol), db = leaving(b, q->x, q->y, tol);
  return da.x * db.x + da.y * db.y >= 0 ? 0 : 1;
}
