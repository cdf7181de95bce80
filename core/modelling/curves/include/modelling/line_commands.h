#pragma once
// The operations of the lines panel: lines through point pairs, polylines
// through points or through a set of point entities, lines normal or
// parallel to a curve or surface, the parallel line at a distance, axes of
// surfaces of revolution and splines turned into polylines. Each returns
// the result the lines handler repeats on (non-zero: run again).
#include "model/obj3d.h"

extern "C" {

int LinesThroughPointPairs();
int PolylineThroughPoints();
int LineNormalFromPoint();
int LineAlongTangent();
int PolylineThroughPointSet();
int ParallelLineAtDistance();
int ShowEscState();
int RevolvedSurfaceAxes();
int SplinesToPolylines();

// A new point chain (pending) through a selected set of point entities,
// ordered from a picked start by nearest neighbour within the angle
// tolerance, asking the person where the next point is unclear; null when
// cancelled.
Obj3D* ChainPointSet();

}  // extern "C"

namespace zor::modelling {
// The values last entered in the lines' dialogs, kept for the run.
struct LineSettings {
  double normal_length = 10.0;
  double tangent_length = 0.0;
  double parallel_distance = 0.0;
};
LineSettings& line_settings();
}  // namespace zor::modelling
