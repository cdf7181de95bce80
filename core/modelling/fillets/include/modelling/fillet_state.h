#pragma once
// The fillet engine's state record and the records its stages hand on. The
// engine's numeric kernels take no arguments: they read and write this one
// record and report by small integer codes (0 found, 1 none, -1 Esc, -2
// outside a trim, -4 end the march, -5 closed, -6 no memory, -10 shorter
// step).
#include <cfloat>
#include <vector>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::modelling {

// The unset point: every coordinate the largest double.
inline constexpr Point3d kUnsetPoint{DBL_MAX, DBL_MAX, DBL_MAX};

// Option word of one run.
enum FilletOptions : int { kTrimBase = 1, kExtend = 2, kTrimExt = 4, kMakeCurves = 8 };

// One start position of the ball: (u, v) on the order-mark surface and on
// the other, both contact points and the centre.
struct FilletStartPair {
  double u1, v1, u2, v2;
  Point3d p1, p2, centre;
};

// A picked cross-section of a two-radius fillet.
struct FilletSection {
  Point3d p1 = kUnsetPoint, p2 = kUnsetPoint, centre = kUnsetPoint;
};

// Per surface pair (index i x n2 + j) the lists of the traced pieces: 0
// contact chain pairs, 1 centre chains, 2 parameter chains, 3 boundary
// entities, 4 end-point lists, 5 unused.
struct FilletPairLists {
  std::vector<EntListNode*> lists[6];
};

struct FilletSurface {
  Obj3D* entity = nullptr;
  const SurfaceData* surface = nullptr;
  int side = 1;
  double umax = 0, vmax = 0;
};

struct FilletState {
  // Run.
  int mode = 0;
  int surface_result = 0;
  short two_radius = 0;
  Obj3D* first_object = nullptr;
  Obj3D* second_object = nullptr;
  double first_value = 0, second_value = 0, value_D = 0, diameter = 0;
  double working_radius = 0.01;
  int options = 0;
  int keep_curves = 0;
  // Computation.
  double radius_step = 0.05;
  double base_R1 = 0, base_R2 = 0, base_D = 0, base_diameter = 0;
  Point3d base_Q1{}, base_Q2{};
  int keep_param_chains = 0;
  double march_factor = 1;
  int closed_chain = 0;
  // The start list keeps its records behind the count (dropping covered
  // starts compacts the front); the tracing works on the first start_count.
  std::vector<FilletStartPair> starts;
  int start_count = 0;
  FilletSection sections[2];
  // Current pair.
  FilletSurface s[2];
  const SurfaceData* order_mark = nullptr;
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  double start_params[4] = {0, 0, 0, 0};
  // Contact.
  Point3d P1{}, P2{}, n1{}, n2{}, C1{}, C2{};
  Point3d C1u{}, C1v{}, C2u{}, C2v{};
  int outside1 = 0, outside2 = 0;
  double u2_low = 0, u2_high = 0, v2_low = 0, v2_high = 0;
  // Radii.
  double R1 = 0, R2 = 0, D = 0, r = 0, r_diameter = 0, w1 = 0, w2 = 0;
  Point3d Q1{}, Q2{};
  // Solver switches.
  short hold_v2 = 0;  // 0: u2 held, v2 solved; else v2 held, u2 solved
  short damping_mode = 0;
  short max_halvings = 5;
  int radius_retry = 0, second_phase = 0, strict_trim = 0, perturbed = 0;
  // Trace.
  Obj3D* chains[5] = {};  // contact 1, contact 2, centres, parameters 1 and 2
  int point_count = 0;
  int closed = 0;
  short direction = 1;
  double parameter_sign = 1;
  short interior_start = 0, second_direction = 0;
  Point3d T{}, march{};
  double du1 = 0, dv1 = 0, du2 = 0, dv2 = 0;
  short normals_parallel = 0, points_merged = 0, merge_test = 0;
  Point3d drawn[2]{};
  double last_inside[4] = {0, 0, 0, 0};
  // March bookkeeping.
  double branch_start[4] = {0, 0, 0, 0};
  int branch_count = 0;
  double largest_start_distance = 0;
  int edge_trials = 0, first_point_edges = 0;
  double travelled = 0;
  // Edge search.
  double scan_fraction = 0.05;
  // What the last start searches did: edge samples taken, random draws
  // and accepted points of surface 1, minimum-norm solves.
  int edge_samples = 0, seed_draws = 0, seed_points = 0, seed_solves = 0;
};

// The engine's one state record.
FilletState& fillet_state();

// A Newton step keeps a parameter in the patch it started in: a value
// carried into another patch goes back to the border it crossed (e below
// it when it moved down).
double PatchLimit(double before, double after, double e);

// ---- Contact solver: a ball of radius r against both surfaces ----
int SolveFilletContact();
int SolveFilletContactMinNorm();
int UpdateTwoRadiusRadius();
void SecondSurfaceNormal();
void SecondCentreDerivatives();

}  // namespace zor::modelling

namespace zor::modelling {

// ---- Steps of the contact chain marching around the solver ----
// Contact points, oriented normals, tangent n1 x n2 and marching direction
// at the current pair, with the parallel-normals and merged-points flags.
void EvalContactFrame();
// Length of the next predictor step along surface `which` (1 or 2); in
// the two-radius mode the slow-down ratio near the sections goes to ratio.
double ContactStepLength(int which, double* ratio);
// Appends the current pair to the chains and draws both contact curves on.
int RecordContactStep();
// Bisects between the last inside pair and the current (outside) one for
// the pair on the trim boundary: 0 found, 1 none, else the solver's 1 or -1.
int ApproachTrimBoundary();

}  // namespace zor::modelling
