// Pass module C: the cutting operation. The parts are prepared (billet,
// kerf offset, rounding, lead sides), ordered and given leads, and written
// into one toolpath.
#include "passes/pass_module_c_cut.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/host_hooks.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"
#include "passes/path_accumulator.h"

namespace {

constexpr int kMessageOutOfMemory = 201;
constexpr int kMessageInterrupted = 702;
constexpr int kMessageOffsetFailed = 811;
constexpr int kMessageInformation = 425;
constexpr int kMessageFirstWarning = 21616;
// A failure whose message has been shown already.
constexpr int kShownFailure = 2;

void StoreParams(const ModuleCCutParams& p) {
  PassCSetParams(p.shift, p.cutFlags, p.minlength, p.handcutting, p.startpoint, nullptr,
                 p.jumps, p.appRetKinds, p.lengthAppTang, p.lengthRetTang, p.lengthAppNorm,
                 p.lengthRetNorm, p.lengthInclin, p.lengthRetInclin, p.lengthAngInclin, p.radius,
                 p.angl, p.radiusRet, p.lengthRetAngl, p.minRetreat, p.correctMode, p.length_on,
                 p.length_off);
  PassModuleCState& s = gPassC;
  s.jumps = p.jumps;
  // The jump mode cuts linked parts from outside.
  s.fromOutside = p.jumps == 1 ? 1 : p.fromOutside;
  s.right_left = p.right_left;
  s.nestMode = p.nestMode;
  s.oder = p.oder;
  s.cutDistance = p.cutDistance;
  s.use_arch = p.use_arch;
  s.archSegments = p.archSegments;
  s.arch_thickness = p.arch_thickness;
}

// Everything the operation builds, freed on every way out; the module
// state and the engine tolerances put back.
struct CutRun {
  BCnt* work = nullptr;  // contours between the preparation steps
  BCntRegion* regions = nullptr;
  ModuleCItem* items = nullptr;
  BCntElement* startPoints = nullptr;
  int linked = 0;  // items at the head of the list cut along jump links
  EngineToleranceScope tolerances;
  CutRun() { gPassC.running = 1; }
  ~CutRun() {
    PassModuleCState& s = gPassC;
    FreeModuleCItems(&items);
    PassModuleCFree();
    s.regions = nullptr;
    s.inputContours = nullptr;
    s.startPoints = nullptr;
    s.archSegments = nullptr;
    FreeBCntElements(&startPoints);
    FreeBCntRegions(&regions);
    FreeBCntList(&work);
    s.running = 0;
  }
  CutRun(const CutRun&) = delete;
  CutRun& operator=(const CutRun&) = delete;
  int Regroup() {
    const int st = MakeBCntRegions(&work, nullptr, &regions);
    work = nullptr;
    return st == 10 ? 10 : st ? 1 : 0;
  }
  void Flatten() { FlattenRegions(&regions, &work); }
};

// Step 2: the input contours' role words are their orientations (0 for
// an open or broken contour, with a warning); the closed ones are copied.
int TakeInputs(BCnt* contours, CutRun& run) {
  BCnt* tail = nullptr;
  for (BCnt* c = contours; c; c = c->next) {
    BCnt* copy = nullptr;
    if (CloneBCnt(c, &copy)) return 1;
    copy->next = nullptr;
    int role = 0;
    if (copy->closed && UpdateBCnt(copy) == 0 && copy->closed)
      role = ContourOrientation(copy->first);
    else
      gPassC.warnings |= 4;
    c->id = role;
    if (!role) {
      FreeBCntList(&copy);
      continue;
    }
    copy->id = role;
    copy->owner = nullptr;
    copy->tag = 0;
    (tail ? tail->next : run.work) = copy;
    tail = copy;
  }
  return run.Regroup();
}

// Step 3: the outermost contours are the billet, not cut.
int DropBillet(CutRun& run) {
  for (BCntRegion* r = run.regions; r; r = r->next)
    if (!r->enclosing && !r->hole) FreeBCntList(&r->outer);
  run.Flatten();
  return run.Regroup();
}

int OffsetOne(BCnt** list, BCnt** result) {
  return OffsetContours(0, gEngineTol.tolAccuracy * 0.01, list, result);
}

// Step 4: the kerf offset. 0, 1 out of memory, kShownFailure (message 811
// shown), 10 Esc.
int KerfOffset(const ModuleCCutParams& p, CutRun& run) {
  const PassModuleCState& s = gPassC;
  OrientRegions(s.fromOutside ? 0 : 1, run.regions);
  run.Flatten();
  zor::contour::StoreOffsetSettings(
      {.distance = s.shift,
       .step = 0,
       .mode = zor::contour::Mode::Layers,
       .levels = 0,
       .corners = zor::contour::CornerAngles(p.cornerAngleA, p.cornerAngleB)});
  BCnt* result = nullptr;
  if (!p.clearance) {
    const int st = OffsetOne(&run.work, &result);
    if (st == kOffsetCancelled) return 10;
    if (st != kOffsetDone) {
      FreeBCntList(&result);
      ContourErrorMessage(kMessageOffsetFailed);
      return kShownFailure;
    }
  } else {
    ProgressPush();
    int st = ProgressStep(952, 0, 0, 0, 0) ? 10 : 0;
    ProgressPush();
    int total = 0, count = 0;
    for (BCnt* c = run.work; c; c = c->next) ++total;
    BCnt** tail = &result;
    while (!st && run.work) {
      BCnt* one = run.work;
      run.work = one->next;
      one->next = nullptr;
      if (ProgressStep(959, 3, ++count, total, 0)) st = 10;
      BCnt* part = nullptr;
      const int r = st ? kOffsetDone : OffsetOne(&one, &part);
      FreeBCntList(&one);
      if (r == kOffsetCancelled) st = 10;
      else if (r != kOffsetDone) ContourErrorMessage(kMessageOffsetFailed);  // this part is lost
      if (r != kOffsetDone) FreeBCntList(&part);
      *tail = part;
      while (*tail) tail = &(*tail)->next;
    }
    ProgressPop();
    ProgressPop();
    if (st) {
      FreeBCntList(&result);
      return st;
    }
  }
  FreeBCntList(&run.work);
  run.work = result;
  return run.Regroup();
}

// Step 6: every contour rounded alone; one that cannot be keeps its shape.
int RoundContours(const ModuleCCutParams& p, CutRun& run) {
  const PassModuleCState& s = gPassC;
  OrientRegions(s.fromOutside ? 0 : 1, run.regions);
  run.Flatten();
  zor::contour::StoreOffsetSettings(
      {.distance = p.correctRadius,
       .step = 0,
       .mode = zor::contour::Mode::TwoPassesRounded,
       .levels = 0,
       .corners = zor::contour::CornerAngles(p.cornerAngleA, p.cornerAngleB)});
  ProgressPush();
  int st = ProgressStep(955, 0, 0, 0, 0) ? 10 : 0;
  ProgressPush();
  int total = 0;
  for (BCnt* c = run.work; c; c = c->next) ++total;
  for (BCnt** at = &run.work; *at && !st;) {
    if (ProgressStep(959, 3, 0, total, 0)) {
      st = 10;
      break;
    }
    BCnt* copy = nullptr;
    if (CloneBCnt(*at, &copy)) {
      st = 1;
      break;
    }
    copy->next = nullptr;
    BCnt* rounded = nullptr;
    const int r = OffsetOne(&copy, &rounded);
    FreeBCntList(&copy);
    if (r == kOffsetCancelled) st = 10;
    if (r == kOffsetDone && rounded) {
      BCnt* old = *at;
      BCnt* end = rounded;
      while (end->next) end = end->next;
      end->next = old->next;
      old->next = nullptr;
      FreeBCntList(&old);
      *at = rounded;
      at = &end->next;
    } else {
      FreeBCntList(&rounded);
      at = &(*at)->next;
    }
  }
  ProgressPop();
  ProgressPop();
  if (st) return st;
  return run.Regroup();
}

// Step 7: the given start points on the side the parts are cut from.
int KeepStartPoints(const ModuleCCutParams& p, CutRun& run) {
  const PassModuleCState& s = gPassC;
  BCntElement* cur = nullptr;
  for (const BCntElement* e = p.startPoints; e; e = e->next) {
    const double qx = (s.cutFlags & 1) ? e->param : e->x, qy = (s.cutFlags & 1) ? e->paramIn : e->y;
    if (s.cutFlags & 1) {
      bool crosses = false;
      for (BCntRegion* r = run.regions; r && !crosses; r = r->next)
        for (BCnt* list : {r->outer, r->islands})
          for (BCnt* h = list; h && !crosses; h = h->next) {
            BCntElement* el = nullptr;
            double x, y;
            crosses = CrossLineContour(e->x, e->y, qx, qy, h->first, &el, &x, &y) != 0;
          }
      if (crosses) continue;
    }
    const bool inside = PointInRegionList(e->x, e->y, run.regions) > 0;
    if (inside == (s.fromOutside != 0)) continue;
    if (AddLeadPoint(&cur, 0, 0, e->x, e->y)) return 1;
    cur->param = qx;
    cur->paramIn = qy;
    if (!run.startPoints) run.startPoints = cur;
  }
  gPassC.startPoints = run.startPoints;
  return 0;
}

// Step 8.2: the input contour a prepared contour came from (the one whose
// first point is nearest to it).
BCnt* SourceOf(const BCnt* c, BCnt* inputs) {
  BCnt* best = nullptr;
  double bestD = 1e300;
  for (BCnt* in = inputs; in; in = in->next) {
    if (!in->id || !in->first) continue;
    const double d = PointContourDistance(in->first->x, in->first->y, c->first);
    if (d < bestD) bestD = d, best = in;
  }
  return best;
}

// Step 8.3: the role word by the side rule.
int SideRole(BCnt* c, bool island, const BCnt* source, bool* reverse) {
  const PassModuleCState& s = gPassC;
  const bool out = s.fromOutside != 0;
  int rule = s.right_left;
  bool same = true;
  if (rule == 2) {
    if (!source) rule = 0;
    else same = ContourOrientation(c->first) == source->id;
  }
  *reverse = false;
  int role = 1;
  if (rule == 0) {
    role += 4;
    if (out) role += island ? 8 : 0;
    else *reverse = true, role += island ? 0 : 8;
  } else if (rule == 1) {
    role += 2;
    if (out) *reverse = true, role += island ? 8 : 0;
    else role += island ? 0 : 8;
  } else {
    *reverse = !same;
    const bool right = same == out;  // the input's sense, turned for a reversed contour
    role += right ? 4 : 2;
    role += out ? (island ? 8 : 0) : (island ? 0 : 8);
  }
  return role;
}

int PrepareRoles(BCnt* inputs) {
  PassModuleCState& s = gPassC;
  OrientRegions(1, s.regions);
  for (BCntRegion* r = s.regions; r; r = r->next)
    for (BCnt* list : {r->outer, r->islands})
      for (BCnt* c = list; c; c = c->next) {
        const bool island = list == r->islands;
        c->id = ContourOrientation(c->first);
        c->tag = 0;
        if (!c->id) {
          s.warnings |= 8;
          continue;
        }
        BCnt* source = SourceOf(c, inputs);
        c->tag = reinterpret_cast<std::intptr_t>(source);
        if (source && s.startpoint) {
          double d, x, y, pos;
          NearestPointOnContour(source->first->x, source->first->y, c->first, &d, &x, &y, &pos,
                                nullptr);
          if (RestartAtLength(pos, &c->first) == 0) UpdateBCnt(c);
        }
        bool reverse;
        c->id = SideRole(c, island, source, &reverse);
        if (reverse) {
          ReverseElements(&c->first);
          UpdateBCnt(c);
        }
      }
  return 0;
}

// Step 9: the obstacles of every lead are all prepared contours.
int CloneModuleContours() {
  PassModuleCState& s = gPassC;
  PassModuleCFree();
  for (BCntRegion* r = s.regions; r; r = r->next)
    for (BCnt* list : {r->outer, r->islands})
      for (BCnt* c = list; c; c = c->next) {
        BCnt* copy = nullptr;
        if (CloneBCnt(c, &copy)) return 1;
        copy->next = s.moduleContours;
        copy->owner = c;
        s.moduleContours = copy;
      }
  return 0;
}

int Prepare(BCnt* contours, const ModuleCCutParams& p, CutRun& run) {
  PassModuleCState& s = gPassC;
  if (int st = TakeInputs(contours, run)) return st;
  if (p.contbillet && run.regions)
    if (int st = DropBillet(run)) return st;
  if (!run.regions) return -1;  // nothing to cut
  if (s.shift > gEngineTol.tolFar)
    if (int st = KerfOffset(p, run)) return st;
  if (s.jumps == 1) {
    // Linked parts: only the outermost regions, without their holes.
    for (BCntRegion* r = run.regions; r; r = r->next)
      if (r->enclosing || r->hole) FreeBCntList(&r->outer);
      else FreeBCntList(&r->islands);
    run.Flatten();
    if (int st = run.Regroup()) return st;
  }
  if (p.correctRadius > gEngineTol.tolFar && run.regions)
    if (int st = RoundContours(p, run)) return st;
  if (!run.regions) return -1;
  if ((s.cutFlags & (4 | 8)) && p.startPoints)
    if (int st = KeepStartPoints(p, run)) return st;
  s.regions = run.regions;
  if (int st = PrepareRoles(contours)) return st;
  return CloneModuleContours();
}

// Items of the regions still cut, in cut order and with their leads.
int PlanPlainCuts(ModuleCItem** items) {
  if (int st = PlanItemOrder(items)) return st;
  const bool bridges = gPassC.use_arch && gPassC.jumps != 1;
  return bridges ? PassCBridgeItemLeads(items) : PassCItemLeads(items);
}

// Step 10. Linked parts are cut in one run along their links; the parts
// no link reaches are cut after them as usual.
int PlanCuts(CutRun& run) {
  const PassModuleCState& s = gPassC;
  int regionCount = 0;
  for (const BCntRegion* r = s.regions; r; r = r->next) ++regionCount;
  if (s.jumps != 1 || regionCount < 2 || !s.archSegments) return PlanPlainCuts(&run.items);
  ModuleCJump* jumps = nullptr;
  if (PassCCollectJumps(s.archSegments, &jumps)) return 1;
  if (!jumps) return PlanPlainCuts(&run.items);
  if (int st = PassCPlanJumps(&jumps, &run.items)) return st;
  // The contours cut along the links are left out of the plain plan.
  std::vector<std::pair<BCnt*, int>> roles;
  for (ModuleCItem* it = run.items; it; it = it->next)
    if (it->contour->id) {
      roles.emplace_back(it->contour, it->contour->id);
      it->contour->id = 0;
    }
  run.linked = 0;
  for (ModuleCItem* it = run.items; it; it = it->next) ++run.linked;
  ModuleCItem* rest = nullptr;
  const int st = PlanPlainCuts(&rest);
  for (auto& [c, role] : roles) c->id = role;
  ModuleCItem** end = &run.items;
  while (*end) end = &(*end)->next;
  *end = rest;
  return st;
}

}  // namespace

void SetPassModuleCReportHook(void (*report)(int, const char*)) { gPassesContext.report_c = report; }

void ModuleCWarningText(int warnings, char* buffer, int size) {
  if (size <= 0) return;
  buffer[0] = '\0';
  int used = 0;
  for (int bit = 0; bit < 4; ++bit) {
    if (!(warnings & (1 << bit))) continue;
    const char* text = ContourMessageText(kMessageFirstWarning + bit);
    const int n = std::snprintf(buffer + used, size - used, "%s%s", used ? "\r" : "", text);
    if (n < 0 || n >= size - used) {
      // A text that does not fit is left out whole, never cut in the middle.
      buffer[used] = '\0';
      break;
    }
    used += n;
  }
}

void ShowModuleCWarnings() {
  char text[256];
  ModuleCWarningText(gPassC.warnings, text, sizeof text);
  if (gPassesContext.report_c) gPassesContext.report_c(kMessageInformation, text);
}

namespace {

// Writes the items; after the first `linked` ones (cut in one run along
// their links) the others are reached by rapid moves.
int EmitItems(const ModuleCItem* items, int linked, BCnt** path) {
  PassModuleCState& s = gPassC;
  const int jumps = s.jumps;
  int first = 1, st = 0, k = 0;
  for (const ModuleCItem* it = items; it && !st; it = it->next, ++k) {
    if (k == linked && jumps == 1) s.jumps = 0;
    st = PathFromContour(it->contour, &first, it->leadIn, it->inPos, it->leadOut, it->outPos,
                         path);
  }
  s.jumps = jumps;
  return st;
}

}  // namespace

int EmitModuleCItems(const ModuleCItem* items, BCnt** path) {
  return EmitItems(items, 1 << 30, path);
}

int PassModuleCCut(BCnt* contours, const ModuleCCutParams& p, BCnt** path) {
  *path = nullptr;
  if (!contours) return 0;
  if (gPassC.running) return kPassCFailed;  // one run at a time
  int st;
  {
    CutRun run;
    StoreParams(p);
    gPassC.inputContours = contours;
    const double g = PassCGlobalTolerance();
    SetEngineTolerances(0.3 * g, 0.9 * g);
    st = Prepare(contours, p, run);
    if (st == 0) st = PlanCuts(run);
    // The path can only fail to grow for want of memory.
    if (st == 0 && run.items && EmitItems(run.items, run.linked, path)) st = kPassCFailed;
    if (st < 0) st = 0;
  }
  if (st) PathPointsFree(path);
  if (st == kPassCCancelled) ContourErrorMessage(kMessageInterrupted);
  if (st == kPassCFailed) ContourErrorMessage(kMessageOutOfMemory);
  if (st == kShownFailure) st = kPassCFailed;
  if (gPassC.warnings) ShowModuleCWarnings();
  return st;
}
