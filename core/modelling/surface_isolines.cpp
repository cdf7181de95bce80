/*
 * Samples a surface into the polylines that display it, and computes surface normals. The points
 * lie in one buffer whose layout is known only through the four counts stored beside it. Trimmed
 * surfaces go to a separate builder. Static initialisation registers the builder with the model,
 * which can then call it while reading a file.
 */
#include "modelling/surface_isolines.h"

#include <cmath>
#include <new>

#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "modelling/trimmed_isolines.h"

namespace zor::modelling {

IsoLineCounts iso_line_counts() {
  IsoLineCounts c{3, 5, 32, 32};
  model::param_get_int("Sys/Main/NU_Lines", &c.u_lines);
  model::param_get_int("Sys/Main/NV_Lines", &c.v_lines);
  model::param_get_int("Sys/Main/NU_Points", &c.u_points);
  model::param_get_int("Sys/Main/NV_Points", &c.v_points);
  // Both boundary lines and both ends of every line are drawn, so each
  // count needs at least 2 (the steps divide the ranges by count - 1).
  for (int* k : {&c.u_lines, &c.v_lines, &c.u_points, &c.v_points})
    if (*k < 2) *k = 2;
  return c;
}

namespace {

constexpr int kErrNoMemory = 201;

// The untrimmed grid: u-lines (v fixed) first, then v-lines (u fixed).
void sample_grid(const SurfaceData* s, const IsoLineCounts& c, Point3d* out) {
  // Lines follow each other without separators: line i of the first group starts at i *
  // c.u_points, the second group at c.u_lines * c.u_points. With 3 u-lines and a v range of 2,
  // dv_line is 1 and they lie at v = 0, 1 and 2.
  const double du = s->u_range / (c.u_points - 1), dv_line = s->v_range / (c.u_lines - 1);
  for (int i = 0; i < c.u_lines; ++i)
    for (int j = 0; j < c.u_points; ++j, ++out) GeomQuery(s, j * du, i * dv_line, &out->x, nullptr, nullptr, nullptr, nullptr, nullptr);
  const double du_line = s->u_range / (c.v_lines - 1), dv = s->v_range / (c.v_points - 1);
  for (int i = 0; i < c.v_lines; ++i)
    for (int j = 0; j < c.v_points; ++j, ++out) GeomQuery(s, i * du_line, j * dv, &out->x, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace zor::modelling

using namespace zor;

extern "C" {

int BuildSurfaceIsoLines(Obj3D* surface) {
  SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  // A trimmed surface shows its iso-lines cut to the kept region.
  if (surface->type & kTypeTrimmed) return BuildTrimmedIsoLines(surface);
  const modelling::IsoLineCounts c = modelling::iso_line_counts();
  const long total = static_cast<long>(c.u_lines) * c.u_points + static_cast<long>(c.v_lines) * c.v_points;
  // The new points are allocated and sampled before the old ones are touched, so running out of
  // memory leaves the present display as it was.
  auto* points = static_cast<Point3d*>(model::model_malloc(sizeof(Point3d) * total));
  if (!points) {
    model::error_message(modelling::kErrNoMemory);
    return 0;
  }
  modelling::sample_grid(s, c, points);
  // The counts and the buffer change together under the lock, since the counts tell where each
  // line begins.
  model::DisplayLock lock;
  // The vline fields describe lines of fixed v, so they take the u-line counts.
  s->pts_per_vline = c.u_points;
  s->pts_per_uline = c.v_points;
  s->vline_count = c.u_lines;
  s->uline_count = c.v_lines;
  model::model_free(s->display);
  s->display = points;
  return 1;
}

int SurfaceNormalEval(const SurfaceData* s, double u, double v, double point[3], double normal[3]) {
  constexpr double kShort = 1.1920928955078125e-7;
  double Su[3], Sv[3];
  auto cross_at = [&](double a, double b, double* p) {
    GeomQuery(s, a, b, p, Su, Sv, nullptr, nullptr, nullptr);
    normal[0] = Su[1] * Sv[2] - Su[2] * Sv[1];
    normal[1] = Su[2] * Sv[0] - Su[0] * Sv[2];
    normal[2] = Su[0] * Sv[1] - Su[1] * Sv[0];
    return std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]) > kShort;
  };
  // Only this call writes point; later tries use scratch, so point stays the one at (u, v) even
  // when the normal comes from beside it. The normal is not scaled to unit length.
  if (cross_at(u, v, point)) return 1;
  const double h = 0.1 * model::global_tolerance();
  double up = u, um = u, vp = v, vm = v, eu = u, ev = v;
  double scratch[3];
  // Where the cross product vanishes, as at a pole, the tries circle outward: (u+h, v), (u+h,
  // v+h), (u-h, v+h), (u-h, v-h), then (u+2h, v-h). A move that would leave the domain is skipped.
  for (int k = 0; k < 32; ++k) {
    switch (k % 4) {
      case 0:
        if (up + h <= s->u_range) up += h;
        eu = up;
        break;
      case 1:
        if (vp + h <= s->v_range) vp += h;
        ev = vp;
        break;
      case 2:
        if (um - h >= 0) um -= h;
        eu = um;
        break;
      default:
        if (vm - h >= 0) vm -= h;
        ev = vm;
        break;
    }
    if (cross_at(eu, ev, scratch)) return 1;
  }
  return 0;
}

int SurfaceNormal(const SurfaceData* s, double u, double v, double normal[3]) {
  double point[3];
  return SurfaceNormalEval(s, u, v, point, normal);
}

}  // extern "C"

namespace {
// The model file reader asks for the display lines of surfaces stored
// without them.
const bool g_registered = (zor::model::set_surface_display_builder(BuildSurfaceIsoLines), true);
}  // namespace
