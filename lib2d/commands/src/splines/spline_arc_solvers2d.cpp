// Arcs of a given radius through a point touching a spline, and corner
// arcs of a given radius touching two splines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lib2d/alloc2d.h"
#include "lib2d/context2d.h"
#include "lib2d/spline_tangents2d.h"
#include "span2d.h"
#include "../solvers/solver_math2d.h"

namespace {

using zor2d::spans::kEps;
using zor2d::spans::root_in_bracket;
using zor2d::spans::Span;
using zor2d::solver::dot;
using zor2d::solver::len;
using zor2d::solver::sub;

// The two searches write separate fields, so stepping through arcs does not disturb a search for
// fillets. The values live in the session, and a call without restart depends on what the last
// successful call left here.
struct ArcSolverState {
  int arc_span = 0;  // the span of the last arcs handed out
  int fillet_first = 0, fillet_second = 0, fillet_first_start = 0;
};
ArcSolverState& S() {
  return session_context2d().parts.get<ArcSolverState>();
}


// The parameter of the foot of c on the span within [lo, hi], or -1.
double foot_in(const Span& s, const Point2D& c, double lo, double hi) {
  // At the foot the vector from c to the curve is perpendicular to the tangent, so the foot is a
  // root of their dot product.
  return root_in_bracket([&](double u) { return dot(sub(s.at(u), c), s.d1(u)); }, lo, hi);
}

// The point on the offset curve at distance r on the side `side`.
Point2D offset_at(const Span& s, double t, double side, double r) {
  const Point2D b = s.at(t), d = s.d1(t);
  const double l = len(d);
  // Without a tangent there is no normal, so the curve point itself stands in and the division by
  // l is avoided.
  if (l == 0) return b;
  // The tangent is turned a quarter counter-clockwise: for d = (1, 0), side 1 and r = 5 the point
  // lies 5 above b, and side -1 puts it 5 below.
  return {b.x - side * r * d.y / l, b.y + side * r * d.x / l};
}

// Crossings of the chord a -> b with the circle (q, r), strictly inside
// the chord, in order from a: chord fractions.
int chord_circle(const Point2D& a, const Point2D& b, const Point2D& q, double r, double u[2]) {
  const Point2D d = sub(b, a), f = sub(a, q);
  // Coefficients of aa u² + bb u + cc = 0 for the fraction u. With a = (-10, 0), b = (10, 0), q at
  // the origin and r = 5 they are 400, -400 and 75, giving u = 0.25 and 0.75.
  const double aa = dot(d, d), bb = 2 * dot(f, d), cc = dot(f, f) - r * r;
  const double disc = bb * bb - 4 * aa * cc;
  // A chord of no length would divide by zero below, and a negative discriminant means the line
  // misses the circle.
  if (aa == 0 || disc < 0) return 0;
  const double sq = std::sqrt(disc);
  int n = 0;
  for (const double v : {(-bb - sq) / (2 * aa), (-bb + sq) / (2 * aa)})
    if (v > 0 && v < 1 && (n == 0 || v != u[0])) u[n++] = v;
  return n;
}

// Refines one crossing into an arc record; null when it does not settle.
SplineArcRecord* refine(const Span& s, const Point2D& q, double r, Point2D c, double lo, double hi) {
  // Each round takes the foot f of the centre c, sets c at distance r from f, then pulls it onto
  // the circle of radius r about q. At rest the centre is r away from both the curve and q. A foot
  // outside [lo, hi], or a direction of zero length, gives up.
  for (int i = 0; i < 30; ++i) {
    const double u = foot_in(s, c, lo, hi);
    if (u < 0) return nullptr;
    const Point2D f = s.at(u);
    const double cf = len(sub(c, f));
    if (cf == 0) return nullptr;
    const Point2D off{f.x + r * (c.x - f.x) / cf, f.y + r * (c.y - f.y) / cf};
    const double oq = len(sub(off, q));
    if (oq == 0) return nullptr;
    const Point2D next{q.x + r * (off.x - q.x) / oq, q.y + r * (off.y - q.y) / oq};
    // Settled means that neither coordinate moved by more than a thousandth of r in this round.
    const bool settled = std::fabs(next.x - c.x) <= 0.001 * r && std::fabs(next.y - c.y) <= 0.001 * r;
    c = next;
    if (!settled) continue;
    auto* rec = alloc_record2d<SplineArcRecord>();
    if (!rec) return nullptr;
    // w points from the centre to the middle of the chord f-q, so scaling it to length r gives the
    // middle point of the shorter arc between the two.
    const Point2D w{(f.x + q.x) / 2 - c.x, (f.y + q.y) / 2 - c.y};
    const double lw = len(w);
    rec->px = q.x, rec->py = q.y, rec->tx = f.x, rec->ty = f.y, rec->cx = c.x, rec->cy = c.y, rec->param = u;
    rec->mx = lw > 0 ? c.x + r * w.x / lw : f.x;
    rec->my = lw > 0 ? c.y + r * w.y / lw : f.y;
    return rec;
  }
  return nullptr;
}

// Adds at the tail, so the list keeps the order of the search; a null from refine is simply passed
// over.
void append(SplineArcRecord** head, SplineArcRecord* rec) {
  if (!rec) return;
  SplineArcRecord** p = head;
  while (*p) p = &(*p)->next;
  *p = rec;
}

// Every arc of one span, both sides of the curve.
SplineArcRecord* solve_span(const Span& s, const Point2D& q, double r) {
  SplineArcRecord* head = nullptr;
  for (const double side : {1.0, -1.0}) {
    // The offset curve is replaced by 20 chords over parameter steps of 0.05. A chord's crossing
    // with the circle about q is only a first guess at a centre, which refine then corrects
    // against the true curve.
    for (int i = 1; i <= 20; ++i) {
      const double t0 = (i - 1) * 0.05, t1 = i * 0.05;
      const Point2D a = offset_at(s, t0, side, r), b = offset_at(s, t1, side, r);
      double u[2];
      const int n = chord_circle(a, b, q, r, u);
      const Point2D p0{a.x + u[0] * (b.x - a.x), a.y + u[0] * (b.y - a.y)};
      if (n == 1) append(&head, refine(s, q, r, p0, t0, t1));
      if (n == 2) {
        const Point2D p1{a.x + u[1] * (b.x - a.x), a.y + u[1] * (b.y - a.y)};
        // Two crossings on one chord would share a bracket and could settle on the same arc. The
        // foot of their midpoint, or the middle parameter if there is none, splits the bracket
        // between them.
        const Point2D mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
        double m = foot_in(s, mid, t0, t1);
        if (m < 0) m = (t0 + t1) / 2;
        append(&head, refine(s, q, r, p0, t0, m));
        append(&head, refine(s, q, r, p1, m, t1));
      }
    }
  }
  return head;
}

// A sum of speed times 0.01, near enough for its use as a scale that turns distances into
// parameter steps.
double span_length_sampled(const Span& s, double a, double b) {
  double sum = 0;
  for (double u = a; u < b; u += 0.01) sum += len(s.d1(u)) * 0.01;
  return sum;
}

// The foot of p on the span from t, and its distance.
double span_foot_distance(const Point2D& p, const Span& s, double* t, double l) {
  for (int guard = 0; guard < 200; ++guard) {
    const Point2D d = s.d1(*t);
    const double ld = len(d);
    if (ld == 0 || l == 0) break;
    // The distance to p along the tangent, divided by the span length, is roughly the parameter
    // change needed. It is then halved until it stays within 0..1 and no longer increases the
    // distance. At an end with the foot beyond it, the step shrinks to nothing and t stays there.
    double step = dot(sub(p, s.at(*t)), d) / (ld * l);
    while (*t + step < 0 || *t + step > 1) step /= 2;
    const double here = len(sub(p, s.at(*t)));
    while (len(sub(p, s.at(*t + step))) > here && std::fabs(step) > kEps) step /= 2;
    *t += step;
    if (std::fabs(step) <= kEps) break;
  }
  return len(sub(p, s.at(*t)));
}

// Accepts t only if the line to p is within a cosine of 0.01 of perpendicular to the curve. This
// rejects a t that merely stopped at an end of the span.
bool true_foot(const Span& s, double t, const Point2D& p) {
  const Point2D d = s.d1(t), v = sub(s.at(t), p);
  const double den = len(v) * len(d);
  return den > 0 && std::fabs(dot(d, v)) / den <= 0.01;
}

bool fillet_centre_two_spans(const Span& a, const Span& b, double r, Point2D* p, double* ta, double* tb) {
  const double la = span_length_sampled(a, 0, 1), lb = span_length_sampled(b, 0, 1);
  if (la < kEps || lb < kEps) return false;
  *ta = *tb = 0.5;
  double da = span_foot_distance(*p, a, ta, la), db = span_foot_distance(*p, b, tb, lb);
  // Newton's method on the two distances, which must both become r. The parameters ta and tb carry
  // over from round to round, so each foot search starts near its answer.
  for (int i = 0; std::fabs(da - r) > kEps || std::fabs(db - r) > kEps; ++i) {
    if (i >= 30 || da == 0 || db == 0) return false;
    const Point2D na{(p->x - a.at(*ta).x) / da, (p->y - a.at(*ta).y) / da};
    const Point2D nb{(p->x - b.at(*tb).x) / db, (p->y - b.at(*tb).y) / db};
    const double det = na.x * nb.y - na.y * nb.x;
    if (std::fabs(det) < kEps) return false;
    const double ra = -(da - r), rb = -(db - r);
    // Moving p by m changes the distances by na·m and nb·m, solved here by Cramer's rule. With na
    // = (1, 0), nb = (0, 1), r = 10 and distances 12 and 9, p moves by (-2, 1).
    p->x += (ra * nb.y - rb * na.y) / det;
    p->y += (na.x * rb - nb.x * ra) / det;
    da = span_foot_distance(*p, a, ta, la);
    db = span_foot_distance(*p, b, tb, lb);
  }
  return true_foot(a, *ta, *p) && true_foot(b, *tb, *p);
}

struct Box {
  double x0, y0, x1, y1;
};
Box polygon_box(const Span& s, double grow) {
  Box b{*std::min_element(s.x, s.x + 4), *std::min_element(s.y, s.y + 4), *std::max_element(s.x, s.x + 4),
        *std::max_element(s.y, s.y + 4)};
  b.x0 -= grow, b.y0 -= grow, b.x1 += grow, b.y1 += grow;
  return b;
}
// Boxes that only touch count as overlapping.
bool overlap(const Box& a, const Box& b) { return !(b.x1 < a.x0 || b.x0 > a.x1 || b.y1 < a.y0 || b.y0 > a.y1); }

}  // namespace

// The link is read before its record is freed.
void free_spline_arc_records(SplineArcRecord* first) {
  while (first) {
    SplineArcRecord* next = first->next;
    free2d(first);
    first = next;
  }
}

int next_arc_through_point_on_spline(const SplineData2D* spline, int restart, double x, double y, double r,
                                     SplineArcRecord** records) {
  *records = nullptr;
  if (!spline) return 0;
  int first = 0, last = 0;
  zor2d::spans::span_range(*spline, &first, &last);
  ArcSolverState& st = S();
  // A restart begins at the first span, otherwise the search goes on after the last span that gave
  // arcs. The end of the range is exclusive.
  for (int k = restart ? first : st.arc_span + 1; k < last; ++k) {
    Span s;
    if (!zor2d::spans::span_of(*spline, k, &s)) break;
    SplineArcRecord* head = solve_span(s, {x, y}, r);
    if (!head) continue;
    st.arc_span = k;
    head->param += k;
    *records = head;
    return 1;
  }
  return 0;
}

int next_spline_fillet(const SplineData2D* first, const SplineData2D* second, int restart, double x, double y,
                       double r, SplineFillet2D* out) {
  if (!first || !second) return 0;
  ArcSolverState& st = S();
  int a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  zor2d::spans::span_range(*first, &a0, &a1);
  zor2d::spans::span_range(*second, &b0, &b1);
  int ka = restart ? a0 : st.fillet_first + 1;
  int kb = restart ? b0 : st.fillet_second;
  if (restart) st.fillet_first_start = a0;
  // The pairs run through the first spline's spans for each span of the second. A continued call
  // resumes one past the last pair found, and each later row starts again from the stored first
  // span.
  for (; kb < b1; ++kb, ka = st.fillet_first_start) {
    Span sb;
    if (!zor2d::spans::span_of(*second, kb, &sb)) break;
    for (; ka < a1; ++ka) {
      Span sa;
      if (!zor2d::spans::span_of(*first, ka, &sa)) break;
      // Two points on a circle of radius r are at most 2r apart, so growing one box by 2r is
      // enough to pass over distant pairs cheaply.
      if (!overlap(polygon_box(sa, 2 * r), polygon_box(sb, 0))) continue;
      // Every pair starts from the caller's point, not from where the previous pair ended, and
      // yields at most one fillet.
      Point2D p{x, y};
      double ta, tb;
      if (!fillet_centre_two_spans(sa, sb, r, &p, &ta, &tb)) continue;
      st.fillet_first = ka, st.fillet_second = kb;
      const Point2D fa = sa.at(ta), fb = sb.at(tb);
      *out = {p.x, p.y, fa.x, fa.y, ta + ka, fb.x, fb.y, tb + kb};
      return 1;
    }
  }
  return 0;
}
