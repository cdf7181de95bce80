#pragma once
// A ball of radius R rolled along a curve while it also touches a surface
// on a chosen side: the contact line on the surface bounds machining (mode
// 0), or the ball's track becomes a fillet surface between the surface and
// the curve together with that contact line (mode 1). The march has its
// own small engine: a start search, a predictor and a Newton corrector on
// the surface parameters u, v and the curve parameter t.
#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::modelling {

struct CurveFilletState {
  // The surface and the side of it the ball rolls on.
  const SurfaceData* surface = nullptr;
  double umax = 0, vmax = 0;
  int side = 1;
  // The curve (a spline) and its span count.
  const CurveRecord* curve = nullptr;
  double tmax = 0;
  double R = 0, diameter = 0;
  double u = 0, v = 0, t = 0;
  // Surface point, ball centre and curve point of (u, v, t).
  Point3d P{}, C{}, Q{};
  // Surface derivatives, or the centre's where they were asked for.
  Point3d Su{}, Sv{};
  Point3d n{};
  Point3d Q1{}, Q2{};  // first and second derivative of the curve at t
  Point3d T{};         // marching direction of the last prediction
  short held = 0;      // parameter the corrector holds: 0 u, 1 v, 2 t
  short held_switch = 0;
  short direction = 1;
  short halving = 1, halving_limit = 5;
  short stop = 0, corner = 0, closed = 0;
  int point_count = 0;
  // Point chains: contact points P, ball centres C, curve points Q.
  Obj3D* chains[3] = {};
  Point3d drawn{};
};

// The one state of the command (its worker thread only).
CurveFilletState& curve_fillet_state();

// Surface point, oriented normal and centre at (u, v); with derivatives set
// (and a ball that is not a point) the centre's derivatives replace Su, Sv.
void EvalBallCentre(int derivatives, double u, double v);
// Newton corrector on the two free parameters: 0 converged, 1 not, -1 Esc.
int SolveCurveBallContact();
// The next parameters along the contact line: 1, or 0 when the march is to
// stop (the ball at the curve, the centre above the contact, Esc).
int PredictCurveBallStep(double* u, double* v, double* t);
// 1 when the person accepted a start position, 0 when none was found or
// the search was cancelled.
int FindCurveBallStart();
// Marches from the start: the number of recorded points (1 when the track
// closed on itself), 0 when it failed or Esc was pressed.
int TraceCurveBall();
// The ball on the side of the surface along the curve, from the start
// search to the committed result of the mode (the radius already in the
// state): 1 when a result was committed, else 0.
int CurveBallResult(int mode, Obj3D* surface, int side, Obj3D* curve);
// The radius the last run handed to the surface builder (0.2 for a ball
// that runs as a point).
double CurveBallBuilderRadius();

}  // namespace zor::modelling

extern "C" {
// 1 when a result was committed, 0 otherwise.
int BoundaryFromCurveOnSurface(int mode);
}
