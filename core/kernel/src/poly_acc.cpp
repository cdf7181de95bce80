/*
 * Gives indexed access to a point array that belongs to the caller, seen from a movable base
 * offset. Reading and writing single points go through index_ok, which turns an index relative to
 * the base into a checked position. The tangent and the radius scan read their points through the
 * same path. An index of -1 is legal when a point lies before the base, which lets a tangent at
 * the base look back.
 */
#include "kernel/poly_acc.h"

#include <algorithm>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "POLY_ACC";
}

bexPolylineAccess::bexPolylineAccess(Vector3* points, int size) : points_(points), size_(size) {
  GI_CHECK(points != nullptr, "invalid argument | \n Wrong pointer");
  GI_CHECK(size >= 1, "invalid argument | \n Wrong size");
  if (size_ < 0) size_ = 0;
}

// The array is not freed here.
bexPolylineAccess::~bexPolylineAccess() = default;

// The offset returns to 0, since the old base means nothing in a new array.
void bexPolylineAccess::attach(Vector3* points, int size) {
  GI_CHECK(points != nullptr, "invalid argument | \n Wrong pointer");
  GI_CHECK(size >= 0, "invalid argument | \n Wrong size");
  points_ = points;
  size_ = std::max(size, 0);
  offset_ = 0;
}

// With 10 points and an offset of 4, the indices -1 to 5 are accepted and reach elements 3 to 9.
bool bexPolylineAccess::index_ok(int index) {
  GI_CHECK(index >= -1, "invalid argument | \nWrong index");
  GI_CHECK(offset_ + index >= 0, "invalid argument | \nWrong polyline base/index");
  GI_CHECK(offset_ + index < size_, "invalid argument | \nBase above length");
  GI_CHECK(points_ != nullptr, "\nPolyline must be initialized");
  return index >= -1 && offset_ + index >= 0 && offset_ + index < size_ && points_ != nullptr;
}

Vector3& bexPolylineAccess::point(int index) {
  if (!index_ok(index)) {
    // Made invalid on every failed access, so a value written through an earlier returned
    // reference is not read back.
    spare_.invalidate();
    return spare_;
  }
  Vector3& p = points_[offset_ + index];
  GI_CHECK(!p.is_invalid(), "\nInvalid polyline point");
  return p;
}

void bexPolylineAccess::set_point(int index, const Vector3& v) {
  GI_CHECK(!v.is_invalid(), "invalid argument | Bad vector");
  if (!index_ok(index)) return;
  points_[offset_ + index] = v;
}

int bexPolylineAccess::count() const {
  GI_CHECK(size_ >= offset_, "\n Negative number of points");
  return std::max(size_ - offset_, 0);
}

// Changes the recorded size only; the array must really hold n points. A size below the offset is
// refused because the count would become negative.
void bexPolylineAccess::set_size(int n) {
  GI_CHECK(n >= 0, "invalid argument | \nWrong size");
  GI_CHECK(n >= offset_, "invalid argument | \nCan't resize beyond offset");
  if (n >= 0 && n >= offset_) size_ = n;
}

// An offset equal to the size is allowed and leaves zero points.
void bexPolylineAccess::set_offset(int k) {
  GI_CHECK(k <= size_, "invalid argument | \nCan't make offset above size");
  if (k <= size_ && k >= 0) offset_ = k;
}

// Unit tangent at point i from up to three neighbouring points. A mode of 1 prefers the points
// ahead and -1 those behind, if there are enough. Bad input or a vanishing tangent gives a
// default-built vector.
Vector3 bexPolylineAccess::tangent(int i, int mode) {
  int n = count();
  GI_CHECK(0 <= i && i < n, "invalid argument | bexPolylineAccess::tangent-index beyond ranks");
  GI_CHECK(n >= 2, "bexPolylineAccess::tangent-too few points to calculate tangent");
  if (!(0 <= i && i < n) || n < 2) return Vector3();
  Vector3 t;
  if (n == 2) {
    t = point(1) - point(0);
    GI_CHECK(t.length() != 0.0, "points coincide");
  } else {
    // The first of the three points used, and which of them the tangent is at.
    int first;
    int at;
    if (offset_ + i == 0 || (mode == 1 && i < n - 2)) {
      first = i, at = 0;
    } else if (i == n - 1 || (mode == -1 && offset_ + i >= 2)) {
      first = i - 2, at = 2;
    } else {
      // The centred case may use index -1, when i is 0 and the base is not the start of the array.
      first = i - 1, at = 1;
    }
    Vector3 q0 = point(first), q1 = point(first + 1), q2 = point(first + 2);
    Vector3 a = q1 - q0, b = q2 - q1;
    double la = a.length(), lb = b.length();
    GI_CHECK(la != 0.0 && lb != 0.0, "bexPolylineAccess::tangent-Polyline points coinside");
    if (la + lb == 0.0) return Vector3();
    // Weighting each leg by the length of the other makes the middle tangent bisect the two
    // directions. Legs (1, 0) and (0, 1) give m = (0.5, 0.5), and the tangent at the first point
    // is then (1.5, -0.5) before it is normalised.
    Vector3 m = (scale3(lb, a) + scale3(la, b)) / (la + lb);
    if (at == 0) t = scale3(2.0, a) - m;
    else if (at == 2) t = scale3(2.0, b) - m;
    else t = m;
  }
  if (t.is_invalid() || t.length() == 0.0) return Vector3();
  t.normalize();
  return t;
}

// Returns the index of the first point that forms too tight an arc with the two before it, or the
// end of the scanned range if there is none. A radius of 0 turns the test off.
int bexPolylineAccess::smooth_run_end(int limit, double radius) {
  GI_CHECK(radius >= 0.0, "\nNegative radius");
  GI_CHECK(count() >= 3, "\nToo few points");
  int n = std::min(limit, count());
  if (radius == 0.0) return n;
  if (n < 3) return 2;
  for (int i = 2; i < n; ++i) {
    Vector3 d = point(i) - point(i - 2);
    Vector3 a = point(i - 1) - point(i - 2);
    Vector3 b = point(i) - point(i - 1);
    double c = a.dot(b) / (a.length() * b.length());
    // Squared radius of the circle through three points: the chord over twice the sine of the
    // turn. Legs (1, 0) and (0, 1) give 2 / 1 / 4 = 0.5, which fails for a radius of 1.
    double r2 = d.dot(d) / (1.0 - c * c) / 4.0;
    if (r2 < radius * radius) return i;
  }
  return n;
}
