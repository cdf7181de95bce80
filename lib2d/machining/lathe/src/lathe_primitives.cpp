/*
 * Tests how lines, segments and arcs in the plane meet, in two stages. The intersection routines
 * work on unbounded lines and full circles and hand back candidate points; FirstCommonArcPoint and
 * NearestRayArcHit then keep one that lies on the real arcs, through IsPointOnArc and its
 * SignedAngle measurements. No state is kept between calls, so a candidate means something only
 * when the code returned with it reports success.
 */
#include "lathe_primitives.h"

#include <initializer_list>

namespace zor2d::lathe {

int ClassifyLines(Vec2 P1, Vec2 D1, Vec2 P2, Vec2 D2) {
  if (std::fabs(D2.x * D1.y - D2.y * D1.x) >= kTol) return 0;
  return std::fabs((P2.y - P1.y) * D1.x + (P1.x - P2.x) * D1.y) < kTol ? 2 : 1;
}

Vec2 IntersectLines(Vec2 P1, Vec2 D1, Vec2 P2, Vec2 D2, int* code) {
  *code = ClassifyLines(P1, D1, P2, D2);
  if (*code != 0) return {0, 0};
  // Solves cross(P2 + s D2 - P1, D1) = 0 for s. With P1 (0,0), D1 (1,0), P2 (3,4), D2 (0,-2), s is
  // 4 / 2 = 2 and the crossing is (3,0).
  const double s = ((P2.y - P1.y) * D1.x + (P1.x - P2.x) * D1.y) / (D2.x * D1.y - D2.y * D1.x);
  return P2 + s * D2;
}

int IsPointOnSegment(Vec2 X, Vec2 S, Vec2 V) {
  if (std::fabs(V.x) < kTol && std::fabs(V.y) < kTol) return 0;
  // A vertical segment has no usable x extent, so t then comes from y; the test below checks both
  // coordinates, which rejects points off the line.
  const double t = std::fabs(V.x) < kTol ? (X.y - S.y) / V.y : (X.x - S.x) / V.x;
  return std::fabs(X.x - (S.x + V.x * t)) < kTol && std::fabs(X.y - (S.y + V.y * t)) < kTol && t > -2e-6 &&
         t <= 1.000002;
}

double SignedAngle(Vec2 a, Vec2 b) {
  const double la = length(a), lb = length(b);
  if (la == 0 || lb == 0) return 0;
  const double c = dot(a, b) / (la * lb);
  if (c > 1 && c < 1.000002) return 0;
  if (c < -1 && c > -1.000002) return kPi;
  const double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
  // acos gives only the size of the angle; turning a by it and comparing with b tells which way
  // round b lies.
  const Vec2 turned = normalized(rotated(a, theta)) * lb;
  return equal(turned, b) ? theta : -theta;
}

int IsPointOnArc(Vec2 P, const ArcSegment& s) {
  if (equal(s.start, s.end)) return -1;
  double aP = SignedAngle(s.start - s.centre, P - s.centre);
  double aE = SignedAngle(s.start - s.centre, s.end - s.centre);
  // Brings both angles into the arc's own sense of travel. For a counter-clockwise arc of 270
  // degrees the end measures -90 and becomes 270, so a point at -160 becomes 200 and counts as
  // inside.
  for (double* a : {&aP, &aE}) {
    if (s.direction == -1 && *a > 0) *a -= 2 * kPi;
    else if (s.direction != -1 && *a < 0) *a += 2 * kPi;
  }
  return std::fabs(aE) > std::fabs(aP) && std::fabs(length(P - s.centre) - s.radius) < kTol ? 1 : -1;
}

int IntersectLineCircle(Vec2 P, Vec2 D, const ArcSegment& s, Vec2* X1, Vec2* X2) {
  if (equal(D, Vec2(0.0))) return -1;
  const Vec2 w = P - s.centre;
  const double b = dot(w, D), dd = dot(D, D);
  // A quarter of the usual discriminant. P (-5,0), D (2,0) and radius 3 about the origin give 100
  // - 16 * 4 = 36, so t is 1 and 4 and the points are (-3,0) and (3,0).
  const double disc = b * b - (dot(w, w) - s.radius * s.radius) * dd;
  if (disc < 0) return -1;
  const double root = std::sqrt(disc);
  *X1 = P + (-b - root) / dd * D;
  *X2 = P + (-b + root) / dd * D;
  return 0;
}

namespace {

// The tangent point of two circles through the line from the centre of the
// larger one (from) towards the other centre (to).
int TouchingPoint(Vec2 from, Vec2 to, const ArcSegment& circle, Vec2* X1, Vec2* X2) {
  return IntersectLineCircle(from, to - from, circle, X1, X2);
}

// Two circles crossing in two points: the four candidates relative to A's
// centre.
void CrossingCandidates(const ArcSegment& A, const ArcSegment& B, Vec2 (&X)[4]) {
  const double dx = B.centre.x - A.centre.x, dy = B.centre.y - A.centre.y, D = dx * dx + dy * dy;
  const double rA = A.radius, rB = B.radius;
  const auto disc = [&] { return -dx * dx * (D - (rA - rB) * (rA - rB)) * (D - (rA + rB) * (rA + rB)); };
  const auto y_at = [&](double d, double s) { return ((rA * rA - rB * rB + D) * dy + s * std::sqrt(d)) / (2 * D); };
  // Circle A's equation leaves the sign of x open, hence four candidates. Radii 5 with B at (6,0)
  // from A give (3,4), (3,-4), (-3,-4) and (-3,4); only the first two are on both circles, and the
  // arc tests drop the others.
  const auto x_at = [&](double y) { return std::sqrt(std::fmax(0.0, rA * rA - y * y)); };
  const auto clamp = [](double d) { return std::fabs(d) < kTol ? 0.0 : d; };
  const double yPlus = y_at(std::fmax(0.0, clamp(disc())), 1), yMinus = y_at(std::fmax(0.0, clamp(disc())), -1);
  double d4 = disc();
  if (d4 > -kTol && d4 < 0) d4 = 0;
  const double yPlus4 = y_at(std::fmax(0.0, d4), 1);
  X[0] = A.centre + Vec2(x_at(yPlus), yPlus);
  X[1] = A.centre + Vec2(x_at(yMinus), yMinus);
  X[2] = A.centre + Vec2(-x_at(yMinus), yMinus);
  X[3] = A.centre + Vec2(-x_at(yPlus4), yPlus4);
}

}  // namespace

int IntersectCircles(const ArcSegment& A, const ArcSegment& B, Vec2 (&X)[4], int* set) {
  *set = 0;
  const double d = length(B.centre - A.centre), rA = A.radius, rB = B.radius;
  if ((rA + rB) - d < -kTol) return -1;
  if (std::fabs((rA + rB) - d) < kTol) {
    *set = 2;
    // X[0] is the touching point and X[1] the far side of B: radii 3 and 2 at distance 5 give
    // points 3 and 7 from A's centre.
    return TouchingPoint(A.centre, B.centre, B, &X[0], &X[1]);
  }
  if (d - std::fabs(rA - rB) < -kTol) return -2;
  if (std::fabs(d - std::fabs(rA - rB)) < kTol) {
    const bool aLarger = rA > rB;
    const Vec2 from = aLarger ? A.centre : B.centre, to = aLarger ? B.centre : A.centre;
    // Here the touching point is X[1], in the direction of the smaller circle's centre; X[0] lies
    // opposite.
    const int r = IntersectLineCircle(from, normalized(to - from), aLarger ? A : B, &X[0], &X[1]);
    X[2] = X[0], X[3] = X[1];
    *set = 4;
    return r;
  }
  if (d * d < kTol) return -1;
  CrossingCandidates(A, B, X);
  *set = 4;
  return 0;
}

Vec2 FirstCommonArcPoint(const ArcSegment& A, const ArcSegment& B, const Vec2 (&X)[4], int set, int* code) {
  for (int i = 0; i < set; ++i)
    if (IsPointOnArc(X[i], A) == 1 && IsPointOnArc(X[i], B) == 1) {
      *code = 0;
      return X[i];
    }
  *code = -1;
  return X[0];
}

Vec2 NearestRayArcHit(Vec2 P, Vec2 D, const ArcSegment& s, Vec2 X1, Vec2 X2, int* code) {
  // The length of D matters: a hit beyond P + D is not counted.
  const bool v1 = IsPointOnArc(X1, s) == 1 && IsPointOnSegment(X1, P, D) == 1;
  const bool v2 = IsPointOnArc(X2, s) == 1 && IsPointOnSegment(X2, P, D) == 1;
  *code = 0;
  if (v1 && v2) {
    const bool at1 = equal(X1, P), at2 = equal(X2, P);
    if (at1 && at2) {
      *code = -1;
      return X1;
    }
    if (at1) return X2;
    if (at2) return X1;
    return length(X2 - P) < length(X1 - P) ? X2 : X1;
  }
  if (v1 && !equal(X1, P)) return X1;
  if (v2 && !equal(X2, P)) return X2;
  *code = -1;
  return X1;
}

int NearestPointIndex(const Vec2* points, int n, Vec2 P) {
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (length(points[i] - P) < length(points[best] - P)) best = i;
  return best;
}

}  // namespace zor2d::lathe
