// Pass module C: the run. Plans a lead-in and a lead-out for every
// contour of a list (kept in the contour's head) and, when asked, writes
// the cuts into the path.
#include "contour/chain_edit.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"
#include "passes/path_accumulator.h"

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

int Accept(BCnt* c, BCntElement* in, BCntElement* out) {
  if (SwapPierceAndSwitch(in)) {
    DropLeads(&in, &out);
    return 1;
  }
  SetLeads(c, in, out);
  return 0;
}

// Both leads of an open contour, the lead-out after the lead-in.
int OpenLeads(int type, BCnt* c, BCntElement** in, BCntElement** out) {
  double inPos, outPos;
  if (int st = PassCOpenLeads(type, c, in, &inPos, out, &outPos)) return st;
  if (!*in || !*out || outPos < inPos + gEngineTol.tolFar) DropLeads(in, out);
  return 0;
}

int PlanOpenContour(BCnt* c) {
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  if (int st = OpenLeads(4, c, &in, &out)) return st;
  if (!in) return 0;
  if (!(gPassC.cutFlags & (1 | 16))) return Accept(c, in, out);
  // With pierce marks the cut is planned again with them (the first plan
  // took them off); a contour whose plan with them gives nothing is skipped.
  DropLeads(&in, &out);
  if (int st = OpenLeads(0, c, &in, &out)) return st;
  return in ? Accept(c, in, out) : 0;
}

int PlanContour(BCnt* c, BCnt* neighbour) {
  PassModuleCState& s = gPassC;
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  double inPos = 0, outPos = 0;
  if (!c->closed) return PlanOpenContour(c);
  if (int st = PassCAddEntry(c, &inPos, &in, &outPos, &out)) return st;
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

int PlanPasses(BCnt* contours, int firstOnly, int n) {
  PassModuleCState& s = gPassC;
  int maskA = s.appRetKinds, maskB = s.appRetKinds, passes = 1;
  SetLeadKinds(4);
  if ((s.appRetKinds - s.inKinds >= 2 || s.appRetKinds - s.outKinds >= 2) && !s.startpoint &&
      s.correctMode == 0) {
    passes = 2;
    if (!(s.appRetKinds & 1)) maskA |= 1, maskB |= 1;
    if (s.inKinds >= 2 && s.outKinds >= 2) maskA &= ~1;
  }
  for (int pass = 0; pass < passes; ++pass) {
    s.appRetKinds = pass == 0 ? maskA : maskB;
    int count = 0;
    BCnt* prev = nullptr;
    for (BCnt* c = contours; c; prev = c, c = c->next) {
      if (LeadInOf(c) && LeadOutOf(c)) continue;
      ClearLeads(c);
      BCnt* neighbour = c->next ? c->next : prev;
      if (ProgressStep(959, 3, ++count, n, 0)) return 10;
      if (int st = PlanContour(c, neighbour)) return st;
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
                   BCntRegion* /*regions*/, BCnt** path) {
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
    ProgressPush();
    if (!status && ProgressStep(1010, 0, 0, 0, 0)) status = kPassCCancelled;
    ProgressPush();
    if (!status) status = PlanPasses(contours, firstOnly, n);
    if (!status && emit) status = EmitCuts(contours, path);
    ProgressPop();
    ProgressPop();
  }
  if (status) {
    for (BCnt* c = contours; c; c = c->next) ClearLeads(c);
    PathPointsFree(path);
  }
  return status;
}
