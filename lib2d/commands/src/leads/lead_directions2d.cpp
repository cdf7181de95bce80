// The contour's directions at a lead's attachment point.
#include <cmath>

#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/lead_commands2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"

namespace {

constexpr double kEps = 1.1920929e-7;

// The member's direction at s, measured against the aperture so that a
// spline's parameter there is current.
Point2D direction_at_vertex(const Element2D* e, const DetailPoint* s) {
  set_locator2d(s->x, s->y);
  set_norma(3.4028234663852886e38);
  element_hits_aperture(e, 46);
  drafting_edits2d().spline_param = pick_state2d().nearest_t;
  return element_direction_at(e, s->x, s->y);
}

// Whether s is the element's start (the nearer of its two ends).
bool at_start(const Element2D* e, const DetailPoint* s) {
  return Hypot2D(e->start->x - s->x, e->start->y - s->y) <= Hypot2D(e->end->x - s->x, e->end->y - s->y);
}

void put(const Point2D& t, double out[2]) { out[0] = t.y, out[1] = t.x; }

}  // namespace

void LeadElementEndPoints(const Contour2D* c, const Element2D* m, double t1[2], double t2[2]) {
  const PickState2D& st = pick_state2d();
  const double px = st.nearest_x, py = st.nearest_y;
  drafting_edits2d().spline_param = st.nearest_t;
  const Point2D t = element_direction_at(m, px, py);
  put(t, t1);
  put(t, t2);
  if (!c || !c->first || !c->start) return;
  const double tol = get_Zor_epsilon_2d();
  const bool closed = Hypot2D(c->start->x - c->end->x, c->start->y - c->end->y) < tol;
  const DetailPoint* s = c->start;
  const Element2D* r = closed ? c->last->element : c->first->element;
  for (const ContourLink* l = c->first; l; l = l->next) {
    const Element2D* q = l->element;
    const double d2 = (px - s->x) * (px - s->x) + (py - s->y) * (py - s->y);
    if ((m == q || m == r) && d2 < kEps) {
      Point2D a = direction_at_vertex(r, s);
      if (at_start(r, s)) a = {-a.x, -a.y};
      Point2D b = direction_at_vertex(q, s);
      if (!at_start(q, s)) b = {-b.x, -b.y};
      put(a, t1);
      put(b, t2);
      return;
    }
    s = member_far_end(q, s);
    r = q;
  }
}
