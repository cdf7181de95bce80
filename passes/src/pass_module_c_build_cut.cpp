// Pass module C: the leads of one cut. Near a given point the enabled kinds
// are tried in a fixed order; each kind searches the corners next to the
// point before the point itself, because a cut entered at a corner leaves
// no visible mark.
#include "contour/chain_edit.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"

namespace {

using CornerBuilder = int (*)(const BCnt*, const BCntElement*, int, BCntElement**);

struct KindBuilders {
  CornerBuilder corner;
  int (*position)(const BCnt*, double, BCntElement**, BCntElement**);
};

// Leads wanted, found and kept by one place call.
struct PlaceState {
  const BCnt* k;
  bool needIn, needOut;
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  double inPos = 0, outPos = 0;
};

// Keeps the leads a step built when its side is still open and its own
// contour accepts it. 0 go on, 1 failure, 10 Esc.
int KeepAccepted(PlaceState& ps, BCntElement** in, double inPos, BCntElement** out,
                 double outPos, double inPt[2], double outPt[2]) {
  struct Side {
    BCntElement** lead;
    bool* need;
    BCntElement** keep;
    double pos;
    double* posOut;
    double* pt;
    double* last;
  } sides[2] = {{in, &ps.needIn, &ps.in, inPos, &ps.inPos, inPt, gPassC.lastInPoint},
                {out, &ps.needOut, &ps.out, outPos, &ps.outPos, outPt, gPassC.lastOutPoint}};
  int status = 0;
  for (Side& s : sides) {
    if (!*s.lead) continue;
    int st = status ? 0 : (*s.need ? AcceptLead(ps.k, *s.lead) : 0);
    if (st == 1) {
      *s.keep = *s.lead;
      *s.lead = nullptr;
      *s.need = false;
      *s.posOut = s.pos;
      s.last[0] = s.pt[0];
      s.last[1] = s.pt[1];
      continue;
    }
    if (st > 1) status = st == 10 ? 10 : 1;
    FreeBCntElements(s.lead);
  }
  return status;
}

// A corner arc that the offset put on a corner: turning away from the
// lead side with a radius no larger than the offset distance.
bool IsCornerArc(const BCnt* k, const BCntElement* v) {
  if (!v || !v->prev || v->arcDir == 0) return false;
  const bool right = (k->id & 4) != 0;
  const bool away = right ? v->arcDir > 0 : v->arcDir < 0;
  return away && v->radius < gPassC.shift + gEngineTol.tolAccuracy;
}

const BCntElement* PrevClosed(const BCnt* k, const BCntElement* e) {
  if (e->prev) return e->prev;
  return k->closed ? LastElement(k->first) : nullptr;
}

const BCntElement* NextClosed(const BCnt* k, const BCntElement* e) {
  if (e->next) return e->next;
  return k->closed ? k->first->next : nullptr;
}

// Lead-in at the end of `inAt`, lead-out at the end of `outAt`.
int CornerStep(PlaceState& ps, const KindBuilders& kb, const BCntElement* inAt,
               const BCntElement* outAt, double inPt[2], double outPt[2]) {
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  if (ps.needIn && kb.corner(ps.k, inAt, 0, &in) != 0) return 1;
  if (ps.needOut && kb.corner(ps.k, outAt, 1, &out) != 0) {
    FreeBCntElements(&in);
    return 1;
  }
  return KeepAccepted(ps, &in, inAt->cumLength, &out, outAt->cumLength, inPt, outPt);
}

int CornerArcStep(PlaceState& ps, const KindBuilders& kb, const BCntElement* v) {
  if (!IsCornerArc(ps.k, v)) return 0;
  const BCntElement* before = PrevClosed(ps.k, v);
  if (!before) return 0;
  double inPt[2] = {before->x, before->y}, outPt[2] = {v->x, v->y};
  return CornerStep(ps, kb, v, before, inPt, outPt);
}

int SharpCornerStep(PlaceState& ps, const KindBuilders& kb, const BCntElement* at) {
  double pt[2] = {at->x, at->y};
  return CornerStep(ps, kb, at, at, pt, pt);
}

int PositionStep(PlaceState& ps, const KindBuilders& kb, double w) {
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  if (kb.position(ps.k, w, ps.needIn ? &in : nullptr, ps.needOut ? &out : nullptr) != 0)
    return 1;
  double inPt[2] = {0, 0}, outPt[2] = {0, 0};
  if (in) {
    const BCntElement* l = LastElement(in);
    inPt[0] = l->x;
    inPt[1] = l->y;
  }
  if (out) {
    outPt[0] = out->x;
    outPt[1] = out->y;
  }
  return KeepAccepted(ps, &in, w, &out, w, inPt, outPt);
}

// The place function: up to six places near the search point.
int PlaceLeads(const KindBuilders& kb, PlaceState& ps, double x, double y) {
  const BCnt* k = ps.k;
  if (!k->first || !k->first->next) return 0;
  // Tangent and normal leads are only placed on contours that are cut.
  if (!(k->id & 1) && (kb.corner == TangentLeadsAtCorner || kb.corner == NormalLeadsAtCorner))
    return 0;
  const double ta = gEngineTol.tolAccuracy;
  double d, nx, ny, w;
  BCntElement* a = nullptr;
  NearestPointOnContour(x, y, k->first, &d, &nx, &ny, &w, &a);
  if (!a) return 0;
  if (a->prev && std::fabs(a->prev->cumLength - w) < ta) a = a->prev;
  const BCntElement* c = PrevClosed(k, a);
  const bool atEndOfA = std::fabs(a->cumLength - w) < ta;
  const bool atEndOfC = c && (std::fabs(c->cumLength - w) < ta || (w < ta && !c->next));
  const BCntElement* v = (!a->prev && k->closed) ? LastElement(k->first) : a;
  for (int step = 0; step < 6 && (ps.needIn || ps.needOut); ++step) {
    int st = 0;
    switch (step) {
      case 0: st = CornerArcStep(ps, kb, v); break;
      case 1: if (atEndOfC) st = CornerArcStep(ps, kb, c); break;
      case 2: if (atEndOfA) st = CornerArcStep(ps, kb, NextClosed(k, a)); break;
      case 3: if (atEndOfA) st = SharpCornerStep(ps, kb, a); break;
      case 4: if (atEndOfC) st = SharpCornerStep(ps, kb, c); break;
      default: st = PositionStep(ps, kb, w); break;
    }
    if (st) return st;
  }
  return 0;
}

// Tries one kind for the sides still open and tests what it finds against
// the other contours. 0 go on, 1 failure, 10 Esc.
int TryKind(int type, int k, const KindBuilders& kb, int bit, double x, double y,
            const BCnt* contour, BCntElement** leadIn, double* inPos, BCntElement** leadOut,
            double* outPos) {
  PassModuleCState& c = gPassC;
  PlaceState ps{contour, !*leadIn && (c.inKinds & bit), !*leadOut && (c.outKinds & bit)};
  if (!ps.needIn && !ps.needOut) return 0;
  SelectLeadKind(type, k);
  if (*leadIn) x = c.lastInPoint[0], y = c.lastInPoint[1];
  if (*leadOut) x = c.lastOutPoint[0], y = c.lastOutPoint[1];
  int st = PlaceLeads(kb, ps, x, y);
  if (st == 0 && ps.in) {
    st = LeadCollides(ps.in, 1);
    if (st == 0) {
      *leadIn = ps.in;
      *inPos = ps.inPos;
      ps.in = nullptr;
    }
  }
  if (st <= 1 && ps.out) {
    FinishLeadChain(ps.out);
    st = LeadCollides(ps.out, 0);
    if (st == 0) {
      *leadOut = ps.out;
      *outPos = ps.outPos;
      ps.out = nullptr;
    }
  }
  DropLeads(&ps.in, &ps.out);
  return st > 1 ? (st == 10 ? 10 : 1) : 0;
}

const KindBuilders kTangent{TangentLeadsAtCorner, TangentLeadsAtPosition};
const KindBuilders kArc{ArcLeadsAtCorner, ArcLeadsAtPosition};
const KindBuilders kInclined{InclinedLeadsAtCorner, InclinedLeadsAtPosition};
const KindBuilders kNormal{NormalLeadsAtCorner, NormalLeadsAtPosition};

// The place function of one kind: fills the wanted sides (a null pointer
// is a side not wanted, a lead already present a side done).
int PlaceKind(const KindBuilders& kb, const BCnt* contour, double x, double y, double* inPos,
              BCntElement** leadIn, double* outPos, BCntElement** leadOut) {
  PlaceState ps{contour, leadIn && !*leadIn, leadOut && !*leadOut};
  if (!ps.needIn && !ps.needOut) return 0;
  int st = PlaceLeads(kb, ps, x, y);
  if (st == 0 && ps.in) {
    *leadIn = ps.in;
    *inPos = ps.inPos;
    ps.in = nullptr;
  }
  if (st == 0 && ps.out) {
    *leadOut = ps.out;
    *outPos = ps.outPos;
    ps.out = nullptr;
  }
  DropLeads(&ps.in, &ps.out);
  return st;
}

}  // namespace

int PlaceTangentLeads(const BCnt* contour, double x, double y, double* inPos,
                      BCntElement** leadIn, double* outPos, BCntElement** leadOut) {
  return PlaceKind(kTangent, contour, x, y, inPos, leadIn, outPos, leadOut);
}
int PlaceArcLeads(const BCnt* contour, double x, double y, double* inPos, BCntElement** leadIn,
                  double* outPos, BCntElement** leadOut) {
  return PlaceKind(kArc, contour, x, y, inPos, leadIn, outPos, leadOut);
}
int PlaceNormalLeads(const BCnt* contour, double x, double y, double* inPos,
                     BCntElement** leadIn, double* outPos, BCntElement** leadOut) {
  return PlaceKind(kNormal, contour, x, y, inPos, leadIn, outPos, leadOut);
}
int PlaceInclinedLeads(const BCnt* contour, double x, double y, double* inPos,
                       BCntElement** leadIn, double* outPos, BCntElement** leadOut) {
  return PlaceKind(kInclined, contour, x, y, inPos, leadIn, outPos, leadOut);
}

int PassCBuildCut(int type, double x, double y, const BCnt* contour, BCntElement** leadIn,
                  double* inPos, BCntElement** leadOut, double* outPos) {
  *leadIn = *leadOut = nullptr;
  *inPos = *outPos = 0;
  if (!contour || !contour->first) return 0;
  PassModuleCState& c = gPassC;
  const int savedFlags = c.cutFlags;
  if (type > 1) c.cutFlags &= ~(1 | 16);
  SetLeadKinds(type);
  if (type != 0 && type != 2 && type != 4) {
    // Every other type leaves a bridge that holds the part.
    int st = BuildBridgeCut(type, x, y, contour, leadIn, inPos, leadOut, outPos);
    c.cutFlags = savedFlags;
    SetLeadKinds(type);
    if (st) DropLeads(leadIn, leadOut);
    return st;
  }
  struct {
    int k;
    const KindBuilders* builders;
    int bit;
  } const order[] = {{2, &kTangent, kLeadTangent},
                     {3, &kArc, kLeadArc},
                     {4, &kInclined, kLeadInclined},
                     {1, &kNormal, kLeadNormal}};
  int st = 0;
  for (const auto& kind : order) {
    if (st) break;
    st = TryKind(type, kind.k, *kind.builders, kind.bit, x, y, contour, leadIn, inPos, leadOut,
                 outPos);
  }
  const bool noneIn = !*leadIn && (c.inKinds & kLeadNone);
  const bool noneOut = !*leadOut && (c.outKinds & kLeadNone);
  if (st == 0 && (noneIn || noneOut)) {
    SelectLeadKind(type, 0);
    double sx = x, sy = y;
    if (*leadIn) sx = c.lastInPoint[0], sy = c.lastInPoint[1];
    if (*leadOut) sx = c.lastOutPoint[0], sy = c.lastOutPoint[1];
    st = PointLeads(contour, sx, sy, noneIn ? leadIn : nullptr, inPos,
                    noneOut ? leadOut : nullptr, outPos);
  }
  c.cutFlags = savedFlags;
  SetLeadKinds(type);
  if (st) DropLeads(leadIn, leadOut);
  return st;
}
