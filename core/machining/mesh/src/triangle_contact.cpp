// Where the active cutter profile touches one planar facet: its face, its
// edges and its vertices.
#include <cmath>

#include "mesh/cutter_profile.h"
#include "mesh/drop_cutter.h"
#include "grid_scan.h"

namespace zor::mesh {

namespace {

constexpr double kNoneFound = -1e222;

// Plan length; hypot's care for overflow costs more than the whole contact
// test at model coordinates.
double PlanLength(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The edge A-B seen from the cutter axis at q: F(t) is the tip height at
// which the profile touches the edge's point p(t) = A + t (B - A).
struct EdgeView {
  MeshPoint q, A, B;
  double ex, ey, ez;

  MeshPoint At(double t) const { return MeshPoint{A.x + t * ex, A.y + t * ey, A.z + t * ez}; }
  double Distance(const MeshPoint& p) const { return PlanLength(p.x - q.x, p.y - q.y); }
  double F(double t) const {
    const MeshPoint p = At(t);
    return p.z - ProfileZAtRadius(Distance(p));
  }
  // The slope of F on the scale of a central difference over
  // 2 kContactEps, and mean receives F(t). The slope is F's derivative
  // rather than a difference of two heights: a difference step of
  // kContactEps in t spans more than a fine flat cutter's corner on a long
  // edge (its radius is 0.02 Accuracy), so the rim's steep rise would be
  // stepped over and the highest contact lost, and near the maximum the
  // difference of two heights is all rounding. Within [t0, t1] the edge
  // lies under the cutter, so a radius at or beyond the rim is taken from
  // inside.
  double Slope(double t, double* mean) const {
    const MeshPoint p = At(t);
    const double dx = p.x - q.x, dy = p.y - q.y;
    const double d = PlanLength(dx, dy);
    *mean = p.z - ProfileZAtRadius(d);
    const double maxR = MeshMachining().ActiveProfile.MaxR;
    const double dd = d > kTinyLength ? (dx * ex + dy * ey) / d : 0.0;
    return 2.0 * kContactEps * (ez - ProfileSlopeAtRadius(std::fmin(d, maxR)) * dd);
  }
};

// Step 6 of the edge search: the parameter where the slope of F changes
// sign in [t0, t1], found by bracketing. Ball cutters (two nodes) weigh the
// secant estimate in, as their F is smooth.
double BracketMaximum(const EdgeView& e, double t0, double t1, double s0, double s1, double F0, double F1,
                      double tolT, double heightTol, bool ball) {
  for (int iteration = 0; iteration < 400; ++iteration) {
    const double tm = 0.5 * (t0 + t1);
    double tt = tm;
    if (ball && s1 != s0) tt = (2.0 * ((s1 * t0 - s0 * t1) / (s1 - s0)) + tm) / 3.0;
    double Ft = 0.0;
    const double st = e.Slope(tt, &Ft);
    if (std::fabs(F1 - Ft) + std::fabs(Ft - F0) < heightTol || std::fabs(t1 - t0) < tolT) return tm;
    if (st * s0 < 0.0) {
      t1 = tt;
      s1 = st;
      F1 = Ft;
    } else if (st * s1 < 0.0) {
      t0 = tt;
      s0 = st;
      F0 = Ft;
    } else {
      if (s0 == 0.0) return t0;
      if (st == 0.0) return tt;
      if (s1 == 0.0) return t1;
      return s0 > 0.0 ? t1 : t0;
    }
  }
  return 0.5 * (t0 + t1);
}

// Steps 1 and 2: the edge's horizontal reach from q, with an edge that
// only grazes the rim moved inwards. False when the edge is vertical or
// misses the cutter.
bool EdgeFoot(EdgeView& e, double maxR, double acc, double* u) {
  for (int pass = 0;; ++pass) {
    e.ex = e.B.x - e.A.x;
    e.ey = e.B.y - e.A.y;
    e.ez = e.B.z - e.A.z;
    const double h2 = e.ex * e.ex + e.ey * e.ey;
    if (h2 < kContactEps) return false;  // vertical: its ends are vertices
    *u = ((e.A.x - e.q.x) * e.ex + (e.A.y - e.q.y) * e.ey) / h2;
    const double wx = (e.A.x - e.q.x) - *u * e.ex, wy = (e.A.y - e.q.y) - *u * e.ey;
    const double dw = PlanLength(wx, wy);
    const double gap = maxR - dw;
    if (gap < 0.0) return false;
    if (gap >= 0.02 * acc || pass > 0 || dw <= 0.0) return true;
    const double f = 0.02 * acc / dw;
    e.A.x -= f * wx;
    e.A.y -= f * wy;
    e.B.x -= f * wx;
    e.B.y -= f * wy;
  }
}

}  // namespace

void FaceContactZ(int* code, double* height, const MeshPoint& q, MeshPoint* contact, const MeshPoint& P,
                  MeshPoint n) {
  double dx = 0.0, dy = 0.0, r = 0.0, zp = 0.0;
  if (!ProfileTouchOfPlane(n, &dx, &dy, &r, &zp)) {
    *code = kContactNone;
    *height = q.z;
    return;
  }
  if (n.z < 0.0) n = MeshPoint{-n.x, -n.y, -n.z};
  MeshPoint c{q.x + r * dx, q.y + r * dy, 0.0};
  c.z = P.z - ((c.y - P.y) * n.y + (c.x - P.x) * n.x) / n.z;
  *contact = c;
  *height = c.z - zp;
  *code = kContactInside;
}

void VertexContactZ(int* code, double* height, const MeshPoint& q, MeshPoint* contact, const MeshPoint& V) {
  const double d = PlanLength(V.x - q.x, V.y - q.y);
  if (d <= MeshMachining().ActiveProfile.MaxR) {
    *code = kContactInside;
    *height = V.z - ProfileZAtRadius(d);
    *contact = V;
    return;
  }
  *code = kContactNone;
  *height = q.z;
}

void EdgeContactZ(int* code, double* height, const MeshPoint& q, MeshPoint* contact, MeshPoint A, MeshPoint B) {
  const MachiningState& s = MeshMachining();
  const double maxR = s.ActiveProfile.MaxR, acc = s.Accuracy;
  *code = kContactNone;
  *height = q.z;
  EdgeView e{q, A, B, 0.0, 0.0, 0.0};
  double u = 0.0;
  if (!EdgeFoot(e, maxR, acc, &u)) return;
  // The rim shift moves the edge sideways only: its length is A-B's.
  const double tolT = 0.1 * acc / std::sqrt(e.ex * e.ex + e.ey * e.ey + e.ez * e.ez);
  // Step 3: the part of the line inside the cutter's circle.
  const double h2 = e.ex * e.ex + e.ey * e.ey;
  const double ax = e.A.x - q.x, ay = e.A.y - q.y;
  const double disc = (maxR * maxR - (ax * ax + ay * ay)) / h2 + u * u;
  if (disc < 0.0) return;
  const double root = std::sqrt(disc);
  const double t0 = std::fmax(-u - root, 0.0), t1 = std::fmin(root - u, 1.0);
  if (t0 > t1) return;
  double t = 0.5 * (t0 + t1);
  const bool shortInterval = std::fabs(t1 - t) < tolT;
  if (!shortInterval) {
    // Step 5: a maximum inside needs F rising at t0 and falling at t1.
    double F0 = 0.0, F1 = 0.0;
    const double s0 = e.Slope(t0, &F0), s1 = e.Slope(t1, &F1);
    if (s0 < -kSlopeEps || s0 * s1 > 0.0) return;
    t = BracketMaximum(e, t0, t1, s0, s1, F0, F1, tolT, 0.1 * acc, s.ActiveProfile.NodeCount == 2);
  }
  // Step 7 (and the direct evaluation of a short interval).
  const MeshPoint c = e.At(t);
  const double d = e.Distance(c);
  if (shortInterval ? d > maxR : d >= maxR + kTinyLength) return;
  *height = c.z - ProfileZAtRadius(d);
  *contact = c;
  *code = kContactInside;
}

void TriangleContactZ(int* code, double* height, MeshPoint& q, MeshPoint* contact, const MeshPoint& n,
                      const MeshPoint* V, int k) {
  TriangleContactAbove(code, height, q, contact, n, V, k, -HUGE_VAL);
}

void TriangleContactAbove(int* code, double* height, MeshPoint& q, MeshPoint* contact, const MeshPoint& n,
                          const MeshPoint* V, int k, double floor) {
  q.z = V[0].z;
  int faceCode = kContactNone;
  double faceHeight = 0.0;
  MeshPoint faceContact{0.0, 0.0, 0.0};
  FaceContactZ(&faceCode, &faceHeight, q, &faceContact, V[0], n);
  if (faceCode == kContactInside) {
    const int inside = PointInPolygon2D(faceContact.x, faceContact.y, V, k);
    if (inside >= 0) {
      *code = inside;
      *height = faceHeight;
      *contact = faceContact;
      return;
    }
  }
  double best = kNoneFound;
  MeshPoint bestContact{0.0, 0.0, 0.0};
  auto consider = [&](int c, double h, const MeshPoint& p) {
    if (c >= 0 && h > best) {
      best = h;
      bestContact = p;
    }
  };
  const bool prune = floor > -HUGE_VAL;
  const double margin = prune ? RimShiftMargin(MeshMachining()) : 0.0;
  for (int i = 0; i < k; ++i) {
    const MeshPoint& A = V[i];
    const MeshPoint& B = V[i + 1 < k ? i + 1 : 0];
    // No point of the edge lies higher than its higher end nor nearer the
    // axis than its plan distance (less the rim shift): an edge that
    // cannot beat the best so far is not searched.
    if (prune) {
      const double nearest = std::fmax(SegmentPlanDistance(q, A, B) - margin, 0.0);
      const double bound = std::fmax(A.z, B.z) - ProfileZAtRadius(nearest);
      if (bound <= std::fmax(floor, best)) continue;
    }
    int c = kContactNone;
    double h = 0.0;
    MeshPoint p{0.0, 0.0, 0.0};
    EdgeContactZ(&c, &h, q, &p, A, B);
    consider(c, h, p);
  }
  for (int i = 0; i < k; ++i) {
    int c = kContactNone;
    double h = 0.0;
    MeshPoint p{0.0, 0.0, 0.0};
    VertexContactZ(&c, &h, q, &p, V[i]);
    consider(c, h, p);
  }
  if (best == kNoneFound) {
    *code = kContactNone;
    *height = q.z;
    return;
  }
  *code = kContactBoundary;
  *height = best;
  *contact = bestContact;
}

double SegmentPlanDistance(const MeshPoint& q, const MeshPoint& A, const MeshPoint& B) {
  const double ex = B.x - A.x, ey = B.y - A.y, ax = q.x - A.x, ay = q.y - A.y;
  const double len2 = ex * ex + ey * ey;
  double t = len2 > 0.0 ? (ax * ex + ay * ey) / len2 : 0.0;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  return PlanLength(ax - t * ex, ay - t * ey);
}

bool ProfileRisesOutwards(const CutterProfile& p) {
  if (p.NodeCount < 2) return false;
  for (int k = 0; k + 1 < p.NodeCount; ++k) {
    if (p.NodeR[k + 1] < p.NodeR[k] || p.NodeZ[k + 1] < p.NodeZ[k]) return false;
    // An arc rises outwards where its normal points away from the axis.
    // (An arc that starts level has a sine of 0 up to rounding.)
    if (p.SegRho[k] <= kArcLimit && (p.SinStart[k] < -1e-9 || p.SinEnd[k] < -1e-9)) return false;
  }
  return true;
}

}  // namespace zor::mesh
