// Joins at the outer corners of an offset: an arc about the corner point, a
// sharp corner where the offset tangents meet, a chamfer across it, or a
// fillet of a given radius.
#include <cmath>
#include <initializer_list>
#include <utility>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "crossings.h"
#include "contour/element_distance.h"
#include "contour/primitives.h"
#include "offset_stages.h"
#include "geom_util.h"
#include "offset_curve.h"

using namespace cgeom;

namespace {

// Where the lines of the offset tangents meet: through Q (the end of the
// element before the corner) along tQ and through P (the start of the one
// after it) along tP, with g the gap between Q and P; the middle of the gap
// where the lines are parallel.
void TangentLinesMeet(double Qx, double Qy, double tQx, double tQy, double Px, double Py,
                      double tPx, double tPy, double g, double* X, double* Y) {
  const double ta = T().tolAccuracy;
  const double E = std::fmax(g, 100.0);
  const double Q2x = Qx + E * tQx, Q2y = Qy + E * tQy;
  const double P2x = Px + E * tPx, P2y = Py + E * tPy;
  double Xx, Xy;
  if (std::fabs(Q2x - Qx) < ta) {
    Xx = Q2x;
  } else if (std::fabs(P2x - Px) < ta) {
    Xx = P2x;
  } else {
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
  *X = Xx;
  *Y = Xy;
}

// One element of a join: a line (arc 0) or an arc about (cx, cy) of radius
// r, ending at (x, y).
struct JoinStep {
  int arc;
  double x, y, cx, cy, r;
};

// The join as a chain of elements of the corner's identity, kind, height
// and entry code, from (Qx, Qy) through the steps: 0, or 1 when memory ran
// out (nothing kept).
int JoinChain(const BCntElement* corner, double Qx, double Qy, std::initializer_list<JoinStep> steps,
              BCntElement** chain) {
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  int fail = 0;
  auto add = [&](const JoinStep& s) {
    if (fail) return;
    fail = AddBCntElement(&cur, corner->id, corner->kind, s.arc, s.x, s.y, corner->z, s.cx, s.cy, s.r, 0,
                          0, 0, 0);
    if (!first) first = cur;
  };
  add({0, Qx, Qy, 0, 0, 0});
  for (const JoinStep& s : steps) add(s);
  if (fail) {
    FreeBCntElements(&first);
    return 1;
  }
  NormalizeElements(first);
  for (BCntElement* el = first; el; el = el->next) el->codeIn = corner->codeIn;
  *chain = first;
  return 0;
}

}  // namespace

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
  double Xx, Xy;
  TangentLinesMeet(Qx, Qy, tQx, tQy, Px, Py, tPx, tPy, g, &Xx, &Xy);
  const double cr = Cross(tQx, tQy, tPx, tPy), dt = Dot(tQx, tQy, tPx, tPy);
  double theta = std::atan2(cr, dt);
  if (std::fabs(cr) < ta) theta = dt < 0 ? kPi : 0.0;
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
  // The meeting point of the tangents lies ahead of Q and behind P; when it
  // does not (offset tangents turned away by arcs), only the arc joins.
  const bool ahead = Dot(Xx - Qx, Xy - Qy, tQx, tQy) > -ta && Dot(Px - Xx, Py - Xy, tPx, tPy) > -ta;
  double Q3x = 0, Q3y = 0, P3x = 0, P3y = 0, Cfx = 0, Cfy = 0, rho = 0;
  const double dX = Dist(Xx, Xy, cx, cy);
  const double e = dX - std::cos(theta / 2) * dP;
  if (S.cornerFlags == 0) {
    double a = kPi - theta;
    if (theta < tf || a < S.cornerAngleMin || !ahead) {
      shape = kArc;
    } else if (S.cornerAngleMax < S.cornerAngleMin || a > S.cornerAngleMax) {
      shape = kSharp;
    } else if (e < tf) {
      shape = kSharp;
    } else {
      double k = (dX - dP) / e;
      shape = kChamfer;
      Q3x = Xx + (Qx - Xx) * k;
      Q3y = Xy + (Qy - Xy) * k;
      P3x = Xx + (Px - Xx) * k;
      P3y = Xy + (Py - Xy) * k;
    }
  } else {
    const double rf = S.stepLength * S.cornerAngleMin;
    const double G = dP + S.stepLength * S.cornerAngleMax;
    const double t = dX - G;
    if (!ahead) {
      shape = kArc;
    } else if (t < tf) {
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
          // centre and tangent points, moved from X towards the corner and
          // towards Q and P by the fraction f
          auto place = [&](double f) {
            Cfx = Xx - (Xx - cx) * f;
            Cfy = Xy - (Xy - cy) * f;
            Q3x = Xx - (Xx - Qx) * f;
            Q3y = Xy - (Xy - Qy) * f;
            P3x = Xx - (Xx - Px) * f;
            P3y = Xy - (Xy - Py) * f;
          };
          rho = rf;
          place(rf / dP);
          if (!(Dist(cx, cy, Cfx, Cfy) + rf < tf + G) && dX - dP > 0 && dX > 0) {
            rho = t * dP / (dX - dP);
            place((rho + dX - G) / dX);
          }
          if (rho <= 0) shape = kChamfer;  // a fillet that cannot exist stays a chamfer
        }
      }
    }
  }
  switch (shape) {
    case kArc: return JoinChain(corner, Qx, Qy, {{1, Px, Py, cx, cy, dP}}, chain);
    case kSharp: return JoinChain(corner, Qx, Qy, {{0, Xx, Xy, 0, 0, 0}, {0, Px, Py, 0, 0, 0}}, chain);
    case kChamfer:
      return JoinChain(corner, Qx, Qy, {{0, Q3x, Q3y, 0, 0, 0}, {0, P3x, P3y, 0, 0, 0}, {0, Px, Py, 0, 0, 0}},
                       chain);
    case kFillet:
      return JoinChain(corner, Qx, Qy,
                       {{0, Q3x, Q3y, 0, 0, 0}, {1, P3x, P3y, Cfx, Cfy, rho}, {0, Px, Py, 0, 0, 0}}, chain);
  }
  return 0;
}


namespace {

using Ext = OffsetCurve;

// Crossings of two extensions (at most two points).
int CrossExt(const Ext& a, const Ext& b, double* x, double* y) {
  double x2, y2;
  int k;
  if (!a.IsArc() && !b.IsArc())
    k = CrossLines(a.sx, a.sy, a.e.x, a.e.y, b.sx, b.sy, b.e.x, b.e.y, x, y, &x2, &y2);
  else if (!a.IsArc())
    k = CrossLineArc(a.sx, a.sy, a.e.x, a.e.y, b.sx, b.sy, &b.e, x, y, &x2, &y2);
  else if (!b.IsArc())
    k = CrossLineArc(b.sx, b.sy, b.e.x, b.e.y, a.sx, a.sy, &a.e, x, y, &x2, &y2);
  else
    k = CrossArcArc(a.sx, a.sy, &a.e, b.sx, b.sy, &b.e, x, y, &x2, &y2);
  return k >= 1 && k <= 3 ? 1 : 0;
}

void PointOnExt(const Ext& x, double t, double* px, double* py) {
  if (x.IsArc()) {
    PointAlongArc(x.sx, x.sy, &x.e, t, px, py);
  } else {
    double L = Dist(x.sx, x.sy, x.e.x, x.e.y);
    double f = L > 0 ? t / L : 0;
    *px = x.sx + f * (x.e.x - x.sx);
    *py = x.sy + f * (x.e.y - x.sy);
  }
}

// Nearest points of two extensions and their distance.
void NearestOfExts(const Ext& a, const Ext& b, double* ax, double* ay, double* bx, double* by,
                   double* d) {
  double ta = 0, tb = 0;
  if (!a.IsArc() && !b.IsArc())
    LinesDistanceAt(a.sx, a.sy, a.e.x, a.e.y, b.sx, b.sy, b.e.x, b.e.y, &ta, &tb, d);
  else if (!a.IsArc())
    LineArcDistanceAt(a.sx, a.sy, a.e.x, a.e.y, b.sx, b.sy, &b.e, &ta, &tb, d);
  else if (!b.IsArc())
    LineArcDistanceAt(b.sx, b.sy, b.e.x, b.e.y, a.sx, a.sy, &a.e, &tb, &ta, d);
  else
    ArcsDistanceAt(a.sx, a.sy, &a.e, b.sx, b.sy, &b.e, &ta, &tb, d);
  PointOnExt(a, ta, ax, ay);
  PointOnExt(b, tb, bx, by);
}

// Moves an extension by rho to its left (sign +1) or right (sign -1).
bool MoveExt(const Ext& x, double rho, int sign, Ext* out) {
  const double ta = T().tolAccuracy;
  *out = x;
  if (x.IsArc()) {
    if (x.e.radius < ta) return false;
    double r = x.e.radius - sign * x.e.arcDir * rho;
    if (r < ta) return false;
    double f = r / x.e.radius;
    out->sx = x.e.cx + (x.sx - x.e.cx) * f;
    out->sy = x.e.cy + (x.sy - x.e.cy) * f;
    out->e.x = x.e.cx + (x.e.x - x.e.cx) * f;
    out->e.y = x.e.cy + (x.e.y - x.e.cy) * f;
    out->e.radius = r;
    return true;
  }
  double L = Dist(x.sx, x.sy, x.e.x, x.e.y);
  if (L < ta) return false;
  double nx = -(x.e.y - x.sy) / L * sign * rho, ny = (x.e.x - x.sx) / L * sign * rho;
  out->sx += nx;
  out->sy += ny;
  out->e.x += nx;
  out->e.y += ny;
  return true;
}

void TangentPoint(const Ext& x, double cfx, double cfy, double* tx, double* ty) {
  if (x.IsArc()) {
    double d = Dist(cfx, cfy, x.e.cx, x.e.cy);
    double f = d > 0 ? x.e.radius / d : 0;
    *tx = x.e.cx + (cfx - x.e.cx) * f;
    *ty = x.e.cy + (cfy - x.e.cy) * f;
  } else {
    double d;
    ProjectPointOnLine(cfx, cfy, x.sx, x.sy, x.e.x, x.e.y, tx, ty, &d);
  }
}

int Fillet(const Ext& a, const Ext& b, double rho, double* t1x, double* t1y, double* t2x,
           double* t2y, double* cfx, double* cfy) {
  Ext ma, mb;
  if (!MoveExt(a, rho, 1, &ma) || !MoveExt(b, rho, -1, &mb)) return 0;
  if (!CrossExt(ma, mb, cfx, cfy)) return 0;
  TangentPoint(a, *cfx, *cfy, t1x, t1y);
  TangentPoint(b, *cfx, *cfy, t2x, t2y);
  return 1;
}

int PointAtRadius(double px, double py, double rho, const Ext& x, double* qx, double* qy) {
  const double ta = T().tolAccuracy, tn = T().tolFine;
  const double sx = x.sx, sy = x.sy;
  if (!x.IsArc()) {
    const double ex = x.e.x, ey = x.e.y;
    const double L = Dist(sx, sy, ex, ey);
    if (L < ta) {
      if (std::fabs(Dist(px, py, sx, sy) - rho) < ta) {
        *qx = sx;
        *qy = sy;
        return 1;
      }
      return 0;
    }
    double ux = (ex - sx) / L, uy = (ey - sy) / L;
    double wx = px - sx, wy = py - sy;
    double a = Dot(wx, wy, ux, uy), q = std::fabs(Cross(wx, wy, ux, uy));
    if (q > ta + rho) return 0;
    double h = std::fabs(q - rho) < ta ? 0 : q < ta ? rho : std::sqrt(std::fmax(0.0, rho * rho - q * q));
    double t = a - h;
    if (t > -ta) {
      if (std::fabs(t) < ta) t = 0;
      *qx = sx + ux * t;
      *qy = sy + uy * t;
      return 1;
    }
    t = a + h;
    if (t < L + ta) {
      if (std::fabs(t - L) < ta) t = L;
      *qx = sx + ux * t;
      *qy = sy + uy * t;
      return 1;
    }
    return 0;
  }
  const double cx = x.e.cx, cy = x.e.cy, r = x.e.radius;
  const double c = Dist(px, py, cx, cy);
  if (c < ta) {
    if (std::fabs(rho - r) < ta) {
      *qx = sx;
      *qy = sy;
      return 1;
    }
    return 0;
  }
  const double ex = (px - cx) / c, ey = (py - cy) / c;
  if (std::fabs(c - std::fabs(rho + r)) < ta || std::fabs(c - std::fabs(rho - r)) < ta) {
    double X = cx + ex * r, Y = cy + ey * r;
    if (PointOnArc(sx, sy, &x.e, X, Y)) {
      *qx = X;
      *qy = Y;
      return 1;
    }
  }
  if (std::fabs(rho - r) - ta <= c && c <= std::fabs(rho + r) + ta) {
    double k = (c * c + r * r - rho * rho) / (2 * c);
    if (k * k <= r * r - tn) {
      double h = std::sqrt(r * r - k * k);
      double best = -1;
      for (int sgn : {1, -1}) {
        double X = cx + k * ex + sgn * h * -ey, Y = cy + k * ey + sgn * h * ex;
        if (!PointOnArc(sx, sy, &x.e, X, Y)) continue;
        double along = ArcLengthBetween(sx, sy, X, Y, &x.e);
        if (along > best) {
          best = along;
          *qx = X;
          *qy = Y;
        }
      }
      return best >= 0 ? 1 : 0;
    }
  }
  return 0;
}

}  // namespace

int OffsetIIPointAtRadius(double px, double py, double radius, double sx, double sy,
                          const BCntElement* extension, double* x, double* y) {
  Ext e{};
  e.sx = sx;
  e.sy = sy;
  e.e = *extension;
  return PointAtRadius(px, py, radius, e, x, y);
}

int OffsetIIFillet(double s1x, double s1y, const BCntElement* ext1, double s2x, double s2y,
                   const BCntElement* ext2, double radius, double* t1x, double* t1y,
                   double* t2x, double* t2y, double* cfx, double* cfy) {
  Ext a{}, b{};
  a.sx = s1x;
  a.sy = s1y;
  a.e = *ext1;
  b.sx = s2x;
  b.sy = s2y;
  b.e = *ext2;
  return Fillet(a, b, radius, t1x, t1y, t2x, t2y, cfx, cfy);
}

namespace {

// The corner between two offset segments of which at least one is an arc:
// the segments' extensions (an arc extends along its circle), shortened to
// where they come closest, meet or are bridged, and the corner is cut or
// rounded so that it reaches no further than G from the source corner. A
// step that finds no sound geometry falls back to the plain corner join.
struct ArcCorner {
  const BCntElement* before;
  const BCntElement* corner;
  const BCntElement* after;
  double D, accuracy;
  double ta, tf;
  double F, G;
  const BCntElement* inArc;
  const BCntElement* outArc;
  bool inIsArc, outIsArc;
  double px, py;
  double A1x = 0, A1y = 0, B1x = 0, B1y = 0;
  Ext in{}, out{};
  int m1 = 0, m2 = 0;
  double R1 = 0, R2 = 0;
  double N1x = 0, N1y = 0, N2x = 0, N2y = 0, gap = 0;
  double Cfx = 0, Cfy = 0, rho = 0;

  // Step 1: the extensions of the incoming and the outgoing segment from
  // their offset ends A1 and B1; a line runs on far past the corner.
  bool Extensions() {
    if (!inIsArc) {
      double L = Dist(before->x, before->y, px, py);
      if (L < ta) return false;
      double ux = (px - before->x) / L, uy = (py - before->y) / L;
      A1x = px + D * uy;
      A1y = py - D * ux;
      in = LineCurve(A1x, A1y, A1x + 100 * G * ux, A1y + 100 * G * uy);
    } else {
      m1 = inArc->arcDir;
      R1 = m1 * D + inArc->radius;
      if (R1 < ta || inArc->radius <= 0) return false;
      A1x = inArc->cx + (px - inArc->cx) * R1 / inArc->radius;
      A1y = inArc->cy + (py - inArc->cy) * R1 / inArc->radius;
      in = ArcCurve(A1x, A1y, 2 * inArc->cx - A1x, 2 * inArc->cy - A1y, inArc->cx, inArc->cy, R1, m1);
    }
    if (!outIsArc) {
      double L = Dist(px, py, after->x, after->y);
      if (L < ta) return false;
      double vx = (after->x - px) / L, vy = (after->y - py) / L;
      B1x = px + D * vy;
      B1y = py - D * vx;
      out = LineCurve(B1x, B1y, B1x - 100 * G * vx, B1y - 100 * G * vy);
    } else {
      m2 = outArc->arcDir;
      R2 = m2 * D + outArc->radius;
      if (R2 < ta || outArc->radius <= 0) return false;
      B1x = outArc->cx + (px - outArc->cx) * R2 / outArc->radius;
      B1y = outArc->cy + (py - outArc->cy) * R2 / outArc->radius;
      out = ArcCurve(B1x, B1y, 2 * outArc->cx - B1x, 2 * outArc->cy - B1y, outArc->cx,
                       outArc->cy, R2, -m2);
    }
    return true;
  }

  // Step 2: the extensions shortened to the stretch where they come
  // closest, since beyond it they only move apart again.
  bool ShortenExtensions() {
    if (!inIsArc || !outIsArc) {
      const Ext& line = inIsArc ? out : in;
      Ext& lineM = inIsArc ? out : in;
      Ext& arcM = inIsArc ? in : out;
      double tL, tA, d;
      LineArcDistanceAt(line.sx, line.sy, line.e.x, line.e.y, arcM.sx, arcM.sy, &arcM.e, &tL, &tA, &d);
      const double Rarc = arcM.e.radius;
      if (tL < tf || tA < tf || tA > 2 * kPi * Rarc - tf) return false;
      double L = Dist(lineM.sx, lineM.sy, lineM.e.x, lineM.e.y);
      lineM.e.x = lineM.sx + (lineM.e.x - lineM.sx) * tL / L;
      lineM.e.y = lineM.sy + (lineM.e.y - lineM.sy) * tL / L;
      double ax, ay;
      PointAlongArc(arcM.sx, arcM.sy, &arcM.e, tA, &ax, &ay);
      arcM.e.x = ax;
      arcM.e.y = ay;
    } else {
      double d = Dist(in.e.cx, in.e.cy, out.e.cx, out.e.cy);
      if (d < tf) return false;
      double s = in.e.arcDir == out.e.arcDir ? 1 : -1;
      double ix = in.e.cx + (out.e.cx - in.e.cx) * s * R1 / d, iy = in.e.cy + (out.e.cy - in.e.cy) * s * R1 / d;
      double ox = out.e.cx + (in.e.cx - out.e.cx) * s * R2 / d, oy = out.e.cy + (in.e.cy - out.e.cy) * s * R2 / d;
      if (Dist(ix, iy, A1x, A1y) < tf || Dist(ox, oy, B1x, B1y) < tf) return false;
      in.e.x = ix;
      in.e.y = iy;
      out.e.x = ox;
      out.e.y = oy;
    }
    return true;
  }

  // Step 3: where the extensions cross (N1 = N2), or their nearest points
  // N1, N2 when they pass each other at a gap; a gap that leaves the corner
  // within G + F needs no cut.
  bool MeetExtensions() {
    bool crossed;
    {
      EngineToleranceScope fine(kEngineEps, 3 * kEngineEps);
      crossed = CrossExt(in, out, &N1x, &N1y) != 0;
    }
    if (crossed) {
      N2x = N1x;
      N2y = N1y;
    } else {
      NearestOfExts(in, out, &N1x, &N1y, &N2x, &N2y, &gap);
      double dc;
      PointLineDistance(px, py, N1x, N1y, N2x, N2y, &dc);
      if (dc < G + F) return false;
    }
    in.e.x = N1x;
    in.e.y = N1y;
    out.e.x = N2x;
    out.e.y = N2y;
    return true;
  }

  // Step 4: without a fillet the corner is cut by a chord whose middle
  // lies at G; with one, the fillet radius is searched so that the fillet
  // reaches no further than G.
  bool RoundCorner() {
    if (F == 0) {
      double Mx = gap > ta ? 0.5 * (N1x + N2x) : N1x, My = gap > ta ? 0.5 * (N1y + N2y) : N1y;
      double dc = Dist(px, py, Mx, My);
      if (dc < D) return false;
      if (dc >= G) {
        // cut the corner so that the middle of the chord lies at G
        auto start = [&] { return std::fmin(std::fmin(Dist(px, py, N1x, N1y), Dist(px, py, N2x, N2y)), G); };
        double r = start();
        int failures = 0;
        for (int step = 0; step < 200; ++step) {
          double Pax, Pay, Pbx, Pby;
          if (!PointAtRadius(px, py, r, in, &Pax, &Pay) || !PointAtRadius(px, py, r, out, &Pbx, &Pby)) {
            r = start();
            if (++failures >= 10) break;
            continue;
          }
          double dm = Dist(px, py, 0.5 * (Pax + Pbx), 0.5 * (Pay + Pby));
          double e = std::fabs(dm - G);
          bool done = e < accuracy;
          if (!done && std::fabs(dm - r) < accuracy && ++failures >= 10) done = true;
          if (done || step == 199) {
            N1x = Pax;
            N1y = Pay;
            N2x = Pbx;
            N2y = Pby;
            break;
          }
          r += dm < G ? e : -e;
        }
      }
    } else {
      double t1x, t1y, t2x, t2y;
      if (Fillet(in, out, F, &t1x, &t1y, &t2x, &t2y, &Cfx, &Cfy)) {
        N1x = t1x;
        N1y = t1y;
        N2x = t2x;
        N2y = t2y;
        rho = F;
      } else {
        Cfx = 0.5 * (N1x + N2x);
        Cfy = 0.5 * (N1y + N2y);
        rho = gap / 2;
      }
      double reach = Dist(Cfx, Cfy, px, py) + rho;
      if (reach >= G + ta) {
        double rlo = D, reachLo = D, rhi = rho, reachHi = reach, r = rho;
        for (int step = 0; step < 10; ++step) {
          if (std::fabs(reachHi - reachLo) < accuracy) break;
          r = rlo + (G - reachLo) * (rhi - rlo) / (reachHi - reachLo);
          if (Fillet(in, out, r, &t1x, &t1y, &t2x, &t2y, &Cfx, &Cfy)) {
            N1x = t1x;
            N1y = t1y;
            N2x = t2x;
            N2y = t2y;
          }
          reach = Dist(Cfx, Cfy, px, py) + r;
          if (std::fabs(reach - G) < accuracy) break;
          if (reach >= G) {
            rhi = r;
            reachHi = reach;
          } else {
            rlo = r;
            reachLo = reach;
          }
        }
        rho = r;
      }
    }
    return true;
  }

  // Step 5: the corner chain A1, N1 (along the incoming curve), the cut or
  // fillet to N2, and B1 (along the outgoing curve). 1 out of memory.
  int EmitChain(int side, BCntElement** chain) {
    BCntElement* cur = nullptr;
    BCntElement* first = nullptr;
    int fail = 0;
    auto add = [&](int arc, double x, double y, double cx, double cy, double r) {
      if (fail) return;
      fail = AddBCntElement(&cur, corner->id, corner->kind, arc, x, y, corner->z, cx, cy, r, 0, 0,
                            0, 0);
      if (!first) first = cur;
    };
    add(0, A1x, A1y, 0, 0, 0);
    if (inIsArc) add(m1, N1x, N1y, inArc->cx, inArc->cy, R1);
    else add(0, N1x, N1y, 0, 0, 0);
    if (Dist(N1x, N1y, N2x, N2y) > ta) {
      if (F > 0 && rho > 0) add(1, N2x, N2y, Cfx, Cfy, rho);
      else add(0, N2x, N2y, 0, 0, 0);
    }
    if (outIsArc) add(m2, B1x, B1y, outArc->cx, outArc->cy, R2);
    else add(0, B1x, B1y, 0, 0, 0);
    if (fail) {
      FreeBCntElements(&first);
      return 1;
    }
    NormalizeElements(first);
    for (BCntElement* e = first; e; e = e->next) e->codeIn = corner->codeIn;
    if (side == 1 && first && first->next) {
      ReverseElements(&first);
      NormalizeElements(first);
    }
    *chain = first;
    return 0;
}
};

}  // namespace

int OffsetIIArcCorner(const BCntElement* before, const BCntElement* corner,
                      const BCntElement* after, double D, double cornerAngleMin,
                      double cornerAngleMax, double accuracy, int side, int cornerFlags,
                      BCntElement** chain) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  *chain = nullptr;
  auto plain = [&] { return OffsetIICornerJoin(corner, chain); };
  if (side == 1) std::swap(before, after);
  if (!before || !after) return plain();
  double F = D * cornerAngleMin;
  if ((cornerFlags & 1) || F < tf) F = 0;
  const double G = (cornerAngleMax + 1) * D;
  if (F > D - tf || G < tf + D) return plain();
  // The arc data of the incoming segment lies in the corner element (in the
  // last element when the corner is the start of a closed chain).
  const BCntElement* inArc = corner->prev ? corner : LastElement(const_cast<BCntElement*>(corner));
  const BCntElement* outArc = after;
  const bool inIsArc = inArc->arcDir != 0, outIsArc = outArc->arcDir != 0;
  if (!inIsArc && !outIsArc) return plain();
  ArcCorner c{before, corner, after, D, accuracy, ta, tf, F, G, inArc, outArc, inIsArc, outIsArc,
              corner->x, corner->y};
  if (!c.Extensions() || !c.ShortenExtensions() || !c.MeetExtensions() || !c.RoundCorner())
    return plain();
  return c.EmitChain(side, chain);
}
