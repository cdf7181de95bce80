// The level-by-level offset: preparation of the input, the level loop and
// the two- and four-pass modes, the taking of a level's input and the steps
// of one level.
#include "offset_levels.h"

#include <cmath>

#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "cut.h"
#include "loops.h"
#include "contour/offset.h"
#include "contour/primitives.h"
#include "contour/progress.h"
#include "contour/tolerances.h"

namespace {

// Prepares the caller's contours in place, then offsets them either level by level (modes 0 to 3),
// collecting the results in run.output, or in passes (modes 4 and 5), where only the last pass's
// contours remain. A level reads run.input and leaves its contours in run.result; the mode loops
// move these to run.output, from which TakeLevelInput makes the next input. run.input may be the
// caller's own list, so it is compared with run.runInputs before being freed. The engine
// tolerances are shared state that the steps switch between the run's values and a fine pair.
constexpr double kMinAccuracy = 1.1920928955078125e-6;
constexpr long kMaxElements = 10000000;

void SetFineTolerances() { SetEngineTolerances(kEngineEps, 5 * kEngineEps); }

// The old first element ends up last, so `last` is looked up again and the contour remeasured
// before anything reads its lengths.
void ReverseContour(BCnt* c) {
  ReverseElements(&c->first);
  c->last = LastElement(c->first);
  UpdateBCnt(c);
}

void AppendList(BCnt** list, BCnt* more) {
  while (*list) list = &(*list)->next;
  *list = more;
}

int StartMessage(int mode) {
  switch (mode) {
    case 0: return 965;
    case 3: return 953;
    case 4: return 954;
    case 5: return 955;
    case 6: return 968;
    default: return 952;
  }
}

// Clears the words the run uses for itself, merges and measures every
// contour, numbers the elements and reverses the contours in place;
// contours that do not survive are removed. 0, or 4 when too many elements.
int PrepareInput(const OffsetIRun& run, BCnt** list, long* numbered) {
  *numbered = 0;
  // Walking by link lets a contour be removed at the head too, which changes the caller's list
  // pointer.
  for (BCnt** link = list; *link;) {
    BCnt* c = *link;
    for (BCntElement* e = c->first; e; e = e->next) {
      e->z = e->param = e->paramIn = e->paramOut = e->cumLength = 0;
      if (e->arcDir != 1 && e->arcDir != -1) e->cx = e->cy = e->radius = 0;
    }
    // Merging works with the run's coarse tolerances, the measuring after it with the fine ones.
    SetEngineTolerances(run.accuracy, run.far);
    bool ok = c->first && !MergeElements(c->first) && !UpdateBCntKinds(c);
    if (ok) {
      SetFineTolerances();
      ok = !UpdateBCnt(c);
    }
    if (!ok) {
      *link = c->next;
      c->next = nullptr;
      FreeBCnt(c);
      continue;
    }
    for (BCntElement* e = c->first; e; e = e->next) {
      // Numbers run on across contours and count the start point record, so a single line already
      // gives two. FinishOffsetLevel later restarts closed results at the highest number.
      e->id = static_cast<int>(++*numbered);
      if (*numbered > kMaxElements) return kOffsetTooMany;
    }
    ReverseContour(c);
    link = &c->next;
  }
  SetFineTolerances();
  return 0;
}

// One level (or pass) with its progress level around it.
int RunLevel(OffsetIRun& run, int level) {
  ProgressScope inner;
  return OffsetLevel(run, level);
}

// Modes 4 and 5: each pass offsets the previous pass's result.
int RunPasses(OffsetIRun& run) {
  const int mode = run.params.mode;
  // Two passes for mode 4, four for mode 5.
  const int passes = 2 * mode - 6;
  for (int c = 0; c < passes; ++c) {
    // With distance 2 and step 0.5, mode 4 offsets by 2.5 and then by 2; mode 5 uses the plain
    // distance in all its passes.
    run.distance = run.params.distance + (mode == 4 && c == 0 ? run.params.step : 0.0);
    int st = RunLevel(run, c + 1);
    if (st == 0 && !run.result) st = kOffsetNoResult;
    if (st) return st;
    FreeBCntList(&run.output);
    run.output = run.result;
    run.result = nullptr;
    // Leaving here keeps the last result in run.output; taking it as input would let FreeRunLists
    // free it.
    if (c == passes - 1) break;
    if (run.input != run.runInputs) FreeBCntList(&run.input);
    // The direction is flipped before passes 2 and 4 only; pass 3 goes on in the direction pass 2
    // left.
    st = TakeLevelInput(run, c == 0 || c == 2, 1, 1);
    if (st) return st;
  }
  return 0;
}

// Modes 0 to 3: the first level and `levels` further ones.
int RunLevels(OffsetIRun& run) {
  const OffsetParams& p = run.params;
  for (int k = 0; k <= p.levels; ++k) {
    int st = 0;
    if (k == 0) {
      run.distance = p.distance;
      run.validityRadius = p.distance * 0.5;
    } else if (p.mode == 3) {
      // Mode 3 keeps offsetting the original input, so its distance grows: distance 5 and step 2
      // give 5, 7, 9 with validity radii 2.5, 6, 8.
      run.distance += p.step;
      run.validityRadius = run.distance - p.step * 0.5;
    } else {
      // Here each level starts from the one before and moves by one step, while the radius is held
      // against the run's inputs: distance 5 and step 2 reach 5, 7, 9 in total with radii 2.5,
      // 4.5, 6.5.
      run.validityRadius += p.step;
      run.distance = p.step;
      if (run.input != run.runInputs) FreeBCntList(&run.input);
      // Level k of the output is the previous round's result, which was given the id (k - 1) + 1.
      st = TakeLevelInput(run, 0, k, 0);
      if (st) return st;
    }
    if (run.distance >= kEngineEps) {
      ProgressScope outer;
      if (int answer = ProgressStep(959, 3, k + 1, p.levels + 1, 0.0)) return answer;
      st = RunLevel(run, k + 1);
    } else {
      // A distance below kEngineEps, negative ones included, is not offset: the level is a copy of
      // its input with the loops removed.
      st = CloneBCntList(run.input, &run.result);
      if (!st) st = RemoveContourLoops(&run.result);
    }
    if (k == 0 && !run.result) return st ? st : kOffsetNoResult;
    if (st) {
      FreeBCntList(&run.result);
      if (k == 0) return st;
      break;  // the levels made so far stand
    }
    // TakeLevelInput selects by this id, and copied contours would otherwise carry the id of their
    // source.
    for (BCnt* c = run.result; c; c = c->next) c->id = k + 1;
    AppendList(&run.output, run.result);
    run.result = nullptr;
  }
  return 0;
}

void FreeRunLists(OffsetIRun& run) {
  if (run.input != run.runInputs) FreeBCntList(&run.input);
  run.input = nullptr;
  FreeBCntList(&run.result);
}

}  // namespace

int OffsetContoursLevels(int keepReversed, double accuracy, BCnt** contours, BCnt** result) {
  OffsetIRun run;
  run.params = gOffsetContext.offsetParams.params;
  *result = nullptr;
  int mode = std::abs(run.params.mode);
  if (mode > 6) return kOffsetUnknownMode;  // a mode that makes nothing is no success
  EngineToleranceScope tolerances;  // the caller's tolerances come back on every way out
  run.accuracy = accuracy >= kMinAccuracy ? accuracy : kMinAccuracy;
  run.far = 3 * run.accuracy;
  ProgressScope progress;
  if (int answer = ProgressStep(StartMessage(mode), 0, 0, 0, 0.0)) return answer;
  // Mode 6 differs from mode 4 only in its start message, so it is replaced after that message is
  // chosen.
  if (mode == 6) mode = 4;
  run.params.mode = mode;

  long numbered = 0;
  int st = PrepareInput(run, contours, &numbered);
  if (!st && numbered < 2) st = kOffsetNothingToDo;
  // Set only after PrepareInput, which may have removed the first contour of the list.
  run.input = run.runInputs = *contours;
  if (!st) st = mode >= 4 ? RunPasses(run) : RunLevels(run);
  FreeRunLists(run);
  // The caller's contours go back to their direction on every way out.
  if (!keepReversed)
    for (BCnt* c = *contours; c; c = c->next) ReverseContour(c);
  if (st) {
    FreeBCntList(&run.output);
    return st;
  }
  for (BCnt* c = run.output; c; c = c->next) {
    // The results were made from reversed contours and are turned back together with the inputs.
    if (!keepReversed) ReverseContour(c);
    SetElementKinds(c->first);
  }
  *result = run.output;
  return 0;
}

int TakeLevelInput(OffsetIRun& run, int reverse, int level, int takeAll) {
  SetEngineTolerances(run.accuracy, run.far);
  if (takeAll) {
    // The list itself changes hands, so run.output is emptied to leave one owner. Without takeAll
    // the contours are copied and run.output stays complete; `reverse` has no effect then.
    run.input = run.output;
    run.output = nullptr;
    if (reverse)
      for (BCnt* c = run.input; c; c = c->next) ReverseContour(c);
  } else {
    run.input = nullptr;
    BCnt* tail = nullptr;
    double tolAcc, tolFar;
    GetEngineTolerances(&tolAcc, &tolFar);
    for (BCnt* c = run.output; c; c = c->next) {
      // The update comes first because the length read below depends on it.
      if (UpdateBCnt(c) || c->id != level) continue;
      const double L = c->last->cumLength;
      if (c->closed) {
        double xmin, ymin, xmax, ymax;
        ElementsExtents(c->first, &xmin, &ymin, &xmax, &ymax);
        const double area = PieceSignedArea(c->first, 0, L, ymin);
        // Drops closed contours that are tiny or thin. With run.far 0.003, a strip of 100 by 0.005
        // has area 0.5, below 0.003 * 200.01, and goes; one of 100 by 0.01 has area 1 and stays.
        if (L < 2 * tolFar || L < 4 * run.far || std::fabs(area) < run.far * L) continue;
      }
      BCntElement* copy = nullptr;
      BCnt* head = nullptr;
      if (CutBCntPiece(c, 0, L, &copy) || (copy && AddBCnt(&head, c->id, copy, nullptr, 0))) {
        FreeBCntElements(&copy);
        FreeBCntList(&run.input);
        SetFineTolerances();
        return kOffsetFailed;
      }
      if (!copy) continue;
      head->owner = c;
      if (UpdateBCnt(head)) {
        FreeBCnt(head);
        continue;
      }
      if (tail)
        tail->next = head;
      else
        run.input = head;
      tail = head;
    }
  }
  SetFineTolerances();
  for (BCnt* c = run.input; c; c = c->next) MergeElements(c->first);
  return 0;
}

int OffsetLevel(OffsetIRun& run, int level) {
  run.level = level;
  // Cleared without freeing, so the caller must have taken over the previous result.
  run.result = nullptr;
  const int mode = run.params.mode;
  int withTwo = 0, n = 0;
  for (BCnt* c = run.input; c; c = c->next) {
    // The first record is only the start point; each later element runs from its predecessor's
    // end.
    for (BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
      if (!e->arcDir) continue;
      if (ArcHeight(e->prev->x, e->prev->y, e) >= 1e-5) {
        RefitArcCentre(e->prev->x, e->prev->y, e);
      } else {
        // An arc this flat is handled as a straight line from here on.
        e->arcDir = 0;
        e->kind = 1;
      }
    }
    const int count = CountElements(c->first);
    if (count >= 2) {
      ++withTwo;
      n += mode == 3 ? 2 * count : count;
    }
  }
  // Also guards the division by withTwo below.
  if (!withTwo) return kOffsetNothingToDo;

  // Element offsets and joins, one contour after the other.
  run.progress = 0;
  // Outside mode 0 the joins take 30 percent, since ResolveOffsetLevel reports from 50 upwards;
  // three contours then get 10 each.
  const double share = (mode == 0 ? 100.0 : 30.0) / withTwo;
  int counter = 0;
  BCnt* tail = nullptr;
  for (BCnt* c = run.input; c; c = c->next) {
    if (CountElements(c->first) < 2) continue;
    int st = OffsetJoinedContour(run, c, mode == 3, share, n, &counter, &tail);
    if (st == 3) continue;  // the contour collapses
    if (st) {
      FreeBCntList(&run.result);
      return st;
    }
  }
  if (!run.result) return kOffsetNoResult;
  // Mode 0 keeps the raw joined offsets, crossings included.
  if (mode != 0) {
    int st = ResolveOffsetLevel(run);
    if (st) {
      FreeBCntList(&run.result);
      return st;
    }
  }
  if (FinishOffsetLevel(run)) {
    FreeBCntList(&run.result);
    return kOffsetNoResult;
  }
  return 0;
}
