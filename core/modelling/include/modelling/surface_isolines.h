#pragma once
// The wireframe by which a surface entity is shown, and the surface normal
// that steps off the points where it vanishes.
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// Samples the surface on the display settings "Sys/Main/NU_Lines",
// "NV_Lines", "NU_Points", "NV_Points" (each at least 2) and stores the
// points and counts in its record: first the NU_Lines lines of constant v
// (NU_Points each), then the NV_Lines lines of constant u. 1 done; 0 after
// error 201, the old points kept.
int BuildSurfaceIsoLines(Obj3D* surface);

// Point and S_u x S_v at (u, v); when that normal is degenerate, steps
// round (u, v) on a widening square (0.1 x the tolerance per step) for up
// to 32 tries. 1 when a normal longer than 2^-23 was found.
int SurfaceNormalEval(const SurfaceData* s, double u, double v, double point[3], double normal[3]);
int SurfaceNormal(const SurfaceData* s, double u, double v, double normal[3]);
}

namespace zor::modelling {
// The display settings as BuildSurfaceIsoLines uses them.
struct IsoLineCounts {
  int u_lines, v_lines, u_points, v_points;
};
IsoLineCounts iso_line_counts();
}  // namespace zor::modelling
