// Bisector pieces between the current site and one obstacle (a segment or
// a reflex vertex), in the site's parameters, limited to where the
// obstacle's nearest point is the one used, to the site domain and to the
// reach; each is merged into the site's cell.
#include <cmath>

#include "lib2d/machining/engraving_cells.h"

namespace zor2d {

namespace {

// Computes, for the line or corner held in the shared cell state, the curve of points equally far
// from it and from one obstacle. The bisector functions work in the site's own coordinates: a line
// site gives a height over u from 0 to 1, a corner site a distance over an angle. They drop
// obstacles that face away or lie beyond the reach, then clip the curve and hand it to
// InsertCellPiece. That call can shrink the reach, so the site must be set up first, and earlier
// obstacles can cause later ones to be dropped.
constexpr double kEps = 1.1920929e-7;
constexpr double kPi = 3.141592653589793, kHalfPi = 1.570796326794897, kTwoPi = 6.283185307179586;

CellSite& S() { return cell_state(); }

void Local(double x, double y, double* u, double* v) {
  *u = x, *v = y;
  SiteToLocal(u, v);
}

// -1 below the domain, +1 above it, 0 inside.
int Cls(double t) { return t < S().dom0 ? -1 : t > S().dom1 ? 1 : 0; }

CellPiece Piece(int kind, double c1, double c2, double c3) {
  CellPiece p{};
  p.kind = kind, p.c1 = c1, p.c2 = c2, p.c3 = c3;
  return p;
}

// Inserts p (not linear) over [t0, t1] with its values there; 1.
int InsertOver(CellPiece p, double t0, double t1) {
  p.t0 = t0, p.t1 = t1;
  p.v0 = CellPieceValue(&p, t0);
  p.v1 = CellPieceValue(&p, t1);
  InsertCellPiece(&p);
  return 1;
}

// A piece over [d0, d1] (ordered) clipped to the domain; 0 when it lies
// wholly outside on one side.
int InsertClipped(const CellPiece& p, double d0, double d1) {
  const int k0 = Cls(d0), k1 = Cls(d1);
  if (k0 == k1 && k0 != 0) return 0;
  return InsertOver(p, k0 < 0 ? S().dom0 : d0, k1 > 0 ? S().dom1 : d1);
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

int LineLineBisector(double px, double py, double qx, double qy) {
  const CellSite& s = S();
  double up, vp, uq, vq;
  Local(px, py, &up, &vp);
  Local(qx, qy, &uq, &vq);
  const double L = s.scale, ru = s.reachU;
  if (vp <= kEps && vq <= kEps) return 0;
  // A bisector point at height h has its obstacle point at most 2h above the site. CloseCellPieces
  // keeps the reach at 2.1 times the cell's greatest height or more, so obstacles dropped here
  // could not lower a closed cell.
  if (vp * L > s.reach && vq * L > s.reach) return 0;
  if (up > ru + 1 && uq > ru + 1) return 0;
  if (up < -ru && uq < -ru) return 0;
  const double du = uq - up, dv = vq - vp;
  double e0u, e0v, e1u, e1v, A;
  if (std::fabs(dv) < kEps) {
    // An obstacle running in the same direction as the site turns its left side away from it; only
    // an opposite run gives the flat bisector at half height.
    if (du > 0) return 0;
    A = 0;
    e0u = up, e0v = vp / 2, e1u = uq, e1v = vp / 2;
  } else {
    const double B = up - du * vp / dv;
    // B is where the obstacle's line crosses v = 0. In both cases the whole site lies to the right
    // of the obstacle, which is its far side.
    if ((dv > 0 && B < 0) || (dv < 0 && B > 1)) return 0;
    const double len = std::sqrt(du * du + dv * dv), C = dv / len, c = du / len - 1;
    if (std::fabs(c) < kEps) return 0;
    // The bisector is v = A (u - B). For p = (1, 0) and q = (1, 1), C = 1, c = -1 and B = 1, so A
    // = -1 and v = 1 - u.
    A = C / c;
    if (-B * A < kEps && A - B * A < kEps) return 0;
    const double F = C * dv + c * du;
    const double G0 = (C * (B - up) + c * vp) / F, G1 = (C * (B - uq) + c * vq) / F;
    // The normals through p and q bound the stretch whose nearest point is on the segment. In the
    // example above, G0 = 0 and G1 = -1 give u = 1 and u = 0.
    e0u = up + G0 * dv, e0v = vp - G0 * du;
    e1u = uq + G1 * dv, e1v = vq - G1 * du;
  }
  (void)e0v, (void)e1v;
  if (std::fabs(e0u - e1u) < kEps) return 0;
  const double lo = std::fmin(e0u, e1u), hi = std::fmax(e0u, e1u);
  const double base = std::fabs(dv) < kEps ? vp / 2 : A * (0 - (up - du * vp / dv));
  // v = A u + base
  CellPiece p = Piece(kCellLinear, A, 0, 0);
  const int k0 = Cls(lo), k1 = Cls(hi);
  if (k0 == k1 && k0 != 0) return 0;
  const double t0 = k0 < 0 ? 0.0 : lo, t1 = k1 > 0 ? 1.0 : hi;
  p.t0 = t0, p.t1 = t1;
  // CellPieceValue reads a linear piece from its stored t0 and v0, so InsertOver, which asks it
  // for v0, cannot be used here.
  p.v0 = A * t0 + base, p.v1 = A * t1 + base;
  InsertCellPiece(&p);
  return 1;
}

int LineVertexBisector(double wx, double wy, double ax, double ay, double cx, double cy) {
  const CellSite& s = S();
  const double inx = wx - ax, iny = wy - ay, outx = cx - wx, outy = cy - wy;
  const double lin = std::hypot(inx, iny), lout = std::hypot(outx, outy);
  // Only a right turn at w passes; zero-length edges and straight or left turns have no parabola
  // of their own.
  if (lin < kEps || lout < kEps || Cross(inx, iny, outx, outy) > -kEps * lin * lout) return 0;
  double K, H, ua, va, uc, vc;
  Local(wx, wy, &K, &H);
  if (H <= kEps || H * s.scale > s.reach || K > s.reachU + 1 || K < -s.reachU) return 0;
  Local(ax, ay, &ua, &va);
  Local(cx, cy, &uc, &vc);
  // Solves (u - K)^2 + (v - H)^2 = v^2 for v. With K = 0.5 and H = 1 this is 0.5 u^2 - 0.5 u +
  // 0.625, lowest at u = K with v = H / 2.
  const double P = 0.5 / H, Q = -K / H, O = (K * K + H * H) * P;
  const CellPiece par = Piece(kCellQuadratic, P, Q, O);
  const double du = K - ua, dv = H - va, du2 = uc - K, dv2 = vc - H;
  bool awayIn, awayOut;
  if (std::fabs(dv) > kEps) {
    const double b = ua - du * va / dv;
    awayIn = (dv > 0 && b < 0) || (dv < 0 && b >= 1);
  } else {
    awayIn = du >= 0;
  }
  if (std::fabs(dv2) > kEps) {
    const double N = K - du2 * H / dv2;
    awayOut = (dv2 > 0 && N < 0) || (dv2 < 0 && N > 1);
  } else {
    awayOut = du2 > 0;
  }
  if (awayIn && awayOut) return 0;
  // Where each edge's left normal through w meets the parabola.
  auto end = [&](double eu, double ev, double farU, double* out) {
    if (std::fabs(ev) >= kEps) {
      // A step s along the normal must satisfy s len = H + s eu, so s = H / Z. For K = 0.5, H = 1
      // and an edge (0, -1), the result is u = 1.5.
      const double len = std::hypot(eu, ev), Z = len - eu;
      if (std::fabs(Z) < 1e-15 / len) return false;
      *out = K + (-H / Z) * ev;
      return true;
    }
    *out = eu >= 0 ? farU : K;
    return true;
  };
  double e0, e1;
  if (!end(du, dv, -1.0, &e0) || !end(du2, dv2, 2.0, &e1)) return 0;
  if (std::fabs(e0 - e1) < kEps) return 0;
  const double d0 = std::fmin(e0, e1), d1 = std::fmax(e0, e1);
  const int k0 = Cls(d0), k1 = Cls(d1);
  // With both neighbours no higher than w, the edges hide the middle of the parabola, so the parts
  // outside d0 to d1 are kept instead of the part between.
  const bool peak = va - H < kEps && vc - H < kEps;
  if (k0 == k1 && k0 != 0) return peak ? InsertOver(par, 0, 1) : 0;
  if (k0 != 0 && k1 != 0) return peak ? 0 : InsertOver(par, 0, 1);
  if (!peak) return InsertClipped(par, d0, d1);
  int n = 0;
  if (k0 == 0 && d0 > kEps) n += InsertOver(par, 0, d0);
  if (k1 == 0 && d1 < 1 - kEps) n += InsertOver(par, d1, 1);
  return n;
}

int PointFacesCorner(double x, double y, double d) {
  const CellSite& s = S();
  if (d < kEps) return 1;
  const double px = (x - s.x0) / d, py = (y - s.y0) / d;
  // For unit a and b, the product is positive when p points into the smaller arc between -a and b.
  // With a = (1, 0) and b = (0, 1), the direction (-0.707, 0.707) gives about 0.41 and is refused.
  const double v = Cross(px + s.ax, py + s.ay, s.bx - px, s.by - py) * Cross(s.bx, s.by, s.ax, s.ay);
  return v > kEps ? 0 : 1;
}

int CornerLineBisector(double px, double py, double qx, double qy) {
  const CellSite& s = S();
  const double ex = qx - px, ey = qy - py, l2 = ex * ex + ey * ey;
  if (l2 < kEps * kEps) return 0;
  const double t = ((s.x0 - px) * ex + (s.y0 - py) * ey) / l2;
  const double Fx = px + t * ex, Fy = py + t * ey;
  // F is the foot of the perpendicular from the corner; the corner must lie strictly to the left
  // of p to q.
  if (Cross(ex, ey, Fx - s.x0, Fy - s.y0) > -kEps) return 0;
  if (!PointFacesCorner(px, py, std::hypot(px - s.x0, py - s.y0)) &&
      !PointFacesCorner(qx, qy, std::hypot(qx - s.x0, qy - s.y0)))
    return 0;
  double phi, d;
  Local(Fx, Fy, &phi, &d);
  if (d > s.reach) return 0;
  const double fx = Fx - s.x0, fy = Fy - s.y0;
  auto param = [&](double x, double y) {
    const double vx = x - s.x0, vy = y - s.y0;
    const double alpha = std::atan2(Cross(fx, fy, vx, vy), fx * vx + fy * vy);
    // The bisector point nearest to an obstacle point at angle alpha from the foot lies at twice
    // that angle. With d = 1 and an end 1 beside the foot, alpha is 45 degrees and the bisector
    // point is at 90 degrees, 1 from both.
    return phi + 2 * alpha;
  };
  double th[2] = {param(px, py), param(qx, qy)};
  // Both angles shift together, so that the interval between them keeps its width.
  if (th[0] > kTwoPi || th[1] > kTwoPi) th[0] -= kTwoPi, th[1] -= kTwoPi;
  for (double& a : th)
    if (a < s.span - kTwoPi) a += kTwoPi;
  if (std::fabs(th[0] - th[1]) < kEps) return 0;
  const double K = std::fmin(th[0], th[1]), J = std::fmax(th[0], th[1]);
  const CellPiece par = Piece(kCellPolarConic, phi, 1.0, d);
  // The direction away from the foot inside the corner, with p and q on
  // both sides of the foot's direction: the bisector leaves the domain in
  // the middle and comes back.
  double opp = phi + kPi;
  if (opp > kTwoPi) opp -= kTwoPi;
  const bool oppInside = opp > kEps && opp < s.span - kEps;
  const bool sides = Cross(fx, fy, px - s.x0, py - s.y0) * Cross(fx, fy, qx - s.x0, qy - s.y0) < 0;
  if (oppInside && sides && Cls(K) == 0 && Cls(J) == 0) {
    int n = 0;
    if (K > kEps) n += InsertOver(par, 0, K);
    if (J < s.span - kEps) n += InsertOver(par, J, s.span);
    return n;
  }
  return InsertClipped(par, K, J);
}

int CornerVertexBisector(double wx, double wy, double ax, double ay, double cx, double cy) {
  const CellSite& s = S();
  if (Cross(cx - wx, cy - wy, ax - wx, ay - wy) >= -2.220446049250313e-16) return 0;
  double thw, d;
  Local(wx, wy, &thw, &d);
  if (d < kEps || d > s.reach) return 0;
  // The bisector exists only within a quarter turn of thw. Here that range starts past the span
  // and ends before a full turn, so it misses the corner.
  if (thw > s.span + kHalfPi - kEps && thw < 4.712389099593979) return 0;
  if (!PointFacesCorner(wx, wy, d)) return 0;
  const double Sx = s.x0 - wx, Sy = s.y0 - wy;
  const double lS = std::hypot(Sx, Sy), lA = std::hypot(ax - wx, ay - wy), lC = std::hypot(cx - wx, cy - wy);
  if (lA < kEps || lC < kEps) return 0;
  const double sux = Sx / lS, suy = Sy / lS;
  const double aux = (ax - wx) / lA, auy = (ay - wy) / lA, cux = (cx - wx) / lC, cuy = (cy - wy) / lC;
  const double sA = Cross(sux, suy, aux, auy), sC = Cross(sux, suy, cux, cuy);
  if (sA < kEps && sC > -kEps) return 0;
  double a0, a1;
  if (sA <= kEps) {
    a0 = thw - kHalfPi;
  } else {
    const double phiA = std::atan2(sA, sux * aux + suy * auy);
    // Corner, w and the bisector point form an isosceles triangle, so the normal's angle at w
    // reappears, mirrored, at the corner. For phiA = 135 degrees the end is thw - 45 degrees.
    a0 = thw - (phiA - kHalfPi);
  }
  if (sC >= -kEps) {
    a1 = thw + kHalfPi;
  } else {
    const double phiC = std::atan2(sC, sux * cux + suy * cuy);
    a1 = thw - (phiC + kHalfPi);
  }
  if (a0 > kTwoPi || a1 > kTwoPi) a0 -= kTwoPi, a1 -= kTwoPi;
  if (std::fabs(a0 - a1) < kEps) return 0;
  // The perpendicular bisector of corner and w: distance (d / 2) / cos(theta - thw), smallest at
  // thw.
  const CellPiece line = Piece(kCellPolarLine, thw, 0, d / 2);
  return InsertClipped(line, std::fmin(a0, a1), std::fmax(a0, a1));
}

}  // namespace zor2d
