/*
 * Converts between height and radius along the side of a conical cutter, taken as a corner arc
 * followed by a straight flank. Both conversions derive the same corner values to pick the piece,
 * and ConeDependentSize doubles or halves the radius for diameters.
 */
#include "lib2d/machining/cone_geometry.h"

#include <algorithm>
#include <cmath>

namespace zor2d {
namespace {

struct Corner {
  double t, R, a, c, h0;
};

Corner corner(const ConeShape& s) {
  Corner k;
  k.t = s.tip_diameter / 2.0;
  k.R = s.corner_radius;
  k.a = s.taper * kDegree;
  k.c = k.R * std::cos(k.a);
  // Height where the arc meets the flank, R(1 - sin a): R = 1 at 30 degrees gives 0.5.
  k.h0 = k.R - std::sqrt(std::max(0.0, k.R * k.R - k.c * k.c));
  return k;
}

}  // namespace

double ConeRadiusAt(const ConeShape& s, double z, double tolerance) {
  const Corner k = corner(s);
  if (z < k.h0 && std::fabs(k.R) > tolerance) return k.t + std::sqrt(std::max(0.0, k.R * k.R - (k.R - z) * (k.R - z)));
  if (std::fabs(s.taper) >= kZeroAngle) return k.t + k.c + std::tan(k.a) * (z - k.h0);
  return k.R + k.t;
}

double ConeLengthAt(const ConeShape& s, double r, double tolerance) {
  const Corner k = corner(s);
  const double d = r - k.t;
  if (d < 0.0) return 0.0;
  double h;
  if (d < k.c && std::fabs(k.R) > tolerance) {
    h = k.R - std::sqrt(std::max(0.0, k.R * k.R - d * d));
  } else if (std::fabs(s.taper) >= kZeroAngle) {
    h = k.h0 + (d - k.c) / std::tan(k.a);
  } else {
    h = std::max(std::max(k.h0, 0.0), s.length);
  }
  return h < 0.0 ? 0.0 : h;
}

void ConeDependentSize(int mode, const ConeShape& c, double tolerance, double* diameter, double* length) {
  if (mode == 1) {
    *diameter = 2.0 * ConeRadiusAt(c, *length, tolerance);
  } else {
    // Without a taper the result falls back on s.length, so the caller's *length must replace the
    // one in c.
    ConeShape s = c;
    s.length = *length;
    *length = ConeLengthAt(s, *diameter / 2.0, tolerance);
  }
}

}  // namespace zor2d
