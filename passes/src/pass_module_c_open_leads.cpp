// Pass module C: leads of an open contour, as close to its two ends as a
// lead fits, and the lead of one side only.
#include <vector>

#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"

namespace {

using Builder = int (*)(const BCnt*, double, BCntElement**, BCntElement**);

// Builders of one kind at a position, with the kind's SelectLeadKind index.
struct OneSideKind {
  int bit, k;
  Builder position;
};

// One lead at position `w` (which 1 lead-in, 0 lead-out). 0 found or not,
// 1 failure, 10 Esc.
int OneSideAt(int type, int which, const BCnt* k, double w, BCntElement** lead) {
  const PassModuleCState& c = gPassC;
  const int kinds = which ? c.inKinds : c.outKinds;
  static const OneSideKind order[] = {{kLeadTangent, 2, TangentLeadsAtPosition},
                                      {kLeadArc, 3, ArcLeadsAtPosition},
                                      {kLeadInclined, 4, InclinedLeadsAtPosition},
                                      {kLeadNormal, 1, NormalLeadsAtPosition}};
  *lead = nullptr;
  for (const OneSideKind& kind : order) {
    if (!(kinds & kind.bit)) continue;
    SelectLeadKind(type, kind.k);
    BCntElement* in = nullptr;
    BCntElement* out = nullptr;
    if (kind.position(k, w, which ? &in : nullptr, which ? nullptr : &out)) return 1;
    BCntElement* got = which ? in : out;
    if (!got) continue;
    if (!which) FinishLeadChain(got);
    const int st = LeadCollides(got, which);
    if (st == 0) {
      *lead = got;
      return 0;
    }
    FreeBCntElements(&got);
    if (st > 1) return st == 10 ? 10 : 1;
  }
  if (!(kinds & kLeadNone)) return 0;
  double x, y;
  PointAtLength(k->first, w, &x, &y, nullptr);
  double pos;
  return PointLeads(k, x, y, which ? lead : nullptr, &pos, which ? nullptr : lead, &pos);
}

// The first position from `positions` that takes a lead, refined towards
// `bound` by bisection. `towardsStart`: the lead-in, which wants the
// smallest position.
int FindEndLead(int type, int which, const BCnt* k, const std::vector<double>& positions,
                BCntElement** lead, double* pos) {
  const double g = gEngineTol.tolFar;  // the module's arc-length resolution
  for (size_t i = 0; i < positions.size(); ++i) {
    const double w = positions[i];
    if (int st = OneSideAt(type, which, k, w, lead)) return st;
    if (!*lead) continue;
    *pos = w;
    if (i == 0 || !(*lead)->next) return 0;
    // Bisect between the last position without a lead and the found one.
    double without = positions[i - 1], with = w;
    while (std::fabs(with - without) > g) {
      const double mid = (with + without) / 2;
      BCntElement* trial = nullptr;
      if (int st = OneSideAt(type, which, k, mid, &trial)) {
        FreeBCntElements(lead);
        return st;
      }
      if (trial) {
        FreeBCntElements(lead);
        *lead = trial;
        with = mid;
      } else {
        without = mid;
      }
    }
    *pos = with;
    return 0;
  }
  return 0;
}

}  // namespace

int PassCOneSideLead(int type, int which, double x, double y, const BCnt* k,
                     BCntElement** leadIn, double* inPos, BCntElement** leadOut, double* outPos) {
  *leadIn = *leadOut = nullptr;
  *inPos = *outPos = 0;
  if (!k || !k->first || !k->first->next) return 0;
  double d, px, py, pos;
  NearestPointOnContour(x, y, k->first, &d, &px, &py, &pos, nullptr);
  BCntElement* lead = nullptr;
  if (int st = OneSideAt(type, which, k, pos, &lead)) return st;
  *(which ? leadIn : leadOut) = lead;
  *(which ? inPos : outPos) = pos;
  return 0;
}

int PassCOpenLeads(int type, const BCnt* k, BCntElement** leadIn, double* inPos,
                   BCntElement** leadOut, double* outPos) {
  *leadIn = *leadOut = nullptr;
  *inPos = *outPos = 0;
  if (!k || !k->first || !k->first->next) return 0;
  PassModuleCState& c = gPassC;
  const int savedFlags = c.cutFlags;
  if (type > 1) c.cutFlags &= ~(1 | 16);
  SetLeadKinds(type);
  int st = 0;
  if (type == 0 || type == 2 || type == 4) {
    const double far = gEngineTol.tolFar, len = ChainLength(k->first);
    std::vector<double> ins{0.0}, outs{len};
    for (const BCntElement* e = k->first->next; e; e = e->next)
      ins.push_back(e->next ? e->cumLength : len - 2 * far);
    for (const BCntElement* e = LastElement(k->first)->prev; e; e = e->prev)
      outs.push_back(e->prev ? e->cumLength : 2 * far);
    st = FindEndLead(type, 1, k, ins, leadIn, inPos);
    if (!st && *leadIn) st = FindEndLead(type, 0, k, outs, leadOut, outPos);
  }
  c.cutFlags = savedFlags;
  SetLeadKinds(type);
  if (st) DropLeads(leadIn, leadOut);
  return st;
}
