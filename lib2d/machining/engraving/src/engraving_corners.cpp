// Corner radii of the axis chains: the hollow at a corner spread over its
// length, the radii inside fans and bumps lowered towards their ends.
#include <cmath>

#include "lib2d/draw2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/engraving_axis.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

constexpr double kEps = 1.1920928955078125e-07;
constexpr int kCopyColour = 12, kChainColour = 11, kRadiusColour = 14;

double tol() { return get_Zor_epsilon_2d(); }
double P_step(const BCntElement* a, const BCntElement* b) { return std::hypot(a->x - b->x, a->y - b->y); }
double S_step(const BCntElement* a, const BCntElement* b) {
  return std::hypot(a->param - b->param, a->paramIn - b->paramIn);
}
double radius_of(const BCntElement* e) { return std::hypot(e->param - e->x, e->paramIn - e->y); }
BCntElement* after(BCnt* c, BCntElement* e) { return e->next ? e->next : c->first; }

// The element count of the chain as the walks' guard: AdjustCornerRadii
// keeps it in the head's tag, as the walks run for every element and
// counting each time made the corner stage quadratic in the chain's length.
int walk_guard(const BCnt* c) { return c->tag > 0 ? static_cast<int>(c->tag) : CountElements(c->first); }
// The chain's last element: the head's link when it is kept, else walked to.
BCntElement* tail(BCnt* c) { return c->last && !c->last->next ? c->last : LastElement(c->first); }

// The smallest radius the fan and bump passes leave.
double radius_floor() {
  const MillCore& m = mill_core();
  return std::sin(m.cornerAngle) * m.cornerFactor;
}

// The radii after e up to z (exclusive) lowered towards the line from r0
// at e to r1 at z along the path of S.
void lower_towards(BCnt* c, BCntElement* e, BCntElement* z, double r0, double r1, double L) {
  double s = 0;
  for (BCntElement *y = e, *x = after(c, e); x != z && x != e; y = x, x = after(c, x)) {
    s += S_step(x, y);
    const double value = r0 + (s / L) * (r1 - r0);
    if (value < x->cumLength && value > radius_floor()) x->cumLength = value;
  }
}

// One direction of the hollow walk.
struct HollowWalk {
  double path = 0, first = -1, last = 0;
  BCntElement* stop = nullptr;
  bool wrapped = false;
};

HollowWalk walk_hollow(BCnt* c, BCntElement* e, bool forward) {
  const double t = tol(), limit = mill_core().maxCellRadius;
  HollowWalk w;
  w.last = radius_of(e) * radius_of(e);
  BCntElement* y = e;
  for (int guard = walk_guard(c); guard-- > 0;) {
    BCntElement* x = forward ? y->next : y->prev;
    if (!x) x = forward ? c->first : tail(c), w.wrapped = true;
    if (x == e || P_step(x, y) < 0.01 * t || x->arcDir) break;
    w.path += S_step(x, y);
    if (w.path > limit) break;
    const double qx = radius_of(x) * radius_of(x), qy = radius_of(y) * radius_of(y);
    if (w.first < 0) w.first = qx;
    w.last = qx;
    y = x;
    if (w.path >= 10 * t && qx < qy - kEps) break;
  }
  w.stop = y;
  return w;
}

// One direction of the spread; `reversed` stops on the values the other
// way round. Returns the path, and whether the chain's end was reached.
double spread_walk(BCnt* c, BCntElement* from, bool forward, double v, double L, double s, bool reversed,
                   bool* atEnd) {
  const double t = tol();
  double p = 0;
  *atEnd = false;
  for (BCntElement* y = from; y;) {
    BCntElement* x = forward ? y->next : y->prev;
    if (!x) {
      *atEnd = true;
      break;
    }
    if (P_step(x, y) < 0.01 * t && S_step(x, y) > t) break;
    s += S_step(x, y);
    if (s > L + 0.1) break;
    if (reversed ? x->cumLength - kEps <= v : v <= x->cumLength - kEps) break;
    x->cumLength = v, x->arcDir = 1;
    const double r = radius_of(x);
    if (r < p - t) break;
    p = r;
    y = x;
  }
  return s;
}

}  // namespace

void CornerHollowSize(BCntElement* e, BCnt* c, double* radius, double* length) {
  *radius = *length = 0;
  const double t = tol();
  const double q0 = radius_of(e) * radius_of(e);
  const HollowWalk f = walk_hollow(c, e, true);
  const BCntElement* pred = e->prev ? e->prev : (f.wrapped ? f.stop : nullptr);
  if (f.stop == e || !pred || P_step(pred, e) < 0.1 * t || q0 > f.first) return;
  *radius = std::sqrt(f.last);
  *length = f.path;
  const HollowWalk b = walk_hollow(c, e, false);
  if (b.first >= 0 && b.first < q0) {
    *radius = *length = 0;
    return;
  }
  *radius = std::fmin(*radius, std::sqrt(b.last));
  *length = std::fmax(f.path, b.path);
}

void SpreadCornerRadius(BCntElement* e, BCnt* c, double v, double L) {
  const double t = tol();
  if (L < t) return;
  if (e->cumLength + kEps <= v) e->cumLength = v;
  e->arcDir = 1;
  bool atEnd = false;
  double s = spread_walk(c, e, true, v, L, 0, false, &atEnd);
  if (atEnd && s < L - t && c->first != e) {
    c->first->cumLength = v, c->first->arcDir = 1;
    spread_walk(c, c->first, true, v, L, s, false, &atEnd);
  }
  s = spread_walk(c, e, false, v, L, 0, false, &atEnd);
  BCntElement* last = tail(c);
  if (atEnd && s < L - t && last != e) {
    last->cumLength = v, last->arcDir = 1;
    spread_walk(c, last, false, v, L, s, true, &atEnd);
  }
}

void InterpolateFanRadius(BCntElement* e, BCnt* c) {
  const double t = tol();
  if (e->prev && P_step(e->prev, e) < 0.01 * t) return;
  const BCntElement* n = after(c, e);
  if (n == e || P_step(n, e) >= 0.01 * t) return;
  const double r0 = radius_of(e);
  double L = 0;
  BCntElement* z = e;
  for (BCntElement* x = after(c, e); x != e && P_step(x, e) < 0.01 * t; x = after(c, x)) {
    L += S_step(x, z);
    z = x;
  }
  if (z == e || z->prev == e || L < t) return;
  lower_towards(c, e, z, r0, radius_of(z), L);
}

void SmoothHollowRadius(BCntElement* e, BCnt* c) {
  const double r0 = radius_of(e);
  if (std::sin(mill_core().cornerAngle) * std::fabs(cutter_geometry().R) > r0) return;
  double L = 0, m = r0;
  bool rise = false, fall = false;
  BCntElement* z = e;
  for (int guard = walk_guard(c); guard-- > 0;) {
    BCntElement* x = after(c, z);
    if (x == e) break;
    const double step = S_step(x, z);
    if (step > kEps && radius_of(z) > kEps) L += step;
    const double r = radius_of(x);
    if (r > m) m = r, rise = true;
    else if (r < m) fall = true;
    z = x;
    if (L > r0 / 2) break;
  }
  if (z == after(c, e) || z == e || !rise || !fall || L <= 0) return;
  lower_towards(c, e, z, r0, radius_of(z), L);
}

BCnt* AdjustCornerRadii(BCnt* chains) {
  const double t = tol();
  DetachBCntBuilder();
  for (BCnt* c = chains; c; c = c->next) {
    if (!c->first) continue;
    BCntBuilderNewContour();
    for (const BCntElement* q = c->first; q; q = q->next) {
      BCntElement k{};
      k.kind = 1;
      k.x = q->param, k.y = q->paramIn, k.param = q->x, k.paramIn = q->y, k.radius = q->radius;
      BCntBuilderAddElementAlways(k);
      DrawLine2D(kCopyColour, k.x, k.y, k.param, k.paramIn);
    }
  }
  BCnt* out = TakeBCntBuilderList();
  for (BCnt* c = out; c; c = c->next) {
    c->tag = CountElements(c->first);
    for (BCntElement* e = c->first; e; e = e->next) e->cumLength = radius_of(e), e->arcDir = 0;
  }
  const double limit = 0.1 * mill_core().maxCellRadius;
  for (BCnt* c = out; c; c = c->next)
    for (BCntElement* e = c->first; e; e = e->next) {
      if (radius_of(e) >= limit) continue;
      double r = 0, L = 0;
      CornerHollowSize(e, c, &r, &L);
      if (r > t && L > t) SpreadCornerRadius(e, c, 0.75 * r, 0.75 * L);
    }
  for (BCnt* c = out; c; c = c->next)
    for (BCntElement* e = c->first; e; e = e->next) InterpolateFanRadius(e, c);
  for (BCnt* c = out; c; c = c->next)
    for (BCntElement* e = c->first; e; e = e->next) SmoothHollowRadius(e, c);
  for (BCnt* c = out; c; c = c->next)
    for (const BCntElement* e = c->first; e; e = e->next) {
      DrawLine2D(kChainColour, e->x, e->y, e->param, e->paramIn);
      const double r = radius_of(e);
      if (r > kEps)
        DrawLine2D(kRadiusColour, e->x, e->y, e->x + (e->param - e->x) * e->cumLength / r,
                   e->y + (e->paramIn - e->y) * e->cumLength / r);
    }
  return out;
}

}  // namespace zor2d
