// Intersections of two drawing elements of any types, through the solvers
// for lines and arcs and the Bezier intersection for splines.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "lib2d/bezier_nodes.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/drafting_solvers.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr double kCentreEps = 1.1920928955078125e-7;

struct Hit {
  double x, y, ta, tb;
};

zor2d::ArcGeom2D arc_of(const Element2D* e) {
  const ArcData2D& a = e->geom.arc;
  return {{e->start->x, e->start->y}, {a.inner_x, a.inner_y}, {e->end->x, e->end->y}, a.r, {a.cx, a.cy}};
}

Point2D start_of(const Element2D* e) { return {e->start->x, e->start->y}; }
Point2D end_of(const Element2D* e) { return {e->end->x, e->end->y}; }

// A Bezier stand-in for a line or a whole circle, so that a spline can be
// intersected with it.
struct BezierStandIn {
  Element2D element{};
  SplineNode2D nodes[13]{};
  BezierStandIn(double x1, double y1, double xm, double ym, double x2, double y2) {
    element.kind = kKindElement;
    element.type = kElemSpline;
    arc_to_bezier(x1, y1, xm, ym, x2, y2, &element.geom.spline, nodes);
  }
};

// End points of the spline s (and of `other` when it is a spline too) that
// lie on the other element within the tolerance. `spline_first` says which
// side of the hit the spline's parameters go.
void add_end_point_hit(const Element2D* s, const Element2D* other, bool spline_first, std::vector<Hit>* out) {
  const Detail* d = current_detail();
  const double radius = d ? d->window[2] : 0;
  const double tol = get_Zor_epsilon_2d();
  const SplineData2D& sd = s->geom.spline;
  const std::pair<const DetailPoint*, double> ends[2] = {{s->start, sd.first_param}, {s->end, sd.last_param}};
  for (const auto& [p, t] : ends) {
    set_locator2d(p->x, p->y);
    pick_state2d().nearest = radius;
    if (!element_hits_aperture(other, 46 | 1) || pick_state2d().nearest > tol) continue;
    const double other_t = other->type == kElemSpline ? pick_state2d().nearest_t : 0;
    out->push_back(spline_first ? Hit{p->x, p->y, t, other_t} : Hit{p->x, p->y, other_t, t});
  }
}

void bezier_hits(const Element2D* a, const Element2D* b, bool keep_a, bool keep_b, std::vector<Hit>* out) {
  double x, y, s, t;
  for (int first = 1; spline_intersect_next(a, b, first, &x, &y, &s, &t); first = 0)
    out->push_back({x, y, keep_a ? s : 0, keep_b ? t : 0});
}

// The pair ordered so that a's type is not above b's; the hits come back
// in that order.
bool ordered_hits(const Element2D* a, const Element2D* b, std::vector<Hit>* out) {
  const int ta = a->type, tb = b->type;
  if (ta == kElemMarker && tb == kElemLine) {
    double x, y;
    pl(b->start->x, b->start->y, b->end->x, b->end->y, a->start->x, a->start->y, &x, &y);
    out->push_back({x, y, 0, 0});
  } else if (ta == kElemMarker && tb == kElemArc) {
    const ArcData2D& c = b->geom.arc;
    const double l = std::hypot(a->start->x - c.cx, a->start->y - c.cy);
    if (l > kCentreEps)
      out->push_back({c.cx + c.r * (a->start->x - c.cx) / l, c.cy + c.r * (a->start->y - c.cy) / l, 0, 0});
  } else if (ta == kElemLine && tb == kElemLine) {
    const zor2d::SegmentHit2D h = zor2d::segment_intersection(start_of(a), end_of(a), start_of(b), end_of(b));
    if (h.count == 1) out->push_back({h.p.x, h.p.y, 0, 0});
  } else if ((ta == kElemLine || ta == kElemArc) && tb == kElemArc) {
    const zor2d::ArcHit2D h = ta == kElemLine ? zor2d::line_arc_intersection(start_of(a), end_of(a), arc_of(b))
                                              : zor2d::arc_arc_intersection(arc_of(a), arc_of(b));
    if (h.count >= 1) out->push_back({h.p.x, h.p.y, 0, 0});
    if (h.count >= 2) out->push_back({h.q.x, h.q.y, 0, 0});
  } else if (ta == kElemSpline && tb == kElemSpline) {
    bezier_hits(a, b, true, true, out);
    add_end_point_hit(a, b, true, out);
    add_end_point_hit(b, a, false, out);
  } else if (ta == kElemArc && tb == kElemSpline) {
    const ArcData2D& c = a->geom.arc;
    const double ax = 2 * c.cx - a->start->x, ay = 2 * c.cy - a->start->y;
    BezierStandIn circle(a->start->x, a->start->y, ax, ay, a->start->x, a->start->y);
    bezier_hits(&circle.element, b, false, true, out);
    add_end_point_hit(b, a, false, out);
  } else if (ta == kElemLine && tb == kElemSpline) {
    const Detail* d = current_detail();
    if (!d) return false;
    double x1 = a->start->x, y1 = a->start->y, x2 = a->end->x, y2 = a->end->y;
    if (ClipLineToBox2D(&x1, &y1, &x2, &y2, d->window[0], d->window[1], d->window[0] + d->window[2],
                        d->window[1] + d->window[3]) < 2)
      return false;
    BezierStandIn line(x1, y1, (x1 + x2) / 2, (y1 + y2) / 2, x2, y2);
    bezier_hits(&line.element, b, false, true, out);
    add_end_point_hit(b, a, false, out);
  }
  return true;
}

// Every hit of the two elements, parameters in the callers' order; false
// when there is no result.
bool element_hits(const Element2D* a, const Element2D* b, std::vector<Hit>* out) {
  if (!a || !b || a == b || !a->start || !b->start) return false;
  const bool swap = a->type > b->type;
  std::vector<Hit> hits;
  if (!ordered_hits(swap ? b : a, swap ? a : b, &hits)) return false;
  for (Hit& h : hits) {
    if (swap) std::swap(h.ta, h.tb);
    out->push_back(h);
  }
  return true;
}

}  // namespace

int ClipLineToBox2D(double* x1, double* y1, double* x2, double* y2, double xmin, double ymin, double xmax,
                    double ymax) {
  const double ax = *x1, ay = *y1, dx = *x2 - *x1, dy = *y2 - *y1;
  double px[4], py[4];
  int n = 0;
  if (std::fabs(dx) > kEps) {
    for (const double xb : {xmin, xmax}) {
      const double y = ay + dy * (xb - ax) / dx;
      if (y >= ymin && y <= ymax) px[n] = xb, py[n] = y, ++n;
    }
  }
  if (std::fabs(dy) > kEps) {
    for (const double yb : {ymin, ymax}) {
      const double x = ax + dx * (yb - ay) / dy;
      if (x > xmin && x < xmax) px[n] = x, py[n] = yb, ++n;
    }
  }
  if (n >= 1) *x1 = px[0], *y1 = py[0];
  if (n >= 2) *x2 = px[1], *y2 = py[1];
  return n;
}

int IntersectElements2D(const ObjectRef2D* a, const ObjectRef2D* b) {
  if (!a || !b || a->kind != kKindElement || b->kind != kKindElement) return 0;
  std::vector<Hit> hits;
  if (!element_hits(static_cast<const Element2D*>(a->object), static_cast<const Element2D*>(b->object), &hits))
    return 0;
  for (const Hit& h : hits) AddTempPointDir2D(h.x, h.y, h.ta, h.tb);
  set_detail_changed(1);
  return 1;
}

void intersect_contour_members(Contour2D* ca, Contour2D* cb) {
  if (!ca || !cb) return;
  std::vector<Hit> hits;
  for (const ContourLink* la = ca->first; la; la = la->next)
    for (const ContourLink* lb = cb->first; lb; lb = lb->next) element_hits(la->element, lb->element, &hits);
  const double tol = get_Zor_epsilon_2d();
  for (const Hit& h : hits) {
    for (Contour2D* c : {ca, cb}) {
      // The member nearest to the hit now, so that a member already split
      // at an earlier hit is found in its part, with its parameter there.
      set_locator2d(h.x, h.y);
      pick_state2d().nearest = tol;
      Element2D* m = pick_contour_member(c);
      if (!m) continue;
      drafting_edits2d().spline_param = pick_state2d().nearest_t;
      split_element_at_point(m, h.x, h.y);
    }
  }
}
