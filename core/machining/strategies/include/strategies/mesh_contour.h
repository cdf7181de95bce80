#pragma once
// The contour of a guide curve on the prepared model: the flat polyline
// the cutter's axis follows so that the cutter touches the model along the
// guide. The guide is resampled in plan, refined where the contact runs
// ahead and thinned where it runs back, replaced by the contact positions,
// smoothed, cleared of loops and thinned to a quarter of the accuracy.
#include <vector>

#include "mesh/mesh_point.h"

struct Obj3D;

namespace zor::strategies {

using mesh::MeshPoint;

// The guide's contour as a new drawn polyline at z = 0 (the caller deletes
// it), or null when a stage failed or Esc or the progress bar's Cancel
// stopped the run. The option has no effect.
Obj3D* MeshContourFromCurve(Obj3D* guide, int option);

// The run's sampling step for the effective diameter and the tolerance t:
// t when d/2 <= t, else 2 sqrt((d/2 - t) t).
double MeshContourStep(double diameter, double tolerance);

// The largest plan distance of the points from the segment ab; -1000.0
// when count < 1.
double MaxDeviationFromChord(const MeshPoint& a, const MeshPoint& b, const MeshPoint* points, int count);
// 1 when the plan segments ab and cd cross (ends included; near-parallel
// segments do not), with the crossing in x (x, y) and its parameter t on ab.
int SegmentIntersectXY(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, const MeshPoint& d,
                       MeshPoint* x, double* t);

// The stages on plain point lists; the contact of a point is asked of
// contact (the model's contact in a run).
using ContourPoints = std::vector<MeshPoint>;
using ContactOf = MeshPoint (*)(const MeshPoint& p);
// The model's contact position under p: the drop-cutter contact, else
// the one beside the model's edge, else p itself (z = 0).
MeshPoint ModelContact(const MeshPoint& p);

ContourPoints ContourResample(const ContourPoints& in, double h);
ContourPoints ContourDropReversals(const ContourPoints& in, ContactOf contact);
ContourPoints ContourRefine(const ContourPoints& in, double h, ContactOf contact);
ContourPoints ContourToContacts(const ContourPoints& in, double h, ContactOf contact);
ContourPoints ContourSmooth(const ContourPoints& in);
ContourPoints ContourCutLoops(const ContourPoints& in);
ContourPoints ContourSimplify(const ContourPoints& in, double t);

// The stages on polyline entities: each makes a new flat polyline and
// leaves its input as it is; null when the polyline cannot be made.
Obj3D* MeshContourResample(Obj3D* guide, double h);
Obj3D* MeshContourDropReversals(Obj3D* line);
Obj3D* MeshContourRefine(Obj3D* line, double h);
Obj3D* MeshContourToContacts(Obj3D* line, double h);
Obj3D* MeshContourSmooth(Obj3D* line);
Obj3D* MeshContourCutLoops(Obj3D* line);
Obj3D* MeshContourSimplify(Obj3D* line);

}  // namespace zor::strategies
