#pragma once
// The solid between a surface and a level plane normal to the work view:
// its volume, the projected area, the moment of inertia about the view's
// axis and the centre of gravity, by a grid over the surface's parameters,
// optionally inside a boundary curve's image on the surface.
#include <vector>

#include "model/entity_data.h"

namespace zor::modelling {

struct VolumeGrid {
  const SurfaceData* surface = nullptr;
  bool trimmed = false;                  // test the surface's own loops too
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;  // parameter window
  std::vector<double> U, V;              // closed boundary in (u, v); empty: none
  int axis = 2;                          // normal axis: 2 Z (XY), 1 Y (XZ), 0 X (YZ)
  double level = 0;
  int side = 1;                          // 1 above the plane, -1 below
  double step = 0.02;                    // fraction of each parameter range
};

struct VolumeResult {
  double area = 0, volume = 0, moment = 0;
  double centre[3] = {0, 0, 0};
  long cells = 0;  // grid points measured
};

// Sums the cells; false when Esc stopped it (error 702 shown). progress
// (may be null) gets the percentage done after each u column.
bool MeasureVolumeGrid(const VolumeGrid& g, VolumeResult* r, void (*progress)(int percent) = nullptr);

}  // namespace zor::modelling

extern "C" {

// 1 when (u, v) lies inside the closed polygon of n points (U, V) or on it.
int UVInsideBoundary(double u, double v, const double* U, const double* V, int n);
// Measurement 6: the surface, a boundary, the level, the side and the step
// asked; 1 after the results, 0 when cancelled.
int MeasureVolumeToPlane();

}  // extern "C"
