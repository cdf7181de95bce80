// The guides of the pass engines: where the cutter's axis stands at a
// distance along them.
#include <cmath>

#include "mesh/plan_geometry.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "pass_run.h"

namespace zor::mesh {

namespace {

MeshPoint CurvePoint(Obj3D* curve, double t) {
  double p[3] = {0.0, 0.0, 0.0}, d1[3];
  Obj3D_EvalPoint(curve, t, p, d1, nullptr);
  return MeshPoint{p[0], p[1], p[2]};
}

// The number of points of a curve entity's geometry (0 for other types).
int CurvePointCount(Obj3D* e) {
  if (const CurveRecord* curve = CurveOf(e)) return curve->count;
  if (const PointChain* chain = ChainOf(e)) return chain->count;
  return 0;
}

// The plan length of the curve measured over its own point count.
double CurveLength(Obj3D* curve) {
  // The point count sets the sampling: with 4 points the curve is taken at 0, 0.25, 0.5, 0.75 and
  // 1 and the four plan chords are added up.
  const int n = CurvePointCount(curve);
  if (n < 1) return 0.0;
  double length = 0.0;
  MeshPoint prev = CurvePoint(curve, 0.0);
  for (int i = 1; i <= n; ++i) {
    const MeshPoint p = CurvePoint(curve, static_cast<double>(i) / n);
    length += std::hypot(p.x - prev.x, p.y - prev.y);
    prev = p;
  }
  return length;
}

}  // namespace

// Sets the ends, the length L and the largest step Hmax that the run's step control starts from.
// Hmax is FlatRadius except on an arc.
void SetUpGuide(PassRun& r, const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, Obj3D* curve, int kind) {
  r.guide = kind;
  r.a = a;
  r.c = c;
  r.curve = curve;
  r.Hmax = r.s.FlatRadius;
  if (kind == kGuideArc) {
    int steps = 0;
    double step = 0.0;
    if (ArcThroughThreePoints(a, b, c, r.s.Accuracy / 2.0, &r.centre, &r.radius, &r.startAngle, &step, &steps)) {
      // With radius 10 and 20 steps of 0.1 rad the arc turns 2 rad, so L is 20 and Hmax 1. The
      // angle keeps its sign for GuidePoint, while the lengths must be positive.
      r.totalAngle = steps * step;
      r.L = std::fabs(r.radius * r.totalAngle);
      r.Hmax = std::fabs(r.radius * step);
      return;
    }
    // No arc through the three points: the guide runs straight from a to c, and b has no effect.
    r.guide = kGuideSegment;
  } else if (kind == kGuideCurve) {
    if (curve) {
      r.a = CurvePoint(curve, 0.0);
      r.c = CurvePoint(curve, 1.0);
      r.L = CurveLength(curve);
      return;
    }
    // Nothing to follow: a guide of no length at a.
    r.guide = kGuideSegment;
    r.c = a;
  }
  r.L = std::hypot(r.c.x - r.a.x, r.c.y - r.a.y);
}

void SetUpSpaceGuide(PassRun& r, const MeshPoint& a, const MeshPoint& b) {
  r.guide = kGuideSpace;
  r.a = a;
  r.c = b;
  // Length in space, not in plan: a rise of 12 over a plan distance of 5 gives 13.
  r.L = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
  r.Hmax = r.s.FlatRadius;
}

void GuidePoint(const PassRun& r, double d, double* x, double* y) {
  // A guide of no length stays at its start instead of dividing by zero.
  const double f = r.L > 0.0 ? d / r.L : 0.0;
  if (r.guide == kGuideArc) {
    const double phi = r.startAngle + r.totalAngle * f;
    *x = r.centre.x + r.radius * std::cos(phi);
    *y = r.centre.y + r.radius * std::sin(phi);
  } else if (r.guide == kGuideCurve) {
    const MeshPoint p = CurvePoint(r.curve, f);
    *x = p.x;
    *y = p.y;
  } else {
    *x = r.a.x + (r.c.x - r.a.x) * f;
    *y = r.a.y + (r.c.y - r.a.y) * f;
  }
}

void TrialPosition(PassRun& r) {
  // The last step is cut to end exactly at c: with L 10, dist0 9 and h 2, the trial at 11 becomes
  // h 1 at 10. RunPass stops on dist reaching L, and a zero L never gets to the division below.
  if (r.dist >= r.L) {
    r.h = r.L - r.dist0;
    r.x = r.c.x;
    r.y = r.c.y;
    r.t = 1.0;
    r.dist = r.L;
    r.line = r.c.z - r.e0;
    return;
  }
  GuidePoint(r, r.dist, &r.x, &r.y);
  r.t = r.dist / r.L;
  // The guide's height lowered by e0; on a space guide SetUpPass2 makes the lift equal to e0, so
  // recorded points return to the guide's own height.
  r.line = r.a.z + (r.c.z - r.a.z) * r.t - r.e0;
}

}  // namespace zor::mesh
