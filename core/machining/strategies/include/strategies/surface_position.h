#pragma once
// The cutter at a point of a surface: the tool tip and the tool axis of a
// torus cutter in three-axis mode, with a tilted axis or with the axis held
// on a rotary axis; and the approach and retract moves of the surface
// strategies around such a position.
#include "mesh/mesh_point.h"
#include "toolpath/strategy_records.h"

struct Obj3D;

namespace zor::strategies {

using mesh::MeshPoint;

// What the surface strategies' dialogs set for the cutter positions.
struct SurfaceCutter {
  double D = 10.0, R = 0.0;
  double accuracy = 0.1, allowance = 0.0;
  double slope5d = 0.0, angle4d = 90.0;  // degrees
  double axis_jump_in = 0.0, norm_jump_in = 0.0, axis_jump_out = 0.0, norm_jump_out = 0.0;
  int orientation_mode = 0;  // 0 three axes, 1 tilt along the feed, 2 towards a direction, 3+ normal
  int rotary_mode = 0;       // 0 none, 1 X, 2 Y, 3 Z
  int side = 1;              // +1 or -1
  int direction = 1;         // 1 +u, 2 +v, 3 -u, 4 -v
  Obj3D* exit_curve = nullptr;
  // The unit (du, dv) of the segment being walked.
  double walk_du = 1.0, walk_dv = 0.0;
  // The axis of the last position off the three-axis mode.
  MeshPoint last_axis{0.0, 0.0, 1.0};
  // Three-axis tips are raised to the drop of the cutter onto the prepared
  // mesh (the machined surface's own), so that the cutter placed at a point
  // does not cut into the surface elsewhere under its bottom.
  bool keep_off_mesh = false;
};
SurfaceCutter& surface_cutter();

// The tool tips at (u, v) (two on a crest in three-axis mode with a flat
// bottom), the unit normal on the machining side and the tool axis. The
// number of positions, 1 or 2.
int SurfaceToolPosition(Obj3D* surface, double u, double v, MeshPoint pos[2], MeshPoint* normal, MeshPoint* axis);
// Tilts the axis n by angle degrees towards a; p becomes the new tool tip.
void TiltToolAxis(MeshPoint* p, MeshPoint* n, MeshPoint a, double angle);
// The point of a spline nearest to p; another entity: error 302 and p.
MeshPoint NearestPointOnCurve(Obj3D* curve, const MeshPoint& p);
MeshPoint ApproachStartPoint(const MeshPoint& s, const MeshPoint& n, const MeshPoint& a);
void ApproachMoves(MeshPoint* p, const MeshPoint& s, const MeshPoint& n, const MeshPoint& a, int flag);
void RetractMoves(MeshPoint* p, const MeshPoint& n, const MeshPoint& a);
// Keeps (u, v) strictly inside the surface's ranges.
void ClampSurfaceUV(double* u, double* v, Obj3D* surface);

// The cutter of a dialog or an old toolpath as the toolpath's cutter.
void CopyCutterToSettings(const CutterRecord& c);

// The surface strategies' dialog (variant -1 the surface-UV form, else
// the curve- and path-on-surface form): its values go to the toolpath's
// settings and to the cutter positions. 1 on OK.
int AskSurfaceValues(int variant, SurfaceDialogValues* values);

// A curve machined at its own heights (the curve strategy without a
// surface): 1, or 0 when the entry move was cancelled or the curve has
// fewer than two points.
int MillCurveItself(Obj3D* curve, double accuracy);

}  // namespace zor::strategies
