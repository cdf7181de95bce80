/*
 * Carries geometry both ways between drawing entities and the object family: a line, polyline or
 * spline entity becomes a CurveObj holding its points, and a point array or net goes back as a
 * line, polyline, spline or Bezier surface entity. Failures leave as exceptions, with a null
 * entity from a creation call turned into std::bad_alloc and a pick that yields no point into
 * ValidExit. PointNetToEntity leaves committing its result to the caller, while the two Show
 * functions put their entity on display themselves.
 */
#include "modelling/geomobj/entity_bridge.h"

#include <new>

#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/surface_isolines.h"

namespace zor::geomobj {
namespace {

template <class T>
T* made(T* p) {
  if (!p) throw std::bad_alloc{};
  return p;
}

// A Bezier net surface of n1 x n2 control points.
Obj3D* net_surface(int n1, const PointObj* points, int n2) {
  Obj3D* e = made(Obj3D_CreateSurface());
  SurfaceData* sd = SurfaceOf(e);
  {
    model::DisplayLock lock;
    sd->kind = kSurfBezierGrid;
    sd->words[0] = sd->words[1] = 0;
    // The entity holds an empty net until the allocation below succeeds, so the Obj3D_Delete on
    // failure meets a null pointer and zero counts.
    sd->h.bezier = {0, 0, nullptr};
  }
  const size_t n = static_cast<size_t>(n1) * n2;
  auto* net = static_cast<Point3d*>(model::model_calloc(n ? n : 1, sizeof(Point3d)));
  if (!net) {
    Obj3D_Delete(e);
    throw std::bad_alloc{};
  }
  for (size_t k = 0; k < n; ++k) net[k] = {points[k].x, points[k].y, points[k].z};
  {
    model::DisplayLock lock;
    sd->h.bezier = {n1, n2, net};
    // Neighbouring cubic patches share a border row, so n1 points make (n1 - 1) / 3 spans: 4
    // points give 1, 7 give 2.
    sd->u_range = (n1 - 1) / 3;
    sd->v_range = (n2 - 1) / 3;
  }
  if (!BuildSurfaceIsoLines(e)) {
    Obj3D_Delete(e);
    throw std::bad_alloc{};
  }
  Obj3D_UpdateExtent(e);
  return e;
}

Obj3D* point_curve(int n, const PointObj* points, uint32_t type) {
  Obj3D* chain = made(Obj3D_CreateChain());
  for (int k = 0; k < n; ++k)
    if (Obj3D_ChainAddPoint(chain, points[k].x, points[k].y, points[k].z) != 1) {
      Obj3D_Delete(chain);
      throw std::bad_alloc{};
    }
  Obj3D* poly = Obj3D_ChainToPolyline(chain);
  // The chain is only a scaffold and goes before the null check, so it is released even when
  // made() throws.
  Obj3D_Delete(chain);
  made(poly);
  Obj3D_UpdateExtent(poly);
  // The points stay as given; with kTypeSpline the same points are now read as Bezier control
  // points.
  Obj3D_SetType(poly, type);
  return poly;
}

}  // namespace

std::unique_ptr<CurveObj> EntityToCurveObj(Obj3D* entity) {
  // A curve lying on a surface holds (u, v) points: the family works in
  // model space, so such a curve is mapped first.
  Obj3D* mapped = nullptr;
  if (entity && (entity->type & kTypeOnSurface) && (entity->type & (kTypeLine | kTypePolyline | kTypeSpline))) {
    mapped = made(Obj3D_SurfaceCurveTo3D(entity));
    entity = mapped;
  }
  std::unique_ptr<CurveObj> c;
  // A null entity gets type 0, matches no branch and ends in the Error below, like an unsupported
  // type.
  const uint32_t type = entity ? entity->type : 0;
  if (type & kTypeLine) c = std::make_unique<LineObjUI>();
  else if (type & kTypePolyline) c = std::make_unique<PolylineObjUI>();
  else if (type & kTypeSpline) c = std::make_unique<BezierCurveObjUI>();
  if (c) {
    const CurveRecord* rec = CurveOf(entity);
    c->SetPoints(PointObjArrayFromXYZ(&rec->points[0].x, rec->count));
  }
  // The mapped copy may go only now, after its points have been copied into the curve object.
  if (mapped) Obj3D_Delete(mapped);
  if (!c) throw Error{};
  return c;
}

std::unique_ptr<CurveObj> PickCurveObjAsIs(int prompt) {
  PickResult r;
  if (modelling::pick_entity(prompt, kMaskCurves, &r, false) != modelling::kStatusPoint) throw ValidExit{};
  return EntityToCurveObj(r.entity);
}

std::unique_ptr<CurveObj> PickCurveObj(int prompt) {
  PickResult r;
  if (modelling::pick_entity(prompt, kMaskCurves, &r, false) != modelling::kStatusPoint) throw ValidExit{};
  // Confirmation comes before conversion because it may reverse the entity, and the points must be
  // read in their final order.
  if (ConfirmCurveDirection(r.entity, r.u) == 0) throw Error{};
  return EntityToCurveObj(r.entity);
}

// Expects packed triples, point k starting at xyz[3 * k]; a zero or negative count gives an empty
// vector.
std::vector<PointObj> PointObjArrayFromXYZ(const double* xyz, int count) {
  std::vector<PointObj> out;
  out.reserve(count > 0 ? count : 0);
  for (int k = 0; k < count; ++k) out.emplace_back(xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
  return out;
}

// For a surface the points run row by row, point (i, j) at i * n2 + j; for the other types n2 is
// ignored. A line uses just the first two points.
Obj3D* PointNetToEntity(int n1, const PointObj* points, uint32_t type, int n2) {
  if (!(type & (kTypeLine | kTypeSpline | kTypeSurface | kTypePolyline))) throw Error{};
  if (n1 < 1 || !points) throw UsingOfEmptyData{};
  if (type & kTypeSurface) {
    if (n2 < 1) throw UsingOfEmptyData{};
    return net_surface(n1, points, n2);
  }
  if (type & kTypeLine) {
    if (n1 < 2) throw UsingOfEmptyData{};
    const double a[3] = {points[0].x, points[0].y, points[0].z}, b[3] = {points[1].x, points[1].y, points[1].z};
    Obj3D* e = made(Obj3D_CreateLine(a, b));
    Obj3D_UpdateExtent(e);
    return e;
  }
  return point_curve(n1, points, type);
}

void ShowPointObj(const PointObj& p, int colour) {
  Obj3D* e = made(Obj3D_CreatePointCommitted(p.x, p.y, p.z));
  e->colour = colour;
  zor_display_entity(e);
}

void ShowSegmentObj(const PointObj& p, const PointObj& q, int colour) {
  const double a[3] = {p.x, p.y, p.z}, b[3] = {q.x, q.y, q.z};
  Obj3D* e = made(Obj3D_CreateLine(a, b));
  e->colour = colour;
  Obj3D_Commit(e);
  zor_display_entity(e);
}

}  // namespace zor::geomobj
