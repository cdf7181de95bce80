/*
 * Implements a straight segment as a curve whose parameter runs from 0 at the start point to 1 at
 * the end point. Points come from blending the two ends, the first derivative is their constant
 * difference, and higher derivatives are zero. Since speed is constant, the length methods convert
 * between parameter and distance by scaling with the full length, which is measured on first use.
 */
#include "kernel/giline.h"

#include <new>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "GILINE";
}

GI_IMPLEMENT_CLASS(giLineSeg, giCurve)

giLineSeg::giLineSeg(const Vector3& start, const Vector3& end) : start_(start), end_(end) {
  GI_CHECK(!start.is_invalid(), "invalid argument | invalid vector");
  GI_CHECK(!end.is_invalid(), "invalid argument | invalid vector");
}

// The arrays are grouped by axis, with index 0 for the start: x = {0, 3}, y = {0, 4}, z = {0, 0}
// mean (0, 0, 0) and (3, 4, 0) before xf is applied.
giLineSeg::giLineSeg(const double x[2], const double y[2], const double z[2], const Xform3& xf)
    : start_(xf.apply(Vector3(x[0], y[0], z[0]))), end_(xf.apply(Vector3(x[1], y[1], z[1]))) {}

giLineSeg::~giLineSeg() {
  start_.invalidate();
  end_.invalidate();
}

Vector3& giLineSeg::point(int i) {
  GI_CHECK(i == 0 || i == 1, "invalid argument | invalid index");
  GI_CHECK(is_valid(), "invalid line seg");
  return i == 0 ? start_ : end_;
}

const Vector3& giLineSeg::point(int i) const {
  GI_CHECK(i == 0 || i == 1, "invalid argument | invalid index");
  GI_CHECK(is_valid(), "invalid line seg");
  return i == 0 ? start_ : end_;
}

// Only the end points are copied; the stored length is not carried over.
giCurve* giLineSeg::clone() const {
  giLineSeg* c = new (std::nothrow) giLineSeg;
  if (!c) return nullptr;
  c->start_ = start_;
  c->end_ = end_;
  return c;
}

void giLineSeg::transform(const Xform3& x) {
  start_ = x.apply(start_);
  end_ = x.apply(end_);
}

void giLineSeg::check_u(double u) const {
  GI_CHECK(u >= u_start(), "invalid argument | u too small");
  GI_CHECK(u <= u_end(), "invalid argument | u too large");
}

Vector3 giLineSeg::value(double u) const {
  check_u(u);
  // Weighting both ends, rather than adding a multiple of the difference, returns the end points
  // exactly at 0 and 1.
  double s = 1.0 - u;
  return Vector3(s * start_.x() + u * end_.x(), s * start_.y() + u * end_.y(),
                 s * start_.z() + u * end_.z());
}

Vector3 giLineSeg::deriv1(double u) const {
  check_u(u);
  return end_ - start_;
}

Vector3 giLineSeg::deriv2(double u) const {
  check_u(u);
  return Vector3(0.0, 0.0, 0.0);
}

// out needs room for order + 1 entries, and at least one, since the point itself is written in any
// case.
void giLineSeg::derivs(Vector3 out[], int order, double u) const {
  GI_CHECK(out != nullptr, "invalid argument | zero ptr");
  check_u(u);
  if (!out) return;
  // Taken from the virtual operations so the entries equal them exactly.
  out[0] = value(u);
  if (order > 0) out[1] = deriv1(u);
  for (int k = 2; k <= order; ++k) out[k] = Vector3(0.0, 0.0, 0.0);
}

double giLineSeg::length(double) const {
  GI_CHECK(is_valid(), "invalid line seg");
  // A negative value means not yet measured; later calls return the stored number.
  if (the_length < 0.0) the_length = (start_ - end_).length();
  return the_length;
}

double giLineSeg::arc_length(double t0, double t1, double tol) const {
  GI_CHECK(0.0 <= t0 && t0 <= t1 && t1 <= 1.0, "invalid argument | invalid t0, t1");
  GI_CHECK(is_valid(), "invalid line seg");
  if (t0 == t1) return 0.0;
  return length(tol) * (t1 - t0);
}

double giLineSeg::len2param(double t0, double len, double tol) const {
  GI_CHECK(u_start() <= t0 && t0 < u_end(), "invalid argument | wrong t0");
  GI_CHECK(len >= 0.0, "invalid argument | wrong len");
  GI_CHECK(tol > 0.0, "invalid argument | wrong tol");
  if (len == 0.0) return t0;
  double l = length(tol);
  // Too long a step stops at the end. For length 5 and t0 = 0.2, 4 remains, so len = 2 gives 0.6
  // and len = 6 gives 1. A segment of zero length also leaves here, before the division.
  if (l * (1.0 - t0) < len) return 1.0;
  return t0 + len / l;
}
