/*
 * Spline entities are turned into Bezier composites, fitted by the kernel within a tolerance, and
 * the outcome is built as new entities. Single splines become a polyline or another spline, with
 * null returned on failure. A set of splines with tangents is fitted in one joint call, so its
 * results are filled only when the whole fit is done. Each condition reported through GI_CHECK is
 * tested again in plain code, which decides the return.
 */
#include "kernel/uicurfit.h"

#include <memory>
#include <vector>

#include "kernel/giassert.h"
#include "kernel/gicurfit.h"
#include "kernel/gizorcrv.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/model_services.h"

namespace {
constexpr const char* gi_assert_unit = "UICURFIT";

// The spline of an entity as a Bezier composite; NULL when it is no spline.
std::unique_ptr<giCompBez> spline_curve(Obj3D* spline) {
  std::vector<Vector3> pts = giSplinePoints(spline);
  if (pts.empty()) return nullptr;
  return std::make_unique<giCompBez>(pts.data(), static_cast<int>(pts.size()));
}
}  // namespace

Obj3D* giFitSplineWithPolyline(Obj3D* spline, double tol) {
  std::unique_ptr<giCompBez> c = spline_curve(spline);
  if (!c) return nullptr;
  giCompLine p;
  // An invalid composite is not fitted, and the segment count below then decides the outcome.
  if (c->is_valid()) fit_curve_with_polyline(c.get(), c->u_start(), c->u_end(), tol, p);
  int segs = p.num_segs();
  GI_CHECK(segs >= 2, "fit failed");
  if (segs < 2) return nullptr;
  // Neighbouring segments share an end, so 4 segments need 5 points.
  const int n = segs + 1;
  zor::model::DisplayLock lock;
  Obj3D* r = Obj3D_CreatePolyline(n);
  if (!r) return nullptr;
  CurveRecord* rec = CurveOf(r);
  auto put = [rec](int k, const Vector3& v) { rec->points[k] = Point3d{v.x(), v.y(), v.z()}; };
  // The first segment gives its start and each segment its end. The starts of later segments are
  // not read, as they are taken to equal the end before them.
  put(0, p.line(0)->point(0));
  for (int j = 0; j < segs; ++j) put(j + 1, p.line(j)->point(1));
  rec->count = n;
  // The extent is worked out from the points, so it follows the filling and the count.
  Obj3D_UpdateExtent(r);
  return r;
}

Obj3D* giFitSplineWithSpline(Obj3D* spline, double tol) {
  std::unique_ptr<giCompBez> c = spline_curve(spline);
  if (!c) return nullptr;
  giCompBez fitted(1);
  const giCurve* curves[] = {c.get()};
  giCompBez* outs[] = {&fitted};
  // The set fit is used with a single curve, hence the arrays of one element.
  int result = c->is_valid() ? giFitCurveSet(curves, 1, c->u_start(), c->u_end(), tol, outs) : kFitFailed;
  // A fit stopped by Esc covers only part of the spline: no result rather
  // than a truncated curve passed off as the fit.
  if (result == kFitCancelled) return nullptr;
  GI_CHECK(result == kFitDone && !fitted.is_empty(), "fit failed");
  if (result != kFitDone || fitted.is_empty()) return nullptr;
  return giMakeSplineEntity(&fitted);
}

void giFitSplinesWithTangents(Obj3D* const* splines, const Vector3* const* tangents, int n, double tol,
                              Obj3D** results) {
  GI_CHECK(results != nullptr, "invalid argument | zero ptr");
  if (!results) return;
  // Clearing comes before the other checks, so each early return below leaves null entries for the
  // caller to test.
  for (int i = 0; i < n; ++i) results[i] = nullptr;
  GI_CHECK(tangents != nullptr && tangents[0] != nullptr, "invalid argument | zero ptr");
  GI_CHECK(splines != nullptr && splines[0] != nullptr, "invalid argument | zero ptr");
  if (!tangents || !splines || n < 1 || !tangents[0] || !splines[0]) return;
  GI_CHECK((splines[0]->type & kTypeSpline) != 0, "invalid argument | not a spline");
  const CurveRecord* first = CurveOf(splines[0]);
  if (!(splines[0]->type & kTypeSpline) || !first || !first->points) return;
  // The first spline sets the point count that the others must match.
  const int m = first->count;
  GI_CHECK(m >= 5, "invalid argument | at least 5 points are required");
  // A single cubic span with its 4 points is therefore refused.
  if (m < 5) return;
  // Every entry is checked, not only the first: rows are read m points at
  // a time and a shorter or missing one would be read past its end.
  for (int i = 1; i < n; ++i) {
    const CurveRecord* rec = splines[i] && (splines[i]->type & kTypeSpline) ? CurveOf(splines[i]) : nullptr;
    GI_CHECK(rec != nullptr && rec->points != nullptr, "invalid argument | not a spline");
    GI_CHECK(tangents[i] != nullptr, "invalid argument | zero ptr");
    if (!rec || !rec->points || !tangents[i]) return;
    GI_CHECK(rec->count == m, "invalid argument | different point counts");
    if (rec->count != m) return;
  }
  std::vector<std::vector<Vector3>> rows(n);
  std::vector<const Vector3*> row_ptrs(n);
  std::vector<std::unique_ptr<giCompBez>> outs(n);
  std::vector<giCompBez*> out_ptrs(n);
  for (int i = 0; i < n; ++i) {
    rows[i] = giSplinePoints(splines[i]);
    // The pointers stay good because rows has its full size from the start and each row is left
    // alone once filled.
    row_ptrs[i] = rows[i].data();
    outs[i] = std::make_unique<giCompBez>(1);
    out_ptrs[i] = outs[i].get();
  }
  if (giFitPointRows(row_ptrs.data(), tangents, n, m, tol, out_ptrs.data()) != kFitDone) return;
  for (int i = 0; i < n; ++i) results[i] = giMakeSplineEntity(outs[i].get());
}
