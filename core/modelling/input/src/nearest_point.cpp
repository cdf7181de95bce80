// The nearest point of an entity: exact on segments and splines, the
// projection engine's foot on surfaces and shells.
#include "modelling/nearest_point.h"

#include <cmath>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/point_projection.h"
#include "model/spline_nearest.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

namespace {

using namespace zor::model;

struct Foot {
  Point3d point{0, 0, 0};
  double t = 0, t2 = 0;
};

// Segment units: the segment's index plus the fraction along it.
Foot nearest_on_segments(const CurveRecord* c, Point3d p) {
  Foot best{c->points[0], 0, 0};
  double best_d = vec3_dot(p - c->points[0], p - c->points[0]);
  for (int i = 0; i + 1 < c->count; ++i) {
    const Point3d a = c->points[i], e = c->points[i + 1] - a;
    const double ee = vec3_dot(e, e);
    const double f = ee > 0 ? std::fmin(1.0, std::fmax(0.0, vec3_dot(p - a, e) / ee)) : 0;
    const Point3d q = a + f * e;
    if (const double d = vec3_dot(p - q, p - q); d < best_d) best = {q, i + f, 0}, best_d = d;
  }
  return best;
}

Foot surface_foot(const SurfaceData* s, double u, double v) {
  Foot f{{0, 0, 0}, u, v};
  GeomQuery(s, u, v, &f.point.x, nullptr, nullptr, nullptr, nullptr, nullptr);
  return f;
}

bool nearest_of(Obj3D* e, Point3d p, Foot* foot) {
  switch (e->type & kTypeBits) {
    case kTypePoint:
      *foot = {PointOf(e)->point, 0, 0};
      return true;
    case kTypeLine:
    case kTypePolyline: {
      const CurveRecord* c = CurveOf(e);
      if (c->count < 1) return false;
      *foot = nearest_on_segments(c, p);
      return true;
    }
    case kTypeSpline: {
      const CurveRecord* c = CurveOf(e);
      double d2 = 0, t = 0;
      NearestPointOnSpline(&p.x, c, 0, span_count(c), &d2, &t);
      foot->t = t, foot->t2 = 0;
      curve_eval_raw(c, t, &foot->point.x);
      return true;
    }
    case kTypeSurface: {
      const SurfaceData* s = SurfaceOf(e);
      double u = 0, v = 0;
      ProjectPointToSurface(s, &p.x, &u, &v, kStartNearest);
      *foot = surface_foot(s, u, v);
      return true;
    }
    case kTypeShell: {
      double u = 0, v = 0;
      int index = -1;
      ProjectPointToSurfaceOrShell(e, &p.x, &u, &v, &index, kStartNearest);
      if (index < 0) return false;
      *foot = surface_foot(SurfaceOf(ShellOf(e)->members[index]), u, v);
      return true;
    }
    default:
      // Texts, chains, planes and the like have no foot of their own:
      // callers get the zero outputs and carry on rather than stop.
      *foot = {{0, 0, 0}, 0, 0};
      return true;
  }
}

}  // namespace

extern "C" int NearestPointOnEntity(const double p[3], Obj3D* entity, double out[3], double* t, double* t2) {
  out[0] = out[1] = out[2] = 0;
  *t = 0;
  if (t2) *t2 = 0;
  Foot foot;
  if (!entity || !entity->data || !nearest_of(entity, P3(p), &foot)) return 0;
  put(out, foot.point);
  *t = foot.t;
  if (t2) *t2 = foot.t2;
  return 1;
}
