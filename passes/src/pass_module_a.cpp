// Pass module A: parameters, the run with its preparation of the contour
// sets, and the cutting of contour stretches both generators share.
#include "passes/pass_module_a.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/combine.h"
#include "contour/contour_distance.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "pass_module_a_state.h"
#include "passes/path_accumulator.h"
#include "passes/path_cleanup.h"
#include "passes_context.h"

// Runs the module: contours are cloned into the shared gPassA state, marked and rotated into the
// hatch frame, and one of two generators turns them into a path. PassModuleAInit must fill the
// parameters first, because preparation, generators and clearance test all read them from that
// state. The emit helpers append to the path accumulator and address points by length along a
// chain, so a chain must be measured before it is cut. The state holds one run at a time, and its
// working sets are freed before and after it.
PassAState& gPassA = gPassesContext.passA;

namespace {

constexpr double kDegree = 0.01745329237161969;
constexpr double kShortest = 1.1920928955078125e-6;  // 5 x 2^-22

// Segments store pointers to contours of these sets, so the sets and the rows are dropped
// together.
void FreeWork() {
  FreeBCntList(&gPassA.limitSet);
  FreeBCntList(&gPassA.pocketSet);
  FreeBCntList(&gPassA.extraSet);
  gPassA.segments.clear();
  gPassA.lines.clear();
}

void MarkSideCodes(BCnt* list, int code, bool owners) {
  for (BCnt* c = list; c; c = c->next) {
    if (owners) c->owner = c;
    for (BCntElement* e = c->first; e; e = e->next) {
      e->codeIn = e->codeOut = code;
      if (owners) e->linkIn = e->linkOut = c;
    }
  }
}

// The pocket and extra contours become one set of closed contours whose
// stretches remember where they came from: side code 1 on the pocket
// contours, 3 on the extra ones. Without open contours the sets stay as
// they are and only get the codes; with open ones the union closes them.
int UnitePocketAndExtra() {
  // One open contour in either set is enough to send both through the union.
  int open = 0;
  for (BCnt* set : {gPassA.pocketSet, gPassA.extraSet})
    for (BCnt* c = set; c; c = c->next) {
      c->id = 0;
      if (!c->closed) ++open;
    }
  if (!open) {
    MarkSideCodes(gPassA.extraSet, 3, false);
    MarkSideCodes(gPassA.pocketSet, 1, false);
    return 0;
  }
  MarkSideCodes(gPassA.pocketSet, 1, true);
  MarkSideCodes(gPassA.extraSet, 3, true);
  BCnt* tail = gPassA.pocketSet;
  while (tail && tail->next) tail = tail->next;
  BCnt* all = gPassA.pocketSet ? gPassA.pocketSet : gPassA.extraSet;
  // The two lists are joined only for the call. The link is cut again before any return, because
  // each list is freed on its own later.
  if (tail) tail->next = gPassA.extraSet;
  CombineNode* result = nullptr;
  int st = UniteBCntSet(nullptr, 0, gPassA.p.step * 0.1, all, &result);
  if (tail) tail->next = nullptr;
  if (st) {
    FreeCombineResult(&result);
    return st;
  }
  // The source sets are still in place on this and the failing returns; the run's final FreeWork
  // releases them.
  if (!result) return kPassANothing;
  BCnt* united = nullptr;
  st = CombineResultToContours(result, &united);
  FreeCombineResult(&result);
  if (st) {
    FreeBCntList(&united);
    return st;
  }
  // The sources are replaced only after the conversion succeeded. From here pocketSet holds the
  // whole union, and only the side codes tell pocket stretches from open sides.
  FreeBCntList(&gPassA.pocketSet);
  FreeBCntList(&gPassA.extraSet);
  gPassA.pocketSet = united;
  for (BCnt* c = united; c; c = c->next) {
    c->id = 0;
    MeasureElements(c->first);
    UpdateBCnt(c);
  }
  return 0;
}

// Stores every point of both sets in the hatch frame: the end point's u
// and v in param and paramIn, an arc's centre u and v in z and paramOut.
void RotateToHatchFrame() {
  // With an angle of 90 degrees, cosine 0 and sine 1, the point (2, 3) gets u = 3 and v = -2.
  // Hatch lines are lines of constant v.
  const double c = gPassA.p.cosine, s = gPassA.p.sine;
  for (int set = 0; set < 2; ++set)
    for (BCnt* h = set ? gPassA.extraSet : gPassA.pocketSet; h; h = h->next) {
      // The owner field now serves as a mark, 1 on pocket contours and null on extra ones. It
      // overwrites any pointer kept there, so this has to follow the union.
      h->owner = reinterpret_cast<void*>(static_cast<std::intptr_t>(set ? 0 : 1));
      for (BCntElement* e = h->first; e; e = e->next) {
        e->param = c * e->x + s * e->y;
        e->paramIn = c * e->y - s * e->x;
        // PassAHatchLines reads the centres from here and sets z back to 0 once its lines are cut.
        e->z = e->arcDir ? c * e->cx + s * e->cy : 0.0;
        e->paramOut = e->arcDir ? c * e->cy - s * e->cx : 0.0;
      }
    }
}

// Works on clones because reversing, side codes and rotated coordinates are all written into the
// elements. An early return leaves the finished clones in the state for the caller to free.
int PrepareSets(const BCnt* limit, const BCnt* pocket, const BCnt* extra) {
  if (int st = CloneBCntList(limit, &gPassA.limitSet)) return st;
  if (int st = CloneBCntList(pocket, &gPassA.pocketSet)) return st;
  if (int st = CloneBCntList(extra, &gPassA.extraSet)) return st;
  for (BCnt* c = gPassA.pocketSet; c; c = c->next) {
    // Reversal comes before measuring, since lengths count from the start of the chain. The extra
    // contours keep their sense.
    if (gPassA.p.direction == -1) {
      ReverseElements(&c->first);
    }
    MeasureElements(c->first);
    UpdateBCnt(c);
  }
  for (BCnt* c = gPassA.extraSet; c; c = c->next) MeasureElements(c->first);
  gPassA.progressStart = 0;
  gPassA.progressEnd = 30;
  // With bit128 set the sets stay separate and no side codes are written, so the clones keep the
  // ones they have.
  if (!gPassA.p.bit128) {
    if (int st = UnitePocketAndExtra()) return st;
  }
  RotateToHatchFrame();
  return 0;
}

// The plain hatch is chosen only with bit16 set and neither 1 nor 16 in the entry flags; otherwise
// the linked hatch runs.
int RunGenerator(BCnt** path) {
  const PassAParams& p = gPassA.p;
  if (p.bit16 && !(p.entryFlags & (1 | 16))) {
    gPassA.progressStart = 30;
    gPassA.progressEnd = 100;
    // The generator has its own flag layout, in which bit4 counts when it is clear. Init flags 25
    // (1 + 8 + 16), direction 1 and entry flags 4 give 1 + 2 + 4 + 8 + 16 = 31.
    const int flags = (p.notBit1 ? 0 : 1) + (p.direction ? 2 : 0) + (p.bit4 ? 0 : 4) +
                      (p.bit8 ? 8 : 0) + ((p.entryFlags & (4 | 8)) ? 16 : 0) +
                      (p.bit32 ? 32 : 0);
    const int st = PassAPlainHatch(flags, path);
    if (st == 0) SimplifyPathLinks(*path);
    return st;
  }
  const int st = PassALinkedHatch(path);
  if (st) {
    PathPointsFree(path);
    return st;
  }
  SimplifyPathLinks(*path);
  if (gPassA.filterOn) {
    if (int fst = ReplacePathRunsByOffset(*path, gPassA.filterDistance)) {
      PathPointsFree(path);
      return fst;
    }
    // The replacement has changed the path, so the links are simplified a second time.
    SimplifyPathLinks(*path);
  }
  return 0;
}

// Cuts the stretch from a to b in one sense along the chain (forward when
// a < b), ending exactly at (px, py).
int EmitAlong(const BCntElement* chain, double a, double b, double px, double py) {
  const bool forward = a < b;
  const double eps = gEngineTol.tolAccuracy;
  // Elements in walking order.
  std::vector<const BCntElement*> order;
  for (const BCntElement* e = chain->next; e; e = e->next) order.push_back(e);
  if (!forward) std::reverse(order.begin(), order.end());
  for (const BCntElement* e : order) {
    const double s0 = e->prev->cumLength, s1 = e->cumLength;
    // Elements that only touch the stretch within the tolerance are passed over, which avoids
    // moves of almost no length.
    if (forward ? (s1 <= a + eps || s0 >= b - eps) : (s0 >= a - eps || s1 <= b + eps)) continue;
    const bool holdsEnd = forward ? s1 >= b - eps : s0 <= b + eps;
    const BCntElement* to = forward ? e : e->prev;
    if (!holdsEnd) {
      if (!e->arcDir) {
        if (PathAddXY(to->x, to->y, 1)) return kPathOutOfMemory;
      } else {
        BCntElement arc = *e;
        arc.x = to->x;
        arc.y = to->y;
        // Walked backward, an arc ends at its own start point and turns the other way; the centre
        // stays.
        if (!forward) arc.arcDir = -e->arcDir;
        if (PathAddElement(&arc, 1)) return kPathOutOfMemory;
      }
      continue;
    }
    // The last arc stays an arc only if the part up to b is long enough; a tiny rest becomes the
    // straight move below.
    if (e->arcDir && std::fabs(forward ? b - s0 : s1 - b) >= kShortest &&
        std::fabs(forward ? b - std::fmax(a, s0) : std::fmin(a, s1) - b) >= kShortest) {
      BCntElement arc = *e;
      arc.x = px;
      arc.y = py;
      if (!forward) arc.arcDir = -e->arcDir;
      return PathAddElement(&arc, 1) ? kPathOutOfMemory : 0;
    }
    break;
  }
  // Also reached when every element was passed over, so the path still ends at the exact point.
  return PathAddXY(px, py, 1) ? kPathOutOfMemory : 0;
}

}  // namespace

void SetPassModuleATolerance(double (*source)()) { gPassA.toleranceSource = source; }

// When on, crossings are marked by the set they lie in and a pocket contour's pass runs whole,
// whatever its side codes.
void SetPassModuleAMarksBySet(int on) { gPassA.marksBySet = on ? 1 : 0; }

double PassAGlobalTolerance() {
  return gPassA.toleranceSource ? gPassA.toleranceSource() : 0.01;
}

// A tolerance source has to be set before this call, because the smallest step is worked out here
// and stored.
void PassModuleAInit(unsigned char flags, int entryFlags, int direction, double toolDiameter,
                     double cornerRadius, double toolLength, int toolPosition, double angle,
                     double entryX, double entryY, double secondX, double secondY, double step,
                     double allowance, double entryDiameter) {
  PassAParams& p = gPassA.p;
  p.notBit1 = (flags & 1) ? 0 : 1;
  p.bit2 = (flags & 2) ? 1 : 0;
  p.bit4 = (flags & 4) ? 1 : 0;
  p.bit8 = (flags & 8) ? 1 : 0;
  p.bit16 = (flags & 16) ? 1 : 0;
  p.bit32 = (flags & 32) ? 1 : 0;
  p.bit128 = (flags & 128) ? 1 : 0;
  p.entryFlags = entryFlags;
  p.direction = direction;
  p.diameter = toolDiameter;
  p.cornerRadius = cornerRadius;
  p.toolLength = toolLength;
  p.toolPosition = toolPosition;
  p.angle = angle;
  p.entryX = entryX;
  p.entryY = entryY;
  p.secondX = secondX;
  p.secondY = secondY;
  // With the default tolerance of 0.01 the least step is 0.03, so a step of 0 or below is raised
  // to that.
  const double least = 3.0 * PassAGlobalTolerance();
  p.step = step < least ? least : step;
  // A diameter of 10 with an allowance of 0.5 gives 5.5, the distance PassASegmentClear demands
  // from the limit contours.
  p.effectiveRadius = toolDiameter * 0.5 + allowance;
  p.entryDiameter = entryDiameter;
  p.cosine = std::cos(angle * kDegree);
  p.sine = std::sin(angle * kDegree);
  // Negating both turns the hatch frame by half a turn, so u and v change sign, while the stored
  // angle stays as given.
  if (direction == -1) {
    p.cosine = -p.cosine;
    p.sine = -p.sine;
  }
}

// The step comes back as raised by the init call, and the allowance is recovered from the
// effective radius. Every pointer is written, so none may be null.
void PassModuleAGetParams(int* flags, int* entryFlags, int* direction, double* toolDiameter,
                          double* cornerRadius, double* toolLength, int* toolPosition,
                          double* angle, double* entryX, double* entryY, double* secondX,
                          double* secondY, double* step, double* allowance,
                          double* entryDiameter) {
  const PassAParams& p = gPassA.p;
  *flags = (1 - p.notBit1) + 2 * p.bit2 + 4 * p.bit4 + 8 * p.bit8 + 16 * p.bit16 + 32 * p.bit32;
  *entryFlags = p.entryFlags;
  *direction = p.direction;
  *toolDiameter = p.diameter;
  *cornerRadius = p.cornerRadius;
  *toolLength = p.toolLength;
  *toolPosition = p.toolPosition;
  *angle = p.angle;
  *entryX = p.entryX;
  *entryY = p.entryY;
  *secondX = p.secondX;
  *secondY = p.secondY;
  *step = p.step;
  *allowance = p.effectiveRadius - p.diameter * 0.5;
  *entryDiameter = p.entryDiameter;
}

int PassModuleARun(const BCnt* limit, const BCnt* pocket, const BCnt* extra, BCnt** path) {
  *path = nullptr;
  EngineToleranceScope callerTolerances(3.5762786865234375e-7, 5.9604644775390625e-7);
  PassAHatchAttach(nullptr);  // a caller's rows stay as they were laid
  // Must follow the detach above: the segments and lines cleared here are then the module's own
  // rows.
  FreeWork();
  gPassA.firstMove = 1;
  gPassA.curSeg = -1;
  ProgressScope level;
  GetPathPointFilter(&gPassA.filterOn, &gPassA.filterDistance);
  if (!gPassA.filterOn) gPassA.filterDistance = gEngineTol.tolFar;
  int st = PrepareSets(limit, pocket, extra);
  if (st == 0) st = RunGenerator(path);
  // RunGenerator does not free the path after a failed plain hatch, so it is done here.
  if (st) PathPointsFree(path);
  FreeWork();
  return st;
}

void FreeModuleASets() { FreeWork(); }

// Returns 1 for clear, 0 for too close and a negated status on failure, so the result must not be
// tested as a plain truth value. Without limit contours everything is clear.
int PassASegmentClear(double x1, double y1, double x2, double y2) {
  if (!gPassA.limitSet) return 1;
  double d = 0;
  if (int st = SegmentContoursDistance(x1, y1, x2, y2, 0, gPassA.limitSet, &d)) return -st;
  return d >= gPassA.p.effectiveRadius - gEngineTol.tolAccuracy ? 1 : 0;
}

// On a closed chain the shorter way is taken, over the start point if need be. With length 100,
// going from 10 to 90 runs back from 10 to 0 and on from 100 to 90, 20 instead of 80. Positions 0
// and 100 are the same point there, so a full turn is not cut by this function.
int PassAEmitPiece(const BCntElement* chain, double a, double b, double px, double py) {
  if (!chain || !chain->next || std::fabs(a - b) < kShortest) return 0;
  const BCntElement* last = chain;
  while (last->next) last = last->next;
  const double len = last->cumLength, d = std::fabs(a - b);
  const bool closed =
      std::hypot(last->x - chain->x, last->y - chain->y) < gEngineTol.tolFar;
  if (d >= len - d && closed) {
    if (a > b) {
      if (int st = EmitAlong(chain, a, len, last->x, last->y)) return st;
      return EmitAlong(chain, 0.0, b, px, py);
    }
    if (int st = EmitAlong(chain, a, 0.0, chain->x, chain->y)) return st;
    return EmitAlong(chain, len, b, px, py);
  }
  return EmitAlong(chain, a, b, px, py);
}

// Keeps to the sense given by a and b even on a closed chain, for stretches where the shorter way
// would follow an open side.
int PassAEmitStretch(const BCntElement* chain, double a, double b, double px, double py) {
  if (!chain || !chain->next || std::fabs(a - b) < kShortest) return 0;
  return EmitAlong(chain, a, b, px, py);
}

// Cuts once around from the contour's point nearest to (x, y). Restarting rebuilds the chain, so
// it is done on a copy and the contour keeps its start.
int PassAEmitContourFrom(BCnt* contour, double x, double y, int plunge) {
  BCntElement* copy = nullptr;
  if (CopyBCntElements(contour->first, &copy)) return 1;
  MeasureElements(copy);
  double dist = 0, px = 0, py = 0, pos = 0;
  BCntElement* at = nullptr;
  NearestPointOnContour(x, y, copy, &dist, &px, &py, &pos, &at);
  int st = RestartAtLength(pos, &copy);
  if (st == 0) {
    // The start has moved, so the lengths are counted anew.
    MeasureElements(copy);
    const auto& acc = GetPathAccumulatorState();
    const bool begun = acc.path && acc.path->first;
    if (!begun || gPassA.firstMove) {
      st = PathAddM1(copy->x, copy->y) || PathAddM2() ? kPathOutOfMemory : 0;
      // Clearing this makes later contours take the linking branch, which adds no link at all when
      // the tool already stands at the start.
      gPassA.firstMove = 0;
    } else if (std::hypot(copy->x - acc.lastX, copy->y - acc.lastY) > gEngineTol.tolFar) {
      st = (plunge ? PathAddM3(copy->x, copy->y) || PathAddM2()
                   : PathAddM4(copy->x, copy->y))
               ? kPathOutOfMemory
               : 0;
    }
    // The head element is only the start point, already reached, so cutting begins with the next
    // one.
    for (const BCntElement* e = copy->next; e && st == 0; e = e->next)
      st = (e->arcDir ? PathAddElement(e, 1) : PathAddXY(e->x, e->y, 1)) ? kPathOutOfMemory : 0;
  }
  FreeBCntElements(&copy);
  return st;
}
