// The passes of the equidistant contour milling and the choice of the
// offset contour nearest to a point.
#include <cmath>

#include "contour/chain_edit.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/text_toolpath.h"

namespace zor2d {

// Restarts each non-empty contour near (x, y), including those not returned, and then measures its
// distance. The strict comparison keeps the earlier contour on a tie; null comes back when no
// contour has elements.
BCnt* NearestRestartedBCnt(BCnt* list, double x, double y) {
  BCnt* best = nullptr;
  double bestDistance = 0;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first) continue;
    UpdateBCnt(c);
    RestartAtNearestPoint(x, y, &c->first);
    UpdateBCnt(c);
    double d = 0, px = 0, py = 0, pos = 0;
    BCntElement* e = nullptr;
    NearestPointOnContour(x, y, c->first, &d, &px, &py, &pos, &e);
    if (!best || d < bestDistance) best = c, bestDistance = d;
  }
  return best;
}

void PushStartOffContour(double px, double py, double nx, double ny, double diameter, double approach,
                         double allowance, double* sx, double* sy) {
  double vx = *sx - px, vy = *sy - py;
  double l = std::hypot(vx, vy);
  if (l >= diameter / 2) return;
  // A start on the point itself gives no direction, so (nx, ny) serves; its length need not be 1.
  if (l < 1.1920928955078125e-07) {
    vx = nx, vy = ny;
    l = std::hypot(vx, vy);
    if (l == 0) return;
  }
  // Scales the vector to half the diameter plus approach and allowance. With diameter 10, approach
  // 2, allowance 1 and a start 3 from the point, k = 8 / 3 and the start moves out to 8; at 5 or
  // more it is left alone.
  const double k = (diameter / 2 + approach + allowance) / l;
  *sx = px + vx * k;
  *sy = py + vy * k;
}

namespace {

int marker_on(int correction) {
  switch (correction) {
    case 1: return 0;
    case 2: return WriteToolpathMark705();
    case 3: return WriteToolpathMark706();
    default: return WriteToolpathMark700();
  }
}

// The lead line from (x, y) to the contour point (cx, cy) turned by the
// opening angle: through the point at the same distance, turned about
// the contour point.
int lead_point(double x, double y, double cx, double cy, double angle) {
  if (angle == 0) return 0;
  const double vx = x - cx, vy = y - cy, c = std::cos(angle), s = std::sin(angle);
  // The 0.5 halves the turned vector: (10, 0) about (0, 0) with angle pi / 2 writes (0, 5).
  return WriteCodedPoint(cx + (vx * c - vy * s) * 0.5, cy + (vx * s + vy * c) * 0.5, kWorkLevel, 0);
}

int contour_moves(const BCnt* contour) {
  const BCntElement* prev = nullptr;
  for (const BCntElement* e = contour->first; e; e = e->next) {
    // An arc writes its midpoint, coded -1, before its end point; the first element has no
    // predecessor and gives only its point.
    if (prev && e->arcDir != 0) {
      double mx = 0, my = 0;
      ArcMidpoint(prev->x, prev->y, e, &mx, &my);
      if (int r = WriteCodedPoint(mx, my, kWorkLevel, -1)) return r;
    }
    if (int r = WriteCodedPoint(e->x, e->y, kWorkLevel, 0)) return r;
    prev = e;
  }
  return 0;
}

}  // namespace

// Steps run in path order, each only while r is 0, so the first failure is returned and nothing
// more is written. Without a lead-in the path starts directly at the contour's first point.
// Correction 1 writes neither an opening mark nor the closing 800.
int WriteEquidistantPasses(const BCnt* contour, const EquidistantEnds& e) {
  if (!contour || !contour->first) return 0;
  const BCntElement* first = contour->first;
  const BCntElement* last = first;
  while (last->next) last = last->next;
  const bool leadIn = e.approach && !e.startNear;
  const bool leadOut = e.approach && !e.endNear;
  const double ax = leadIn ? e.sx : first->x, ay = leadIn ? e.sy : first->y;
  int r = e.entryType == 1 ? WriteApproachPoints(e.wx, e.wy, ax, ay) : WritePathMoveXY(ax, ay, 0);
  if (!r) r = marker_on(e.correction);
  if (!r && leadIn) r = lead_point(e.sx, e.sy, first->x, first->y, e.startAngle);
  if (!r) r = contour_moves(contour);
  if (!r && leadOut) r = lead_point(e.rx, e.ry, last->x, last->y, -e.endAngle);
  if (!r && leadOut) r = WriteCodedPoint(e.rx, e.ry, kWorkLevel, 0);
  if (!r && e.correction != 1) r = WriteToolpathMark800();
  return r;
}

}  // namespace zor2d
