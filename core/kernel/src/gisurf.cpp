/*
 * Gives surfaces their common evaluation functions on top of derivs(), which fills an array in the
 * order point, su, sv, suu, suv, svv. Tangents and normals go further: where a derivative vanishes
 * or the two tangents are parallel, they search nearby parameters for a usable direction.
 * Parameters out of range are reported, not clamped.
 */
#include "kernel/gisurf.h"

#include <algorithm>

GI_IMPLEMENT_CLASS(giSurface, giObject)

giSurface::~giSurface() = default;

giSurface* giSurface::clone() const {
  GI_FAIL("must override");
  return nullptr;
}

double giSurface::u_start() const {
  GI_FAIL("this function must be overloaded");
  return 0.0;
}
double giSurface::v_start() const {
  GI_FAIL("this function must be overloaded");
  return 0.0;
}
double giSurface::u_end() const {
  GI_FAIL("this function must be overloaded");
  return 1.0;
}
double giSurface::v_end() const {
  GI_FAIL("this function must be overloaded");
  return 1.0;
}
// Here the whole range counts as one piece, whatever the parameter. normal() scales its side steps
// by these four.
double giSurface::u_piece_start(double) const { return u_start(); }
double giSurface::v_piece_start(double) const { return v_start(); }
double giSurface::u_piece_end(double) const { return u_end(); }
double giSurface::v_piece_end(double) const { return v_end(); }

void giSurface::range_check(double u, double v) const {
  if (u < u_start() || u > u_end()) GI_FAIL("invalid argument | param not within range");
  if (v < v_start() || v > v_end()) GI_FAIL("invalid argument | param not within range");
}

Vector3 giSurface::value(double u, double v) const {
  range_check(u, v);
  Vector3 out[1];
  derivs(out, 0, u, v);
  return out[0];
}

void giSurface::get_value(double xyz[3], double u, double v) const {
  if (!xyz) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  range_check(u, v);
  value(u, v).get(xyz);
}

void giSurface::get_derivs(double p[3], double su[3], double sv[3], double suu[3], double suv[3], double svv[3],
                           double u, double v) const {
  // A null pointer is reported, but the point and first derivatives that can be written still are.
  for (const double* x : {p, su, sv, suu, suv, svv})
    if (!x) GI_FAIL("invalid argument | zero ptr");
  range_check(u, v);
  // Second derivatives only when all three of them can be written.
  const bool second = suu && suv && svv;
  Vector3 d[6];
  derivs(d, second ? 2 : 1, u, v);
  // One missing second derivative drops all three: with suv null, suu and svv are left alone too.
  double* outs[6] = {p, su, sv, second ? suu : nullptr, second ? suv : nullptr, second ? svv : nullptr};
  for (int k = 0; k < 6; ++k)
    if (outs[k]) d[k].get(outs[k]);
}

void giSurface::deriv1(Vector3& su, Vector3& sv, double u, double v) const {
  range_check(u, v);
  Vector3 d[3];
  derivs(d, 1, u, v);
  su = d[1];
  sv = d[2];
}

void giSurface::deriv2(Vector3& suu, Vector3& suv, Vector3& svv, double u, double v) const {
  range_check(u, v);
  Vector3 d[6];
  derivs(d, 2, u, v);
  suu = d[3];
  suv = d[4];
  svv = d[5];
}

namespace {
constexpr double kShort = 1e-8;
// An invalid vector counts as short, so the search below replaces it too.
bool is_short(const Vector3& x) { return x.is_invalid() || x.length() < kShort; }
}  // namespace

void giSurface::tangents(Vector3& tu, Vector3& tv, double u, double v) const {
  range_check(u, v);
  if (!is_valid()) GI_FAIL("invalid giSurface");
  Vector3 Su, Sv;
  deriv1(Su, Sv, u, v);
  if (is_short(Su) || is_short(Sv)) {
    const double us = u_start(), ue = u_end(), vs = v_start(), ve = v_end();
    const double step_u = (ue - us) * 0.01, step_v = (ve - vs) * 0.01;
    // Pass 1 looks for Su only along u and for Sv only along v. Pass 2 takes either from any side:
    // at a pole, where Su is zero along the whole u line, only a step in v finds it.
    for (int pass = 1; pass <= 2 && (is_short(Su) || is_short(Sv)); ++pass) {
      for (int k = 0; k < 400 && (is_short(Su) || is_short(Sv)); ++k) {
        // The four sides are tried at each distance before r grows, so a near find wins. k = 5
        // gives r = 2 and side 1, which is u plus 2 % of the range; r ends at 100, the full range.
        const int r = k / 4 + 1, side = k % 4;
        const bool u_side = side < 2;
        if (pass == 1 && (u_side ? !is_short(Su) : !is_short(Sv))) continue;
        double pu = u, pv = v;
        if (side == 0) pu = std::max(us, u - r * step_u);
        if (side == 1) pu = std::min(ue, u + r * step_u);
        if (side == 2) pv = std::max(vs, v - r * step_v);
        if (side == 3) pv = std::min(ve, v + r * step_v);
        Vector3 Pu, Pv;
        deriv1(Pu, Pv, pu, pv);
        if (is_short(Su) && !is_short(Pu) && (pass == 2 || u_side)) Su = Pu;
        if (is_short(Sv) && !is_short(Pv) && (pass == 2 || !u_side)) Sv = Pv;
      }
    }
  }
  // Without a usable direction tu, and likewise tv below, keeps what the caller passed in.
  if (!Su.is_invalid() && Su.length() != 0.0) {
    Su.normalize();
    tu = Su;
  }
  if (!Sv.is_invalid() && Sv.length() != 0.0) {
    Sv.normalize();
    tv = Sv;
  }
}

Vector3 giSurface::normal(double u, double v) const {
  range_check(u, v);
  if (!is_valid()) GI_FAIL("invalid giSurface");
  Vector3 Tu, Tv;
  auto normal_of = [&](Vector3* out) {
    if (Tu.is_invalid() || Tv.is_invalid()) return false;
    Vector3 N = Tu.cross(Tv);
    // Parallel tangents have almost no cross product, hence no normal to normalise.
    if (N.is_invalid() || !(N.length() > 1e-14)) return false;
    N.normalize();
    *out = N;
    return true;
  };
  Vector3 N;
  tangents(Tu, Tv, u, v);
  if (normal_of(&N)) return N;
  const double du = u_piece_end(u) - u_piece_start(u), dv = v_piece_end(v) - v_piece_start(v);
  const int signs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (const auto& s : signs) {
    const double u2 = std::clamp(u + s[0] * du * 0.001, u_start(), u_end());
    const double v2 = std::clamp(v + s[1] * dv * 0.001, v_start(), v_end());
    // A step clamped back to its start is no diagonal neighbour. For u at u_start() both pairs
    // with -1 for u fall away, and {1, -1} is the first that can count.
    if (u2 == u || v2 == v) continue;
    tangents(Tu, Tv, u2, v2);
    if (normal_of(&N)) return N;
  }
  return Vector3();
}
