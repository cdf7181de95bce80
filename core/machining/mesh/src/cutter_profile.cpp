/*
 * Turns a cutter outline, given as nodes and segment radii, into tables of arc centres and normal
 * sines, and answers queries on it: height, slope or normal at a radius, and the touching point
 * for a plane's normal. The main and rework outlines are built separately in the shared machining
 * state, while the queries read only the active one, so a build takes effect for them after the
 * matching select call. Node radii must not fall from the axis outwards, because the segment
 * search stops at the first node that reaches the radius.
 */
#include "mesh/cutter_profile.h"

#include <cmath>

#include "mesh/plan_geometry.h"

namespace zor::mesh {

namespace {

// Step 2 of the build: the centre of segment k's circle lies on the side of
// the chord towards the axis and upwards, so the arc bulges outwards and
// downwards.
void SegmentCentres(CutterProfile& p) {
  const int n = p.NodeCount;
  for (int k = 0; k + 1 < n; ++k) {
    const double dr = p.NodeR[k + 1] - p.NodeR[k];
    const double dz = p.NodeZ[k] - p.NodeZ[k + 1];
    const double chord = std::sqrt(dz * dz + dr * dr);
    // Nodes (0, 0) and (5, 5) with radius 5 give h = 3.54 and the centre (0, 5). The fabs keeps
    // the root real when rounding makes half the chord longer than the radius.
    const double h = std::sqrt(std::fabs(p.SegRho[k] * p.SegRho[k] - chord * chord / 4.0));
    p.SegCX[k] = dz / chord * h + (p.NodeR[k + 1] + p.NodeR[k]) * 0.5;
    p.SegCZ[k] = (p.NodeZ[k + 1] + p.NodeZ[k]) * 0.5 + dr / chord * h;
  }
  // The last node starts no segment, so it repeats the circle before it and replaces the radius
  // passed in; ProfileNormalSineAtRadius can read this entry.
  if (n >= 2) {
    p.SegCX[n - 1] = p.SegCX[n - 2];
    p.SegCZ[n - 1] = p.SegCZ[n - 2];
    p.SegRho[n - 1] = p.SegRho[n - 2];
  }
  for (int k = 0; k + 1 < n; ++k) {
    p.SinStart[k] = (p.NodeR[k] - p.SegCX[k]) / p.SegRho[k];
    p.SinEnd[k] = (p.NodeR[k + 1] - p.SegCX[k]) / p.SegRho[k];
  }
  // The outer end counts as vertical, so a last segment that stops well short of sine 1 leaves a
  // corner there for CutterProfileAtSlope.
  p.SinStart[n - 1] = p.SinEnd[n - 1] = 1.0;
}

// Returns the outermost node radius, or -1 with the tables released when there are no nodes or no
// memory.
double BuildProfile(CutterProfile& p, int n, const double* r, const double* z, const double* rho) {
  FreeProfileTables(p);
  if (n < 1) return -1.0;
  double** tables[] = {&p.NodeR, &p.NodeZ, &p.SegRho, &p.SegCX, &p.SegCZ, &p.SinStart, &p.SinEnd};
  for (double** t : tables) {
    *t = detail::AllocBlock<double>(n);
    if (!*t) {
      FreeProfileTables(p);
      return -1.0;
    }
  }
  p.NodeCount = n;
  for (int k = 0; k < n; ++k) {
    p.NodeR[k] = r[k];
    p.NodeZ[k] = z[k];
    p.SegRho[k] = rho[k];
    p.SegCX[k] = p.SegCZ[k] = 0.0;
  }
  SegmentCentres(p);
  p.MaxR = p.NodeR[n - 1];
  return p.MaxR;
}

const CutterProfile& Active() { return MeshMachining().ActiveProfile; }

// The first k in 1 .. N - 1 with r <= NodeR[k]; 0 when r lies beyond.
int SegmentEndAt(const CutterProfile& p, double r) {
  for (int k = 1; k < p.NodeCount; ++k)
    if (r <= p.NodeR[k]) return k;
  return 0;
}

}  // namespace

double BuildCutterProfile(int n, const double* r, const double* z, const double* rho) {
  return BuildProfile(MeshMachining().MainProfile, n, r, z, rho);
}

double BuildReworkCutterProfile(int n, const double* r, const double* z, const double* rho) {
  return BuildProfile(MeshMachining().ReworkProfile, n, r, z, rho);
}

void SelectMainCutterProfile() { MeshMachining().ActiveProfile = MeshMachining().MainProfile; }
void SelectReworkCutterProfile() { MeshMachining().ActiveProfile = MeshMachining().ReworkProfile; }

void FreeCutterProfiles() {
  MachiningState& s = MeshMachining();
  FreeProfileTables(s.MainProfile);
  FreeProfileTables(s.ReworkProfile);
  s.ActiveProfile = CutterProfile{};
}

double ProfileZAtRadius(double r) {
  const CutterProfile& p = Active();
  if (p.NodeCount < 1) return 0.0;
  const int k = SegmentEndAt(p, r);
  // Past the outer node the height goes on rising at 45 degrees, in step with the slope of 1 from
  // ProfileSlopeAtRadius.
  if (k == 0) return p.NodeZ[p.NodeCount - 1] + (r - p.NodeR[p.NodeCount - 1]);
  if (p.SegRho[k - 1] <= kArcLimit) {
    const double u = (r - p.SegCX[k - 1]) / p.SegRho[k - 1];
    // The lower half of the circle is the cutting side: centre (4, 1), radius 1 and r = 4.8 give u
    // = 0.8 and height 1 - 0.6 = 0.4.
    return p.SegCZ[k - 1] - std::sqrt(std::fabs(1.0 - u * u)) * p.SegRho[k - 1];
  }
  const double dr = p.NodeR[k] - p.NodeR[k - 1];
  if (dr <= 0.0) return p.NodeZ[k];
  return p.NodeZ[k - 1] + (r - p.NodeR[k - 1]) / dr * (p.NodeZ[k] - p.NodeZ[k - 1]);
}

double ProfileSlopeAtRadius(double r) {
  const CutterProfile& p = Active();
  if (p.NodeCount < 1) return 0.0;
  const int k = SegmentEndAt(p, r);
  if (k == 0) return 1.0;
  if (p.SegRho[k - 1] <= kArcLimit) {
    const double u = r - p.SegCX[k - 1];
    const double root = std::sqrt(std::fabs(p.SegRho[k - 1] * p.SegRho[k - 1] - u * u));
    // At the side of the circle the tangent is vertical, so a signed huge slope replaces the
    // division by nearly zero.
    if (root <= kTinyLength * p.SegRho[k - 1]) return u > 0.0 ? kHuge : -kHuge;
    return u / root;
  }
  const double dr = p.NodeR[k] - p.NodeR[k - 1];
  return dr > 0.0 ? (p.NodeZ[k] - p.NodeZ[k - 1]) / dr : 0.0;
}

bool ProfileTouchOfPlane(MeshPoint n, double* dx, double* dy, double* r, double* zp) {
  if (n.z < 0.0) n = MeshPoint{-n.x, -n.y, -n.z};
  const double h = std::sqrt(n.x * n.x + n.y * n.y);
  *dx = h > kContactEps ? -n.x / h : 0.0;
  *dy = h > kContactEps ? -n.y / h : 0.0;
  // A nearly vertical plane leaves r and zp unset, but dx and dy already hold the horizontal
  // direction.
  if (n.z < kContactEps) return false;
  const CutterProfile& p = Active();
  *r = p.MaxR;
  *zp = p.NodeCount > 0 ? p.NodeZ[p.NodeCount - 1] : 0.0;
  // The outer node preset above stands when no segment or corner matches, since the call then
  // leaves both values alone.
  CutterProfileAtSlope(r, zp, n.z);
  return true;
}

void CutterProfileAtSlope(double* r, double* z, double nz) {
  const CutterProfile& p = Active();
  if (p.NodeCount < 1) return;
  const double s = std::sqrt(std::fabs(1.0 - nz * nz));
  if (s <= p.SinStart[0]) {
    *r = p.NodeR[0];
    *z = p.NodeZ[0];
    return;
  }
  for (int k = 0; k + 1 < p.NodeCount; ++k) {
    if (p.SinStart[k] < s && s < p.SinEnd[k]) {
      // With centre (4, 1) and radius 1, nz = 0.6 gives s = 0.8 and the point (4.8, 0.4). A
      // straight segment touches along its whole length, so its middle is taken.
      if (p.SegRho[k] <= kArcLimit) {
        *r = s * p.SegRho[k] + p.SegCX[k];
        *z = p.SegCZ[k] - nz * p.SegRho[k];
      } else {
        *r = (p.NodeR[k] + p.NodeR[k + 1]) * 0.5;
        *z = (p.NodeZ[k] + p.NodeZ[k + 1]) * 0.5;
      }
      return;
    }
    // A jump in sine above 0.1 is a real corner, whose node touches every slope in between;
    // smaller jumps count as a smooth joint.
    if (std::fabs(p.SinEnd[k] - p.SinStart[k + 1]) > 0.1) {
      if (p.SinEnd[k] <= s && s <= p.SinStart[k + 1]) {
        *r = p.NodeR[k + 1];
        *z = p.NodeZ[k + 1];
        return;
      }
      *r = p.MaxR;
      *z = kHuge;
    }
  }
}

MeshPoint CutterProfileAtRadius(double x, double y, int* flag) {
  const CutterProfile& p = Active();
  const double d = std::sqrt(x * x + y * y);
  const int k = d >= kTinyLength ? SegmentEndAt(p, d) : 0;
  if (k == 0) {
    *flag = 0;
    return MeshPoint{0.0, 0.0, 1.0};
  }
  const double u = (d - p.SegCX[k - 1]) / p.SegRho[k - 1];
  *flag = 1;
  return MeshPoint{u * x / d, u * y / d, std::sqrt(std::fabs(1.0 - u * u))};
}

// Interpolates between the start sines of neighbouring segments. The result is not negative, which
// keeps -10 (no radial width) and -20 (small radius from the end node on) distinct; out stays
// untouched beyond the profile.
void ProfileNormalSineAtRadius(double r, double* out) {
  const CutterProfile& p = Active();
  if (p.NodeCount < 2) return;
  const int k = SegmentEndAt(p, r);
  if (k == 0) return;
  const double dr = p.NodeR[k] - p.NodeR[k - 1];
  if (dr < kTinyLength) {
    *out = -10.0;
  } else if (p.SegRho[k] < 5.0 * MeshMachining().Accuracy) {
    *out = -20.0;
  } else {
    *out = std::fabs((p.SinStart[k] - p.SinStart[k - 1]) / dr * (r - p.NodeR[k - 1]) + p.SinStart[k - 1]);
  }
}

}  // namespace zor::mesh
