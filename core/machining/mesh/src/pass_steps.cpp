// The step control of the pass engines: halve where the straight line
// between two samples would leave the accuracy, the normal turns or the
// cutter runs onto or off the model; grow again where the surface is calm.
#include <cmath>

#include "pass_run.h"

namespace zor::mesh {

namespace {

// The deviation of the straight move from the surface (and from the guide
// for arcs and curves) over the step just tried.
double Deviation(PassRun& r) {
  const MachiningState& s = r.s;
  const double D = s.CutterD;
  const double dz = r.z - r.zp;
  r.chord = std::sqrt(r.h * r.h + dz * dz);
  const double cd = std::fmin(r.chord, D);
  double e = D / 2.0 - std::sqrt(std::fmax(D * D / 4.0 - cd * cd / 4.0, 0.0));
  if (s.ProfileHasFlat) e = r.chord > 0.0 ? std::fabs(dz * r.h) / r.chord : 0.0;
  if (r.guide == kGuideArc || r.guide == kGuideCurve) {
    double x1, y1, xm, ym;
    GuidePoint(r, r.dist - r.h, &x1, &y1);
    GuidePoint(r, r.dist - r.h / 2.0, &xm, &ym);
    const double g = std::hypot(xm - 0.5 * (x1 + r.x), ym - 0.5 * (y1 + r.y));
    e = std::sqrt(g * g + e * e);
  }
  if (r.h < D) e = std::fmax(e, D / 2.0 - std::sqrt(D * D - r.h * r.h) / 2.0);
  return e;
}

double NormalCosine(const MeshPoint& a, const MeshPoint& b) {
  if (a.z < 0.0 || b.z < 0.0) return 1.0;
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Accept(PassRun& r) {
  const MachiningState& s = r.s;
  const double e = Deviation(r);
  if (r.counter == 1) return true;
  // Both samples inside one facet: the straight move lies on it.
  const SampleContact &now = r.now, &last = r.accepted;
  if ((r.guide == kGuideSegment || r.guide == kGuideSpace) && last.kind * now.kind == 1 && now.mesh == last.mesh &&
      now.facet == last.facet)
    return true;
  if (r.h < s.MinStep || r.chord < s.ProfileStepTol) return true;
  if ((r.z == r.noContact) != (r.zp == r.noContact)) return false;
  if (NormalCosine(last.N, now.N) < 0.9) return false;
  if (e > s.Accuracy) return false;
  if (r.h <= r.Hmax) return true;
  r.h = r.Hmax;
  return false;
}

}  // namespace

bool AcceptTrial(PassRun& r) {
  if (Accept(r)) {
    r.accepted = r.now;
    return true;
  }
  r.h /= 2.0;
  r.now = r.accepted;
  return false;
}

void GrowStep(PassRun& r) {
  const MachiningState& s = r.s;
  r.h *= 2.0;
  const bool bothOff = r.z == r.noContact && r.zp == r.noContact;
  const bool bothOn = r.z > r.noContact && r.zp > r.noContact;
  if ((bothOff || bothOn) && 2.0 * r.chord > s.FlatRadius) r.h = r.h * s.FlatRadius / r.chord;
  if (r.h < s.MinStep) r.h = s.MinStep;
  if (r.h > r.Hmax) r.h = r.Hmax;
}

}  // namespace zor::mesh
