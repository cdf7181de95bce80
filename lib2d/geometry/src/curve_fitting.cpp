// Curve fitting numerics of the drafting commands: points fitted by a
// tangent-continuous Bezier chain, control point tidying, the extension
// span, and arc length by second-order steps.
#include "lib2d/curve_fitting.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"
#include "platform/fault_injection.h"
#include "lib2d/messages2d.h"

namespace {

// Turns a row of points into a chain of cubic Bezier spans, straightens and aligns the control
// points of existing node lists, builds a span that prolongs a cubic past its end, and measures
// along splines. Fitting first collects the distinct points and their spacing, then grows one span
// at a time, each passing its end tangent to its successor. The length functions share span_speed
// and advance in steps sized by the tolerance. Spline tables hold three entries per span plus a
// closing point, so span k reads entries 3k to 3k+3, and a spline parameter is the span index plus
// a local value from 0 to 1.
constexpr double kZero = 1.1920928955078125e-7;  // 2^-23
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr int kNoMemory = 201;
constexpr int kInterrupted = 702;

struct V2 {
  double x, y;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(double k, V2 a) { return {k * a.x, k * a.y}; }
double Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
double Len(V2 a) { return std::hypot(a.x, a.y); }

// h[j] runs from p[j] to p[j+1], so h is one shorter than p; dropping repeats keeps near-zero
// divisors out of it.
struct Fit {
  std::vector<V2> p;    // the points, repeats dropped
  std::vector<double> h;  // chord lengths
};

// Derivative of the points at i along the chord-length spacing.
V2 ChordDerivative(const Fit& f, int i) {
  const int m = static_cast<int>(f.p.size());
  const std::vector<V2>& p = f.p;
  const std::vector<double>& h = f.h;
  // Two points give only a chord; its length does not matter, since UnitTangent normalizes the
  // result.
  if (m == 2) return p[1] - p[0];
  // The ends have neighbours on one side only, so the slope comes from the parabola through three
  // points: with spacings 1 and 1 the weights are -1.5, 2 and -0.5.
  if (i == 0) {
    const double h0 = h[0], h1 = h[1];
    return (-((2 * h0 + h1) / (h0 * (h0 + h1)))) * p[0] + ((h0 + h1) / (h0 * h1)) * p[1] -
           (h0 / (h1 * (h0 + h1))) * p[2];
  }
  if (i == m - 1) {
    const double a = h[i - 1], b = h[i - 2];
    return ((2 * a + b) / (a * (a + b))) * p[i] - ((a + b) / (a * b)) * p[i - 1] +
           (a / (b * (a + b))) * p[i - 2];
  }
  // The closer neighbour weighs more. With l = 1 and r = 3 the weights are 1/12, 2/3 and -3/4,
  // which add up to zero, so shifting all points changes nothing.
  const double l = h[i - 1], r = h[i];
  return (l / (r * (l + r))) * p[i + 1] + ((r - l) / (l * r)) * p[i] - (r / (l * (l + r))) * p[i - 1];
}

// Fails, leaving *t alone, where the path has no direction: a path from (0,0) to (1,0) and
// straight back has derivative zero at its middle point.
bool UnitTangent(const Fit& f, int i, V2* t) {
  const V2 d = ChordDerivative(f, i);
  const double len = Len(d);
  if (len < kZero) return false;
  *t = (1.0 / len) * d;
  return true;
}

V2 SpanValue(const V2 c[4], double t) {
  return {bezier_value(t, c[0].x, c[1].x, c[2].x, c[3].x), bezier_value(t, c[0].y, c[1].y, c[2].y, c[3].y)};
}

V2 SpanDerivative(const V2 c[4], double t) {
  double dx = 0, dy = 0;
  bezier_value_deriv(t, c[0].x, c[1].x, c[2].x, c[3].x, &dx);
  bezier_value_deriv(t, c[0].y, c[1].y, c[2].y, c[3].y, &dy);
  return {dx, dy};
}

// Newton search of the foot of q on the span from t.
double SpanFoot(const V2 c[4], V2 q, double t) {
  for (int k = 0; k < 32; ++k) {
    const V2 d = SpanDerivative(c, t);
    const double d2 = Dot(d, d);
    // The offset from curve to q is projected on the derivative, which needs no second derivative.
    // Where the derivative vanishes the division is impossible, so half the parameter range is
    // tried instead.
    const double step = d2 < kZero ? 0.5 : Dot(q - SpanValue(c, t), d) / d2;
    // Clamping makes a foot beyond the span settle on its end: the next step is cut back to the
    // same t and the loop finishes.
    const double next = std::fmin(1.0, std::fmax(0.0, t + step));
    const bool done = std::fabs(next - t) <= kZero;
    t = next;
    if (done) break;
  }
  return t;
}

struct Span {
  V2 c[4];
  int end;
};

double ChordBetween(const Fit& f, int s, int e) {
  double L = 0;
  for (int j = s; j < e; ++j) L += f.h[j];
  return L;
}

// The tangent lengths of the span s..e that fit its interior points best.
void TangentLengths(const Fit& f, int s, int e, V2 t0, V2 t1, double L, double* a1, double* a2) {
  *a1 = *a2 = 0.4 * L;
  // With no interior points there is nothing to fit, so both lengths stay at 0.4 of the chord, as
  // they do below when the equations are singular.
  if (e == s + 1) return;
  const V2 P0 = f.p[s], P3 = f.p[e];
  double m11 = 0, m12 = 0, m22 = 0, r1 = 0, r2 = 0, run = 0;
  for (int j = s + 1; j < e; ++j) {
    run += f.h[j - 1];
    const double u = run / L, w = 1 - u;
    const double b0 = w * w * w, b1 = 3 * w * w * u, b2 = 3 * w * u * u, b3 = u * u * u;
    // Least squares in the two unknown lengths: A1 and A2 are how far the curve moves at u per
    // unit of each. A2 is negative because the second control point lies back from P3 against t1.
    // R is what remains of the point once both lengths are zero.
    const V2 A1 = b1 * t0, A2 = (-b2) * t1;
    const V2 R = f.p[j] - ((b0 + b1) * P0 + (b2 + b3) * P3);
    m11 += Dot(A1, A1);
    m12 += Dot(A1, A2);
    m22 += Dot(A2, A2);
    r1 += Dot(A1, R);
    r2 += Dot(A2, R);
  }
  // Cramer's rule on the symmetric 2 by 2 system. The absolute values below keep both control
  // points on the forward side of their tangents.
  const double det = m11 * m22 - m12 * m12;
  if (std::fabs(det) < kZero) return;
  *a1 = std::fabs((r1 * m22 - r2 * m12) / det);
  *a2 = std::fabs((m11 * r2 - m12 * r1) / det);
}

// The span s..e with the best tangent lengths; false when the end
// tangent degenerates. `sane` tells whether the tangents stay within
// twice the chord.
bool MakeSpan(const Fit& f, int s, int e, V2 t0, Span* span, V2* t1, bool* sane) {
  // The end tangent comes from the points, not from the fitted curve, so the next span can start
  // with the same one and join smoothly.
  if (!UnitTangent(f, e, t1)) return false;
  const double L = ChordBetween(f, s, e);
  double a1, a2;
  TangentLengths(f, s, e, t0, *t1, L, &a1, &a2);
  span->c[0] = f.p[s];
  span->c[1] = f.p[s] + a1 * t0;
  span->c[2] = f.p[e] - a2 * *t1;
  span->c[3] = f.p[e];
  span->end = e;
  *sane = a1 + a2 <= 2 * L;
  return true;
}

bool WithinTolerance(const Fit& f, const Span& span, int s, double tolerance) {
  const double L = ChordBetween(f, s, span.end);
  double run = 0;
  // The end points lie on the span by construction, so only interior ones are tested, each against
  // its nearest foot, searched from its share of the chord length.
  for (int j = s + 1; j < span.end; ++j) {
    run += f.h[j - 1];
    const double t = SpanFoot(span.c, f.p[j], run / L);
    if (Len(f.p[j] - SpanValue(span.c, t)) > tolerance) return false;
  }
  return true;
}

// The longest span from s that stays within the tolerance, the end index
// growing from e. False when a tangent degenerates.
bool FitSpan(const Fit& f, int s, int e, V2 t0, double tolerance, Span* span, V2* t1) {
  const int last = static_cast<int>(f.p.size()) - 1;
  bool sane = true;
  for (;;) {
    if (!MakeSpan(f, s, e, t0, span, t1, &sane)) return false;
    // Neighbouring points have no interior point to miss, so this span is accepted without a test.
    // It also guarantees that e - 1 below stays beyond s.
    if (e == s + 1) return true;
    // The failed attempt has overwritten span and t1, so the previous end is fitted again: if e =
    // 3 passed and e = 4 fails, the result is rebuilt for 3.
    if (!sane || !WithinTolerance(f, *span, s, tolerance))
      return MakeSpan(f, s, e - 1, t0, span, t1, &sane);
    if (e == last) return true;
    ++e;
  }
}

bool DropRepeats(const double* x, const double* y, int count, Fit* f) {
  try {
    for (int i = 0; i < count; ++i) {
      const V2 q{x[i], y[i]};
      // The comparison is with the last point kept, not the last one read, so tiny steps add up
      // until one counts. Only consecutive repeats go; a closed path keeps its final point.
      if (!f->p.empty() && Len(q - f->p.back()) < kZero) continue;
      // The length must be pushed before the point, while back() is still the previous one.
      if (!f->p.empty()) f->h.push_back(Len(q - f->p.back()));
      f->p.push_back(q);
    }
    return !plat::fault::fails(plat::fault::Point::allocation);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Turn angle at v from the direction towards a to the direction towards
// b, in [-pi, pi].
double TurnAngle(V2 v, V2 a, V2 b) {
  // A control point sitting on its node has no direction and counts as no turn, so
  // straighten_flat_spans sees it as flat.
  if (Len(b - v) <= 2.220446049250313e-16) return 0.0;
  // The difference of two atan2 values can leave the range: 3.0 - (-3.0) = 6.0 is brought back to
  // about -0.283.
  double d = std::atan2(b.y - v.y, b.x - v.x) - std::atan2(a.y - v.y, a.x - v.x);
  while (d > kPi) d -= kTwoPi;
  while (d < -kPi) d += kTwoPi;
  return d;
}

// Moves c onto the line through n along dir when within `reach` of it.
void SnapToLine(V2 n, V2 dir, double reach, double* cx, double* cy) {
  // Too short a direction defines no line, and the point stays where it is.
  const double len = Len(dir);
  if (len < kZero) return;
  const V2 u = (1.0 / len) * dir;
  const V2 c{*cx, *cy};
  const V2 foot = n + Dot(c - n, u) * u;
  if (Len(c - foot) <= reach) {
    *cx = foot.x;
    *cy = foot.y;
  }
}

// Second-order arc-length steps along a spline: `visit` is told the
// running length after each step with the span, local parameter and
// speed there; it returns true to stop.
template <class Visit>
void WalkSpline(const double* x, const double* y, double start, double end, double tolerance,
                Visit visit) {
  int span = static_cast<int>(std::floor(start));
  double t = start - span;
  double length = 0;
  // An end on a whole number belongs to the span before it: end = 2.0 gives last span 1, so the
  // table is not read past its closing point.
  const int lastSpan = static_cast<int>(std::ceil(end)) - 1;
  for (; span <= lastSpan; ++span, t = 0) {
    const double xs[4] = {x[3 * span], x[3 * span + 1], x[3 * span + 2], x[3 * span + 3]};
    const double ys[4] = {y[3 * span], y[3 * span + 1], y[3 * span + 2], y[3 * span + 3]};
    const double stop = std::fmin(1.0, end - span);
    double speed, rate;
    span_speed(xs, ys, t, &speed, &rate);
    while (t < stop) {
      // The step is chosen so that its second-order part, h * h * |rate| / 2, equals the
      // tolerance: tolerance 0.0002 and rate 4 give h = 0.01. With a negligible rate one step
      // covers the rest of the span. The tolerance must be positive, or t would not advance.
      double h = std::fabs(rate) > kZero ? std::sqrt(2 * tolerance / std::fabs(rate)) : stop - t;
      if (t + h > stop) h = stop - t;
      length += h * (h * rate / 2 + speed);
      t += h;
      span_speed(xs, ys, t, &speed, &rate);
      if (visit(length, span, t, speed)) return;
    }
  }
}

}  // namespace

// On success *count changes from the number of points to the number of spans, and the caller owns
// two malloc'ed tables of 3 * spans + 1 entries. On failure the outputs are null and *count is
// untouched.
int fit_bezier_spline(const double* x, const double* y, int* count, double tolerance,
                      double** out_x, double** out_y) {
  *out_x = *out_y = nullptr;
  Fit f;
  if (!DropRepeats(x, y, *count, &f)) {
    error_message2d(kNoMemory);
    return 0;
  }
  const int m = static_cast<int>(f.p.size());
  V2 t0;
  if (m < 2 || !UnitTangent(f, 0, &t0)) return 0;
  std::vector<Span> spans;
  int s = 0;
  int e = m == 2 ? 1 : 2;
  try {
    while (s < m - 1) {
      if (zor_esc_hit()) {
        error_message2d(kInterrupted);
        // Spans already finished are kept and returned as a shorter spline; a tangent that
        // degenerates later on ends the loop the same way.
        break;
      }
      Span span;
      V2 t1;
      if (!FitSpan(f, s, e, t0, tolerance, &span, &t1)) break;
      spans.push_back(span);
      // Handing over the end tangent is what makes the chain tangent-continuous.
      t0 = t1;
      s = span.end;
      // Trying two points ahead gives the new span an interior point to fit, unless only one point
      // is left.
      e = s + 2 <= m - 1 ? s + 2 : s + 1;
    }
  } catch (const std::bad_alloc&) {
    error_message2d(kNoMemory);
    return 0;
  }
  if (spans.empty()) return 0;
  const size_t n = spans.size();
  // Neighbouring spans share a point, so three are stored per span and the last end is added once:
  // 3 spans need 10 entries.
  double* ox = static_cast<double*>(std::malloc((3 * n + 1) * sizeof(double)));
  double* oy = static_cast<double*>(std::malloc((3 * n + 1) * sizeof(double)));
  if (!ox || !oy || plat::fault::fails(plat::fault::Point::allocation)) {
    std::free(ox);
    std::free(oy);
    error_message2d(kNoMemory);
    return 0;
  }
  for (size_t k = 0; k < n; ++k)
    for (int j = 0; j < 3; ++j) {
      ox[3 * k + j] = spans[k].c[j].x;
      oy[3 * k + j] = spans[k].c[j].y;
    }
  ox[3 * n] = spans.back().c[3].x;
  oy[3 * n] = spans.back().c[3].y;
  *out_x = ox;
  *out_y = oy;
  *count = static_cast<int>(n);
  return 1;
}

void straighten_flat_spans(SplineData2D* spline) {
  if (!spline) return;
  bool reflected = false;
  constexpr double kFlat = 0.00001;
  for (SplineNode2D* p = spline->nodes; p && p->next; p = p->next) {
    SplineNode2D* q = p->next;
    const V2 P{p->x, p->y}, Q{q->x, q->y};
    // After a straightened span, p's outgoing side is judged as the smooth continuation of its new
    // incoming control point. G serves the test only and is not stored.
    const V2 G = reflected ? P + 0.3 * (P - V2{p->in_x, p->in_y}) : V2{p->out_x, p->out_y};
    V2 qin{q->in_x, q->in_y};
    if (SplineNode2D* r = q->next) {
      const V2 R{r->x, r->y};
      // If the following span is itself flat, q's incoming side is judged as the extension of that
      // line back through q.
      if (std::fabs(TurnAngle(Q, R, V2{q->out_x, q->out_y})) <= kFlat ||
          std::fabs(TurnAngle(R, Q, V2{r->in_x, r->in_y})) <= kFlat)
        qin = Q - 0.3 * (R - Q);
    }
    // One flat end is enough. The span then becomes a line with control points at 0.3 and 0.7:
    // from (0,0) to (10,0) they are (3,0) and (7,0).
    if (std::fabs(TurnAngle(P, Q, G)) <= kFlat || std::fabs(TurnAngle(Q, P, qin)) <= kFlat) {
      p->out_x = 0.7 * P.x + 0.3 * Q.x;
      p->out_y = 0.7 * P.y + 0.3 * Q.y;
      q->in_x = 0.3 * P.x + 0.7 * Q.x;
      q->in_y = 0.3 * P.y + 0.7 * Q.y;
      reflected = true;
    }
  }
}

void snap_smooth_nodes(SplineData2D* spline) {
  if (!spline || !spline->nodes) return;
  const double reach = 1.5 * get_Zor_epsilon_2d();
  SplineNode2D* first = spline->nodes;
  SplineNode2D* last = first;
  for (SplineNode2D* prev = nullptr, *n = first; n; prev = n, n = n->next) {
    last = n;
    if (!prev || !n->next) continue;
    // The direction is taken once, before either control point moves, so both are projected on the
    // same line. At a real corner they lie farther off than reach and stay put.
    const V2 dir{n->out_x - n->in_x, n->out_y - n->in_y};
    SnapToLine({n->x, n->y}, dir, reach, &n->in_x, &n->in_y);
    SnapToLine({n->x, n->y}, dir, reach, &n->out_x, &n->out_y);
  }
  // Coinciding end nodes form a closed curve, so the last incoming and first outgoing control
  // points are treated as those of one node.
  if (last != first && Len(V2{last->x - first->x, last->y - first->y}) < get_Zor_epsilon_2d()) {
    const V2 dir{first->out_x - last->in_x, first->out_y - last->in_y};
    SnapToLine({last->x, last->y}, dir, reach, &last->in_x, &last->in_y);
    SnapToLine({first->x, first->y}, dir, reach, &first->out_x, &first->out_y);
  }
}

void extension_span(const double x[4], const double y[4], double L, double ox[4], double oy[4]) {
  const V2 P1{x[1], y[1]}, P2{x[2], y[2]}, P3{x[3], y[3]}, P0{x[0], y[0]};
  V2 Q1, Q2, Q3;
  const double leg = Len(P3 - P2);
  // The end tangent is usable only if the last leg is large enough to register beside 1.0.
  if (1.0 + leg != 1.0) {
    Q1 = P3 + (L / 3) * ((1.0 / leg) * (P3 - P2));
    const double S = Dot(P1 - P0, P1 - P0) + Dot(P2 - P1, P2 - P1) + Dot(P3 - P2, P3 - P2);
    // The straight continuation is bent by the second difference at the old end, scaled by L
    // squared over the summed squares of the old legs, so the curve goes on bending the same way.
    Q2 = 2.0 * Q1 - P3 + (L * L / S) * (P1 + P3 - 2.0 * P2);
    // Q1 uses up L / 3, and c lays the remaining two thirds along Q1 to Q2. With Q2 then moved to
    // the middle, the control polygon is L long.
    const double c = (L - Len(Q1 - P3)) / Len(Q2 - Q1);
    Q3 = Q1 + c * (Q2 - Q1);
    Q2 = 0.5 * (Q1 + Q3);
  } else {
    const V2 d = (1.0 / Len(P3 - P1)) * (P3 - P1);
    Q1 = P3 + (L / 3) * d;
    Q2 = 2.0 * Q1 - P3;
    Q3 = 2.0 * Q2 - Q1;
  }
  const V2 out[4] = {P3, Q1, Q2, Q3};
  for (int i = 0; i < 4; ++i) {
    ox[i] = out[i].x;
    oy[i] = out[i].y;
  }
}

// Where the speed is below kZero the rate is set to 1000 instead of dividing by it, which forces
// short steps: tolerance 0.0005 gives h = 0.001.
void span_speed(const double x[4], const double y[4], double t, double* speed, double* rate) {
  const V2 c[4] = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}, {x[3], y[3]}};
  const V2 d1 = SpanDerivative(c, t);
  // Second derivative of the cubic.
  const double w = 1 - t;
  const V2 d2 = 6.0 * (w * (c[2] - 2.0 * c[1] + c[0]) + t * (c[3] - 2.0 * c[2] + c[1]));
  *speed = Len(d1);
  *rate = *speed < kZero ? 1000.0 : Dot(d1, d2) / (3 * *speed);
}

double span_length(const double x[4], const double y[4], double a, double b, double tolerance) {
  if (a >= b) {
    const double d = b - a;
    return d * (d / 2 + 1);
  }
  // With h = 0 the first pass adds nothing and only evaluates speed and rate at a.
  double speed = 1, rate = 1, length = 0, h = 0;
  do {
    length += h * (h * rate / 2 + speed);
    a += h;
    span_speed(x, y, a, &speed, &rate);
    h = std::fabs(rate) > kZero ? std::sqrt(2 * tolerance / std::fabs(rate)) : b - a;
  } while (std::fabs(rate) > kZero && a + h < b);
  // The loop stops before a step that would reach b, so one last step with the latest speed and
  // rate covers the remainder.
  const double d = b - a;
  return length + d * (d * rate / 2 + speed);
}

void divide_spline_by_length(const double* x, const double* y, double total, double* params,
                             int count, double start, double end, double tolerance) {
  if (count < 1) return;
  // The ends are set directly, so rounding in the summed length cannot shift them.
  params[0] = start;
  if (count < 2) return;
  params[count - 1] = end;
  const double part = total / (count - 1);
  int next = 1;
  WalkSpline(x, y, start, end, tolerance, [&](double length, int span, double t, double speed) {
    // One long step can pass several marks. If it ends at t = 1 with length 10 and speed 10, marks
    // 2.5, 5 and 7.5 step back to 0.25, 0.5 and 0.75.
    while (next < count - 1 && length >= part * next) {
      const double over = length - part * next;
      params[next++] = span + t - (std::fabs(speed) > kZero ? over / speed : 0.0);
    }
    return next >= count - 1;
  });
}

int spline_point_at_length(const double* x, const double* y, double length, double* param,
                           double* px, double* py, double start, double end, double tolerance) {
  int found = 0;
  WalkSpline(x, y, start, end, tolerance, [&](double run, int span, double t, double speed) {
    // The walk has to pass the wanted length, so a length equal to the whole run finds nothing;
    // the function then returns 0 and leaves its outputs alone.
    if (run <= length) return false;
    double local = t - (std::fabs(speed) > kZero ? (run - length) / speed : 0.0);
    if (span + local > end - kZero) local = end - span;
    // Values next to a joint are snapped onto it, and a step back past the span's start is held at
    // 0.
    if (local > 0.9999999) local = 1.0;
    if (local < kZero) local = 0.0;
    *px = bezier_value(local, x[3 * span], x[3 * span + 1], x[3 * span + 2], x[3 * span + 3]);
    *py = bezier_value(local, y[3 * span], y[3 * span + 1], y[3 * span + 2], y[3 * span + 3]);
    *param = span + local;
    found = 1;
    return true;
  });
  return found;
}
