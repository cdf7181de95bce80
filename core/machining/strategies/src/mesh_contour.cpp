// The mesh contour of a guide curve: the run of its stages over polyline
// entities, with the progress bar, Esc and the run's tolerance.
#include "strategies/mesh_contour.h"
#include "run_scopes.h"

#include <memory>

#include "mesh/machining_state.h"
#include "model/curve_tessellate.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/views.h"

namespace zor::strategies {
namespace {

// Takes a guide curve through eight stages, each reading the points of the line before it and
// building a new flat polyline. Stage 8 has no case of its own in RunStage and falls to its
// default, the simplification. The count also divides the progress fraction, so it must change
// together with that switch.
constexpr int kStages = 8;

// The points of a line, polyline, spline (its control points) or chain.
ContourPoints PointsOf(Obj3D* e) {
  ContourPoints out;
  if (const CurveRecord* c = CurveOf(e)) {
    for (int i = 0; i < c->count; ++i) out.push_back(MeshPoint{c->points[i].x, c->points[i].y, c->points[i].z});
  } else if (const PointChain* chain = ChainOf(e)) {
    for (const PointNode* n = chain->head; n; n = n->next) out.push_back(MeshPoint{n->point.x, n->point.y, n->point.z});
  }
  // An entity that is neither a curve record nor a chain gives an empty list, which ends the run
  // with nullptr further on.
  return out;
}

// A stage's result: a new flat polyline (a single point twice).
Obj3D* MakeStageLine(ContourPoints points) {
  if (points.empty()) return nullptr;
  // Doubling a lone point keeps at least two vertices in every stage line.
  if (points.size() == 1) points.push_back(points.front());
  for (MeshPoint& p : points) p.z = 0.0;
  model::DisplayLock lock;
  // The cast relies on MeshPoint being exactly three packed doubles in the order x, y, z.
  Obj3D* line = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(points.data()), static_cast<int>(points.size()));
  if (line) Obj3D_UpdateExtent(line);
  return line;
}

using Owned = OwnedEntity;

// The guide as a polyline entity of its own: a spline converted at the
// run's tolerance, anything else copied.
Owned GuideCopy(Obj3D* guide, double t) {
  if ((guide->type & 0xFFFFu) == kTypeSpline) {
    Owned converted;
    {
      // The inner block ends the scope before the copy below, so the run's tolerance covers the
      // conversion alone.
      model::ToleranceScope scope(t);
      converted.reset(Obj3D_ToPolylineDefTol(guide));
    }
    if (!converted) return nullptr;
    return Owned(Obj3D_Copy(converted.get()));
  }
  ContourPoints points = PointsOf(guide);
  if (points.empty()) return nullptr;
  model::DisplayLock lock;
  return Owned(Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(points.data()), static_cast<int>(points.size())));
}

// The input stays the caller's to free. Stages 2 to 4 look up contacts from axis points, so they
// must precede stage 5, which replaces those points by the contacts. Reversals are dropped again
// after refining.
Obj3D* RunStage(int k, Obj3D* in, double h) {
  switch (k) {
    case 1: return MeshContourResample(in, h);
    case 2:
    case 4: return MeshContourDropReversals(in);
    case 3: return MeshContourRefine(in, h);
    case 5: return MeshContourToContacts(in, h);
    case 6: return MeshContourSmooth(in);
    case 7: return MeshContourCutLoops(in);
    default: return MeshContourSimplify(in);
  }
}

}  // namespace

Obj3D* MeshContourResample(Obj3D* guide, double h) { return MakeStageLine(ContourResample(PointsOf(guide), h)); }
Obj3D* MeshContourDropReversals(Obj3D* line) {
  return MakeStageLine(ContourDropReversals(PointsOf(line), ModelContact));
}
Obj3D* MeshContourRefine(Obj3D* line, double h) { return MakeStageLine(ContourRefine(PointsOf(line), h, ModelContact)); }
Obj3D* MeshContourToContacts(Obj3D* line, double h) {
  return MakeStageLine(ContourToContacts(PointsOf(line), h, ModelContact));
}
Obj3D* MeshContourSmooth(Obj3D* line) { return MakeStageLine(ContourSmooth(PointsOf(line))); }
Obj3D* MeshContourCutLoops(Obj3D* line) { return MakeStageLine(ContourCutLoops(PointsOf(line))); }
Obj3D* MeshContourSimplify(Obj3D* line) {
  // The tolerance comes from the shared machining state, so a caller outside MeshContourFromCurve
  // must set it first.
  return MakeStageLine(ContourSimplify(PointsOf(line), mesh::MeshMachining().ContourTolerance));
}

Obj3D* MeshContourFromCurve(Obj3D* guide, int /*option*/) {
  if (!guide) return nullptr;
  mesh::MachiningState& s = mesh::MeshMachining();
  const double t = s.Accuracy * 0.25;
  s.ContourTolerance = t;
  // With Accuracy 0.1 and CutterD 10, t is 0.025 and h is 2 * sqrt(4.975 * 0.025), about 0.705. A
  // radius not above t gives h = t.
  const double h = MeshContourStep(s.CutterD, t);
  Owned current = GuideCopy(guide, t);
  if (!current) return nullptr;
  ProgressScope progress;
  for (int k = 1; k <= kStages; ++k) {
    // Stage 3 reports 2/8 = 0.25; a nonzero answer abandons the run.
    if (k > 1 && model::progress(static_cast<double>(k - 1) / kStages)) return nullptr;
    Owned next(RunStage(k, current.get(), h));
    if (!next || model::esc_pressed()) return nullptr;
    // The earlier line is replaced only once its successor exists, as the stage reads from it.
    current = std::move(next);
  }
  // Ownership leaves the holder here, so the line outlives this function.
  Obj3D* result = current.release();
  zor_display_entity(result);
  return result;
}

}  // namespace zor::strategies
