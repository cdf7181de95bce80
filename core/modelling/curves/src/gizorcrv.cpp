/*
 * Converts between spline entities and the kernel's Bezier curves: one function reads a spline's
 * control points out as vectors, the other builds a new spline entity from a chain of Bezier
 * segments. Bad input is reported through GI_CHECK and then still handled, with an empty or null
 * result.
 */
#include "kernel/gizorcrv.h"

#include "kernel/giassert.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/model_services.h"

namespace {
constexpr const char* gi_assert_unit = "GIZORCRV";
}

std::vector<Vector3> giSplinePoints(Obj3D* spline) {
  std::vector<Vector3> pts;
  GI_CHECK(spline != nullptr, "invalid argument | zero ptr");
  if (!spline) return pts;
  GI_CHECK((spline->type & kTypeSpline) != 0, "invalid argument | not a spline");
  const CurveRecord* rec = CurveOf(spline);
  if (!(spline->type & kTypeSpline) || !rec) return pts;
  GI_CHECK(rec->points != nullptr && rec->count > 0, "invalid argument | zero ptr");
  if (!rec->points || rec->count <= 0) return pts;
  pts.reserve(rec->count);
  for (int i = 0; i < rec->count; ++i) pts.emplace_back(rec->points[i].x, rec->points[i].y, rec->points[i].z);
  return pts;
}

Obj3D* giMakeSplineEntity(const giCompBez* curve) {
  int pieces = curve ? curve->num_segs() : 0;
  // Neighbouring segments share their joint, so each adds three points and the last one its end as
  // well: two segments give 7 points, while none gives 1 and is rejected.
  int n = 3 * pieces + 1;
  GI_CHECK(n >= 4, "Empty bezier");
  if (n < 4) return nullptr;
  Obj3D* r = Obj3D_CreatePolyline(n);
  if (!r) return nullptr;
  zor::model::DisplayLock lock;
  CurveRecord* rec = CurveOf(r);
  auto put = [rec](int k, const Vector3& p) { rec->points[k] = Point3d{p.x(), p.y(), p.z()}; };
  for (int j = 0; j < pieces; ++j) {
    const giBezSeg* b = curve->bez(j);
    for (int h = 0; h < 3; ++h) put(3 * j + h, b->hull(h));
    if (j == pieces - 1) put(n - 1, b->hull(3));
  }
  rec->count = n;
  Obj3D_SetType(r, kTypeSpline);
  Obj3D_UpdateExtent(r);
  return r;
}
