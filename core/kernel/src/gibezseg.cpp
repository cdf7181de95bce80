/*
 * Holds a cubic Bezier segment as four hull points over the parameter range [0,1] and evaluates,
 * cuts and measures it. The evaluators are weighted sums of the hull points made by combine;
 * derivs and the single-result methods end in the same helpers. A length is kept beside the
 * points, so init, set_hull, set_power_basis and sub_segment call reset_length once they have
 * written. A failed check only reports and the call goes on, which is why hull and set_hull test
 * the index a second time.
 */
#include "kernel/gibezseg.h"

#include <new>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "GIBEZSEG";
constexpr const char* kNotInit = "Bezie segment must be initialized before use";

// a*p0 + b*p1 + c*p2 + d*p3, summed in the order of the hull.
Vector3 combine(double a, const Vector3& p0, double b, const Vector3& p1, double c,
                const Vector3& p2, double d, const Vector3& p3) {
  double v0[3], v1[3], v2[3], v3[3];
  p0.get(v0); p1.get(v1); p2.get(v2); p3.get(v3);
  return Vector3(a * v0[0] + b * v1[0] + c * v2[0] + d * v3[0],
                 a * v0[1] + b * v1[1] + c * v2[1] + d * v3[1],
                 a * v0[2] + b * v1[2] + c * v2[2] + d * v3[2]);
}
}  // namespace

GI_IMPLEMENT_CLASS(giBezSeg, giCurve)

giBezSeg::giBezSeg(const Vector3 hull[4]) { init(hull); }

giBezSeg::giBezSeg(const double x[4], const double y[4], const double z[4], double h) {
  set_power_basis(x, y, z, h);
}

giBezSeg::giBezSeg(const giBezSeg& other) : giCurve() {
  for (int i = 0; i < 4; ++i) hull_[i] = other.hull_[i];
  the_length = other.the_length;
}

giBezSeg& giBezSeg::operator=(const giBezSeg& other) {
  for (int i = 0; i < 4; ++i) hull_[i] = other.hull_[i];
  the_length = other.the_length;
  return *this;
}

giBezSeg::~giBezSeg() {
  for (Vector3& p : hull_) p.invalidate();
}

void giBezSeg::check_init() const { GI_CHECK(is_valid(), kNotInit); }

void giBezSeg::init(const Vector3 hull[4]) {
  for (int i = 0; i < 4; ++i) {
    GI_CHECK(!hull[i].is_invalid(), "Use invalid vectors to initialize polyline");
    hull_[i] = hull[i];
  }
  reset_length();
}

Vector3& giBezSeg::hull(int i) {
  GI_CHECK(i >= 0 && i <= 3, "invalid argument | Wrong hull index");
  check_init();
  // A wrong index has been reported by now; the last point stands in so that the reference stays
  // inside the array.
  return hull_[(i >= 0 && i <= 3) ? i : 3];
}

const Vector3& giBezSeg::hull(int i) const {
  GI_CHECK(i >= 0 && i <= 3, "invalid argument | Wrong hull index");
  check_init();
  return hull_[(i >= 0 && i <= 3) ? i : 3];
}

// Does not ask for a valid segment, because callers fill a fresh one point by point and the other
// points may still be unset.
void giBezSeg::set_hull(int i, const Vector3& p) {
  GI_CHECK(i >= 0 && i <= 3, "invalid argument | Wrong hull index");
  GI_CHECK(!p.is_invalid(), "invalid argument | invalid point");
  if (i < 0 || i > 3) return;  // no such hull point to write
  hull_[i] = p;
  reset_length();
}

// The coefficients belong to powers of a parameter running over [0,h]; multiplying the k-th by h^k
// moves the range to [0,1] before the change to hull points. For x = {1,2,0,0} and h = 3 the
// scaled values are 1, 6, 0, 0 and the hull x values 1, 3, 5, 7.
void giBezSeg::set_power_basis(const double x[4], const double y[4], const double z[4], double h) {
  GI_CHECK(x && y && z, "invalid argument | zero ptr");
  if (!x || !y || !z) return;
  double a[4][3];
  double hk = 1.0;
  for (int k = 0; k < 4; ++k) {
    a[k][0] = hk * x[k];
    a[k][1] = hk * y[k];
    a[k][2] = hk * z[k];
    hk *= h;
  }
  double p[4][3];
  for (int c = 0; c < 3; ++c) {
    p[0][c] = a[0][c];
    p[1][c] = a[0][c] + a[1][c] / 3.0;
    p[2][c] = a[0][c] + (2.0 * a[1][c] + a[2][c]) / 3.0;
    p[3][c] = a[0][c] + a[1][c] + a[2][c] + a[3][c];
  }
  for (int i = 0; i < 4; ++i) hull_[i] = Vector3(p[i][0], p[i][1], p[i][2]);
  reset_length();
}

// The Bernstein forms shared by value/deriv1/deriv2 and derivs, so that
// their results agree bit for bit.
Vector3 giBezSeg::point_at(double u) const {
  double s = 1.0 - u;
  return combine(s * s * s, hull_[0], 3.0 * u * s * s, hull_[1], 3.0 * u * u * s, hull_[2],
                 u * u * u, hull_[3]);
}

// The weights sum to zero. At u = 0 they are -1, 1, 0, 0, so the result is three times the first
// leg.
Vector3 giBezSeg::deriv1_at(double u) const {
  double s = 1.0 - u;
  Vector3 d = combine(-s * s, hull_[0], s * s - 2.0 * u * s, hull_[1], 2.0 * u * s - u * u,
                      hull_[2], u * u, hull_[3]);
  d *= 3.0;
  return d;
}

Vector3 giBezSeg::deriv2_at(double u) const {
  double s = 1.0 - u;
  Vector3 d = combine(s, hull_[0], u - 2.0 * s, hull_[1], s - 2.0 * u, hull_[2], u, hull_[3]);
  d *= 6.0;
  return d;
}

// Goes through derivs, as eval_f1 in the closest point search compares the two results exactly and
// reports any difference.
Vector3 giBezSeg::value(double u) const {
  check_init();
  GI_CHECK(u >= 0.0 && u <= 1.0, "invalid argument | giBezSeg::value - parameter not within [0,1]");
  Vector3 out[1];
  derivs(out, 0, u);
  return out[0];
}

Vector3 giBezSeg::deriv1(double u) const {
  check_init();
  GI_CHECK(u >= 0.0 && u <= 1.0, "invalid argument | giBezSeg::deriv1 - parameter not within [0,1]");
  return deriv1_at(u);
}

Vector3 giBezSeg::deriv2(double u) const {
  check_init();
  GI_CHECK(u >= 0.0 && u <= 1.0, "invalid argument | giBezSeg::deriv2 - parameter not within [0,1]");
  return deriv2_at(u);
}

// out needs room for order + 1 vectors. The third derivative of a cubic is constant, and the
// higher ones are filled with zero.
void giBezSeg::derivs(Vector3 out[], int order, double u) const {
  GI_CHECK(order >= 0, "invalid argument | order negative?");
  GI_CHECK(u >= 0.0 && u <= 1.0, "invalid argument | giBezSeg::deriv2 - parameter not within [0,1]");
  check_init();
  if (!out) return;
  out[0] = point_at(u);
  if (order >= 1) out[1] = deriv1_at(u);
  if (order >= 2) out[2] = deriv2_at(u);
  if (order >= 3) {
    out[3] = combine(-1.0, hull_[0], 3.0, hull_[1], -3.0, hull_[2], 1.0, hull_[3]);
    out[3] *= 6.0;
  }
  for (int k = 4; k <= order; ++k) out[k] = Vector3(0.0, 0.0, 0.0);
}

Vector3 giBezSeg::tangent(double u) const {
  GI_CHECK(u >= 0.0 && u <= 1.0, "invalid argument | parameter not within [0,1]");
  check_init();
  Vector3 d = deriv1(u);
  if (d.dot(d) == 0.0) {
    // A zero derivative at an end means that the end point and its neighbour coincide; the curve
    // then leaves or arrives along the line to the next hull point. Inside the range there is no
    // such rule, so that case is reported. If the replacement is zero too, the chord is tried.
    if (u == 0.0) {
      d = hull_[2] - hull_[0];
    } else if (u == 1.0) {
      d = hull_[3] - hull_[1];
    } else {
      GI_FAIL("tangent undefined");
      d = hull_[3] - hull_[1];
    }
    if (d.dot(d) == 0.0) {
      d = hull_[3] - hull_[0];
      GI_CHECK(d.dot(d) != 0.0, "tangent undefined");
    }
  }
  d.normalize();
  return d;
}

// A cubic is fixed by its end points and end derivatives, so the cut is exact up to rounding. An
// end leg is a third of the derivative in the new parameter: for t0 = 0 and t1 = 0.5, k is 1/6.
// With t0 above t1 the piece runs backwards. The results are read before out is written, so out
// may be this segment.
void giBezSeg::sub_segment(giBezSeg& out, double t0, double t1) const {
  GI_CHECK(t0 >= 0.0 && t0 <= 1.0, "invalid argument | parameter not within range");
  GI_CHECK(t1 >= 0.0 && t1 <= 1.0, "invalid argument | parameter not within range");
  check_init();
  double k = (t1 - t0) / 3.0;
  Vector3 p0 = value(t0);
  Vector3 p3 = value(t1);
  Vector3 d0 = deriv1(t0);
  Vector3 d1 = deriv1(t1);
  d0 *= k;
  d1 *= k;
  out.hull_[0] = p0;
  out.hull_[1] = p0 + d0;
  out.hull_[3] = p3;
  out.hull_[2] = p3 - d1;
  out.reset_length();
}

double giBezSeg::hull_length() const {
  check_init();
  return (hull_[0] - hull_[1]).length() + (hull_[1] - hull_[2]).length() +
         (hull_[2] - hull_[3]).length();
}

double giBezSeg::first_leg_length() const {
  check_init();
  return (hull_[0] - hull_[1]).length();
}

double giBezSeg::last_leg_length() const {
  check_init();
  return (hull_[2] - hull_[3]).length();
}

int giBezSeg::is_hull_forward() const {
  GI_CHECK(is_valid(), "invalid segment");
  // When no leg points against the chord, the curve does not turn back along it either, its
  // derivative being a sum of the legs with weights that are not negative. Coinciding end points
  // make the products zero and count as forward.
  Vector3 d = hull_[3] - hull_[0];
  return (d.dot(hull_[1] - hull_[0]) >= 0.0 && d.dot(hull_[2] - hull_[1]) >= 0.0 &&
          d.dot(hull_[3] - hull_[2]) >= 0.0)
             ? 1
             : 0;
}

giCurve* giBezSeg::clone() const {
  giBezSeg* c = new (std::nothrow) giBezSeg;
  if (!c) return nullptr;
  // An unset segment yields a fresh unset clone; null means that memory ran out.
  if (is_valid()) *c = *this;
  return c;
}

void giBezSeg::transform(const Xform3& x) {
  for (Vector3& p : hull_) p = x.apply(p);
}
