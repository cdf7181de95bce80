#pragma once
// What the layer strategies prepare for the layer engine and read back from
// it: the list of Z heights, the sections of the part at a height, curve
// entities as planar contours, and the import of "path.tmp" at a layer's
// height onto the path list.
#include <vector>

#include "contour/records.h"
#include "model/ent_list.h"
#include "model/entity_data.h"

struct Obj3D;

namespace zor::mesh {
class Zlevel;
}

namespace zor::strategies {

// The model's accuracy, 0.01 while none is set.
double LayerModelTolerance();

// The heights from the top down, stepped uniformly; the last one clamped
// to the bottom. Empty when the step is not positive or top <= bottom.
std::vector<double> UniformZLevelHeights(double bottom, double top, double step);
// The heights of points one step apart along a polyline from its higher
// end (the last point at its end), each shown as a point with `mark`; a
// point that is not at least the accuracy below the last height kept adds
// no height.
std::vector<double> HeightsAlongPoints(std::vector<Point3d> pts, double step, double accuracy, bool mark);
// The same with the step and type kept under "Sys/Mill/ZLevel" (type 1:
// heights along a picked curve). Empty on failure (message 201 when out of
// memory).
std::vector<double> ZLevelHeights(double bottom, double top, double* step);

// A curve, line or polyline as one planar contour appended to *list;
// anything else adds nothing. False on a failed allocation (message 201):
// the half-built contour is removed and the list is as it was.
bool CurveToContour(Obj3D* entity, BCnt** list);

// The sections of the grid at z as contours put in front of the list;
// *status the section tracer's result.
BCnt* ZLevelSectionContours(mesh::Zlevel& grid, double z, int* status);
// The same at the n heights z[k] at once (on the machine's threads), the
// contours of height k in (*out)[k]; the status of the first that failed,
// nothing kept then.
int ZLevelSectionContoursAt(mesh::Zlevel& grid, const double* z, int n, std::vector<BCnt*>* out);

// The state of the imports of one Z-level run.
struct LayerImport {
  double first_height = 0.0;   // safe plane
  double second_height = 0.0;  // top of the machined range
  double allowance = 0.0;
  double clearance = 0.0;      // Zclr
  bool jump_at_minimum = false;
  bool start_point = false;
  double last[3] = {0.0, 0.0, 0.0};
};

// Appends the moves of "path.tmp" at height h (layer + allowance); `first`
// on the first import of the run, `step` the layer step. 1, or 0 when the
// file cannot be opened (error 120).
int ImportPathTmp(LayerImport& run, double h, bool first, double step);

}  // namespace zor::strategies

namespace zor::strategies {

// A picked boundary curve: kind 0 as drawn, 1 the contact line the cutter
// makes along it on the model, 2 the other side (offset by the radius).
struct BoundaryCurve {
  Obj3D* entity = nullptr;
  int kind = 0;
  int flag = 0;
  double t = 0.0;
};

// The person picks boundary curves until the right button (1, the list,
// maybe empty); a curve picked again is dropped. Esc or a cancelled
// question give 0 with the list emptied and the curves unmarked.
int PickBoundaryCurves(std::vector<BoundaryCurve>* curves);
// Clears the selection marks of the picked curves and empties the list.
void ReleaseBoundaryCurves(std::vector<BoundaryCurve>* curves);
// The boundary contours; false (nothing) when one cannot be made.
bool BoundaryCurvesToContours(const std::vector<BoundaryCurve>& curves, BCnt** out);
// The list offset by the distance (mode of the offset) put in front of
// *list; false on a failed offset (nothing produced counts as done).
bool OffsetContourList(BCnt* contours, double distance, int mode, BCnt** list);

}  // namespace zor::strategies
