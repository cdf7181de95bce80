// The small geometry of the drawing commands: lines and linear systems,
// whether a point lies within a segment or an arc, a quadratic's roots,
// the corner ends and chamfer points of two elements, the cost of the
// next marker and the points of a curve given by formulas.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/settings2d.h"
#include "utils/calculator.h"
#include "../solvers/solver_math2d.h"

using namespace zor2d::solver;

// Solves the small numeric questions behind the drawing commands, without drawing or storing any
// element. Results come back through pointers, and the return value tells whether they hold: a
// count of roots, 0 or 1, a bool, or a message number where 0 means success. The line intersection
// rests on the 2x2 solver, and the chamfer points rest on the choice of the nearest ends. Only the
// formula sampling touches shared state, the calculator's variable t, and it switches that off
// again on leaving.
int solve_quadratic(double a, double b, double c, double roots[2]) {
  constexpr double kBound = 3.4028234663852886e38;
  auto in_range = [](double v) { return std::isfinite(v) && std::fabs(v) <= kBound; };
  const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
  if (scale == 0) return 0;
  // The leading coefficient is weighed against the largest one, so a = 1e-20, b = 2, c = -4 counts
  // as linear and gives the single root 2.
  if (std::fabs(a) <= 1e-14 * scale) {
    if (b == 0) return 0;
    roots[0] = -c / b;
    return in_range(roots[0]) ? 1 : 0;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) {
    // A tangency rounded to a slightly negative discriminant counts once.
    if (disc < -1e-12 * b * b - 1e-24) return 0;
    disc = 0;
  }
  // Adding the root with the sign of b avoids cancellation; the other root follows from c / q. For
  // 1, -3, 2: disc = 1, q = 2, the roots are 2 and 1, and the swap puts them in ascending order.
  const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
  double r1 = q / a, r2 = q != 0 ? c / q : r1;
  if (r1 > r2) std::swap(r1, r2);
  int n = 0;
  if (in_range(r1)) roots[n++] = r1;
  if (disc > 0 && in_range(r2)) roots[n++] = r2;
  return n;
}

int SolveLinear2x2(double a11, double a12, double a21, double a22, double b1, double b2, double* x, double* y) {
  const double d = a11 * a22 - a12 * a21;
  // Nearly parallel rows: x and y stay unwritten, so the caller must look at the result first.
  if (std::fabs(d) < kEps) return 0;
  *x = (b1 * a22 - a12 * b2) / d;
  *y = (a11 * b2 - a21 * b1) / d;
  return 1;
}

// Both lines are unbounded, since s and t are not limited. (0,0)-(2,0) and (1,1)-(1,2) give s =
// 0.5 and the point (1,0), which lies outside the second segment.
int IntersectLines2D(const Point2D& a1, const Point2D& a2, const Point2D& b1, const Point2D& b2, Point2D* out) {
  const Point2D u = sub(a2, a1), v = sub(b2, b1);
  double s, t;
  if (!SolveLinear2x2(u.x, -v.x, u.y, -v.y, b1.x - a1.x, b1.y - a1.y, &s, &t)) return 0;
  *out = along(a1, u, s);
  return 1;
}

bool PointWithinSegment2D(const Point2D& s, const Point2D& e, const Point2D& p) {
  const double tol = get_Zor_epsilon_2d();
  if (near_both(p, s, tol) || near_both(p, e, tol)) return true;
  const Point2D a = sub(s, p), b = sub(e, p);
  const double la = len(a), lb = len(b);
  if (la < kEps || lb < kEps) return true;
  // Seen from a point between the ends, they lie in opposite directions. The limit is an angle,
  // about 0.8 degrees off straight, so halfway along a segment of length 100 a point may lie some
  // 0.35 aside.
  return dot(a, b) / (la * lb) < -0.9999;
}

bool PointWithinArc2D(const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& p) {
  const double tol = get_Zor_epsilon_2d();
  if (near_both(p, s, tol) || near_both(p, e, tol)) return true;
  const Point2D chord = sub(e, s);
  // Expects p on the arc's circle and only asks whether it lies on the same side of the chord as
  // m.
  return cross(chord, sub(m, s)) * cross(chord, sub(p, s)) > 0;
}

Point2D ToLocalFrame2D(const Point2D& origin, const Point2D& axis, const Point2D& p) {
  const double l = len(axis);
  // The length of the axis does not matter; a zero axis falls back to the drawing's x direction.
  const Point2D u = l > 0 ? mul(axis, 1 / l) : Point2D{1, 0};
  const Point2D d = sub(p, origin);
  return {dot(d, u), cross(u, d)};
}

// The sum of both radius vectors halves the angle between them, which gives the middle of the
// shorter arc.
Point2D ArcMidPoint2D(const Point2D& c, const Point2D& a, const Point2D& b, double r) {
  Point2D v = add(sub(a, c), sub(b, c));
  double l = len(v);
  // On a half circle the vectors cancel out, so a perpendicular picks one of the two possible
  // middles.
  if (l < kEps) {
    v = perp(sub(a, c));
    l = len(v);
    if (l < kEps) return a;
  }
  return along(c, v, r / l);
}

int corner_ends2d(const Element2D* a, const Element2D* b) {
  const DetailPoint* ea[2] = {a->start, a->end};
  const DetailPoint* eb[2] = {b->start, b->end};
  int best = 0;
  double best_d = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double d = std::hypot(ea[i]->x - eb[j]->x, ea[i]->y - eb[j]->y);
      // Bit 0 stands for the end of a, bit 1 for the end of b: 1 means a's end meets b's start. On
      // a tie the earlier pair stays.
      if ((i == 0 && j == 0) || d < best_d) best_d = d, best = i | (j << 1);
    }
  return best;
}

namespace {
// The point `d` along the element from its start (from_end false) or its end.
bool point_from_end(const Element2D* e, bool from_end, double d, Point2D* p) {
  const double length = contour_length(e);
  // With length 10 and d = 3 this is 3 from the start or 7 when counted from the end.
  const double at = from_end ? length - d : d;
  if (at < -kEps || at > length + kEps) return false;
  return point_at_length(e, std::clamp(at, 0.0, length), &p->x, &p->y) == 1;
}
}  // namespace

bool chamfer_points2d(const Element2D* a, const Element2D* b, double d1, double d2, Point2D* pa, Point2D* pb) {
  const int corner = corner_ends2d(a, b);
  return point_from_end(a, corner & 1, d1, pa) && point_from_end(b, corner & 2, d2, pb);
}

// The distance is weighted by the turn from the direction (dx, dy): a marker 10 away costs 10
// straight ahead, 20 square to it and 30 straight behind.
double marker_cost2d(const Point2D& from, double dx, double dy, const Point2D& to) {
  const Point2D v = sub(to, from);
  const double d = len(v), l = std::hypot(dx, dy);
  if (d < kEps || l < kEps) return d;
  const double c = dot(v, {dx, dy}) / (d * l), s = std::fabs(cross({dx, dy}, v)) / (d * l);
  return d * (1 + (c >= 0 ? s : 2 - s));
}

namespace {
// The value of one formula at the calculator's t; false when it is no
// valid expression as a whole.
bool evaluate(const std::string& formula, double* value) {
  const int used = EvalExpression(formula.c_str(), value);
  if (used <= 0) return false;
  // Only blanks may follow the part the calculator used, otherwise a formula with a leftover tail
  // would pass.
  for (size_t i = static_cast<size_t>(used); i < formula.size(); ++i)
    if (!std::isspace(static_cast<unsigned char>(formula[i]))) return false;
  return std::isfinite(*value);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The calculator takes t as a variable only for the length of a sampling.
struct TestCurveScope {
  TestCurveScope() { SetTestCurveOption(1); }
  ~TestCurveScope() { SetTestCurveOption(0); }
};
}  // namespace

int sample_formula_curve(double from, double to, double step, const std::string& x_formula,
                         const std::string& y_formula, std::vector<Point2D>* out) {
  out->clear();
  if (std::fabs(step) < kEps) return 713;
  if ((to - from) * step < 0) return kMsgStepSign2D;
  const double steps = std::floor(std::fabs((to - from) / step));
  if (steps < 1) return kMsgFitNoSpan2D;
  // The step is stretched to fit the range: 0 to 1 by 0.3 becomes three steps of 1/3, so four
  // samples.
  step = (to - from) / steps;
  const std::string fx = lower(x_formula), fy = lower(y_formula);
  TestCurveScope scope;
  for (double i = 0; i <= steps; ++i) {
    // The last sample takes `to` itself, free of the rounding in from + i * step.
    const double t = i == steps ? to : from + i * step;
    SetTestCurveRange(t);
    Point2D p;
    if (!evaluate(fx, &p.x) || !evaluate(fy, &p.y)) {
      out->clear();
      return kMsgFormulaNoPoint2D;
    }
    // Successive samples that coincide are stored once, so success can still leave a single point.
    if (out->empty() || dist(out->back(), p) > kEps) out->push_back(p);
  }
  return 0;
}
