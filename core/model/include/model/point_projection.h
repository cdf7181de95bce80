#pragma once
// The projection engine: the surface parameters (u, v) of the point of a
// surface that lies "under" a point P. The engine's mode decides which
// point that is: the foot of the perpendicular from P (nearest), the point
// hit by a line through P along an axis of the work view, or along a given
// direction; it may also project onto the surface that the reference point
// of a milling cutter follows when the cutter touches the surface.
//
// It is a damped Newton search in (u, v) from fixed starting patterns with
// a check that a nearest-mode result is a true foot of the normal and two
// retry levels. Parameters are in span units over [0, u end] x [0, v end];
// steps stop at span borders and never leave the rectangle.
//
// Every entry takes P by value, and u, v as the start values in and the
// result out, and returns a ProjectionStatus. The engine works on the
// calling thread's ProjectionState (each command thread has its own), so
// one projection runs at a time per thread; callers that want another
// mode set a switch of the state immediately before their calls and clear
// it immediately after.
#include "base/export.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

enum ProjectionStatus : int {
  kProjFound = 0,         // (u, v) is the foot
  kProjNotFound = 1,      // no convergence, or not a true foot in nearest mode
  kProjSingular = 2,      // the search met a singular Jacobian
  kProjBeyondEdge = 3,    // the foot lies beyond the edge of the parameter rectangle
  kProjOutsideTrim = 4,   // the foot lies outside the trimmed region
  kProjCancelled = -1,    // Esc
};

enum ProjectionMode : int {
  kProjViewXY = 0,     // S.x = P.x and S.y = P.y (along z)
  kProjViewXZ = 1,     // S.z = P.z and S.x = P.x (along y)
  kProjViewYZ = 2,     // S.z = P.z and S.y = P.y (along x)
  kProjIsometric = 3,  // as view XY
  kProjNearest = 10,   // (S - P) perpendicular to Su and Sv
  kProjApproach = 11,  // first S = P roughly, then nearest
  kProjDirection = 12, // (S - P) parallel to the state's direction
};

// Start kinds: 0 one start at the caller's (u, v); 1 a full search keeping
// the nearest solution; any other value a full search ending at the first.
enum ProjectionStart : int { kStartGiven = 0, kStartNearest = 1, kStartFirst = 2 };

// ---- Entries ----

// Nearest mode, trimming loops respected.
ZOR3D_API int ProjectPointToSurface(const SurfaceData* s, const double P[3], double* u, double* v, int start_kind);
// The same, the loops tested only when trim_check is nonzero (the kernel's
// point projection and the fillet engine pass 0).
int ProjectPointToSurfaceEx(const SurfaceData* s, const double P[3], double* u, double* v, int start_kind,
                            int trim_check);
// Approach mode; when the status is not 0 (nor -1), (u, v) are replaced by
// the nearest point of the surface's boundary and the status stands.
int ProjectPointToSurfaceApproach(const SurfaceData* s, const double P[3], double* u, double* v, int start_kind);
// A surface entity: as ProjectPointToSurface, *index = -1. A shell: every
// surface in list order, each search starting from the (u, v) the previous
// one left; among those found (0) the one whose point lies nearest to P
// wins (ties keep the earlier), *index its position in the shell. None
// found (or another entity): 1, (0, 0) and index -1.
int ProjectPointToSurfaceOrShell(Obj3D* entity, const double P[3], double* u, double* v, int* index,
                                 int start_kind);
// The approach-mode twin: a surface that fails gets the boundary fallback
// before the next one is tried.
int ProjectPointToSurfaceOrShellApproach(Obj3D* entity, const double P[3], double* u, double* v, int* index,
                                         int start_kind);
// A new point entity (pending list) where the point entity projects along
// the work view onto the surface entity (trimming loops respected), or
// null when the status is not 0.
Obj3D* ProjectPointEntityAlongView(Obj3D* surface, Obj3D* point);

// ---- The engine, for the curve tracers that drive it directly ----

// The search with its two retry levels (the driver of every entry): one
// search; in nearest mode a found point that is not a true foot is searched
// again with more starts; a search that did not converge is followed by a
// plainer one (70 steps, no stop for lack of progress).
int ProjectPointWithRetries(int start_kind, const double P[3], double* u, double* v, int trim_check);
// One damped Newton search over the starts of the start kind, at most
// iteration_limit + 1 steps each.
int SurfaceNewtonSearch(int start_kind, const double P[3], double* u, double* v, int iteration_limit,
                        int no_progress_stop, int trim_check);
// 1 when P lies off the normal line of the surface at (u, v) by more than
// the tolerance allows (or the normal is undefined), else 0.
int IsOffNormalLine(double u, double v, const double P[3]);
// Evaluates the current surface into the state's evaluation fields (with
// the cutter offset when one is set).
void EvalProjectionPoint(int with_derivatives, double u, double v);

}  // extern "C"

namespace zor::model {

// The cutter whose reference point the projection finds: corner radius r,
// diameter D, allowance a; all 0 means none.
struct CutterOffset {
  double corner_radius = 0, diameter = 0, allowance = 0;
  bool active() const { return diameter != 0; }
};

// The engine's state. The entries rewrite the fields they need before they
// search (surface, ranges, side, offset, determinant sign, on-surface
// switch, start count), so results do not depend on earlier calls except
// through the switches, the direction and the option word, which callers
// own. The evaluation fields keep the last evaluation after a call.
struct ProjectionState {
  const SurfaceData* surface = nullptr;
  Obj3D* entity = nullptr;  // the surface entity, set by the shell and curve operations
  double u_end = 0, v_end = 0;
  int mode = kProjViewXY;
  int nearest = 0, approach = 0, along_direction = 0;  // the switches
  double direction[3] = {0, 0, 1};                     // unit vector of mode 12
  int on_surface = 0;    // set by a curve tracer whose curve lies on the surface
  int start_count = 20;  // extra starts of a full search (50 while an entry runs)
  int normal_side = 1;
  int determinant_sign = 0;
  CutterOffset cutter;
  // Option word of the curve projection onto shells: bit value 2 clear
  // makes ProjectPointEntityAlongView project the current cutter.
  int option_word = 2;
  int height_mode = 0;
  // The curve parameter where the last curve trace stopped; callers add a
  // little and trace again from there to get the next piece.
  double restart_t = 0;
  // The last evaluation: S (the offset point with a cutter), S0 the
  // surface point, derivatives, unit normal N times the normal side.
  double S[3] = {}, S0[3] = {}, Su[3] = {}, Sv[3] = {}, Suu[3] = {}, Suv[3] = {}, Svv[3] = {}, N[3] = {};
};

// The calling thread's state.
ProjectionState& projection_state();

// Sets a switch of the state for a scope and puts its old value back on
// every way out.
class ProjectionSwitch {
 public:
  ProjectionSwitch(int ProjectionState::*field, int value)
      : field_(field), saved_(projection_state().*field) {
    projection_state().*field = value;
  }
  ~ProjectionSwitch() { projection_state().*field_ = saved_; }
  ProjectionSwitch(const ProjectionSwitch&) = delete;
  ProjectionSwitch& operator=(const ProjectionSwitch&) = delete;

 private:
  int ProjectionState::*field_;
  int saved_;
};

// The current cutter of the 3D strategies, for projections with bit value 2
// of the option word clear; the strategies register where it comes from
// (none: no offset, side +1).
struct ProjectionCutter {
  int side = 1;
  CutterOffset offset;
};
using ProjectionCutterSource = ProjectionCutter (*)();
void set_projection_cutter_source(ProjectionCutterSource source);
// The cutter the registered source gives (none: side +1, no offset).
ProjectionCutter current_projection_cutter();

}  // namespace zor::model
