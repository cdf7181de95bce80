// Evaluation of B-spline and NURBS surface entities (kind 6): the entity's
// unit parameters map linearly onto the spline's parameter intervals, the
// kernel surface evaluates there, and the derivatives are scaled back to
// the entity's parameters.
#include <algorithm>

#include "kernel/giassert.h"
#include "kernel/nurbsurf.h"
#include "model/spline_surface.h"
#include "model/surface_eval.h"

using namespace zor::model;

namespace {
constexpr const char* gi_assert_unit = "NS";
}  // namespace

extern "C" void surface_eval_nurbs(const SurfaceData* s, double u, double v, double* P, double* Su, double* Sv,
                                   double* Suu, double* Svv, double* Suv) {
  const SplinePart& part = s->h.spline;
  const double lu = part.u_interval[1] - part.u_interval[0], lv = part.v_interval[1] - part.v_interval[0];
  const double U = std::clamp(part.u_interval[0] + lu * u, std::min(part.u_interval[0], part.u_interval[1]),
                              std::max(part.u_interval[0], part.u_interval[1]));
  const double V = std::clamp(part.v_interval[0] + lv * v, std::min(part.v_interval[0], part.v_interval[1]),
                              std::max(part.v_interval[0], part.v_interval[1]));
  // The patch-grid evaluator starts afresh after a spline surface.
  surface_cache_clear_thread();
  if (!part.surface) {
    GI_FAIL("zero ptr");
    P[0] = P[1] = P[2] = 0;
    return;
  }
  if (!Su) {
    part.surface->eval(P, U, V);
    return;
  }
  part.surface->derivs(P, Su, Sv, Suu, Svv, Suv, U, V);
  for (int c = 0; c < 3; ++c) {
    Su[c] *= lu;
    Sv[c] *= lv;
    if (Suu) {
      Suu[c] *= lu * lu;
      Svv[c] *= lv * lv;
      Suv[c] *= lu * lv;
    }
  }
}
