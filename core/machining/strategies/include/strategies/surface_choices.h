#pragma once
// The choices of the surface strategies made on the surface itself: the
// machining side, the surface direction, the pass direction and the start
// corner, kept in the surface's choice flags (its orientation word: bit 0
// side reversed, bit 1 passes along v, bit 2 pass direction reversed, bit
// 3 step-over direction reversed) so that the next run offers them again;
// and the start of a run and the heights of a Z-level toolpath.
#include "base/export.h"
#include "model/obj3d.h"
#include "model/picking.h"

extern "C" {

// The side at (u, v): the normal, times -1 when bit 0 is set, is shown for
// confirmation; the other answer flips it and toggles bit 0. The side is
// kept as the machining side of the settings. 0 cancelled, else 1.
ZOR3D_API int ConfirmMachiningSide(Obj3D* surface, double u, double v);
// One of +du, +dv, -du, -dv at (u, v), kept as the surface direction (1..4).
// 0 cancelled, else 1.
ZOR3D_API int ChooseSurfaceDirection(Obj3D* surface, double u, double v);
// The pass direction of the surface-UV passes: 0 along u, pi/2 along v
// (bit 1, toggled by the other answer); a cancelled question gives 0.
ZOR3D_API double ChoosePassDirectionUV(Obj3D* surface, double u, double v);
// The most negative normal curvature across the passes of angle a over a
// sample grid of the surface, with the machining side; 0 when none.
ZOR3D_API double MinNormalCurvature(Obj3D* surface, double a);
// The start corner of the shell variant from the stored flags, without
// asking: corner + 1 among n candidates (0 with fewer than two); flag 1
// when the UV pattern is not 0.
ZOR3D_API int StartCornerFromFlags(Obj3D* surface, int n, int* corner, int* flag);
// The start point, the safe plane and the block top edited before the
// first cutter position. 1 confirmed (taken over), 0 cancelled.
ZOR3D_API int MillEntryParams();
// Record 1003 of a Z-level toolpath: the first height, the second twice
// and a pair of zero words.
ZOR3D_API void GetZLevelHeights(double* first, double* second, double* third, double* pair);
// One guide curve picked with the prompt: a curve as it is, a line or
// polyline made a curve, a point a degenerate curve; null for the right
// button. 1, or 0 for Esc and for another type (error 302).
ZOR3D_API int PickGuideCurve(int prompt, Obj3D** curve);
// The start of the surface-UV passes among count candidate points (u[i],
// v[i]) shown on the surface, and with the two-curve pattern its two guide
// curves: corner = the candidate's index + 1, flag = 1 when the pattern is
// not 0. 1, or 0 when cancelled.
ZOR3D_API int ChooseStartCorner(Obj3D* surface, const double* u, const double* v, int count, int* corner, int* flag);

}  // extern "C"

namespace zor::strategies {

// What the surface strategies keep between their steps.
struct SurfaceRunState {
  double window[4] = {0.0, 0.0, 1.0, 1.0};  // smallest u, v, largest u, v
  int pattern = 0;                           // the UV pattern (PathTactic)
  int pattern2 = 0;                          // pattern 2 chosen
  double scallop = 0.1;                      // the scallop height of the dialog
  double metric_step = 0.0;                  // the step across the passes, in model units
  double zlevel_first = 0.0, zlevel_second = 0.0;  // heights of the last Z-level run
  Obj3D* guides[2] = {nullptr, nullptr};     // the guide curves of pattern 1
  bool guide_owned[2] = {false, false};      // made here (deleted with the state)
};
SurfaceRunState& surface_run_state();

// A pick of the model through the shell's entity input: 1 picked, 0 the
// right button, below 0 Esc or no entity input (reported as unavailable).
int PickModelEntity(int prompt, int mask, PickResult* r);
// Deletes the guide curves the state made and forgets both.
void ReleaseGuideCurves(SurfaceRunState& state);

}  // namespace zor::strategies
