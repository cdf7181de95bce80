// The whole path of a two-axis wire EDM operation: every pass with its
// lead-in and lead-out, and on the first pass the travel in air up to the
// blank, the stop that leaves a bridge and the stops at picked points.
#include <cmath>

#include "contour/chain_edit.h"
#include "contour/cross_list.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "lib2d/machining/edm_passes.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

// Joins the passes into one chain of moves. Edm2AxisPath copies the request into the context,
// offsets the blank by the wire radius, has the pass contours built and hands both to BuildPath.
// For each pass, BuildPath takes the side points off, builds the leads from where the path stands,
// sets the marks on the first pass and appends lead-in, pass and lead-out. Elements move into the
// path without being copied, so their former owners are emptied afterwards. ctx.warning records
// replaced modes and leads without stopping the run.
constexpr double kPi = 3.14159265358979323846;
// The pass builder's failure code is also 3 and is returned unchanged, so a caller sees it as
// kOffsetFailed.
constexpr int kNoMemory = 1, kBadInput = 2, kOffsetFailed = 3, kCrossFailed = 4;

// The ends of a pass: its side points taken off.
struct PassEnds {
  EdmPassEnd in, out;
};

void TakePassEnds(BCnt* pass, PassEnds* ends) {
  BCntElement* f = pass->first;
  // Taking two points off so short a chain would leave nothing, so it stays whole and its two ends
  // stand in for all the points.
  if (CountElements(f) < 3) {
    BCntElement* l = LastElement(f);
    ends->in = {{f->x, f->y}, {f->x, f->y}, {l->x, l->y}};
    ends->out = {{l->x, l->y}, {l->x, l->y}, {f->x, f->y}};
    return;
  }
  ends->in.a[0] = f->x, ends->in.a[1] = f->y;
  pass->first = f->next;
  pass->first->prev = nullptr;
  pass->first->kind = 0, pass->first->arcDir = 0;
  f->next = nullptr;
  FreeBCntElements(&f);
  BCntElement* l = LastElement(pass->first);
  ends->out.a[0] = l->x, ends->out.a[1] = l->y;
  l->prev->next = nullptr;
  pass->last = l->prev;
  l->prev = nullptr;
  FreeBCntElements(&l);
  // The tangent points below are looked up by length, so the lengths must be brought up to date
  // first.
  UpdateBCnt(pass);
  const BCntElement* s = pass->first;
  const BCntElement* e = LastElement(pass->first);
  ends->in.s[0] = s->x, ends->in.s[1] = s->y;
  ends->out.s[0] = e->x, ends->out.s[1] = e->y;
  // Both t points lie one unit inwards from the ends: angle 0 looks ahead from the start, kPi
  // looks back from the end.
  PointAtLengthEx(pass->first, 0, 1, 0, &ends->in.t[0], &ends->in.t[1]);
  PointAtLengthEx(pass->first, ChainLength(pass->first), 1, kPi, &ends->out.t[0],
                  &ends->out.t[1]);
}

// The lead-in's moves before it crosses into the blank become moves in air.
int MarkLeadInAir(BCntElement* lead, int air, BCnt* blank) {
  if (!lead || !blank || !blank->first) return 0;
  const bool inside = PointInContour(lead->x, lead->y, blank->first) != 0;
  // Flag and geometry must agree: air 1 expects the lead to start outside the blank, air 0 inside.
  // Otherwise the lead is left as it is.
  if (inside != (air == 0)) return 0;
  CrossNode* list = nullptr;
  if (CrossElementChains(lead, blank->first, &list) != 0) return kCrossFailed;
  if (!list) return 0;
  SortCrossNodes(0, 0, nullptr, &list);
  const double c = list->posA;
  FreeCrossNodeList(&list);
  if (c < gEngineTol.tolFar || c > ChainLength(lead)) return 0;
  BCntElement* vertex = nullptr;
  if (SplitElementsAtLength(c, lead, &vertex) != 0) return kCrossFailed;
  if (!vertex) return 0;
  for (BCntElement* e = lead;; e = e->next) {
    // Relies on each air code lying 2 above its cut code. The element that ends at the crossing is
    // converted too.
    if (e->id == kEdmCut || e->id == kEdmCutSwitch) e->id += 2;
    if (e == vertex) break;
  }
  // A split switch move leaves a switch on both halves, and the file writer would toggle the
  // compensation twice. The longer half keeps it: a move of 5 split at 2 has own = 2 and rest = 3,
  // so the rest stays the switch.
  if (vertex->id == kEdmAirSwitch && vertex->next && vertex->next->id == kEdmCutSwitch) {
    const double rest = vertex->next->cumLength - vertex->cumLength;
    const double own = vertex->prev ? vertex->cumLength - vertex->prev->cumLength : 0.0;
    if (rest > own) vertex->id = kEdmAir;
    else vertex->next->id = kEdmCut;
  }
  return 0;
}

double DistanceToLead(const BCntElement* pass, double s, const BCntElement* lead) {
  double x, y;
  PointAtLengthEx(pass, s, 0, 0, &x, &y);
  // A lead of fewer than two points has no line to measure to, so the start of the pass takes its
  // place.
  if (!lead || !lead->next) return std::hypot(x - pass->x, y - pass->y);
  return PointContourDistance(x, y, lead);
}

int StopAt(BCntElement* pass, double s) {
  BCntElement* vertex = nullptr;
  if (SplitElementsAtLength(s, pass, &vertex) != 0 || !vertex) return kBadInput;
  vertex->id = kEdmStop;
  return 0;
}

// The stop after which the rest of the first pass cuts the bridge: where
// the wire is the bridge length away from the lead-in.
int PlaceBridgeStop(BCntElement* pass, double b, const BCntElement* lead) {
  const double ft = gEngineTol.tolFar;
  double p = ChainLength(pass);
  if (p < b) return 0;
  if (DistanceToLead(pass, p, lead) + ft > b) return StopAt(pass, p);
  // Walks back from the end in steps of b. With b = 2 and a length of 40, a distance of 1.5 at 38
  // moves p to 38; a distance of 3 at 36 then starts the halving between 36 and 38. When less than
  // b is left before q, no stop is set.
  for (;;) {
    double q = p - b;
    if (q < b) return 0;
    const double dq = DistanceToLead(pass, q, lead);
    if (std::fabs(dq - b) <= ft) return StopAt(pass, q);
    if (dq <= b) {
      p = q;
      continue;
    }
    // q lies farther than b from the lead and p does not; each halving keeps that, so the wanted
    // place stays between them.
    for (int guard = 0; guard < 200; ++guard) {
      const double m = (q + p) / 2;
      const double dm = DistanceToLead(pass, m, lead);
      if (std::fabs(dm - b) <= ft || p - m < ft) return StopAt(pass, m);
      if (dm > b) q = m;
      else p = m;
    }
    return StopAt(pass, (q + p) / 2);
  }
}

int PlaceStopPoints(const BCnt* part, BCntElement* pass, const EdmStopPoint* stops, int count) {
  for (int i = 0; i < count; ++i) {
    // The pick is tested against the part contour, but the stop goes on the pass, which may run at
    // an allowance from it.
    if (PointContourDistance(stops[i].x, stops[i].y, part->first) >= get_Zor_epsilon_2d())
      continue;
    double dist, px, py, pos;
    BCntElement* e = nullptr;
    NearestPointOnContour(stops[i].x, stops[i].y, pass, &dist, &px, &py, &pos, &e);
    BCntElement* vertex = nullptr;
    if (SplitElementsAtLength(pos, pass, &vertex) != 0 || !vertex) return kNoMemory;
    vertex->id = kEdmStop;
  }
  return 0;
}

void AppendChain(BCnt* path, BCntElement* chain) {
  if (!chain) return;
  if (path->last) {
    path->last->next = chain;
    chain->prev = path->last;
  } else {
    path->first = chain;
  }
  path->last = LastElement(chain);
}

struct PassLeads {
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  // Frees the leads when BuildPath returns early; after the hand-over both pointers are null.
  ~PassLeads() {
    FreeBCntElements(&in);
    FreeBCntElements(&out);
  }
};

// The two leads of one pass with their fallbacks.
int BuildLeads(EdmContext& ctx, int mode, const double from[2], BCnt* pass, const PassEnds& ends,
               const EdmRequest& req, const double* endPoint, PassLeads* leads) {
  const bool plus = pass->id > 0;
  // A negative id swaps the angles: with alphaIn 30 and alphaOut 45 such a pass enters at 45 and
  // leaves at 30.
  const double alphaIn = plus ? req.alphaIn : req.alphaOut;
  const double alphaOut = plus ? req.alphaOut : req.alphaIn;
  bool onPassIn = false, onPassOut = false;
  if (EdmLeadIn(ctx, mode, from, ends.in, alphaIn, &leads->in, &onPassIn) != 0) return kNoMemory;
  if (EdmLeadOut(ctx, mode, ends.out, alphaOut, endPoint, &leads->out, &onPassOut) != 0)
    return kNoMemory;
  // A mode that yields no lead is retried as a direct arc. When the direct arc itself yields none,
  // the pass goes without that lead.
  if (mode != kEdmDirectArc && !leads->in) {
    if (EdmLeadIn(ctx, kEdmDirectArc, from, ends.in, alphaIn, &leads->in, &onPassIn) != 0)
      return kNoMemory;
    ctx.warning = 1;
  }
  if (mode != kEdmDirectArc && !leads->out) {
    const int fallback = endPoint ? kEdmDirectArc : kEdmRadialArc;
    if (EdmLeadOut(ctx, fallback, ends.out, alphaOut, endPoint, &leads->out, &onPassOut) != 0)
      return kNoMemory;
    ctx.warning = 1;
  }
  // The switch then belongs to the pass's own first or last move. The flags are read after the
  // fallbacks, which are given them again.
  if (onPassIn && pass->first->next) pass->first->next->id = kEdmCutSwitch;
  if (onPassOut) LastElement(pass->first)->id = kEdmCutSwitch;
  if (leads->in) NormalizeElements(leads->in);
  if (leads->out) NormalizeElements(leads->out);
  return 0;
}

int FirstPassMarks(const EdmContext& ctx, BCnt* part, BCnt* offsetBlank, int air,
                   const EdmStopPoint* stops, int stopCount, const EdmRequest& req, BCnt* pass,
                   BCntElement* leadIn) {
  if (offsetBlank && MarkLeadInAir(leadIn, air, offsetBlank) != 0) return kBadInput;
  // The bridge is measured from the lead-in, so the leads must be built before this runs.
  if (ctx.closed && req.bridge > gEngineTol.tolFar &&
      PlaceBridgeStop(pass->first, req.bridge, leadIn) != 0)
    return kBadInput;
  if (stops && stopCount > 0 && PlaceStopPoints(part, pass->first, stops, stopCount) != 0)
    return kBadInput;
  return 0;
}

int OffsetBlank(const EdmRequest& req, BCnt* blank, BCnt** out) {
  if (UpdateBCnt(blank) != 0 || !blank->closed) return kBadInput;
  zor::contour::StoreOffsetSettings({.distance = req.wireRadius,
                                     .step = 0,
                                     .mode = zor::contour::Mode::Layers,
                                     .levels = 0,
                                     .corners = zor::contour::CornerAngles(179.99, 0)});
  BCnt* list = blank;
  if (OffsetContours(0, 1e-4, &list, out) != 0 || !*out) {
    FreeBCntList(out);
    return kOffsetFailed;
  }
  UpdateBCnt(*out);
  return 0;
}

int BuildPath(EdmContext& ctx, BCnt* part, BCnt* offsetBlank, int air, const EdmStopPoint* stops,
              int stopCount, const EdmRequest& req, BCnt* passes, BCnt* path) {
  const int mode = req.mode >= 0 && req.mode <= 4 ? req.mode : kEdmDirectArc;
  if (mode != req.mode) ctx.warning = 1;
  double current[2] = {ctx.p1[0], ctx.p1[1]};
  for (BCnt* pass = passes; pass; pass = pass->next) {
    if (!pass->first) continue;
    PassEnds ends;
    TakePassEnds(pass, &ends);
    const bool ends_at_point =
        req.endMode == 2 || (req.endMode == 1 && pass->next == nullptr);
    // endMode 2 ends each pass at a point, 1 just the last one; positive passes end at p2, the
    // others at p1.
    const double* endPoint = !ends_at_point ? nullptr : pass->id > 0 ? ctx.p2 : ctx.p1;
    PassLeads leads;
    if (int r = BuildLeads(ctx, mode, current, pass, ends, req, endPoint, &leads)) return r;
    if (pass == passes) {
      if (int r = FirstPassMarks(ctx, part, offsetBlank, air, stops, stopCount, req, pass,
                                 leads.in))
        return r;
    }
    AppendChain(path, leads.in);
    AppendChain(path, pass->first);
    // The path owns these elements now; clearing the pass keeps the later release of the pass list
    // from freeing them a second time.
    pass->first = pass->last = nullptr;
    AppendChain(path, leads.out);
    // The next lead-in starts where this pass and its lead-out ended.
    current[0] = path->last->x, current[1] = path->last->y;
    leads.in = leads.out = nullptr;
  }
  return 0;
}

}  // namespace

int Edm2AxisPath(EdmContext& ctx, BCnt* contours, BCnt* blank, const EdmStopPoint* stops,
                 int stopCount, const EdmRequest& req, BCnt** path, int* warning) {
  ctx.R = req.R, ctx.LR = req.LR, ctx.change = req.change;
  ctx.p1[0] = req.p1[0], ctx.p1[1] = req.p1[1], ctx.p2[0] = req.p2[0], ctx.p2[1] = req.p2[1];
  ctx.angleA = req.angleA, ctx.angleB = req.angleB;
  // A warning the caller already had is kept, and the result is handed back even when the run
  // fails.
  ctx.warning = *warning;
  *path = nullptr;
  int r = 0;
  BCnt* offsetBlank = nullptr;
  BCnt* passes = nullptr;
  if (!contours || !contours->first || UpdateBCnt(contours) != 0) r = kBadInput;
  if (!r) ctx.closed = contours->closed;
  const int air = blank && blank->id == 0 ? 1 : 0;
  if (!r && blank) r = OffsetBlank(req, blank, &offsetBlank);
  if (!r) r = EdmPassContours(ctx, contours, req.e1, req.numEq, req.en, req.direction,
                              req.reverse, &passes);
  if (!r && AddBCnt(path, 0, nullptr, nullptr, 0) != 0) r = kNoMemory;
  if (!r) r = BuildPath(ctx, contours, offsetBlank, air, stops, stopCount, req, passes, *path);
  // A failed run hands back no half-built path; the passes and the offset blank are working data
  // and go either way.
  if (r) FreeBCntList(path);
  FreeBCntList(&passes);
  FreeBCntList(&offsetBlank);
  *warning = ctx.warning;
  return r;
}

}  // namespace zor2d
