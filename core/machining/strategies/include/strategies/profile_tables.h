#pragma once
// The passes of the milling between two boundaries keep their step-over:
// each boundary is rebuilt as a spline whose parameter runs with its
// length, and profiles across (or guide lines along) the region are run
// over the model; for every profile a table tells how far the step-over
// has grown at each position along it. The next pass lies where the
// smallest step on any profile is reached (LowestProfileHeight).
#include <vector>

#include "mesh/mesh_point.h"

struct Obj3D;

namespace zor::strategies {

using mesh::MeshPoint;

// The step measure: on the machined surface or in plan.
constexpr int kStepOnSurface = 0;
constexpr int kStepInPlan = 1;

// A new spline of equal-length spans (z = 0) over the curve (a spline of
// 3k + 1 control points): 16 to 4000 spans, 4000 when the curve turns by
// more than about 9.94 degrees at a joint. Null when the curve has none.
Obj3D* ReparamBoundaryByLength(Obj3D* curve);

// The point of a boundary at a parameter from 0 to 1: a point entity is
// that point everywhere.
MeshPoint BoundaryPointAt(Obj3D* boundary, double s);

// The profile tables of passes along the boundaries (profiles straight
// across) or across them (profiles along, on guide lines of guide_points
// points). 1 built; 0 when both boundaries are points, out of memory, or
// Esc or the progress bar's Cancel stopped the build.
int BuildProfileTablesAcross(Obj3D* b1, Obj3D* b2, int profiles, int measure);
int BuildProfileTablesAlong(Obj3D* b1, Obj3D* b2, int profiles, int guide_points, int measure);

// One profile's pass and what its step-over is measured against.
struct StepOverInput {
  std::vector<mesh::Item32> pass;  // positions with their fraction t
  int measure = kStepOnSurface;
  // Plan distance from the profile's start at fraction t.
  double (*along)(const void* profile, double t) = nullptr;
  // The lifted points of the neighbouring profiles at position tau;
  // 0 when Esc stopped a lift.
  int (*neighbours)(const void* profile, double tau, MeshPoint* minus, MeshPoint* plus) = nullptr;
  const void* profile = nullptr;
  double leading_tau = 0.0, trailing_tau = 1.0;
  // The floor rule of the surface measure: the floor height when it
  // applies (floor moves on, the block reaching below the model).
  bool floor_rule = false;
  double floor_z = 0.0;
};
// The table of one profile (distances and positions); false on Esc.
bool StepOverTable(const StepOverInput& in, std::vector<double>* distance, std::vector<double>* position);

}  // namespace zor::strategies
