#pragma once
// The wireframe by which a surface entity is shown (the surface normal it
// was declared with lives in model/surface_normal.h).
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "model/surface_normal.h"

extern "C" {

// Samples the surface on the display settings "Sys/Main/NU_Lines",
// "NV_Lines", "NU_Points", "NV_Points" (each at least 2) and stores the
// points and counts in its record: first the NU_Lines lines of constant v
// (NU_Points each), then the NV_Lines lines of constant u. 1 done; 0 after
// error 201, the old points kept.
int BuildSurfaceIsoLines(Obj3D* surface);

}

namespace zor::modelling {
// The display settings as BuildSurfaceIsoLines uses them.
struct IsoLineCounts {
  int u_lines, v_lines, u_points, v_points;
};
IsoLineCounts iso_line_counts();
// The untrimmed wireframe of the surface on the given counts (each at least
// 2), stored as BuildSurfaceIsoLines stores it; 1 done, 0 after error 201.
int build_iso_lines(Obj3D* surface, const IsoLineCounts& counts);
// A surface a command has just built: its wireframe and extent, then its
// entry in the undo list as a new step. 0 when the wireframe fails (after
// error 201), the surface then not entered.
int commit_new_surface(Obj3D* surface);
}  // namespace zor::modelling
