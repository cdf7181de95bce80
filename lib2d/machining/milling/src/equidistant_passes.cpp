// The passes of the equidistant contour milling and the choice of the
// offset contour nearest to a point.
#include <cmath>

#include "contour/chain_edit.h"
#include "contour/clone.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/text_toolpath.h"

namespace zor2d {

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
  if (l < 1.1920928955078125e-07) {
    vx = nx, vy = ny;
    l = std::hypot(vx, vy);
    if (l == 0) return;
  }
  const double k = (diameter / 2 + approach + allowance) / l;
  *sx = px + vx * k;
  *sy = py + vy * k;
}

int WriteEquidistantPasses(const BCnt* contour, const EquidistantEnds& e) {
  if (!contour || !contour->first) return 0;
  // The pass restarts the contour it walks: a copy of it, the caller's kept.
  BCnt* copy = nullptr;
  if (CloneBCntList(contour, &copy) || !copy) return 0;
  FreeBCntList(&copy->next);
  ContourPassEnds ends;
  ends.ax = e.sx, ends.ay = e.sy, ends.xx = e.rx, ends.xy = e.ry;
  ends.start.x = e.ax, ends.start.y = e.ay, ends.end.x = e.bx, ends.end.y = e.by;
  ends.leadInAngle = e.startAngle, ends.leadOutAngle = e.endAngle;
  ends.markerKind = e.correction;
  ends.transit = e.entryType == 1 ? 1 : 0;
  ends.tx = e.wx, ends.ty = e.wy;
  ends.startOnContour = e.startNear, ends.endOnContour = e.endNear;
  // With the approach on, the tool goes down at the start point and leads
  // in from there; with it off, it goes down where the lead meets the path.
  ends.plungeAtLead = e.approach ? 0 : 1;
  const int written = WriteContourPassBetweenPoints(copy, ends);
  FreeBCntList(&copy);
  return written ? 0 : kToolpathWriteError;
}

}  // namespace zor2d
