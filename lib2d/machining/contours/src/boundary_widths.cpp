// Widths of the boundary on both sides of a centre line.
#include <cmath>

#include "contour/chain_edit.h"
#include "contour/cross_list.h"
#include "contour/tolerances.h"
#include "lib2d/machining/hatching.h"

namespace zor2d {
namespace {

// One ray from p along u, reused for every probe.
struct WidthProbe {
  BCnt* ray = nullptr;
  BCnt* boundaries = nullptr;
  double reach = 0;
  // The first failure stays here and turns later probes into no-ops, so callers may check it after
  // both sides were measured.
  int status = 0;

  // Twice the distance from (x, y) to the first boundary crossing along
  // (ux, uy); 0 when there is none.
  double width(double x, double y, double ux, double uy) {
    if (status) return 0;
    BCntElement* a = ray->first;
    a->x = x;
    a->y = y;
    a->next->x = x + reach * ux;
    a->next->y = y + reach * uy;
    // The ray is reused by moving its two ends, so it has to be updated before it is crossed with
    // anything.
    if (UpdateBCnt(ray)) return 0;
    double nearest = -1;
    for (BCnt* b = boundaries; b; b = b->next) {
      CrossNode* list = nullptr;
      // Crossings are collected per boundary and each list is freed before the next. The smallest
      // posA over all boundaries wins; a crossing at distance 3 gives a width of 6.
      status = CrossBCnts(ray, b, &list);
      if (status) return 0;
      for (CrossNode* c = list; c; c = c->next)
        if (nearest < 0 || c->posA < nearest) nearest = c->posA;
      FreeCrossNodeList(&list);
    }
    return nearest < 0 ? 0 : 2 * nearest;
  }
  // The angle is that of the left normal, so paramIn receives the left side and paramOut the
  // opposite one.
  void widths(double x, double y, double angle, BCntElement* e) {
    const double ux = std::cos(angle), uy = std::sin(angle);
    e->paramIn = width(x, y, ux, uy);
    e->paramOut = width(x, y, -ux, -uy);
  }
};

double segment_angle(const BCntElement* from, const BCntElement* to) {
  return std::atan2(to->y - from->y, to->x - from->x);
}

// The left normal of the bisector of the incoming and outgoing directions.
double bisector_normal(double in, double out) {
  const double sx = std::cos(in) + std::cos(out), sy = std::sin(in) + std::sin(out);
  if (std::hypot(sx, sy) < 1e-9) return in + M_PI / 2;
  return std::atan2(sy, sx) + M_PI / 2;
}

// Splits the segment F-E into equal parts no longer than `step`, each inner
// point with its widths along the segment's left normal.
int divide_segment(BCntElement* f, BCntElement* e, double step, WidthProbe& probe) {
  const double w = e->cumLength - f->cumLength;
  if (!(w > step)) return 0;
  // Always at least two parts here: a length of 10 with a step of 3 gives 4 parts of 2.5.
  const int n = static_cast<int>(std::floor(w / step)) + 1;
  const double normal = segment_angle(f, e) + M_PI / 2;
  BCntElement* cursor = f;
  for (int k = 1; k < n; ++k) {
    const double t = static_cast<double>(k) / n;
    const double x = f->x + (e->x - f->x) * t, y = f->y + (e->y - f->y) * t;
    if (AddBCntElement(&cursor, e->id, e->kind, 0, x, y, f->z + (e->z - f->z) * t, 0, 0, 0, 0, 0, 0,
                       f->cumLength + w * t))
      return 1;
    probe.widths(x, y, normal, cursor);
    if (probe.status) return probe.status;
  }
  return 0;
}

}  // namespace

int MeasureWidthsAlongBCnt(BCnt* centre, double step, BCnt* boundaries) {
  if (!centre || !centre->first || !centre->first->next || !boundaries) return 0;
  double reach = -1e10;
  for (BCnt* b = boundaries; b; b = b->next) {
    UpdateBCnt(b);
    // From a point inside a boundary's box no crossing with it can lie farther away than the box
    // diagonal, so the longest diagonal is a sufficient ray length.
    reach = std::fmax(reach, std::hypot(b->xmax - b->xmin, b->ymax - b->ymin));
  }
  BCntElement* last = centre->first;
  while (last->next) last = last->next;
  // The step is at most a quarter of the centre line's length: with length 20 a step of 8 becomes
  // 5. This reads cumLength before the centre line is updated here, so its lengths must already be
  // valid on entry.
  if (4 * step > last->cumLength) step = last->cumLength / 4;
  WidthProbe probe;
  probe.boundaries = boundaries;
  probe.reach = reach;
  BCntElement* rc = nullptr;
  if (AddBCntElement(&rc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)) return 1;
  BCntElement* rayChain = rc;
  if (AddBCntElement(&rc, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0) ||
      AddBCnt(&probe.ray, 0, rayChain, nullptr, 0)) {
    // No contour owns the two ray elements until AddBCnt succeeds, so they are freed directly.
    FreeBCntElements(&rayChain);
    return 1;
  }
  double accuracy = 0, far = 0;
  GetEngineTolerances(&accuracy, &far);
  const bool closed = centre->closed;
  BCntElement* first = centre->first;
  int status = 0;
  for (BCntElement* e = first; e && !status; e = e->next) {
    // Taken before the segment is divided, because afterwards e->prev is an inserted point.
    // Inserted points lie before e and are therefore not visited by this loop.
    BCntElement* f = e->prev;
    if (f) status = divide_segment(f, e, step, probe);
    if (status) break;
    double angle;
    BCntElement* g = e->next;
    if (f && g) {
      angle = bisector_normal(segment_angle(f, e), segment_angle(e, g));
    } else if (f) {  // the last point
      // On a closed line the ends use the bisector across the joint, provided the neighbouring
      // piece is longer than `far`; a shorter one gives no dependable direction.
      const bool wrap = closed && first->next && first->next->cumLength > far;
      angle = wrap ? bisector_normal(segment_angle(f, e), segment_angle(first, first->next))
                   : segment_angle(f, e) + M_PI / 2;
    } else {  // the first point
      const BCntElement* before = last->prev;
      const bool wrap = closed && before && last->cumLength - before->cumLength > far;
      angle = wrap ? bisector_normal(segment_angle(before, last), segment_angle(e, g))
                   : segment_angle(e, g) + M_PI / 2;
    }
    probe.widths(e->x, e->y, angle, e);
    status = probe.status;
  }
  FreeBCntList(&probe.ray);
  if (status) return status;
  UpdateBCnt(centre);
  // At the ends of an open line the measured widths are replaced by those of the nearest point,
  // which may be one inserted above.
  if (!closed && centre->first && centre->first->next) {
    BCntElement* a = centre->first;
    a->paramIn = a->next->paramIn;
    a->paramOut = a->next->paramOut;
    BCntElement* z = centre->first;
    while (z->next) z = z->next;
    z->paramIn = z->prev->paramIn;
    z->paramOut = z->prev->paramOut;
  }
  return 0;
}

}  // namespace zor2d
