// Inner control points of a spline through given knots.
#include "model/smooth_spline.h"

#include <vector>

#include "model/curve_eval.h"
#include "model/vec3.h"

using namespace zor::model;

namespace {

// Places the inner Bezier control points of a spline whose knots, every third point, stay fixed. A
// first pass gets a direction at each knot from the chords around it, a second sets the handles
// along it, and the ends are settled last, where a nonzero t0 or t1 overrides the rest. Knots
// supplies the neighbours beyond the ends that the first pass needs.
constexpr double kThird = 0.333333334;

bool is_zero(Point3d v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// Knot i of k + 1 knots, continued around the closing knot of a closed
// curve or extrapolated quadratically beyond the ends of an open one.
class Knots {
 public:
  Knots(const CurveRecord* c, int k, bool closed) : c_(c), k_(k), closed_(closed) {}
  Point3d operator[](int i) const {
    if (i >= 0 && i <= k_) return c_->points[3 * i];
    if (k_ < 2) {  // two knots: the line through them
      const Point3d q0 = at(0), q1 = at(1);
      return q0 + static_cast<double>(i) * (q1 - q0);
    }
    // The first and last knot coincide, so the count skips one of them: with k = 4, -1 is knot 3
    // and 5 is knot 1.
    if (closed_) return at(i < 0 ? k_ + i : i - k_);
    // Continues a parabola exactly: knots 0, 1, 4 give 4 + 3 * (0 - 1) = 1 here.
    if (i == -1) return at(2) + 3 * (at(0) - at(1));
    if (i == -2) return at(1) + 3 * ((*this)[-1] - at(0));
    if (i == k_ + 1) return at(k_ - 2) + 3 * (at(k_) - at(k_ - 1));
    return at(k_ - 1) + 3 * ((*this)[k_ + 1] - at(k_));
  }

 private:
  Point3d at(int i) const { return c_->points[3 * i]; }
  const CurveRecord* c_;
  int k_;
  bool closed_;
};

}  // namespace

extern "C" void bezier_spline_through_points(Point3d t0, Point3d t1, CurveRecord* c) {
  const int k = span_count(c);
  if (!c || k < 1) return;
  Point3d* P = c->points;
  if (k == 1) {
    if (len(t0) + len(t1) <= kZeroLength) return;
    P[1] = P[0] + kThird * t0;
    P[2] = P[3] - kThird * t1;
  }
  const bool closed = k >= 2 && len(P[3 * k] - P[0]) <= kZeroLength;
  const Knots Q(c, k, closed);
  std::vector<Point3d> tangents(k + 1);
  std::vector<double> chord_before(k + 1), chord_after(k + 1);
  for (int i = 0; i <= k; ++i) {
    const Point3d d1 = Q[i - 1] - Q[i - 2], d2 = Q[i] - Q[i - 1], d3 = Q[i + 1] - Q[i], d4 = Q[i + 2] - Q[i + 1];
    const Point3d e1 = vec3_unit(d1.x, d1.y, d1.z), e2 = vec3_unit(d2.x, d2.y, d2.z);
    const Point3d e3 = vec3_unit(d3.x, d3.y, d3.z), e4 = vec3_unit(d4.x, d4.y, d4.z);
    const double wa = len(vec3_cross(e1, e2)), wb = len(vec3_cross(e3, e4));
    Point3d T{0, 0, 0};
    // The weights are sines of the turns at the two neighbouring knots. With no turn at the one
    // before, wa = 0 and r = 0, so an inner knot takes d2 and the straight run stays straight.
    if (wa + wb != 0) {
      const double r = wa / (wa + wb);
      const bool end_knot = !closed && (i == 0 || i == k);
      T = end_knot ? (1 - r) * d3 + r * d2 : r * d3 + (1 - r) * d2;
    }
    tangents[i] = T;
    chord_before[i] = len(d2);
    chord_after[i] = len(d3);
  }
  for (int i = 0; i <= k; ++i) {
    const Point3d T = tangents[i];
    if (is_zero(T)) continue;
    const double tl = len(T);
    // Each handle is a third of its chord, whatever the length of T: a chord of 6 gives about 2.
    if (i > 0) P[3 * i - 1] = Q[i] - (chord_before[i] * kThird / tl) * T;
    if (i < k) P[3 * i + 1] = Q[i] + (chord_after[i] * kThird / tl) * T;
  }
  if (!closed) {
    P[1] = P[2] - kThird * (Q[1] - Q[0]);
    P[3 * k - 1] = P[3 * k - 2] + kThird * (Q[k] - Q[k - 1]);
  }
  if (!is_zero(t0)) P[1] = Q[0] + kThird * t0;
  if (!is_zero(t1)) P[3 * k - 1] = Q[k] - kThird * t1;
}
