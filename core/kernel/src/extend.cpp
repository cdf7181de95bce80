/*
 * Builds a cubic segment that starts where a given one ends, carrying on in its end direction for
 * a given length or up to a given point. The two functions on giBezSeg do the geometry; the array
 * versions load coordinates, call one of them and copy the hull back. New points are worked out
 * before out is written, so src and out may be one object.
 */
#include "kernel/extend.h"

#include "kernel/angle.h"
#include "kernel/giassert.h"
#include "kernel/xform3.h"

namespace {
constexpr const char* gi_assert_unit = "EXTEND";
constexpr double kFloatEpsilon = 1.1920928955078125e-07;

// An absolute limit of about 1.1e-16, the size at which rounding loses a length beside 1.0.
bool negligible(double len) { return len + 1.0 == 1.0; }

giBezSeg from_arrays(const double x[4], const double y[4], const double z[4]) {
  Vector3 hull[4];
  for (int i = 0; i < 4; ++i) hull[i] = Vector3(x[i], y[i], z ? z[i] : 0.0);
  return giBezSeg(hull);
}

void to_arrays(const giBezSeg& seg, double ox[4], double oy[4], double oz[4]) {
  for (int i = 0; i < 4; ++i) {
    double p[3];
    seg.hull(i).get(p);
    ox[i] = p[0];
    oy[i] = p[1];
    if (oz) oz[i] = p[2];
  }
}
}  // namespace

void giExtendBezSeg(const giBezSeg& src, giBezSeg& out, double len) {
  GI_CHECK(src.is_valid(), "invalid seg");
  GI_CHECK(len > 0.0, "length not positive");
  const Vector3& p0 = src.hull(0);
  const Vector3& p1 = src.hull(1);
  const Vector3& p2 = src.hull(2);
  const Vector3& p3 = src.hull(3);
  Vector3 q0 = p3;
  double hull_len = src.hull_length();

  Vector3 d = p3 - p2;
  bool straight = negligible(d.length());
  // When p2 lies on p3 the last leg has no direction, so p1 and then p0 supply it; the x axis
  // keeps l from being zero when all four points coincide.
  if (straight) {
    d = p3 - p1;
    if (negligible(d.length())) {
      d = p3 - p0;
      if (negligible(d.length())) d = Vector3(1.0, 0.0, 0.0);
    }
  }
  double l = d.length();
  // Each new leg is a third of len: for len 3 and d = (2,0,0), l is 2 and t is (1,0,0).
  Vector3 t = scale3(len / (3.0 * l), d);
  Vector3 q1 = q0 + t;
  Vector3 q2, q3;
  if (straight) {
    q2 = scale3(2.0, q1) - q0;
    q3 = scale3(2.0, q2) - q1;
  } else {
    // Bend like the end of src: turn the last two legs by the angle between
    // its last two hull legs (a part of it for a shorter extension).
    Vector3 a = p2 - p1;
    Vector3 b = p3 - p2;
    Vector3 n = a.cross(b);
    if (n.length() > kFloatEpsilon) {
      Angle ang;
      ang.set_between(a, b);
      // An extension half as long as the hull of src turns by half the angle.
      if (len / hull_len < 1.0) ang *= len / hull_len;
      Xform3 rot = Xform3::rotation(Vector3(0.0, 0.0, 0.0), n, ang);
      t = rot.apply(t);
    }
    q2 = q1 + t;
    q3 = q2 + t;
  }
  out.set_hull(0, q0);
  out.set_hull(1, q1);
  out.set_hull(2, q2);
  out.set_hull(3, q3);
}

void giExtendBezSegToPoint(const giBezSeg& src, giBezSeg& out, const Vector3& p) {
  GI_CHECK(src.is_valid(), "invalid seg");
  GI_CHECK(!p.is_invalid(), "invalid point");
  const Vector3& p0 = src.hull(0);
  const Vector3& p2 = src.hull(2);
  const Vector3& p3 = src.hull(3);
  GI_CHECK((p3 - p).length() != 0.0, "can't extend to segment end");
  Vector3 q0 = p3;
  Vector3 q3 = p;
  double chord_new = (q3 - q0).length();
  double chord_old = (p3 - p0).length();
  Vector3 q1;
  // The last leg of src is scaled by the ratio of the chords: an old chord of 2, a new one of 4
  // and a last leg of 1 give a first leg of 2. A closed src has no usable chord, so q1 goes a
  // third of the way to p.
  if (negligible(chord_old))
    q1 = scale3(2.0 / 3.0, q0) + scale3(1.0 / 3.0, p);
  else
    q1 = q0 + scale3(chord_new / chord_old, p3 - p2);
  Vector3 q2 = scale3(0.5, q1 + p);
  out.set_hull(0, q0);
  out.set_hull(1, q1);
  out.set_hull(2, q2);
  out.set_hull(3, q3);
}

void giExtendBezSegXYZ(const double x[4], const double y[4], const double z[4], double len,
                       double ox[4], double oy[4], double oz[4]) {
  giBezSeg src = from_arrays(x, y, z);
  giBezSeg out;
  giExtendBezSeg(src, out, len);
  to_arrays(out, ox, oy, oz);
}

void giExtendBezSegXY(const double x[4], const double y[4], double len, double ox[4],
                      double oy[4]) {
  giBezSeg src = from_arrays(x, y, nullptr);
  giBezSeg out;
  giExtendBezSeg(src, out, len);
  to_arrays(out, ox, oy, nullptr);
}

void giExtendBezSegToPointXY(const double x[4], const double y[4], double px, double py,
                             double ox[4], double oy[4]) {
  giBezSeg src = from_arrays(x, y, nullptr);
  giBezSeg out;
  giExtendBezSegToPoint(src, out, Vector3(px, py, 0.0));
  to_arrays(out, ox, oy, nullptr);
}
