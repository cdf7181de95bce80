#pragma once
// Cutter boundaries between two shells: the curves along which a cutter
// with a vertical axis, diameter D and corner radius R touches a surface of
// each shell at once (R = 0: the intersection curves of the shells). One
// context holds the state of a run; the steps below read and write it.
#include <vector>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::modelling {

// A position where the cutter touches both surfaces: (u1, v1) on the first
// shell's surface, (u2, v2) on the second shell's.
struct ContactSeed {
  double u1, v1, u2, v2;
};

// One of the two surfaces of the pair being computed.
struct ShellSlot {
  Obj3D* entity = nullptr;
  const SurfaceData* surface = nullptr;
  int side = 1;  // +1: the cutter lies on the side of Su x Sv
  double umax = 0, vmax = 0;
  double u = 0, v = 0;
  Point3d P{}, Su{}, Sv{}, N{};
  Point3d C{}, Cu{}, Cv{};  // tool centre and its derivatives
  double prev_u = 0, prev_v = 0;
  double start_u = 0, start_v = 0;
};

struct ShellFilletContext {
  int mode = 5;
  double R = 0, D = 0;
  int two_curve = 0;  // 1: a curve on each surface (R > 0.01)
  struct {
    double R = 0, D = 0;
    int mode = 5;
  } block;  // what every surface pair starts from
  Obj3D* first_object = nullptr;
  Obj3D* second_object = nullptr;
  ShellSlot slot[2];
  // Search window of slot 2 and which of its parameters the corrector holds.
  double win_ulo = 0, win_uhi = 0, win_vlo = 0, win_vhi = 0;
  bool hold_v2 = true;  // true: v2 held, u2 solved
  // True while slot 1 holds the second shell's surface.
  bool exchanged = false;
  int d = 1;  // direction sign
  Point3d T{}, prev_T{};
  bool near_parallel = false, coincident = false, closed = false;
  bool interior_seed = false, backward_mark = false;
  int count = 0;
  int stagnation_mode = 0, stagnation_limit = 5;
  std::vector<ContactSeed> seeds;
  // Raw chains: contact points on the trace's first surface, on the other.
  Obj3D* chain[2] = {nullptr, nullptr};
  Point3d drawn[2]{};
  bool trace_exchanged = false;  // the exchange state when the trace began
  // Trace start and progress.
  double start_params[4] = {0, 0, 0, 0};
  Point3d start_P1{}, start_P2{}, start_C1{};
  double max_dist = 0;
  // Curves on surfaces of the first shell, of the second; newest first.
  EntListNode* results[2] = {nullptr, nullptr};
};

// The one context of the running command.
ShellFilletContext& shell_fillet_context();

// ---- Evaluation (tool centres, contact pair) ----
// The tool centre over the contact point P with derivatives Su, Sv: writes
// N (oriented unit normal) and returns the centre.
Point3d ToolCentreAt(int side, double R, double D, Point3d P, Point3d Su, Point3d Sv, Point3d* N);
void EvalSlot(ShellSlot& s);
void ToolCentre(const ShellFilletContext& c, ShellSlot& s);
void ToolCentreDerivs(const ShellFilletContext& c, ShellSlot& s);
void EvalContactPair(ShellFilletContext& c);
void ExchangeSlots(ShellFilletContext& c);
// Puts slot 1 back to the first shell's surface.
void RestoreSlotOrder(ShellFilletContext& c);

// ---- Solvers: 0 converged inside both trims, 1 not converged, -2
// outside a trim; CorrectContactPoint -1 and SolveContactPair 2 on Esc ----
int CorrectContactPoint(ShellFilletContext& c);
int SolveContactPair(ShellFilletContext& c);

// ---- Seeds, tracing, pair, joining ----
int ScanEdgeSeeds(ShellFilletContext& c);
int SolveEdgeSample(ShellFilletContext& c, double u, double v);
// Appends (u1, v1, u2, v2) of the current slots in the first shell's order.
void RecordSeed(ShellFilletContext& c);
int TraceContactCurve(ShellFilletContext& c);
double TraceStepLength(const ShellFilletContext& c, int k, double du, double dv);
int BisectTrimExit(ShellFilletContext& c);
int AppendContactPoints(ShellFilletContext& c);
int ShellPairFillet(ShellFilletContext& c);
// Joins pieces whose ends lie within 0.5 and commits every curve under the
// open undo step; returns what is left of the list (normally null).
EntListNode* JoinFilletPieces(EntListNode** list);

// ---- The command ----
int ShellFilletSetup(ShellFilletContext& c);
int ShellFilletBoundaries();

// The sample fraction of the main settings and the tracers' largest step
// (0.05 times the step bound); the least step is MinTraceStep.
double SampleFraction();
double MaxTraceStep();

}  // namespace zor::modelling

extern "C" {
// The fillet commands: modes 0 to 3 go to the fillet driver, mode 5 makes
// the cutter boundaries between two shells.
int FilletCommand(int mode);
}
