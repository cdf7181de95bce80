// Pass module C: bridge cuts. A bridge is a short stretch of the contour
// that is left uncut so that the part stays held in the sheet; the lead-in
// lies after the gap and the lead-out before it. The gap is measured across
// a reference segment (the segment that links the part to its neighbour)
// or, without one, between the two sides of the gap themselves.
#include <algorithm>

#include "contour/element_distance.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"

namespace {

constexpr int kMaxHalvings = 100;

struct Pt {
  double x, y;
};

// The reference line of the gap: through bridgeRefA along the unit
// direction to bridgeRefB; `has` false when the two points coincide.
struct RefLine {
  bool has = false;
  Pt a{}, d{};
  double Dist(Pt p) const { return std::fabs((p.x - a.x) * d.y - (p.y - a.y) * d.x); }
};

RefLine Reference() {
  const PassModuleCState& c = gPassC;
  RefLine r;
  const double dx = c.bridgeRefB[0] - c.bridgeRefA[0], dy = c.bridgeRefB[1] - c.bridgeRefA[1];
  const double len = std::hypot(dx, dy);
  if (len <= gEngineTol.tolAccuracy) return r;
  r.has = true;
  r.a = {c.bridgeRefA[0], c.bridgeRefA[1]};
  r.d = {dx / len, dy / len};
  return r;
}

// Positions on the contour, wrapped round a closed one.
double Wrap(const BCnt* k, double pos) {
  const double len = ChainLength(k->first);
  if (len <= 0) return 0;
  if (!k->closed) return std::clamp(pos, 0.0, len);
  pos = std::fmod(pos, len);
  return pos < 0 ? pos + len : pos;
}

Pt PointAt(const BCnt* k, double pos) {
  Pt p;
  PointAtLength(k->first, Wrap(k, pos), &p.x, &p.y, nullptr);
  return p;
}

// The gap for the half-distance t about position w.
double GapAt(const BCnt* k, const RefLine& ref, double w, double t) {
  const Pt a = PointAt(k, w - t), b = PointAt(k, w + t);
  if (ref.has) return 2 * std::min(ref.Dist(a), ref.Dist(b));
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Bisects a growing measure between lo (below the width) and hi (above)
// until it is within tolAccuracy of the width, the interval is shorter
// than tolAccuracy or the halvings run out. Gives the value to use.
template <typename Measure>
double Bisect(double lo, double hi, double width, Measure measure) {
  const double ta = gEngineTol.tolAccuracy;
  for (int i = 0; i < kMaxHalvings && hi - lo >= ta; ++i) {
    const double mid = (lo + hi) / 2;
    const double g = measure(mid);
    if (std::fabs(g - width) < ta) return mid;
    if (g < width) lo = mid;
    else hi = mid;
  }
  return hi;
}

// The half-distance that opens a gap of `width` about position w.
double GapHalfDistance(const BCnt* k, double w, double width) {
  const double ta = gEngineTol.tolAccuracy;
  const RefLine ref = Reference();
  double t = 0, prevT = 0, g = GapAt(k, ref, w, 0), widest = g, widestT = 0;
  while (g < width && prevT < 3 * width) {
    prevT = t;
    t += width / 2;
    g = GapAt(k, ref, w, t);
    if (g > widest) widest = g, widestT = t;
  }
  if (g >= width + ta)
    return Bisect(prevT, t, width, [&](double m) { return GapAt(k, ref, w, m); });
  if (std::fabs(g - width) < ta) return t;
  return widestT;
}

int SinglePoint(const BCnt* k, double pos, BCntElement** lead) {
  const Pt p = PointAt(k, pos);
  return AddLeadPoint(lead, 0, 0, p.x, p.y);
}

// The bridge's leads of one kind at the gap opened for the request u.
struct Attempt {
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  double inPos = 0, outPos = 0, gap = -1;
  void Drop() { DropLeads(&in, &out); }
};

using PlaceFn = int (*)(const BCnt*, double, double, double*, BCntElement**, double*,
                        BCntElement**);

// One leg point of a lead: its class-1 point for a normal lead; for the
// others the lead-in's first class-2 point (or class-1 point) and the
// lead-out's last class-1 point.
Pt LegPoint(const BCntElement* lead, bool normal, bool in) {
  const BCntElement* found = nullptr;
  const BCntElement* firstOne = nullptr;
  for (const BCntElement* e = lead; e; e = e->next) {
    if (e->kind == 1) {
      if (!firstOne) firstOne = e;
      if (normal || !in) found = e;
    }
    if (!normal && in && e->kind == 2 && !found) found = e;
  }
  if (!found) found = firstOne ? firstOne : lead;
  return {found->x, found->y};
}

double EffectiveGap(const Attempt& a, bool normal) {
  const RefLine ref = Reference();
  const BCntElement* inEnd = a.in;
  while (inEnd->next) inEnd = inEnd->next;
  const Pt gi{inEnd->x, inEnd->y}, go{a.out->x, a.out->y};
  const Pt li = LegPoint(a.in, normal, true), lo = LegPoint(a.out, normal, false);
  if (ref.has)
    return 2 * std::min({ref.Dist(gi), ref.Dist(go), ref.Dist(li), ref.Dist(lo)});
  double d;
  LinesDistance(gi.x, gi.y, li.x, li.y, go.x, go.y, lo.x, lo.y, &d);
  return d;
}

// Places the lead-in after and the lead-out before a gap of `u`.
int TryGap(const BCnt* k, double x, double y, double u, PlaceFn place, bool normal,
           Attempt* a) {
  *a = Attempt{};
  BCntElement* gin = nullptr;
  BCntElement* gout = nullptr;
  double gip, gop;
  if (BridgeGap(k, x, y, u, &gip, &gin, &gop, &gout)) return 1;
  const Pt pin{gin->x, gin->y}, pout{gout->x, gout->y};
  DropLeads(&gin, &gout);
  double unused;
  if (int st = place(k, pin.x, pin.y, &a->inPos, &a->in, &unused, nullptr)) return st;
  if (a->in) {
    if (int st = place(k, pout.x, pout.y, &unused, nullptr, &a->outPos, &a->out)) {
      a->Drop();
      return st;
    }
  }
  if (a->in && a->out) a->gap = EffectiveGap(*a, normal);
  else a->Drop();
  return 0;
}

// The requested gap grows by the width per step until the leads' own gap
// reaches the width, then is bisected; without that the widest is used.
int LeadsWithBridge(const BCnt* k, double x, double y, double width, PlaceFn place, bool normal,
                    double* inPos, BCntElement** leadIn, double* outPos,
                    BCntElement** leadOut) {
  const double ta = gEngineTol.tolAccuracy;
  Attempt best, reached;
  double prevU = 0, reachedU = -1;
  int st = 0;
  for (double u = width; u <= 4 * width + ta && !st && reachedU < 0; u += width) {
    Attempt a;
    if ((st = TryGap(k, x, y, u, place, normal, &a))) break;
    if (a.gap >= 0 && a.gap >= width - ta) {
      reached = a;
      reachedU = u;
    } else {
      if (a.gap > best.gap) best.Drop(), best = a;
      else a.Drop();
      prevU = u;
    }
  }
  if (!st && reachedU >= 0 && std::fabs(reached.gap - width) >= ta) {
    // Bisect between the last request below the width and the first above.
    double lo = prevU, hi = reachedU;
    for (int i = 0; i < kMaxHalvings && hi - lo >= ta && !st; ++i) {
      const double mid = (lo + hi) / 2;
      Attempt a;
      if ((st = TryGap(k, x, y, mid, place, normal, &a))) break;
      if (a.gap >= 0 && a.gap >= width - ta) {
        reached.Drop();
        reached = a;
        hi = mid;
        if (std::fabs(a.gap - width) < ta) break;
      } else {
        a.Drop();
        lo = mid;
      }
    }
  }
  Attempt& use = reachedU >= 0 ? reached : best;
  if (!st) {
    *leadIn = use.in;
    *leadOut = use.out;
    *inPos = use.inPos;
    *outPos = use.outPos;
    use.in = use.out = nullptr;
  }
  reached.Drop();
  best.Drop();
  return st;
}

}  // namespace

int BridgeGap(const BCnt* k, double x, double y, double width, double* inPos,
              BCntElement** leadIn, double* outPos, BCntElement** leadOut) {
  if (*leadIn && *leadOut) return 0;
  if (!*leadIn && !*leadOut) {
    double d, nx, ny, w;
    NearestPointOnContour(x, y, k->first, &d, &nx, &ny, &w, nullptr);
    const double t = GapHalfDistance(k, w, width);
    if (SinglePoint(k, w + t, leadIn)) return 1;
    if (SinglePoint(k, w - t, leadOut)) {
      FreeBCntElements(leadIn);
      return 1;
    }
    *inPos = Wrap(k, w + t);
    *outPos = Wrap(k, w - t);
    return 0;
  }
  // One side present: the other at the contour point nearest to it.
  const BCntElement* present = *leadIn ? LastElement(*leadIn) : *leadOut;
  double d, nx, ny, w;
  NearestPointOnContour(present->x, present->y, k->first, &d, &nx, &ny, &w, nullptr);
  BCntElement** missing = *leadIn ? leadOut : leadIn;
  if (AddLeadPoint(missing, 0, 0, nx, ny)) return 1;
  *(missing == leadIn ? inPos : outPos) = w;
  return 0;
}

int NormalLeadsWithBridge(const BCnt* k, double x, double y, double width, double* inPos,
                          BCntElement** leadIn, double* outPos, BCntElement** leadOut) {
  return LeadsWithBridge(k, x, y, width, PlaceNormalLeads, true, inPos, leadIn, outPos,
                         leadOut);
}

int ArcLeadsWithBridge(const BCnt* k, double x, double y, double width, double* inPos,
                       BCntElement** leadIn, double* outPos, BCntElement** leadOut) {
  return LeadsWithBridge(k, x, y, width, PlaceArcLeads, false, inPos, leadIn, outPos, leadOut);
}

int InclinedLeadsWithBridge(const BCnt* k, double x, double y, double width, double* inPos,
                            BCntElement** leadIn, double* outPos, BCntElement** leadOut) {
  return LeadsWithBridge(k, x, y, width, PlaceInclinedLeads, false, inPos, leadIn, outPos,
                         leadOut);
}

int BuildBridgeCut(int type, double x, double y, const BCnt* contour, BCntElement** leadIn,
                   double* inPos, BCntElement** leadOut, double* outPos) {
  PassModuleCState& c = gPassC;
  const double width = 2 * c.shift + c.arch_thickness;
  if ((c.inKinds | c.outKinds) & kLeadNone) {
    SelectLeadKind(type, 0);
    if (BridgeGap(contour, x, y, width, inPos, leadIn, outPos, leadOut)) return 1;
    if (*leadIn && *leadOut) return 0;
    DropLeads(leadIn, leadOut);
  }
  // Tangent leads would run along the bridge itself: never used here.
  using WithBridge = int (*)(const BCnt*, double, double, double, double*, BCntElement**,
                             double*, BCntElement**);
  const struct {
    int bit, k;
    WithBridge build;
  } kinds[] = {{kLeadNormal, 1, NormalLeadsWithBridge},
               {kLeadArc, 3, ArcLeadsWithBridge},
               {kLeadInclined, 4, InclinedLeadsWithBridge}};
  for (const auto& kind : kinds) {
    if (!(c.inKinds & kind.bit)) continue;
    SelectLeadKind(type, kind.k);
    if (int st = kind.build(contour, x, y, width, inPos, leadIn, outPos, leadOut)) return st;
    if (!*leadIn || !*leadOut) {
      DropLeads(leadIn, leadOut);
      continue;
    }
    FinishLeadChain(*leadOut);
    int st = LeadCollides(*leadIn, 1);
    if (st == 0) st = LeadCollides(*leadOut, 0);
    if (st == 0) return 0;
    DropLeads(leadIn, leadOut);
    if (st > 1) return st == 10 ? 10 : 1;
  }
  return 0;
}
