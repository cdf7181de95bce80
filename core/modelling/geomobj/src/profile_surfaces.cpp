// Working splines of the profile surfaces, their Bezier net surfaces and
// the profile moved along a path without turning.
#include "modelling/profile_surfaces.h"

#include <vector>

#include "model/curve_convert.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "modelling/curve_as_spline.h"
#include "modelling/geomobj/entity_bridge.h"
#include "modelling/surface_isolines.h"

namespace zor::modelling {
namespace {

constexpr int kErrNoMemory = 201;

// Reads a curve record first, then a point chain; an entity with neither gives an empty vector,
// which rounded_spline rejects by its count.
std::vector<geomobj::PointObj> points_of(Obj3D* e) {
  std::vector<geomobj::PointObj> out;
  if (const CurveRecord* c = CurveOf(e)) return geomobj::PointObjArrayFromXYZ(&c->points[0].x, c->count);
  if (const PointChain* ch = ChainOf(e))
    for (const PointNode* n = ch->head; n; n = n->next) out.emplace_back(n->point.x, n->point.y, n->point.z);
  return out;
}

// The rounded-corner spline of a polyline's vertices; null when there are
// fewer than two. Plain lines and polylines take the surfaces panel's
// rounding, so both families of surfaces round them alike; chains (which
// that rounding does not take) go through the object family's conversion.
Obj3D* rounded_spline(Obj3D* e) {
  if (e->type == kTypeLine || e->type == kTypePolyline) return StripCollinearPoints(e);
  geomobj::PolylineObj poly;
  poly.SetPoints(points_of(e));
  if (poly.Count() < 2) return nullptr;
  try {
    geomobj::BezierCurveObj bez;
    bez.Assign(poly);
    return geomobj::PointNetToEntity(bez.Count(), bez.Points().data(), kTypeSpline, 0);
  } catch (const std::bad_alloc&) {
    // Only a memory shortage is reported; every other exception ends silently in the null result,
    // which is the failure sign callers test for.
    model::error_message(kErrNoMemory);
  } catch (...) {
  }
  return nullptr;
}

}  // namespace

// The caller owns the result and deletes it, which is why even a plain spline is copied instead of
// being returned itself. Point chains are accepted only with chains set, as the translated surface
// does and the sweep does not; other types give null.
Obj3D* working_spline(Obj3D* curve, bool chains) {
  if (!curve) return nullptr;
  if (curve->type & kTypeOnSurface) {
    Obj3D* mapped = Obj3D_SurfaceCurveTo3D(curve);
    if (!mapped) return nullptr;
    // The mapped curve is already a separate entity, so a spline is handed over without a second
    // copy.
    if (mapped->type & kTypeSpline) return mapped;
    Obj3D* s = rounded_spline(mapped);
    Obj3D_Delete(mapped);
    return s;
  }
  const uint32_t type = curve->type & kTypeBits;
  if (type == kTypeSpline) return Obj3D_Copy(curve);
  if (type == kTypeLine || type == kTypePolyline || (chains && type == kTypeChain)) return rounded_spline(curve);
  return nullptr;
}

// The net runs row by row, point (i, j) at i * nv + j, and is copied, so the caller's buffer may
// go afterwards. Failure gives null, unlike the throwing net builder of the entity bridge.
Obj3D* bezier_net_surface(int nu, int nv, const Point3d* net) {
  Obj3D* e = Obj3D_CreateSurface();
  if (!e) return nullptr;
  const size_t n = static_cast<size_t>(nu) * nv;
  auto* points = static_cast<Point3d*>(model::model_calloc(n, sizeof(Point3d)));
  if (!points) {
    model::error_message(kErrNoMemory);
    Obj3D_Delete(e);
    return nullptr;
  }
  for (size_t k = 0; k < n; ++k) points[k] = net[k];
  {
    model::DisplayLock lock;
    SurfaceData* sd = SurfaceOf(e);
    sd->kind = kSurfBezierGrid;
    sd->words[0] = sd->words[1] = 0;
    sd->h.bezier = {nu, nv, points};
    sd->u_range = (nu - 1) / 3;
    // A sweep path of one span, 4 points, is refined to 13 points before it gets here, so v_range
    // becomes (13 - 1) / 3 = 4.
    sd->v_range = (nv - 1) / 3;
  }
  // The net and its ranges must be in place first, since the isolines are built from the entity
  // itself.
  if (!BuildSurfaceIsoLines(e)) {
    Obj3D_Delete(e);
    return nullptr;
  }
  Obj3D_UpdateExtent(e);
  return e;
}

// Runs build on temporary spline forms of both curves, and only if each has min_points control
// points; the sweep asks for 4, one whole cubic span. The records die with the temporaries, so
// build must not keep references to them.
Obj3D* surface_of_two_splines(Obj3D* first, Obj3D* second, bool chains, int min_points,
                              const std::function<Obj3D*(const CurveRecord&, const CurveRecord&)>& build) {
  Obj3D* A = working_spline(first, chains);
  Obj3D* B = working_spline(second, chains);
  Obj3D* result = nullptr;
  const CurveRecord* a = CurveOf(A);
  const CurveRecord* b = CurveOf(B);
  if (a && b && a->count >= min_points && b->count >= min_points) result = build(*a, *b);
  if (A) Obj3D_Delete(A);
  if (B) Obj3D_Delete(B);
  return result;
}

}  // namespace zor::modelling

using namespace zor::modelling;

// Each net point is profile point plus path point minus path start, so column 0 is the profile
// itself. With a path from (10, 0, 0) to a next control point (13, 0, 0), profile point (2, 5, 0)
// gives (2, 5, 0) and then (5, 5, 0). Bezier weights sum to 1, so adding control points this way
// moves the whole profile curve exactly.
extern "C" Obj3D* TranslatedProfileSurface(Obj3D* profile, Obj3D* path) {
  return surface_of_two_splines(profile, path, true, 1, [](const CurveRecord& a, const CurveRecord& b) {
    std::vector<Point3d> net(static_cast<size_t>(a.count) * b.count);
    const Point3d b0 = b.points[0];
    for (int i = 0; i < a.count; ++i)
      for (int j = 0; j < b.count; ++j) {
        const Point3d& p = a.points[i];
        const Point3d& q = b.points[j];
        net[static_cast<size_t>(i) * b.count + j] = {p.x + q.x - b0.x, p.y + q.y - b0.y, p.z + q.z - b0.z};
      }
    return bezier_net_surface(a.count, b.count, net.data());
  });
}
