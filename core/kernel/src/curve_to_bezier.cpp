// Approximation of a parameter range of any curve by cubic Bezier pieces:
// Hermite segments from the end points and tangents of adaptive steps,
// checked at their middle against the curve.
#include <cmath>

#include "kernel/curve.h"
#include "kernel/giassert.h"
#include "kernel/gibezseg.h"
#include "kernel/gicomp.h"

namespace {
constexpr const char* gi_assert_unit = "CURVE";
}

int giCurve::to_bezier(giCompCurve& out, double u0, double u1, double tol) const {
  GI_CHECK(u0 >= u_start() && u0 <= u1, "invalid argument | invalid u0");
  GI_CHECK(u1 > u0 && u1 <= u_end(), "invalid argument | invalid u1");
  GI_CHECK(is_valid(), "Curve not initialized");
  const double tol2 = tol * tol;
  double a = u0;
  while (a != u1) {
    double pe = piece_end(a);
    if (pe > u1) pe = u1;
    // A piece end that does not advance would step forever: give up.
    GI_CHECK(pe > a, "defect");
    if (!(pe > a)) return 0;
    double s = a;
    while (s < pe) {
      Vector3 d[5];
      derivs(d, 4, s);
      double d4 = d[4].length();
      // The step whose Hermite cubic deviates by about tol for this fourth derivative.
      double h = (d4 == 0.0) ? pe - s : 2.0 * std::sqrt(std::sqrt(384.0 * tol / d4));
      if (s + 2.0 * h > pe) h = pe - s;
      giBezSeg bez;
      while (h > 0.0) {
        Vector3 hull[4];
        hull[0] = d[0];
        hull[1] = d[0] + scale3(h / 3.0, d[1]);
        hull[3] = value(s + h);
        hull[2] = hull[3] - scale3(h / 3.0, deriv1(s + h));
        bez.init(hull);
        Vector3 m = value(s + 0.5 * h);
        double w = 0.5;
        for (int i = 0; i < 2; ++i) {
          Vector3 bd = bez.deriv1(w);
          double bb = bd.dot(bd);
          if (bb != 0.0) w -= (bez.value(w) - m).dot(bd) / bb;
        }
        Vector3 diff = bez.value(w) - m;
        if (diff.dot(diff) <= tol2) break;
        h *= 0.5;
      }
      // A step that is not positive (zero, or not a number for a bad
      // tolerance) would never reach the piece end.
      GI_CHECK(h > 0.0, "defect");
      if (!(h > 0.0)) return 0;
      if (!out.append(bez, s, s + h)) {
        GI_FAIL("low on memory");
        return 0;
      }
      double before = s;
      s += h;
      // A step lost in rounding would never reach the piece end either.
      GI_CHECK(s > before, "defect");
      if (!(s > before)) return 0;
      if (s < pe && std::fabs(s - pe) / h < 1e-10) GI_FAIL("segment too small");
    }
    a = pe;
  }
  return 1;
}
