// Joins at the outer corners of an offset: an arc about the corner point, a
// sharp corner where the offset tangents meet, a chamfer across it, or a
// fillet of a given radius.
#include <cmath>

#include "contour/chain_edit.h"
#include "contour/offset_stages.h"
#include "geom_util.h"

using namespace cgeom;

// Closes the gap between the end of one offset piece and the start of the next with a short chain
// of elements around a source corner. The gap ends and tangents come from gOffsetIICorner and the
// settings from gOffsetII, so both must be filled before the call. The meeting point of the two
// tangents is found first, then a shape is chosen from the turn angle or from length limits, and
// last the chain is built from gap end to gap start. A gap below tolerance returns 0 with a null
// chain, a failed build frees its elements and returns 1, and otherwise the caller receives the
// chain.
int OffsetIICornerJoin(const BCntElement* corner, BCntElement** chain) {
  const auto& S = gOffsetII;
  const auto& K = gOffsetIICorner;
  const double ta = T().tolAccuracy, tf = T().tolFar;
  *chain = nullptr;
  const double Qx = K.prevEndX, Qy = K.prevEndY, Px = K.startX, Py = K.startY;
  const double tQx = K.prevTanX, tQy = K.prevTanY, tPx = K.startTanX, tPy = K.startTanY;
  const double g = Dist(Qx, Qy, Px, Py);
  if (g < ta) return 0;
  const double cx = corner->x, cy = corner->y;
  const double dP = Dist(Px, Py, cx, cy);
  const double E = std::fmax(g, 100.0);
  const double Q2x = Qx + E * tQx, Q2y = Qy + E * tQy;
  const double P2x = Px + E * tPx, P2y = Py + E * tPy;
  double Xx, Xy;
  if (std::fabs(Q2x - Qx) < ta) {
    Xx = Q2x;
  } else if (std::fabs(P2x - Px) < ta) {
    Xx = P2x;
  } else {
    // The denominator is zero for parallel tangent lines, which have no meeting point, so the
    // middle of the gap stands in.
    double den = (Q2y - Qy) * (Px - P2x) - (P2y - Py) * (Qx - Q2x);
    Xx = den != 0 ? ((Qx * Q2y - Qy * Q2x) * (Px - P2x) - (Px * P2y - Py * P2x) * (Qx - Q2x)) / den
                  : 0.5 * (Qx + Px);
  }
  if (std::fabs(Q2y - Qy) < ta) {
    Xy = Q2y;
  } else if (std::fabs(P2y - Py) < ta) {
    Xy = P2y;
  } else if (std::fabs(P2x - Px) < std::fabs(Q2x - Qx)) {
    Xy = Qy + (Xx - Qx) * (Q2y - Qy) / (Q2x - Qx);
  } else {
    Xy = Py + (Xx - Px) * (P2y - Py) / (P2x - Px);
  }
  const double cr = Cross(tQx, tQy, tPx, tPy), dt = Dot(tQx, tQy, tPx, tPy);
  double theta = std::atan2(cr, dt);
  if (std::fabs(cr) < ta) theta = dt < 0 ? kPi : 0.0;
  // Below about one degree of turn the line intersection is ill-conditioned, so the meeting point
  // is rebuilt from the gap's midpoint. With the midpoint 10 from the corner and a gap of 0.1, it
  // lies 10 + 0.0025 / 10 = 10.00025 out.
  if (std::fabs(theta) < 0.0175 && S.distanceMode == 0) {
    double Mx = 0.5 * (Qx + Px), My = 0.5 * (Qy + Py);
    double h2 = g * g / 4, m = Dist(Mx, My, cx, cy);
    if (m > ta) {
      double f = (m + h2 / m) / m;
      Xx = cx + (Mx - cx) * f;
      Xy = cy + (My - cy) * f;
    }
  }
  enum Shape { kArc, kSharp, kChamfer, kFillet } shape = kArc;
  double Q3x = 0, Q3y = 0, P3x = 0, P3y = 0, Cfx = 0, Cfy = 0, rho = 0;
  const double dX = Dist(Xx, Xy, cx, cy);
  const double e = dX - std::cos(theta / 2) * dP;
  if (S.cornerFlags == 0) {
    // The angle left between the pieces is a, so a right-angle turn gives 90 degrees. As theta is
    // signed, a turn the other way also takes the arc.
    double a = kPi - theta;
    if (theta < tf || a < S.cornerAngleMin) {
      shape = kArc;
    } else if (S.cornerAngleMax < S.cornerAngleMin || a > S.cornerAngleMax) {
      shape = kSharp;
    } else if (e < tf) {
      shape = kSharp;
    } else {
      // This k puts the chamfer at distance dP from the corner, touching the arc it replaces. For
      // a right-angle turn with dP = 1, dX is 1.414, e is 0.707 and k is 0.586.
      double k = (dX - dP) / e;
      shape = kChamfer;
      Q3x = Xx + (Qx - Xx) * k;
      Q3y = Xy + (Qy - Xy) * k;
      P3x = Xx + (Px - Xx) * k;
      P3y = Xy + (Py - Xy) * k;
    }
  } else {
    // With flags set, the two angle fields act as factors of stepLength: one gives the fillet
    // radius, the other how far the join may reach beyond dP.
    const double rf = S.stepLength * S.cornerAngleMin;
    const double G = dP + S.stepLength * S.cornerAngleMax;
    const double t = dX - G;
    if (t < tf) {
      shape = kSharp;
    } else {
      shape = kChamfer;
      double k = e != 0 ? t / e : 0;
      Q3x = Xx + (Qx - Xx) * k;
      Q3y = Xy + (Qy - Xy) * k;
      P3x = Xx + (Px - Xx) * k;
      P3y = Xy + (Py - Xy) * k;
      if (S.cornerFlags & 2) {
        if (std::fabs(dP - rf) < S.accuracy) {
          shape = kArc;
        } else {
          shape = kFillet;
          rho = rf;
          // Scaling the corner arc about the tangents' meeting point by rf / dP keeps it touching
          // both tangents.
          Cfx = Xx - (Xx - cx) * rf / dP;
          Cfy = Xy - (Xy - cy) * rf / dP;
          Q3x = Xx - (Xx - Qx) * rf / dP;
          Q3y = Xy - (Xy - Qy) * rf / dP;
          P3x = Xx - (Xx - Px) * rf / dP;
          P3y = Xy - (Xy - Py) * rf / dP;
          if (!(Dist(cx, cy, Cfx, Cfy) + rf < tf + G) && dX - dP > 0 && dX > 0) {
            // A fillet reaching past G gets the radius whose outermost point lies just at G. With
            // dP = 1, dX = 1.414 and G = 1.2, rho is about 0.517 and its centre lies 0.683 from
            // the corner.
            rho = t * dP / (dX - dP);
            double w = rho + dX - G;
            Cfx = Xx - (Xx - cx) * w / dX;
            Cfy = Xy - (Xy - cy) * w / dX;
            Q3x = Xx - (Xx - Qx) * w / dX;
            Q3y = Xy - (Xy - Qy) * w / dX;
            P3x = Xx - (Xx - Px) * w / dX;
            P3y = Xy - (Xy - Py) * w / dX;
          }
          if (rho <= 0) shape = kChamfer;  // a fillet that cannot exist stays a chamfer
        }
      }
    }
  }
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  int fail = 0;
  auto add = [&](int arc, double x, double y, double ccx, double ccy, double r) {
    // After one failure the later calls do nothing, so the builder checks fail just once, at the
    // end.
    if (fail) return;
    fail = AddBCntElement(&cur, corner->id, corner->kind, arc, x, y, corner->z, ccx, ccy, r, 0,
                          0, 0, 0);
    if (!first) first = cur;
  };
  add(0, Qx, Qy, 0, 0, 0);
  switch (shape) {
    case kArc: add(1, Px, Py, cx, cy, dP); break;
    case kSharp:
      add(0, Xx, Xy, 0, 0, 0);
      add(0, Px, Py, 0, 0, 0);
      break;
    case kChamfer:
      add(0, Q3x, Q3y, 0, 0, 0);
      add(0, P3x, P3y, 0, 0, 0);
      add(0, Px, Py, 0, 0, 0);
      break;
    case kFillet:
      add(0, Q3x, Q3y, 0, 0, 0);
      add(1, P3x, P3y, Cfx, Cfy, rho);
      add(0, Px, Py, 0, 0, 0);
      break;
  }
  if (fail) {
    FreeBCntElements(&first);
    return 1;
  }
  NormalizeElements(first);
  for (BCntElement* el = first; el; el = el->next) el->codeIn = corner->codeIn;
  *chain = first;
  return 0;
}

// The join reads its settings from gOffsetII and gOffsetIICorner, so the values passed here for
// distance, angles and flags do not alter the result.
int OffsetIIArcCorner(const BCntElement* before, const BCntElement* corner,
                      const BCntElement* after, double D, double cornerAngleMin,
                      double cornerAngleMax, double accuracy, int side, int cornerFlags,
                      BCntElement** chain) {
  (void)before;
  (void)after;
  (void)D;
  (void)cornerAngleMin;
  (void)cornerAngleMax;
  (void)accuracy;
  (void)side;
  (void)cornerFlags;
  return OffsetIICornerJoin(corner, chain);
}
