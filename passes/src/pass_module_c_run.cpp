// Pass module C: the run. Plans a lead-in and a lead-out for every
// contour of a list (kept in the contour's head) and, when asked, writes
// the cuts into the path.
#include <algorithm>

#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/clone.h"
#include "contour/combine.h"
#include "contour/contour_distance.h"
#include "contour/regions.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"
#include "passes/path_accumulator.h"

int KindPassMasks(int masks[2]) {
  const PassModuleCState& s = gPassC;
  masks[0] = masks[1] = s.appRetKinds;
  SetLeadKinds(4);
  // Where some enabled kinds are too short to be in force, a second pass
  // gives the contours that got no lead the no-lead kind.
  if (!((s.appRetKinds - s.inKinds >= 2 || s.appRetKinds - s.outKinds >= 2) && !s.startpoint &&
        s.correctMode == 0))
    return 1;
  if (!(s.appRetKinds & 1)) masks[0] |= 1, masks[1] |= 1;
  if (s.inKinds >= 2 && s.outKinds >= 2) masks[0] &= ~1;
  return 2;
}

// The pierce point comes before the correction switch point; where the
// switch point ends the leg (or an arc follows) they change places so the
// correction is switched on before the pierce, with a plain point after.
int SwapPierceAndSwitch(BCntElement* in) {
  for (BCntElement* a = in; a && a->next; a = a->next) {
    BCntElement* b = a->next;
    if (a->id != 3 || b->id != 1 || (b->next && b->next->arcDir == 0)) continue;
    std::swap(a->x, b->x);
    std::swap(a->y, b->y);
    BCntElement* cur = b;
    if (AddLeadPoint(&cur, 0, b->kind, a->x, a->y)) return 1;
    break;
  }
  FinishLeadChain(in);
  return 0;
}

namespace {

// A planned contour holds its lead-in in the owner link and its lead-out
// in the word after it.
BCntElement* LeadInOf(const BCnt* c) { return static_cast<BCntElement*>(c->owner); }
BCntElement* LeadOutOf(const BCnt* c) { return reinterpret_cast<BCntElement*>(c->tag); }
void SetLeads(BCnt* c, BCntElement* in, BCntElement* out) {
  c->owner = in;
  c->tag = reinterpret_cast<std::intptr_t>(out);
}

void ClearLeads(BCnt* c) {
  BCntElement* in = LeadInOf(c);
  BCntElement* out = LeadOutOf(c);
  DropLeads(&in, &out);
  SetLeads(c, nullptr, nullptr);
}

int Accept(BCnt* c, BCntElement* in, BCntElement* out) {
  if (SwapPierceAndSwitch(in)) {
    DropLeads(&in, &out);
    return 1;
  }
  SetLeads(c, in, out);
  return 0;
}

// What the planning of one run shares: the material regions (and their
// pieces for the distance queries) and the further obstacles.
struct RunPlan {
  BCntRegion* regions = nullptr;
  CombineNode* nodes = nullptr;
  const BCnt* obstacles = nullptr;
  // Where the last accepted cut ended (its lead-out's free end): the next
  // contour is started near it to keep the moves between cuts short.
  bool haveLast = false;
  double lx = 0, ly = 0;
};

// Both leads of an open contour, the lead-out after the lead-in.
int OpenLeads(int type, BCnt* c, BCntElement** in, BCntElement** out) {
  double inPos, outPos;
  if (int st = PassCOpenLeads(type, c, in, &inPos, out, &outPos)) return st;
  if (!*in || !*out || outPos < inPos + gEngineTol.tolFar) DropLeads(in, out);
  return 0;
}

// Segment clearance in the run's terms: 0 clear, -1 collides, else the
// run's status (1 failure, 10 Esc).
int RunSegmentClear(double x0, double y0, double x1, double y1) {
  const int st = SegmentClear(x0, y0, x1, y1);
  return st == 0 ? 0 : st == 1 ? -1 : st == 10 ? 10 : 1;
}

// How the free end P of an open contour's lead-in is entered:
// 0 pierce (look for a start point), 1 from a start point N, 2 from the
// region boundary at N, 3 from outside the material, 4 next to an obstacle.
struct PierceChoice {
  int state = 0;
  double nx = 0, ny = 0;
  bool insertNow = false;  // a start point close enough to take at once
};

double NearestContourDistance(const BCnt* list, double x, double y) {
  double best = 1e10;
  for (const BCnt* h = list; h; h = h->next)
    best = std::min(best, PointContourDistance(x, y, h->first));
  return best;
}

int ChoosePierceState(const RunPlan& plan, double px, double py, PierceChoice* pc) {
  const PassModuleCState& s = gPassC;
  const double limit = std::max(gEngineTol.tolFar, PassCGlobalTolerance());
  if (NearestContourDistance(plan.obstacles, px, py) < limit) {
    pc->state = 4;
    return 0;
  }
  if (!plan.regions) return 0;
  if (FindRegionOfPoint(px, py, plan.regions, nullptr, nullptr) != 1) {
    pc->state = 3;
    return 0;
  }
  double d;
  if (int st = NearestRegionBoundary(px, py, plan.regions, &pc->nx, &pc->ny, &d)) return st;
  if (d >= 1e10) return 0;
  const int st = RunSegmentClear(px, py, pc->nx, pc->ny);
  if (st > 0) return st;
  if (st < 0 || d >= 3 * s.minlength) return 0;
  pc->state = NearestContourDistance(s.moduleContours, pc->nx, pc->ny) < limit ? 4 : 2;
  return 0;
}

// A candidate entry point N for state 0 or 1: taken when nearer than the
// best so far and reachable from P. 1 taken, 0 not, else -(run status).
int TryEntryPoint(double px, double py, double x, double y, double* best, PierceChoice* pc) {
  const double d = std::hypot(x - px, y - py);
  if (d >= *best) return 0;
  const int st = RunSegmentClear(px, py, x, y);
  if (st > 0) return -st;
  if (st < 0) return 0;
  pc->state = 1;
  pc->nx = x;
  pc->ny = y;
  *best = d;
  pc->insertNow = d < 3 * gPassC.minlength;
  return 1;
}

// States 0 and 1: the end of the last cut, then the nearest clear start
// point to P.
int SearchStartPoints(const RunPlan& plan, double px, double py, PierceChoice* pc) {
  const PassModuleCState& s = gPassC;
  double best = 1e10;
  if (plan.haveLast) {
    const int st = TryEntryPoint(px, py, plan.lx, plan.ly, &best, pc);
    if (st < 0) return -st;
    if (pc->insertNow) return 0;
  }
  for (const BCntElement* e = s.startPoints; e; e = e->next)
    for (int second = 0; second < ((s.cutFlags & 16) ? 1 : 2); ++second) {
      const double x = second ? e->param : e->x, y = second ? e->paramIn : e->y;
      const int st = TryEntryPoint(px, py, x, y, &best, pc);
      if (st < 0) return -st;
      if (pc->insertNow) return 0;
    }
  return 0;
}

// The lead-in starts at N: the tool enters there and runs to the lead.
int AcceptFrom(BCnt* c, BCntElement* in, BCntElement* out, const PierceChoice& pc) {
  if (PrependLeadPoints(&in, {{0, 0, pc.nx, pc.ny}})) {
    DropLeads(&in, &out);
    return 1;
  }
  return Accept(c, in, out);
}

int PlanOpenContour(const RunPlan& plan, BCnt* c) {
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  if (int st = OpenLeads(4, c, &in, &out)) return st;
  if (!in) return 0;
  if (!(gPassC.cutFlags & (1 | 16))) return Accept(c, in, out);
  PierceChoice pc;
  int st = ChoosePierceState(plan, in->x, in->y, &pc);
  if (!st && pc.state == 0) st = SearchStartPoints(plan, in->x, in->y, &pc);
  if (st) {
    DropLeads(&in, &out);
    return st;
  }
  if (pc.state == 3) return Accept(c, in, out);
  if (pc.state == 2 || pc.insertNow) return AcceptFrom(c, in, out, pc);
  // Pierce where the lead starts: plan again with the pierce marks (the
  // first plan took them off).
  DropLeads(&in, &out);
  if (int r = OpenLeads(0, c, &in, &out)) return r;
  if (in) return Accept(c, in, out);
  if (pc.state != 1) return 0;
  if (int r = OpenLeads(4, c, &in, &out)) return r;
  return in ? AcceptFrom(c, in, out, pc) : 0;
}

// The region contour an element of a measured contour is nearest to.
const BCnt* NearestRegionContour(const BCntElement* e) {
  return reinterpret_cast<const BCnt*>(e->pointLink);
}

// Leads entered from the boundary of the material next to the contour,
// where a boundary on the lead side lies within three pierce lengths.
int LeadsFromRegions(const RunPlan& plan, BCnt* c, BCntElement** in, BCntElement** out) {
  BCnt* m = nullptr;
  if (CloneBCnt(c, &m)) return 1;
  m->next = nullptr;
  int st = ContourPiecesDistance(m, plan.nodes);
  if (st) {
    FreeBCntList(&m);
    return st == 10 ? 10 : 1;
  }
  const int o = ContourOrientation(m->first);
  const int side = ((o > 0) == ((c->id & 2) != 0)) ? 1 : -1;
  for (BCntElement* e = m->first->next; e; e = e->next) {
    const BCnt* r = NearestRegionContour(e);
    if (!r) continue;
    double x, y;
    PointAtLength(r->first, e->paramOut, &x, &y, nullptr);
    const int cl = ClassifyPointContour(x, y, m->first);
    if (cl == 0 || cl == side) continue;
    for (BCntElement* f = m->first; f; f = f->next)
      if (NearestRegionContour(f) == r) f->pointLink = 0;
  }
  double inPos, outPos;
  for (BCntElement* e = m->first->next; e && !st && !*in; e = e->next) {
    const BCnt* r = NearestRegionContour(e);
    if (!r || e->param > 3 * gPassC.minlength) continue;
    double x, y;
    PointAtLength(r->first, e->paramOut, &x, &y, nullptr);
    st = PassCLeadsFromRegion(c, x, y, plan.regions, in, &inPos, out, &outPos);
  }
  FreeBCntList(&m);
  return st;
}

int PlanContour(const RunPlan& plan, BCnt* c, BCnt* neighbour) {
  PassModuleCState& s = gPassC;
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  double inPos = 0, outPos = 0;
  if (!c->closed) return PlanOpenContour(plan, c);
  // A closed contour starts near the end of the last cut, unless its
  // leads must carry pierce marks (the chaining leads carry none).
  if (plan.haveLast && !(s.cutFlags & (1 | 16)))
    if (int st = MakeEntryElements(4, c, nullptr, plan.lx, plan.ly, plan.lx, plan.ly, &in, &inPos,
                                   &out, &outPos))
      return st;
  if (!in && plan.regions && (s.cutFlags & (1 | 16)))
    if (int st = LeadsFromRegions(plan, c, &in, &out)) return st;
  if (!in || !out) {
    DropLeads(&in, &out);
    if (int st = PassCAddEntry(c, &inPos, &in, &outPos, &out)) return st;
  }
  if (!in || !out) {
    if (!(s.cutFlags & 2)) {
      s.warnings |= 1;
      return 0;
    }
    if (int st = PassCFindCutStart(0, c, neighbour, &in, &inPos, &out, &outPos)) return st;
  }
  if (!in || !out) {
    DropLeads(&in, &out);
    s.warnings |= s.startpoint ? 3 : 1;
    return 0;
  }
  return Accept(c, in, out);
}

int PlanPasses(RunPlan& plan, BCnt* contours, int firstOnly, int n) {
  PassModuleCState& s = gPassC;
  int masks[2];
  const int passes = KindPassMasks(masks);
  for (int pass = 0; pass < passes; ++pass) {
    s.appRetKinds = masks[pass];
    int count = 0;
    BCnt* prev = nullptr;
    for (BCnt* c = contours; c; prev = c, c = c->next) {
      if (LeadInOf(c) && LeadOutOf(c)) continue;
      ClearLeads(c);
      BCnt* neighbour = c->next ? c->next : prev;
      if (ProgressStep(959, 3, ++count, n, 0)) return 10;
      if (int st = PlanContour(plan, c, neighbour)) return st;
      if (const BCntElement* out = LeadOutOf(c)) {
        const BCntElement* end = out;
        while (end->next) end = end->next;
        plan.haveLast = true;
        plan.lx = end->x;
        plan.ly = end->y;
      }
      if (firstOnly && LeadInOf(c)) break;
    }
  }
  return 0;
}

int EmitCuts(BCnt* contours, BCnt** path) {
  int first = 1;
  for (BCnt* c = contours; c; c = c->next) {
    BCntElement* in = LeadInOf(c);
    BCntElement* out = LeadOutOf(c);
    if (!in || !out) continue;
    const BCntElement* inEnd = LastElement(in);
    double d, x, y, inPos, outPos;
    NearestPointOnContour(inEnd->x, inEnd->y, c->first, &d, &x, &y, &inPos, nullptr);
    NearestPointOnContour(out->x, out->y, c->first, &d, &x, &y, &outPos, nullptr);
    int st = PathFromContour(c, &first, in, inPos, out, outPos, path);
    ClearLeads(c);
    if (st) return st;
  }
  return 0;
}

// Puts back what a run changes of the module state, on every way out.
class RunGuard {
 public:
  RunGuard() : kinds_(gPassC.appRetKinds) { gPassC.running = 1; }
  ~RunGuard() {
    gPassC.appRetKinds = kinds_;
    SetLeadKinds(4);
    PassModuleCFree();
    gPassC.running = 0;
  }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

 private:
  int kinds_;
  EngineToleranceScope tolerances_;
};

}  // namespace

int PassModuleCRun(BCnt* contours, int firstOnly, int emit, const BCnt* obstacles,
                   BCntRegion* regions, BCnt** path) {
  if (gPassC.running) return kPassCFailed;  // one run at a time
  int status;
  {
    RunGuard guard;
    int n = 0;
    for (BCnt* c = contours; c; c = c->next) {
      ++n;
      SetLeads(c, nullptr, nullptr);
    }
    status = PassModuleCSetContours(contours, obstacles);
    RunPlan plan;
    plan.regions = regions;
    plan.obstacles = obstacles;
    if (!status && regions && ContourListToPieceGroups(regions, &plan.nodes)) status = 1;
    ProgressPush();
    if (!status && ProgressStep(1010, 0, 0, 0, 0)) status = kPassCCancelled;
    ProgressPush();
    if (!status) status = PlanPasses(plan, contours, firstOnly, n);
    if (!status && emit) status = EmitCuts(contours, path);
    ProgressPop();
    ProgressPop();
    FreeCombineResult(&plan.nodes);
  }
  if (status) {
    for (BCnt* c = contours; c; c = c->next) ClearLeads(c);
    PathPointsFree(path);
  }
  return status;
}
