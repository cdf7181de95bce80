#pragma once
// A ball of a given radius closing the corner where three surfaces meet:
// its centre lies at the radius from each surface on the chosen sides; the
// corner is a piece of the sphere trimmed to the triangle of great-circle
// arcs between the contact points.
#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::modelling {

struct BallCornerSurface {
  Obj3D* entity = nullptr;
  const SurfaceData* s = nullptr;
  double u_range = 0, v_range = 0;
  double u = 0, v = 0;
  int side = 1;
};

// The command's state, kept for the process (the radius is offered again).
struct BallCornerState {
  double radius = 0;
  double last_radius = 10.0;
  BallCornerSurface surface[3];  // in their current roles
  double centre[3] = {0, 0, 0};
};
BallCornerState& ball_corner_state();

}  // namespace zor::modelling

extern "C" {

// Operation 16 of the surfaces panel: 1 corner made, 0 stopped.
int BallCorner();
// Searches the centre from random starts and builds and commits the
// corner (one undo step); 1 when made.
int BallCornerSearch();
// Moves the parameters of the first two surfaces until their offset points
// meet: 18 met on entry, 0 brought together, 1 stalled, 2 Esc.
int MeetOffsetPair();

}  // extern "C"
