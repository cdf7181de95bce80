/*
 * Presents a surface line of constant u or v as a curve. The constructor fixes one parameter and
 * takes the range of the other as the curve's range; evaluations go to the surface and weigh its
 * partial derivatives by dir_u and dir_v. Each evaluation tests t against the range, and without a
 * surface nothing is evaluated.
 */
#include "kernel/giparcrv.h"

#include <new>

GI_IMPLEMENT_CLASS(giParametricCurve, giCurve)

giParametricCurve::giParametricCurve(const giSurface* s, double param, int which) : surface(s) {
  if (!s || !s->is_valid()) {
    GI_FAIL("invalid argument | invalid ptr");
    surface = nullptr;  // nothing to evaluate: every evaluation is refused
    return;
  }
  // Zero holds u at param and lets t run over v; any other value does the reverse. A param out of
  // range is reported but kept.
  if (which == 0) {
    if (param < s->u_start() || param > s->u_end()) GI_FAIL("invalid argument | invalid param");
    dir_v = 1;
    origin_u = param;
    t_start = s->v_start();
    t_end = s->v_end();
  } else {
    if (param < s->v_start() || param > s->v_end()) GI_FAIL("invalid argument | invalid param");
    dir_u = 1;
    origin_v = param;
    t_start = s->u_start();
    t_end = s->u_end();
  }
}

giParametricCurve::~giParametricCurve() = default;

giCurve* giParametricCurve::clone() const { return new (std::nothrow) giParametricCurve(*this); }

void giParametricCurve::transform(const Xform3&) { GI_FAIL("not implemented"); }

// A t outside the range is reported and still evaluated; only a missing surface gives false.
bool giParametricCurve::check(double t) const {
  if (t < t_start) GI_FAIL("invalid argument | u too small");
  if (t > t_end) GI_FAIL("invalid argument | u too large");
  return surface != nullptr;
}

Vector3 giParametricCurve::value(double t) const {
  if (!check(t)) return Vector3();
  return surface->value(pu(t), pv(t));
}

Vector3 giParametricCurve::deriv1(double t) const {
  if (!check(t)) return Vector3();
  Vector3 su, sv;
  surface->deriv1(su, sv, pu(t), pv(t));
  Vector3 a = su, b = sv;
  a *= dir_u;
  b *= dir_v;
  return a + b;
}

Vector3 giParametricCurve::deriv2(double t) const {
  if (!check(t)) return Vector3();
  Vector3 suu, suv, svv;
  surface->deriv2(suu, suv, svv, pu(t), pv(t));
  // suv takes no part, since t moves only one of the two surface parameters.
  suu *= dir_u;
  svv *= dir_v;
  return suu + svv;
}

// out needs room for order + 1 vectors and stays untouched when the call is refused.
void giParametricCurve::derivs(Vector3 out[], int order, double t) const {
  if (!out) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (!check(t)) return;
  Vector3 d[6];
  surface->derivs(d, 2, pu(t), pv(t));
  out[0] = d[0];
  if (order > 0) {
    Vector3 a = d[1], b = d[2];
    a *= dir_u;
    b *= dir_v;
    out[1] = a + b;
  }
  if (order > 1) {
    Vector3 a = d[3], b = d[5];
    a *= dir_u;
    b *= dir_v;
    out[2] = a + b;
  }
  if (order > 2) {
    // One-sided difference of the second derivative (backwards at the end).
    const double t2 = t + 1e-5 > t_end ? t - 1e-5 : t + 1e-5;
    Vector3 diff = deriv2(t2) - out[2];
    // Backwards, t2 - t is about -1e-5, so the factor of about -100000 also turns the difference
    // round.
    diff *= 1.0 / (t2 - t);
    out[3] = diff;
  }
  for (int k = 4; k <= order; ++k) out[k] = Vector3(0, 0, 0);
}

Vector3 giParametricCurve::tangent(double t) const {
  if (t < t_start || t > t_end) GI_FAIL("invalid argument | param not within [0,num_pos()]");
  if (!surface) {
    GI_FAIL("invalid giCurve");
    return Vector3();
  }
  Vector3 tu, tv;
  surface->tangents(tu, tv, pu(t), pv(t));
  Vector3 r;
  if (!tu.is_invalid()) {
    r = tu;
    r *= dir_u;
  }
  if (!tv.is_invalid()) {
    Vector3 b = tv;
    b *= dir_v;
    r += b;  // an invalid r stays invalid (reported)
  }
  // Written this way round, the length test also refuses a length that is not a number.
  if (r.is_invalid() || !(r.length() > 0)) return Vector3();
  r.normalize();
  return r;
}
