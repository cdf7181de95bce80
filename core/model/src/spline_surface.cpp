// The model's B-spline and NURBS surfaces are the kernel's objects; these
// operations are the only places the model touches them.
#include "model/spline_surface.h"

#include "kernel/giassert.h"
#include "kernel/nurbsurf.h"

namespace zor::model {
namespace {

constexpr const char* gi_assert_unit = "BSPLSURF";

bool in_net(const BsplSurface* s, int i, int j) {
  if (s && i >= 0 && j >= 0 && i <= s->last_u() && j <= s->last_v()) return true;
  GI_FAIL("invalid argument | invalid index");
  return false;
}

}  // namespace

void spline_surface_info(const BsplSurface* s, const double** u_knots, int* u_degree, int* u_count,
                         const double** v_knots, int* v_degree, int* v_count) {
  BsplSurfaceGetInfo(s, u_knots, u_degree, u_count, v_knots, v_degree, v_count);
}

int spline_surface_weight(const BsplSurface* s, double* weight, int i, int j) {
  if (!in_net(s, i, j)) return 0;
  SplineSurfaceWeight(s, weight, i, j);
  return 1;
}

int spline_surface_point(const BsplSurface* s, double point[3], int i, int j) {
  if (!in_net(s, i, j)) return 0;
  // Reading a control point changes nothing; the accessor is not const
  // only because it hands out a reference.
  return BsplSurfaceGetPoint(const_cast<BsplSurface*>(s), point, i, j);
}

BsplSurface* make_spline_surface(const double* points, const double* weights, const double* u_knots,
                                 int u_degree, int u_count, const double* v_knots, int v_degree, int v_count) {
  return giMakeSplineSurface(points, weights, u_knots, u_degree, u_count, v_knots, v_degree, v_count);
}

void delete_spline_surface(BsplSurface* s) { giDeleteSplineSurface(s); }

int spline_surface_is_rational(const BsplSurface* s) { return s && dynamic_cast<const NurbsSurface*>(s) != nullptr; }

}  // namespace zor::model
