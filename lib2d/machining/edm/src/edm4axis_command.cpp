// Four-axis (taper) wire EDM from the drawing: the first contour in the
// guide plane Z1, the second in Z2, the wire between corresponding points.
#include <cmath>
#include <filesystem>

#include "base/messages.h"
#include "lib2d/context2d.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "contour/tolerances.h"
#include "contour_utility_run.h"
#include "edm4axis.h"
#include "edm_picks.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/contour_pages.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/edm_commands.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr int kPromptFirst = 15, kPromptSecond = 16, kPromptLines = 482, kPromptBlank = 479, kPromptStart = 43,
              kPromptEnd = 44, kPromptRef1 = 483, kPromptRef2 = 484;
constexpr int kKindContours = 16, kKindPointsLines = 3;
// Both end a run without a message. Neither value is among the step codes of edm4axis.h, so they
// can share one return value with them.
constexpr int kCancelled = -100, kNoPoint = 3;

// The working values, kept for the session; they start from the stored
// table.
struct Working {
  bool loaded = false;
  EdmStrategy2D v;
  int wireDefaults = 1;
};
// Reads the stored table once and then hands out the same object, so whatever the dialog and
// prepare_leads change is found again by the next run.
Working& working() {
  Working& w = session_context2d().parts.get<Working>();
  if (!w.loaded) w.v = edm4d_strategy(), w.loaded = true;
  return w;
}

// The lists of one run, freed with it.
struct Run4 {
  BCnt* a = nullptr;
  BCnt* b = nullptr;
  BCnt* c = nullptr;
  BCnt* lines = nullptr;
  ~Run4() {
    FreeBCntList(&a), FreeBCntList(&b), FreeBCntList(&c), FreeBCntList(&lines);
  }
};

// A contour picked with the prompt (repeated until the answer is one);
// kCancelled for a negative answer, 0 for none when `none` allows it.
int pick_contour(int prompt, bool none, BCnt** out) {
  for (;;) {
    ObjectRef2D ref{};
    const int r = PickObject2D(prompt, kKindContours, &ref);
    if (r < 0) return kCancelled;
    if (r == 0 && none) return 0;
    if (r > 0 && ref.kind == kKindContour) {
      *out = BuildPickedBCnt(ref);
      // Tells that a contour was picked, not that it could be built; callers still have to test
      // the pointer.
      return 1;
    }
  }
}

void reverse(BCnt* c) {
  ReverseElements(&c->first);
  UpdateBCnt(c);
}

// Arcs that hardly rise over their chord become lines; the others get
// their centre refitted to their ends.
int straighten(BCnt* c) {
  EngineToleranceScope scope(kTiny, 3 * kTiny);
  // Starts at the second element because the first only holds the start point, and each arc needs
  // its predecessor's point.
  for (BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    if (!e->arcDir) continue;
    // An arc of radius 1 over a chord of 0.001 rises about 1.25e-7 and so becomes a line.
    if (ArcHeight(e->prev->x, e->prev->y, e) >= 1e-6) {
      RefitArcCentre(e->prev->x, e->prev->y, e);
    } else {
      e->arcDir = 0, e->kind = 1;
    }
  }
  return UpdateBCnt(c);
}

// The lead kind and its values for the run (kept in the working values).
void prepare_leads(Edm4Run& run, EdmStrategy2D& v, int wireDefaults, const BCnt* a, double* exitAngle,
                   double P[2]) {
  double acc = 0, far = 0;
  GetEngineTolerances(&acc, &far);
  run.leadKind = v.rbp;
  // A tangent lead needs both a length and a radius of at least the far tolerance; otherwise the
  // arc lead is used.
  if (run.leadKind == 2 && !(v.lr >= far && v.r >= far)) run.leadKind = 0;
  if (run.leadKind == 0) {
    // The angle is cleared before r is filled in below. With r and lr 0, a wire of 0.25 and the
    // wire defaults on, the result is alfa 0, lr 0.25 and r 0.25.
    if (v.r < kTiny) v.alfa = 0;
    *exitAngle = v.alfa;
    if (wireDefaults && v.lr < far) v.lr = v.ediam;
    if (v.r < v.lr) v.r = v.lr;
    if (v.r < kTiny) v.r = v.ediam;
  } else if (run.leadKind == 1) {
    // The lead runs straight from S to the nearest point P of the first contour, so its distance
    // becomes both r and lr: 5 away gives 5 and 5. P is kept for reference_points.
    double d = 0, pos = 0;
    BCntElement* e = nullptr;
    NearestPointOnContour(run.S[0], run.S[1], a->first, &d, &P[0], &P[1], &pos, &e);
    AddTempPoint2D(P[0], P[1]);
    v.r = std::hypot(P[0] - run.S[0], P[1] - run.S[1]);
    v.lr = v.r, v.alfa = 0, *exitAngle = 0;
    if (wireDefaults && v.r < far) {
      v.lr = v.ediam;
      if (v.r < v.ediam) v.r = v.ediam;
    }
    if (v.r < kTiny) v.r = v.ediam;
  }
}

void orient(Edm4Run& run, EdmStrategy2D& v, Run4& r) {
  run.reverse = v.clock == 0 ? 1 : 0;
  if (r.a->closed) {
    const int in = PointInContour(run.S[0], run.S[1], r.a->first);
    const int o = ContourOrientation(r.a->first);
    // The second contour is first made to run like the first; after that both are turned together,
    // so they stay alike.
    if (ContourOrientation(r.b->first) != o) reverse(r.b);
    if ((in == 0 && o == 1) || (in != 0 && o == -1)) reverse(r.a), reverse(r.b);
    run.alternation = v.change ? (v.num_eq % 2 != 0 ? -1 : 1) : 0;
    return;
  }
  // Open contours alternate in any case. v refers to the working values, so the 1 stays there for
  // later runs.
  v.change = 1;
  const int side = PointSideOfContour(run.S[0], run.S[1], r.a->first);
  // The sides are compared before anything is turned. With synchronisation lines the second
  // contour is not turned on its own.
  if (side != PointSideOfContour(run.S[0], run.S[1], r.b->first) && !r.lines) reverse(r.b);
  if (side == -1) reverse(r.a), reverse(r.b);
  run.alternation = v.num_eq % 2 != 0 ? -1 : 1;
}

// The reference points of closed contours: P for a lead from the start
// point, else asked on each contour (no answer: the start point).
int reference_points(const Edm4Run& run, bool given, const double P[2], double ref1[2], double ref2[2]) {
  ref1[0] = ref2[0] = given ? P[0] : run.S[0];
  ref1[1] = ref2[1] = given ? P[1] : run.S[1];
  if (given) return 0;
  int status = 0;
  // The status separates the two ways of giving no point: a negative answer stops the run, 0 falls
  // back to S.
  if (!PickShownPoint(kPromptRef1, ref1, &status) && status < 0) return kEdm4Invalid;
  if (status == 0) ref1[0] = run.S[0], ref1[1] = run.S[1];
  if (!PickShownPoint(kPromptRef2, ref2, &status) && status < 0) return kEdm4Invalid;
  if (status == 0) ref2[0] = run.S[0], ref2[1] = run.S[1];
  return 0;
}

// Everything after the dialog; the run's code (kCancelled: no message).
int run_after_dialog(Working& w, Edm4Run& run, Run4& r) {
  EdmStrategy2D& v = w.v;
  const double T = get_Zor_epsilon_2d();
  set_detail_changed(1);
  ClearDetailEntityIds();
  if (pick_contour(kPromptFirst, false, &r.a) == kCancelled) return kCancelled;
  // Codes 8 and 9 have no name in edm4axis.h; Edm4AxisMessage turns them into 815 through its
  // default case.
  if (!r.a || UpdateBCnt(r.a) != 0 || straighten(r.a) != 0) return 8;
  if (pick_contour(kPromptSecond, false, &r.b) == kCancelled) return kCancelled;
  if (!r.b || UpdateBCnt(r.b) != 0 || straighten(r.b) != 0) return kEdm4BadPass;
  // Needed before prepare_leads, which reads the far tolerance back to judge lead lengths.
  SetEngineTolerances(0.001 * T, 0.1 * T);
  if (r.a->closed != r.b->closed) return 9;
  if (v.otr) {
    SetReverseSelection2D(0);
    ObjectList2D* picked = nullptr;
    if (SelectObjects2D(kPromptLines, kKindPointsLines, &picked) < 0) {
      FreeSelection2D(&picked);
      return kCancelled;
    }
    r.lines = BuildPickedBCnts(picked, 0);
    FreeSelection2D(&picked);
  }
  if (v.zag) {
    const int p = pick_contour(kPromptBlank, true, &r.c);
    if (p == kCancelled) return kCancelled;
    if (p > 0 && (!r.c || UpdateBCnt(r.c) != 0 || !r.c->closed)) return kEdm4BadPass;
  }
  int status = 0;
  if (!PickShownPoint(kPromptStart, run.S, &status)) return kNoPoint;
  double exitAngle = 90.0, P[2] = {0, 0};
  prepare_leads(run, v, w.wireDefaults, r.a, &exitAngle, P);
  // The wire ends where it started unless an end point is given; only open contours with a tangent
  // lead ask for one, and an answer of 0 keeps S.
  run.E[0] = run.S[0], run.E[1] = run.S[1];
  if (!r.a->closed && run.leadKind == 2) {
    double e[2];
    if (!PickShownPoint(kPromptEnd, e, &status) && status < 0) return kNoPoint;
    if (status > 0) run.E[0] = e[0], run.E[1] = e[1];
  }
  // Must precede Edm4AxisSyncPairs: the pairs hold positions along both chains, which turning a
  // chain afterwards would make wrong.
  orient(run, v, r);
  double ref1[2], ref2[2];
  if (r.a->closed) {
    if (int c = reference_points(run, run.leadKind == 1, P, ref1, ref2)) return c;
  }
  const int code = Edm4AxisSyncPairs(run, r.a, r.b, r.lines, ref1, ref2);
  SetEngineTolerances(0.001 * T, 0.1 * T);
  if (code) return code;
  if (r.c) OrientBlankAround(run.S, r.c);
  Edm4Values values;
  values.ediam = v.ediam, values.z1 = v.z1, values.z2 = v.z2, values.notDw = v.not_dw;
  values.rw = v.ediam * 0.5, values.R = v.r, values.alfa = v.alfa, values.exitAngle = exitAngle, values.LR = v.lr;
  // With no step and the wire defaults on, the passes lie on the contours themselves; otherwise
  // the offsets begin at the wire radius. For a wire of 0.25, en 0 gives 0 and en 0.05 gives
  // 0.125.
  const double d0 = v.en < kTiny && w.wireDefaults ? 0.0 : values.rw;
  const int g = Edm4AxisGenerate(run, r.a, r.b, r.c, values, d0, v.num_eq, v.en, v.change,
                                 OffsetCornerAngles().rolling, OffsetCornerAngles().cutting, kWorkToolpath);
  if (g == 0) ConfirmSaveToolpath();
  return g;
}

}  // namespace

int Edm4AxisCommand(int) {
  Working& w = working();
  if (InitPathName2D(CurrentToolpathFile()) < 0) return 0;
  BeginToolpathRun2D();
  EngineToleranceScope keep;
  Edm4Run run;
  if (!RunErroz4dDialog(w.v, w.wireDefaults)) return 0;
  // Translates `inter`: 1 keeps arcs only where both guides turn alike, 2 makes chords, and other
  // values keep arcs.
  run.arcMode = w.v.inter == 1 ? 3 : w.v.inter == 2 ? 4 : 0;
  run.param = w.v.param, run.accur = w.v.accur, run.change = w.v.change;
  int code = 0;
  {
    Run4 r;
    code = run_after_dialog(w, run, r);
  }
  // A cancelled run is non-zero as well and removes the file; after a success it stays.
  if (code != 0) {
    // A failed run leaves no half-written work file behind.
    std::error_code ec;
    std::filesystem::remove(kWorkToolpath, ec);
  }
  // The cancel code is tested separately because Edm4AxisMessage would answer 815 for it.
  if (code != kCancelled && Edm4AxisMessage(code)) error_message2d(Edm4AxisMessage(code));
  return 0;
}

// Clears `loaded` along with the values, so the next call of working() reads the stored table
// again.
void ResetEdm4AxisWorking() { working() = Working{}; }

int Edm4AxisMessage(int code) {
  switch (code) {
    case 0: return 0;
    case kEdm4NoOffset: return 811;
    case kEdm4NoMemory: return 201;
    case kEdm4WriteFailed: return 124;
    case kEdm4Esc: return 702;
    case kNoPoint: return 0;
    default: return 815;
  }
}

}  // namespace zor2d
