// Analytic curves as Bezier point lists: a Hermite fit whose step comes
// from a bound of the curve's fourth derivative, and the front functions
// for spirals, involutes, ellipses and conics.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "lib2d/bezier_nodes.h"
#include "lib2d/context2d.h"

namespace {

// Turns an analytic curve, given as a kind and up to five numbers, into a chain of cubic Bezier
// spans. The conic functions reduce a three-point conic or a general equation to an axis-aligned
// curve, fit it about the origin and move the points back afterwards. The ellipse, spiral and
// involute functions instead store their curve in the session first and then run the fit on it, so
// set_analytic_curve must come before fit_analytic_curve. Both routes meet in fit_curve, which
// steps along the parameter and returns malloc'ed tables of 1 + 3m points for m spans, 0 for
// nothing to fit, or one of the kFit codes.
struct AnalyticCurve {
  int kind = kCurveEllipse;
  // The meaning depends on kind. Ellipse and hyperbola: a and b are the half axes. Parabola: a is
  // the scale of (a s^2, a s). Spiral: centre (a, b), start angle c, radius d there and growth e
  // per radian. Involute: centre (a, b), base radius c and phase d.
  double a = 0, b = 0, c = 0, d = 0, e = 0;

  void point(double s, double* x, double* y) const {
    switch (kind) {
      case kCurveEllipse: *x = a * std::cos(s), *y = b * std::sin(s); return;
      case kCurveParabola: *x = a * s * s, *y = a * s; return;
      case kCurveHyperbola: *x = a * std::cosh(s), *y = b * std::sinh(s); return;
      case kCurveSpiral: {
        const double r = d + e * (s - c);
        *x = a + r * std::cos(s), *y = b + r * std::sin(s);
        return;
      }
      default:
        *x = a + c * (s * std::sin(s + d) + std::cos(s + d));
        *y = b + c * (std::sin(s + d) - s * std::cos(s + d));
    }
  }
  // Exact derivatives of point() by s. The fit builds its inner control points from them, so a
  // change to a formula in point() needs the matching change here.
  void derivative(double s, double* x, double* y) const {
    switch (kind) {
      case kCurveEllipse: *x = -a * std::sin(s), *y = b * std::cos(s); return;
      case kCurveParabola: *x = 2 * a * s, *y = a; return;
      case kCurveHyperbola: *x = a * std::sinh(s), *y = b * std::cosh(s); return;
      case kCurveSpiral: {
        const double r = d + e * (s - c);
        *x = e * std::cos(s) - r * std::sin(s), *y = r * std::cos(s) + e * std::sin(s);
        return;
      }
      // The length of this vector is |c s|, so it vanishes at s = 0, where the involute has its
      // cusp.
      default: *x = c * s * std::cos(s + d), *y = c * s * std::sin(s + d);
    }
  }
  double bound(double s) const {
    switch (kind) {
      case kCurveEllipse: return std::sqrt(a * a + b * b);
      // A quadratic has no fourth derivative. The 0 makes fit_curve take the whole remaining range
      // as one span, which is exact for a parabola.
      case kCurveParabola: return 0;
      case kCurveHyperbola: {
        const double ch = std::cosh(s), sh = std::sinh(s);
        return std::sqrt(a * a * ch * ch + b * b * sh * sh);
      }
      case kCurveSpiral: {
        const double r = d + e * (s - c);
        return std::sqrt(r * r + 4 * e * e);
      }
      // Differentiating c s e^(i(s+d)) three more times gives -c (3 + i s) e^(i(s+d)), whose
      // length is c sqrt(s^2 + 9).
      default: return c * std::sqrt(s * s + 9);
    }
  }
};

// The curve of the next fit_analytic_curve.
AnalyticCurve& current_curve() {
  return session_context2d().parts.get<AnalyticCurve>();
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Zero is opposite to nothing, so straight or coinciding control points count as unfolded. The
// involute's cusp depends on this, because its zero derivative puts P1 on P0.
bool opposite(double p, double q) { return (p > 0 && q < 0) || (p < 0 && q > 0); }

// The control polygon P0..P3 does not fold.
bool polygon_ok(const double px[4], const double py[4]) {
  // Seen from P0, the turn from P1 to P2 and the turn from P2 to P3 must not have different signs.
  // The second test asks the same from P3.
  if (opposite(cross(px[2] - px[0], py[2] - py[0], px[3] - px[0], py[3] - py[0]),
               cross(px[1] - px[0], py[1] - py[0], px[2] - px[0], py[2] - py[0])))
    return false;
  return !opposite(cross(px[1] - px[3], py[1] - py[3], px[2] - px[3], py[2] - py[3]),
                   cross(px[0] - px[3], py[0] - py[3], px[1] - px[3], py[1] - py[3]));
}

int copy_out(const std::vector<double>& xs, const std::vector<double>& ys, double** x, double** y) {
  // The tables come from malloc because the callers release them with free. Either both exist on
  // return or both are null.
  const size_t n = xs.size();
  *x = static_cast<double*>(std::malloc(n * sizeof(double)));
  *y = static_cast<double*>(std::malloc(n * sizeof(double)));
  if (!*x || !*y) {
    std::free(*x);
    std::free(*y);
    *x = *y = nullptr;
    return kFitNoMemory;
  }
  std::memcpy(*x, xs.data(), n * sizeof(double));
  std::memcpy(*y, ys.data(), n * sizeof(double));
  return static_cast<int>(n);
}

int fit_curve(const AnalyticCurve& cv, double** x, double** y, double s_from, double s_to,
              double tol) {
  *x = *y = nullptr;
  if (s_from == s_to) return 0;
  // Written as a negation so that a NaN tolerance is refused along with zero and negative ones.
  if (!(tol > 0)) return kFitFailed;
  const double sigma = s_to >= s_from ? 1.0 : -1.0;
  // A step this small cannot make progress: the curve folds at every step.
  const double min_step = std::fabs(s_to - s_from) * 1e-12 + 1e-15;
  // The vectors may throw while they grow. The exception is turned into a return code here, and
  // the output pointers are still null at that point.
  try {
    std::vector<double> xs, ys;
    double px[4], py[4];
    cv.point(s_from, &px[0], &py[0]);
    xs.push_back(px[0]);
    ys.push_back(py[0]);
    double s = s_from;
    for (;;) {
      const double bound = cv.bound(s);
      // A cubic Hermite span is off by at most h^4 / 384 times the fourth derivative, and this
      // solves that for h. With a = b = 10 and a tolerance of 0.01 the bound is 14.14 and h =
      // (3.84 / 14.14)^(1/4), about 0.72 radians, so a full turn takes 9 spans and 28 points.
      double h = bound != 0 ? sigma * std::pow(384 * tol / std::fabs(bound), 0.25) : s_to - s;
      // Shortens a step that would pass the end. Multiplying by sigma makes the same test work for
      // a range that runs downwards.
      if (sigma * (s + h - s_to) > 0) h = s_to - s;
      double d0x, d0y;
      cv.derivative(s, &d0x, &d0y);
      for (;;) {
        if (!(std::fabs(h) >= min_step)) return kFitFailed;  // also NaN
        double d1x, d1y;
        cv.point(s + h, &px[3], &py[3]);
        cv.derivative(s + h, &d1x, &d1y);
        // One sum checks all six numbers, since an infinity or NaN in any of them makes the sum
        // non-finite. This catches, for example, cosh overflowing far out on a hyperbola.
        if (!std::isfinite(px[3] + py[3] + d1x + d1y + d0x + d0y)) return kFitFailed;
        // Hermite to Bezier: the inner points lie a third of the step along the end tangents. A
        // negative h turns both of them the right way without a separate case.
        px[1] = px[0] + h * d0x / 3, py[1] = py[0] + h * d0y / 3;
        px[2] = px[3] - h * d1x / 3, py[2] = py[3] - h * d1y / 3;
        if (polygon_ok(px, py)) break;
        // The halved step holds for this span only; the next one starts again from the bound.
        h /= 2;
      }
      // P0 is left out because it is already stored as the end of the previous span. That sharing
      // gives the count 1 + 3m.
      for (int i = 1; i <= 3; ++i) {
        xs.push_back(px[i]);
        ys.push_back(py[i]);
      }
      s += h;
      px[0] = px[3], py[0] = py[3];
      // The second test catches a sum s + h that lands just short of s_to through rounding.
      // Without it the loop would try one more minute step and fail the min_step check.
      if (sigma * (s - s_to) >= 0 || std::fabs((s - s_to) / h) < 1e-10) break;
    }
    return copy_out(xs, ys, x, y);
  } catch (const std::bad_alloc&) {
    return kFitNoMemory;
  }
}

// Rotates about the origin first and shifts afterwards. Applying this to the control points moves
// the whole Bezier curve exactly, so no new fit is needed.
void transform_points(double* x, double* y, int n, double angle, double dx, double dy) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < n; ++i) {
    const double px = x[i], py = y[i];
    x[i] = px * c - py * s + dx;
    y[i] = px * s + py * c + dy;
  }
}

// Line a x + b y + c through two points.
struct Line {
  double a, b, c;
  // Zero on the line, with opposite signs on its two sides. The value is scaled by the distance
  // between the two defining points, so it is not a plain distance.
  double at(double x, double y) const { return a * x + b * y + c; }
};
Line line_through(double xa, double ya, double xb, double yb) {
  Line l{yb - ya, xa - xb, 0};
  l.c = -(l.a * xa + l.b * ya);
  return l;
}

int conic_ellipse(double A, double C, double D, double E, double F, double sx, double sy, double ex,
                  double ey, int orientation, double tol, double** x, double** y) {
  // Completing the squares gives A (x - cx)^2 + C (y - cy)^2 = G. Both G / A and G / C must be
  // positive for a real ellipse, otherwise there is nothing to draw.
  const double cx = -D / (2 * A), cy = -E / (2 * C);
  const double G = D * D / (4 * A) + E * E / (4 * C) - F;
  if (!(G / A > 0) || !(G / C > 0)) return 0;
  const double a = std::sqrt(G / A), b = std::sqrt(G / C);
  auto angle = [&](double px, double py) {
    px -= cx, py -= cy;
    // This is the curve parameter s of (a cos s, b sin s), not the polar angle. The root equals a
    // for a point on the ellipse, and the clamp keeps acos in its domain when rounding pushes the
    // ratio past 1.
    const double t = std::acos(std::fmax(-1.0, std::fmin(1.0, px / std::sqrt(a * a * py * py / (b * b) + px * px))));
    return py < 0 ? -t : t;
  };
  double s0 = angle(sx, sy), s1 = angle(ex, ey);
  // Orientation 1 runs counter-clockwise, so the end must exceed the start; the other one runs
  // down. From 3.0 to -3.0, orientation 1 goes up to 3.28, while the other goes down directly.
  // Equal angles give a full turn either way.
  if (orientation == 1) {
    if (s1 <= s0) s1 += 6.283185308;
  } else if (s1 >= s0) {
    s0 += 6.283185308;
  }
  AnalyticCurve cv;
  cv.kind = kCurveEllipse, cv.a = a, cv.b = b;
  const int n = fit_curve(cv, x, y, s0, s1, tol);
  if (n > 0) transform_points(*x, *y, n, 0, cx, cy);
  return n;
}

int conic_parabola(double A, double C, double D, double E, double F, double sx, double sy, double ex,
                   double ey, double tol, double** x, double** y) {
  // The curve (a s^2, a s) is quadratic in y: exchange the roles when x is.
  const bool swapped = std::fabs(A) > std::fabs(C);
  if (swapped) {
    std::swap(A, C), std::swap(D, E);
    std::swap(sx, sy), std::swap(ex, ey);
  }
  // Without D the equation has no x left and describes lines parallel to the axis, not a parabola.
  if (D == 0 || C == 0) return 0;
  // With the vertex at the origin the equation reads x = y^2 / a. For y^2 - 4x = 0 this gives a =
  // 4, and the point (4, 4) has s = y / a = 1.
  const double a = -D / C;
  const double vy = -E / (2 * C);
  const double vx = (E * E / (4 * C) - F) / D;
  AnalyticCurve cv;
  cv.kind = kCurveParabola, cv.a = a;
  const int n = fit_curve(cv, x, y, (sy + E / (2 * C)) / a, (ey + E / (2 * C)) / a, tol);
  if (n <= 0) return n;
  // The vertex was computed after the exchange of roles, so the shift has to come before the
  // tables are swapped back.
  transform_points(*x, *y, n, 0, vx, vy);
  if (swapped) std::swap(*x, *y);
  return n;
}

int conic_hyperbola(double A, double C, double D, double E, double F, double sx, double sy,
                    double ex, double ey, double tol, double** x, double** y) {
  const double cx = -D / (2 * A), cy = -E / (2 * C);
  // The constant left after moving the centre to the origin: A x^2 + C y^2 + N = 0. When it is 0
  // the conic is a pair of crossing lines.
  const double N = F + A * (D / (2 * A)) * (D / (2 * A)) + C * (E / (2 * C)) * (E / (2 * C)) -
                   D * (D / (2 * A)) - E * (E / (2 * C));
  if (N == 0) return 0;
  sx -= cx, sy -= cy, ex -= cx, ey -= cy;
  // The curve (a cosh s, b sinh s) opens across x: exchange the roles when
  // the branches open across y.
  const bool swapped = A * N > 0;
  if (swapped) {
    std::swap(A, C);
    std::swap(sx, sy), std::swap(ex, ey);
  }
  if (!(-N / A > 0) || !(N / C > 0)) return 0;
  double a = std::sqrt(-N / A);
  const double b = std::sqrt(N / C);
  if ((sx > 0) != (ex > 0)) return 0;  // two branches
  // cosh is always positive, so a negative a selects the branch on the negative side.
  if (sx < 0) a = -a;
  AnalyticCurve cv;
  cv.kind = kCurveHyperbola, cv.a = a, cv.b = b;
  // y = b sinh s has exactly one solution, so the end parameters follow from y alone.
  const int n = fit_curve(cv, x, y, std::asinh(sy / b), std::asinh(ey / b), tol);
  if (n <= 0) return n;
  // Here the centre was never exchanged, so the tables are swapped back first and shifted
  // afterwards, the reverse of the parabola's order.
  if (swapped) std::swap(*x, *y);
  transform_points(*x, *y, n, 0, cx, cy);
  return n;
}

}  // namespace

void set_analytic_curve(int kind, double a, double b, double c, double d, double e) {
  current_curve() = AnalyticCurve{kind, a, b, c, d, e};
}

int fit_analytic_curve(double** x, double** y, double s_from, double s_to, double tolerance) {
  return fit_curve(current_curve(), x, y, s_from, s_to, tolerance);
}

int spiral_to_bezier(double cx, double cy, double angle_from, double angle_to, double radius_from,
                     double radius_to, double tolerance, double** x, double** y) {
  *x = *y = nullptr;
  if (angle_from == angle_to) return 0;
  // The equal-angle test above also protects this division. Radii 10 to 16 over angles 0 to 3 give
  // a growth of 2 per radian, so the radius at angle 1 is 12.
  set_analytic_curve(kCurveSpiral, cx, cy, angle_from, radius_from,
                     (radius_to - radius_from) / (angle_to - angle_from));
  return fit_analytic_curve(x, y, angle_from, angle_to, tolerance);
}

int involute_to_bezier(double cx, double cy, double base_radius, double phase, double s_from,
                       double s_to, double tolerance, double** x, double** y) {
  *x = *y = nullptr;
  set_analytic_curve(kCurveInvolute, cx, cy, base_radius, phase, 0);
  // A product that is not negative means 0 is not strictly inside the range, so a single fit will
  // do. A range that starts or ends at the cusp comes this way too.
  if (s_from * s_to >= 0) return fit_analytic_curve(x, y, s_from, s_to, tolerance);
  // The involute has a cusp at 0: fit the two halves and join them there.
  double *x1, *y1, *x2, *y2;
  const int n1 = fit_analytic_curve(&x1, &y1, s_from, 0, tolerance);
  if (n1 <= 0) return n1;
  const int n2 = fit_analytic_curve(&x2, &y2, 0, s_to, tolerance);
  if (n2 <= 0) {
    std::free(x1), std::free(y1);
    return n2;
  }
  // Both halves hold the cusp point, and it is kept once: 4 and 7 points join to 10. The copy of
  // the second half therefore starts at its index 1.
  const int n = n1 + n2 - 1;
  *x = static_cast<double*>(std::malloc(n * sizeof(double)));
  *y = static_cast<double*>(std::malloc(n * sizeof(double)));
  if (*x && *y) {
    std::memcpy(*x, x1, n1 * sizeof(double));
    std::memcpy(*y, y1, n1 * sizeof(double));
    std::memcpy(*x + n1, x2 + 1, (n2 - 1) * sizeof(double));
    std::memcpy(*y + n1, y2 + 1, (n2 - 1) * sizeof(double));
  }
  std::free(x1), std::free(y1), std::free(x2), std::free(y2);
  if (!*x || !*y) {
    std::free(*x), std::free(*y);
    *x = *y = nullptr;
    return kFitNoMemory;
  }
  return n;
}

int ellipse_to_bezier(double cx, double cy, double a, double b, double rotation, double angle_from,
                      double angle_to, double tolerance, double** x, double** y) {
  // The fit runs about the origin with the axes level; rotation and centre are applied to the
  // points below. The angles are curve parameters: with a = 2, b = 1, the value 45 degrees is the
  // point (1.41, 0.71).
  set_analytic_curve(kCurveEllipse, a, b, 0, 0, 0);
  const int n = fit_analytic_curve(x, y, angle_from, angle_to, tolerance);
  if (n > 0) transform_points(*x, *y, n, rotation, cx, cy);
  return n;
}

int conic3p_to_bezier(double x0, double y0, double x2, double y2, double x1, double y1, double rho,
                      double tolerance, double** x, double** y) {
  *x = *y = nullptr;
  if (!(rho > 0 && rho < 1)) return 0;
  // At rho = 1 the curve would collapse onto its two tangents, so values just below 1 are held at
  // 0.99999.
  if (rho > 1 - 0.00001) rho = 0.99999;
  if ((x0 == x2 && y0 == y2) || (x2 == x1 && y2 == y1) || (x0 == x1 && y0 == y1)) return 0;
  const Line l1 = line_through(x0, y0, x1, y1);
  const Line l2 = line_through(x2, y2, x1, y1);
  const Line l0 = line_through(x0, y0, x2, y2);
  // The shoulder point, at the fraction rho of the way from the middle of the chord to the
  // tangents' meeting point (x1, y1).
  const double sx = (1 - rho) * (x0 + x2) / 2 + rho * x1;
  const double sy = (1 - rho) * (y0 + y2) / 2 + rho * y1;
  const double p = l1.at(sx, sy) * l2.at(sx, sy), q = l0.at(sx, sy);
  if (p - q * q == 0) return 0;
  // Every conic J l1 l2 + K l0^2 = 0 touches l1 and l2 at the ends of the chord l0; J + K = 1 and
  // passing through the shoulder fix K. For (0,0), (2,0), apex (1,1) and rho 0.5: p = -0.25, q =
  // -1, K = 0.2, which gives A = 0.8 and B = C = 0, a parabola.
  const double K = p / (p - q * q), J = 1 - K;
  const double A = J * l1.a * l2.a + K * l0.a * l0.a;
  const double B = J * (l1.a * l2.b + l2.a * l1.b) + K * 2 * l0.a * l0.b;
  const double C = J * l1.b * l2.b + K * l0.b * l0.b;
  const double D = J * (l1.a * l2.c + l2.a * l1.c) + K * 2 * l0.a * l0.c;
  const double E = J * (l1.b * l2.c + l2.b * l1.c) + K * 2 * l0.b * l0.c;
  const double F = J * l1.c * l2.c + K * l0.c * l0.c;
  // The cross product of start to apex and start to end. Positive means the arc runs
  // counter-clockwise, which is orientation 1 of conic_to_bezier.
  const int orientation = (y1 - y0) * (x0 - x2) - (y2 - y0) * (x0 - x1) >= 0 ? 1 : 0;
  return conic_to_bezier(A, B, C, D, E, F, x0, y0, x2, y2, orientation, tolerance, x, y);
}

int conic_to_bezier(double A, double B, double C, double D, double E, double F, double sx,
                    double sy, double ex, double ey, int orientation, double tolerance, double** x,
                    double** y) {
  *x = *y = nullptr;
  double phi = 0;
  if (B != 0) {
    // Turning the axes by phi, where tan 2 phi = B / (A - C), removes the mixed term. With A == C
    // that quotient is undefined and the angle is 45 degrees with the sign of B.
    phi = A == C ? (B > 0 ? 0.7853981635 : -0.7853981635) : std::atan(B / (A - C)) / 2;
    const double c = std::cos(phi), s = std::sin(phi);
    const double A2 = A * c * c + B * c * s + C * s * s;
    const double C2 = A * s * s - B * c * s + C * c * c;
    const double D2 = D * c + E * s, E2 = -D * s + E * c;
    A = A2, C = C2, D = D2, E = E2, B = 0;
    auto turn = [&](double* px, double* py) {
      const double qx = *px * c + *py * s, qy = -*px * s + *py * c;
      *px = qx, *py = qy;
    };
    // The end points must go into the turned axes as well, because the helpers derive the
    // parameter range from them. The finished points are turned back by phi at the end.
    turn(&sx, &sy);
    turn(&ex, &ey);
  }
  const double big = std::fmax(std::fabs(A), std::fabs(C));
  if (big == 0) return 0;
  // Dividing by the larger coefficient makes the choice independent of the equation's scale. A =
  // 4, C = 1 gives 0.25, an ellipse; A = 1, C = -1 gives -1, a hyperbola; close to 0 it is a
  // parabola, whose helper drops the small coefficient.
  double q = std::fmin(std::fabs(A), std::fabs(C)) / big;
  if (A * C < 0) q = -q;
  int n;
  if (q > 1e-8)
    n = conic_ellipse(A, C, D, E, F, sx, sy, ex, ey, orientation, tolerance, x, y);
  else if (q >= -1e-8)
    n = conic_parabola(A, C, D, E, F, sx, sy, ex, ey, tolerance, x, y);
  else
    n = conic_hyperbola(A, C, D, E, F, sx, sy, ex, ey, tolerance, x, y);
  if (n > 0 && phi != 0) transform_points(*x, *y, n, phi, 0, 0);
  return n;
}
