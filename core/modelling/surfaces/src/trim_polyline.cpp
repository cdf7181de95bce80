/*
 * Cuts a polyline given in a surface's parameter plane into the stretches that the surface's loops
 * leave, and returns them as new polylines in space. The loops go into a TrimPolygon, whose break
 * values are positions along the polyline: the whole part is a vertex index, the fraction a place
 * on the segment after it. Each pair of breaks becomes one piece, with a matching parameter-plane
 * piece if the caller asks for it.
 */
#include "modelling/trim_polyline.h"

#include <vector>

#include "kernel/giassert.h"
#include "kernel/trimpoly.h"
#include "model/surface_eval.h"

namespace {

constexpr const char* gi_assert_unit = "TRIMPOL1";

const CurveRecord* polyline_of(Obj3D* e) { return e && (e->type & kTypePolyline) ? CurveOf(e) : nullptr; }

Point3d surface_point(const SurfaceData* s, double u, double v) {
  Point3d p{0, 0, 0};
  GeomQuery(s, u, v, &p.x, nullptr, nullptr, nullptr, nullptr, nullptr);
  return p;
}

// New pending polyline of the points, put at the head of the list.
void prepend_polyline(EntListNode** list, const std::vector<Point3d>& points) {
  Obj3D* e = Obj3D_PolylineFromPoints(&points[0].x, static_cast<int>(points.size()));
  if (e) EntList_Prepend(list, e);
}

// One stretch [t0, t1] of the polyline, with interpolated ends where a
// break falls between vertices.
void add_piece(const SurfaceData* s, const CurveRecord* uv, const CurveRecord* xyz, double t0, double t1,
               EntListNode** result, EntListNode** uv_pieces) {
  std::vector<Point3d> out, out_uv;
  // For t = 2.25 the point is 0.75 of vertex 2 plus 0.25 of vertex 3. The surface is evaluated
  // there, so a cut end lies on the surface and not on the chord between two space points.
  auto add_at = [&](double t) {
    const int i = static_cast<int>(t);
    const double f = t - i;
    const Point3d& a = uv->points[i];
    const Point3d& b = uv->points[i + 1 < uv->count ? i + 1 : i];
    const double u = (1 - f) * a.x + f * b.x, v = (1 - f) * a.y + f * b.y;
    out.push_back(surface_point(s, u, v));
    out_uv.push_back({u, v, 0});
  };
  const int i0 = static_cast<int>(t0), i1 = static_cast<int>(t1);
  int from = i0;
  if (t0 > i0) {
    add_at(t0);
    from = i0 + 1;
  }
  // From 1.25 to 3.5 the piece is the point at 1.25, vertices 2 and 3, then the point at 3.5. From
  // 1.25 to 1.75 no vertex falls between and only the two ends are added.
  for (int j = from; j <= i1 && j < uv->count; ++j) {
    const Point3d& p = uv->points[j];
    out.push_back(xyz ? xyz->points[j] : surface_point(s, p.x, p.y));
    out_uv.push_back({p.x, p.y, 0});
  }
  if (t1 > i1) add_at(t1);
  // A stretch that shrinks to a single vertex is left out of both lists, so they stay in step.
  if (out.size() < 2) return;
  prepend_polyline(result, out);
  if (uv_pieces) prepend_polyline(uv_pieces, out_uv);
}

}  // namespace

extern "C" {

EntListNode* TrimPolylineBySurface(const SurfaceData* s, Obj3D* uv_entity, Obj3D* xyz_entity,
                                   EntListNode** uv_pieces) {
  if (!s || !uv_entity) {
    GI_FAIL("invalid argument | zero ptr");
    return nullptr;
  }
  const CurveRecord* uv = polyline_of(uv_entity);
  const CurveRecord* xyz = xyz_entity ? polyline_of(xyz_entity) : nullptr;
  if (!uv || (xyz_entity && !xyz)) {
    GI_FAIL("invalid argument | not a poly");
    return nullptr;
  }
  if (xyz && xyz->count != uv->count) {
    GI_FAIL("invalid argument | UV - XYZ nPoints mismatch");
    return nullptr;
  }
  if (uv_pieces && *uv_pieces) {
    GI_FAIL("invalid argument | list not empty");
    return nullptr;
  }
  EntListNode* result = nullptr;
  // Without loops nothing is cut, and the caller's own entities go on the lists instead of new
  // ones; whoever frees the lists' entities must allow for that.
  if (!s->curves) {
    if (xyz_entity) {
      EntList_Prepend(&result, xyz_entity);
    } else {
      std::vector<Point3d> points;
      for (int j = 0; j < uv->count; ++j) points.push_back(surface_point(s, uv->points[j].x, uv->points[j].y));
      if (!points.empty()) prepend_polyline(&result, points);
    }
    if (uv_pieces) EntList_Prepend(uv_pieces, uv_entity);
    return result;
  }
  const int loops = EntList_Count(s->curves);
  TrimPolygon polygon(loops);
  int i = 0;
  for (EntListNode* n = s->curves; n; n = n->next, ++i) {
    const CurveRecord* c = CurveOf(n->entity);
    if (c) polygon.add_loop(i, &c->points[0].x, c->count);
  }
  polygon.split(&uv->points[0].x, uv->count);
  // Breaks 0.5, 2, 3.25 and 4 give the pieces 0.5 to 2 and 3.25 to 4. As each piece is prepended,
  // the last stretch comes first in the result.
  for (int k = 0; k + 1 < polygon.break_count(); k += 2)
    add_piece(s, uv, xyz, polygon.break_value(k), polygon.break_value(k + 1), &result, uv_pieces);
  return result;
}

EntListNode* TrimPolylineBySurfaceEntity(Obj3D* surface, Obj3D* uv, Obj3D* xyz, EntListNode** uv_pieces) {
  const SurfaceData* s = SurfaceOf(surface);
  return s ? TrimPolylineBySurface(s, uv, xyz, uv_pieces) : nullptr;
}

}  // extern "C"
