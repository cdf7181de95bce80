#include "modelling/surface_isolines.h"

#include <cmath>
#include <new>

#include "model/entity_extent.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/undo.h"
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
  const double du = s->u_range / (c.u_points - 1), dv_line = s->v_range / (c.u_lines - 1);
  for (int i = 0; i < c.u_lines; ++i)
    for (int j = 0; j < c.u_points; ++j, ++out) GeomQuery(s, j * du, i * dv_line, &out->x, nullptr, nullptr, nullptr, nullptr, nullptr);
  const double du_line = s->u_range / (c.v_lines - 1), dv = s->v_range / (c.v_points - 1);
  for (int i = 0; i < c.v_lines; ++i)
    for (int j = 0; j < c.v_points; ++j, ++out) GeomQuery(s, i * du_line, j * dv, &out->x, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int build_iso_lines(Obj3D* surface, const IsoLineCounts& c) {
  SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  const long total = static_cast<long>(c.u_lines) * c.u_points + static_cast<long>(c.v_lines) * c.v_points;
  auto* points = static_cast<Point3d*>(model::model_malloc(sizeof(Point3d) * total));
  if (!points) {
    model::error_message(kErrNoMemory);
    return 0;
  }
  sample_grid(s, c, points);
  model::DisplayLock lock;
  s->pts_per_vline = c.u_points;
  s->pts_per_uline = c.v_points;
  s->vline_count = c.u_lines;
  s->uline_count = c.v_lines;
  model::model_free(s->display);
  s->display = points;
  return 1;
}

int commit_new_surface(Obj3D* surface) {
  if (!BuildSurfaceIsoLines(surface)) return 0;
  Obj3D_UpdateExtent(surface);
  Undo_CommitEntity(surface, 1);
  return 1;
}

}  // namespace zor::modelling

using namespace zor;

extern "C" {

int BuildSurfaceIsoLines(Obj3D* surface) {
  // A trimmed surface shows its iso-lines cut to the kept region.
  if (surface && (surface->type & kTypeTrimmed)) return BuildTrimmedIsoLines(surface);
  return zor::modelling::build_iso_lines(surface, zor::modelling::iso_line_counts());
}

}  // extern "C"

namespace {
// The model file reader asks for the display lines of surfaces stored
// without them.
const bool g_registered = (zor::model::set_surface_display_builder(BuildSurfaceIsoLines), true);
}  // namespace
