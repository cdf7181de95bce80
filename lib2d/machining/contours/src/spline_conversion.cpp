// Contour to spline, spline to lines and arcs, and spline range appending.
#include "lib2d/machining/spline_conversion.h"

#include <cmath>
#include <new>
#include <vector>

#include "lib2d/bezier_nodes.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/create2d.h"
#include "lib2d/crlapr.h"
#include "lib2d/detail.h"
#include "lib2d/direction_reversal.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

// Converts a contour into one Bezier spline and a spline back into a contour of lines and arcs. In
// the first direction, ContourToSpline orients each member to continue from the current point, and
// AppendSplineRange copies its curve onto the growing node list. In the other, SplineToArcContour
// runs crlapr over the remaining parameter range pass by pass and turns each pass into elements.
// Parameters count segments: the k-th one covers k - 1 to k, so node_count and last_param must
// change together with the list.
constexpr double kEps = 1.1920928955078125e-07;  // 2^-23

SplineNode2D* tail_node(SplineData2D* s) {
  SplineNode2D* n = s->nodes;
  while (n && n->next) n = n->next;
  return n;
}

struct BezierPoint {
  double x, y, dx, dy;
};

// Position and derivative at u, from 0 at node a to 1 at node b. The out and in handles are
// absolute control points, not offsets from their nodes.
BezierPoint evaluate(const SplineNode2D* a, const SplineNode2D* b, double u) {
  BezierPoint p;
  p.x = bezier_value_deriv(u, a->x, a->out_x, b->in_x, b->x, &p.dx);
  p.y = bezier_value_deriv(u, a->y, a->out_y, b->in_y, b->y, &p.dy);
  return p;
}

// Appends a new node after `tail` (or as the first node); null when memory
// runs out.
SplineNode2D* append_node(SplineData2D* target, SplineNode2D* tail, const double point[2],
                          const double in[2], const double out[2]) {
  // Only the links are updated here; the caller must adjust node_count and last_param.
  SplineNode2D* n = new_bezier_node(point, in, out);
  if (!n) return nullptr;
  if (tail) tail->next = n;
  else target->nodes = n;
  return n;
}

// A temporary Bezier spline of the three points, appended forwards or
// backwards.
int append_three_points(SplineData2D* target, double x1, double y1, double xm, double ym, double x2,
                        double y2, bool backwards) {
  // The temporary nodes live on the stack. That is sound because AppendSplineRange creates new
  // nodes and never links the source's own into the target.
  SplineNode2D nodes[13];
  SplineData2D temp{};
  arc_to_bezier(x1, y1, xm, ym, x2, y2, &temp, nodes);
  if (backwards) reverse_spline(&temp);
  return AppendSplineRange(target, temp);
}

}  // namespace

int AppendSplineRange(SplineData2D* target, const SplineData2D& source) {
  const double t0 = source.first_param, t1 = source.last_param;
  const SplineNode2D* cur = source.nodes;
  if (!cur || !target) return 0;
  int k = 1;
  // Skips segments that end at or before the first parameter. For a range of 1.5 to 2.25 it starts
  // at segment 2 with u from 0.5 to 1, then takes segment 3 from 0 to 0.25 and stops.
  while (k <= t0 && cur->next) {
    cur = cur->next;
    ++k;
  }
  const bool wasEmpty = target->nodes == nullptr;
  SplineNode2D* tail = tail_node(target);
  int made = 0;
  double endPt[2] = {0, 0}, endIn[2] = {0, 0};
  bool first = true;
  int result = 0;
  for (; cur->next; cur = cur->next, ++k) {
    const double u0 = std::fmax(0.0, t0 - (k - 1)), u1 = std::fmin(1.0, t1 - (k - 1));
    const double du = u1 - u0;
    const BezierPoint b0 = evaluate(cur, cur->next, u0), b1 = evaluate(cur, cur->next, u1);
    // Cutting a segment to a share du of its range scales the derivative by du, and a Bezier
    // handle lies a third of the derivative from its end. For x running evenly from 0 to 3, the
    // half from u = 0.5 starts at 1.5 with its handles at 2 and 2.5.
    const double out[2] = {b0.x + du * b0.dx / 3, b0.y + du * b0.dy / 3};
    // A target that already has nodes keeps its last one as the joint: it just receives the
    // outgoing handle, and the source's start point is not stored. The source should therefore
    // start where the target ends.
    if (first && !wasEmpty) {
      tail->out_x = out[0];
      tail->out_y = out[1];
    } else {
      const double zero[2] = {0, 0};
      // Nodes are written one segment late, because a node needs the incoming handle of the
      // segment before it and the outgoing handle of the one after it.
      const double point[2] = {first ? b0.x : endPt[0], first ? b0.y : endPt[1]};
      SplineNode2D* n = append_node(target, tail, point, first ? zero : endIn, out);
      if (!n) {
        result = 1;
        break;
      }
      tail = n;
      ++made;
    }
    first = false;
    endPt[0] = b1.x;
    endPt[1] = b1.y;
    endIn[0] = b1.x - du * b1.dx / 3;
    endIn[1] = b1.y - du * b1.dy / 3;
    if (!(k < t1)) break;
  }
  // Writes the node still pending after the last segment. If first is still set, the source had no
  // segment and the target stays as it was.
  if (result == 0 && !first) {
    const double zero[2] = {0, 0};
    SplineNode2D* n = append_node(target, tail, endPt, endIn, zero);
    if (n) ++made;
    else result = 1;
  }
  if (made > 0) {
    target->node_count += made;
    // A new spline of 4 nodes has 3 segments, while each node added to an existing one brings one
    // more segment. This also runs after a failure, so the counts match the nodes already linked.
    target->last_param += wasEmpty ? made - 1 : made;
  }
  return result;
}

namespace {

// The contour's start or end point, or that of its first or last member
// when the contour does not hold it.
const DetailPoint* contour_end(const Contour2D* c, bool atEnd) {
  if (const DetailPoint* p = atEnd ? c->end : c->start) return p;
  const ContourLink* l = atEnd ? c->last : c->first;
  if (!l || !l->element) return nullptr;
  return atEnd ? l->element->end : l->element->start;
}

}  // namespace

Element2D* ContourToSpline(const Contour2D* contour) {
  const DetailPoint* from = contour ? contour_end(contour, false) : nullptr;
  const DetailPoint* to = contour ? contour_end(contour, true) : nullptr;
  if (!from || !to) return nullptr;
  SplineData2D spline{};
  double cx = from->x, cy = from->y;
  int failed = 0;
  for (const ContourLink* l = contour->first; l && !failed; l = l->next) {
    Element2D* e = l->element;
    if (!e || !e->start || !e->end) continue;
    const double ds = std::hypot(e->start->x - cx, e->start->y - cy);
    const double de = std::hypot(e->end->x - cx, e->end->y - cy);
    // The end nearer to the current point is taken as the start. From (0, 0), an element from (5,
    // 0) to (0, 0) is walked backwards and the current point becomes (5, 0). Equal distances mean
    // forwards.
    const bool backwards = de < ds;
    const DetailPoint* far = backwards ? e->start : e->end;
    cx = far->x;
    cy = far->y;
    const double sx = e->start->x, sy = e->start->y, ex = e->end->x, ey = e->end->y;
    if (e->type == kElemLine) {
      failed = append_three_points(&spline, sx, sy, (sx + ex) / 2, (sy + ey) / 2, ex, ey, backwards);
    } else if (e->type == kElemArc) {
      failed = append_three_points(&spline, sx, sy, e->geom.arc.inner_x, e->geom.arc.inner_y, ex, ey,
                                   backwards);
    } else if (e->type == kElemSpline) {
      SplineData2D* own = &e->geom.spline;
      // Reversal works in place on the contour's own element, so it is turned back after copying,
      // also when the copy failed.
      if (backwards) reverse_spline(own);
      failed = AppendSplineRange(&spline, *own);
      if (backwards) reverse_spline(own);
    }
  }
  DetailPoint* a = failed ? nullptr : create_point(from->x, from->y);
  DetailPoint* b = a ? create_point(to->x, to->y) : nullptr;
  ElementGeometry2D geom{};
  geom.spline = spline;
  Element2D* element = b ? new_element(kElemSpline, &geom, a, b) : nullptr;
  if (!element) {
    // Memory ran out: nothing of the conversion stays.
    if (b) release_point(b);
    if (a) release_point(a);
    free_spline_nodes(spline.nodes);
  }
  return element;
}

namespace {

// The work arrays of one crlapr pass.
struct CrlaprArrays {
  std::vector<double> x, y, r, cx, cy;
  std::vector<int> kind;
  // Turns an allocation failure into false, so that the conversion can return null instead of
  // throwing.
  bool allocate() {
    try {
      x.resize(kCrlaprCapacity);
      y.resize(kCrlaprCapacity);
      r.resize(kCrlaprCapacity);
      cx.resize(kCrlaprCapacity);
      cy.resize(kCrlaprCapacity);
      kind.resize(kCrlaprCapacity);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

// Creates the lines and arcs of one pass from the current point, with the
// 2D tolerance at 2^-23 while they are made.
void make_pass_elements(Contour2D* contour, const CrlaprArrays& a, int n, int from, double* px,
                        double* py) {
  ToleranceScope2D fine(kEps);
  int arc = 0;
  for (int i = from; i < n;) {
    Element2D* e;
    // A negative kind marks an arc, which uses two entries: a point on it, then its end. Any other
    // entry is the end of a line. The bound on i + 1 keeps the read within the points of this
    // pass.
    if (a.kind[i] < 0 && i + 1 < n) {
      // Centres and radii are stored per arc, not per point, hence the separate index.
      e = create_arc(*px, *py, a.x[i], a.y[i], a.x[i + 1], a.y[i + 1], a.cx[arc], a.cy[arc], a.r[arc]);
      ++arc;
      *px = a.x[i + 1];
      *py = a.y[i + 1];
      i += 2;
    } else {
      e = create_line(*px, *py, a.x[i], a.y[i]);
      *px = a.x[i];
      *py = a.y[i];
      i += 1;
    }
    // The current point has moved on even if no element could be created, so the next one starts
    // at the right place.
    if (e) add_contour_element(contour, e);
  }
}

}  // namespace

Contour2D* SplineToArcContour(const Element2D* element) {
  if (!element || element->type != kElemSpline) return nullptr;
  const SplineData2D& s = element->geom.spline;
  // Copies, because crlapr receives their addresses and the loop relies on it to narrow the range
  // still to be done.
  double t0 = s.first_param, t1 = s.last_param;
  const int n = s.node_count;
  std::vector<double> xs, ys;
  CrlaprArrays a;
  try {
    // Three entries per node; at least one keeps the arrays from being empty.
    xs.assign(n > 0 ? 3 * n : 1, 0.0);
    ys.assign(n > 0 ? 3 * n : 1, 0.0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!a.allocate()) return nullptr;
  GetSplineBezierPoints(s, xs.data(), ys.data(), 0);
  Contour2D* contour = new_contour();
  if (!contour) return nullptr;
  double px = 0, py = 0;
  bool firstPass = true;
  while (std::fabs(t0 - t1) > kEps) {
    int count = 0;
    double tol = get_Zor_epsilon_2d();
    const int r = crlapr(xs.data(), ys.data(), &t0, &t1, &tol, a.x.data(), a.y.data(), a.kind.data(),
                         &count, a.r.data(), a.cx.data(), a.cy.data());
    if (r <= 0) {
      // The approximation failed: nothing of the conversion stays in the
      // drawing, neither the contour nor the elements of earlier passes.
      delete_contour(contour);
      return nullptr;
    }
    // A pass without points would leave the loop without progress, so the contour built so far is
    // returned.
    if (count <= 0) break;
    int from = 0;
    // Entry 0 of the first pass is the start of the whole curve, not the end of an element. Later
    // passes continue from the last end point, so their entry 0 already belongs to an element.
    if (firstPass) {
      px = a.x[0];
      py = a.y[0];
      from = 1;
      firstPass = false;
    }
    make_pass_elements(contour, a, count, from, &px, &py);
  }
  return contour;
}

}  // namespace zor2d
