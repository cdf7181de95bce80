// Committing the curves walked by the commands of curves on surfaces.
#include "modelling/curve_results.h"

#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "model/views.h"
#include "modelling/curve_approximation.h"

namespace zor::modelling {

namespace {
// Makes the final entity from a walked list of points, either as the plain polyline or as a curve
// derived from it, then records it for undo and displays it. The caller gets null when nothing was
// committed.
constexpr int kMsgProgress = 311;
}  // namespace

Obj3D* commit_walked_curve(const std::vector<Point3d>& points, CurveFinish finish) {
  if (points.size() < 2) return nullptr;
  // The points are passed as one run of doubles, so Point3d must hold just x, y and z in that
  // order.
  Obj3D* polyline = Obj3D_PolylineFromPoints(&points[0].x, static_cast<int>(points.size()));
  if (!polyline) return nullptr;
  Obj3D_SetType(polyline, kTypePolyline);
  Obj3D* result = polyline;
  if (finish != CurveFinish::Polyline) {
    result = finish == CurveFinish::Smoothed ? Obj3D_TessellateCurve(polyline) : ApproximateCurve(polyline);
    // The polyline is only an intermediate here and is deleted whether or not the conversion
    // succeeded.
    Obj3D_Delete(polyline);
    // No curve made is nothing to commit.
    if (!result) return nullptr;
  }
  Obj3D_UpdateExtent(result);
  Undo_CommitEntity(result, 1);
  zor_display_entity(result);
  return result;
}

void show_percent(double percent) { zor_message(kMsgProgress, percent); }

}  // namespace zor::modelling
