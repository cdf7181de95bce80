// The least B-spline / NURBS surface record: the net that copies, compares
// and the model file read and write. Evaluation belongs to the kernel.
#include "model/spline_surface.h"

#include <cstring>

#include "kernel/giassert.h"
#include "model/model_services.h"

struct SplineSurfaceObject {
  int u_degree, u_count, v_degree, v_count;
  double* u_knots;
  double* v_knots;
  double* points;   // 3 per control point, i·v_count + j
  double* weights;  // 1 per control point
  int rational;
};

namespace zor::model {
namespace {

constexpr const char* gi_assert_unit = "BSPLSURF";

bool in_net(const SplineSurfaceObject* s, int i, int j) {
  return s && i >= 0 && j >= 0 && i < s->u_count && j < s->v_count;
}

template <typename T>
T* copy_of(const T* from, std::size_t n) {
  auto* to = static_cast<T*>(model_malloc(sizeof(T) * (n ? n : 1)));
  if (to && n) std::memcpy(to, from, sizeof(T) * n);
  return to;
}

}  // namespace

void spline_surface_info(const SplineSurfaceObject* s, const double** u_knots, int* u_degree, int* u_count,
                         const double** v_knots, int* v_degree, int* v_count) {
  *u_knots = s->u_knots;
  *u_degree = s->u_degree;
  *u_count = s->u_count;
  *v_knots = s->v_knots;
  *v_degree = s->v_degree;
  *v_count = s->v_count;
}

int spline_surface_weight(const SplineSurfaceObject* s, double* weight, int i, int j) {
  if (!in_net(s, i, j)) {
    GI_FAIL("invalid argument | invalid index");
    return 0;
  }
  *weight = s->rational ? s->weights[i * s->v_count + j] : 1.0;
  return 1;
}

int spline_surface_point(const SplineSurfaceObject* s, double point[3], int i, int j) {
  if (!in_net(s, i, j)) {
    GI_FAIL("invalid argument | invalid index");
    return 0;
  }
  std::memcpy(point, s->points + 3 * (i * s->v_count + j), sizeof(double) * 3);
  return 1;
}

SplineSurfaceObject* make_spline_surface(const double* points, const double* weights, const double* u_knots,
                                         int u_degree, int u_count, const double* v_knots, int v_degree,
                                         int v_count) {
  if (u_count < 1 || v_count < 1 || u_degree < 0 || v_degree < 0) return nullptr;
  auto* s = static_cast<SplineSurfaceObject*>(model_calloc(1, sizeof(SplineSurfaceObject)));
  if (!s) return nullptr;
  const std::size_t n = static_cast<std::size_t>(u_count) * v_count;
  s->u_degree = u_degree;
  s->u_count = u_count;
  s->v_degree = v_degree;
  s->v_count = v_count;
  s->u_knots = copy_of(u_knots, static_cast<std::size_t>(u_degree) + 1 + u_count);
  s->v_knots = copy_of(v_knots, static_cast<std::size_t>(v_degree) + 1 + v_count);
  s->points = copy_of(points, 3 * n);
  s->weights = copy_of(weights, n);
  if (!s->u_knots || !s->v_knots || !s->points || !s->weights) {
    delete_spline_surface(s);
    return nullptr;
  }
  for (std::size_t k = 0; k < n; ++k)
    if (weights[k] != 1.0) s->rational = 1;
  return s;
}

void delete_spline_surface(SplineSurfaceObject* s) {
  if (!s) {
    GI_FAIL("zero ptr");
    return;
  }
  model_free(s->u_knots);
  model_free(s->v_knots);
  model_free(s->points);
  model_free(s->weights);
  model_free(s);
}

int spline_surface_is_rational(const SplineSurfaceObject* s) { return s && s->rational; }

}  // namespace zor::model
