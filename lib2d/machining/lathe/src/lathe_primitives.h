#pragma once
// The plane geometry of the lathe cutter insert: a 2D vector, a line or
// arc record and the intersection and incidence tests that the insert's
// clipping, nose-centre path and contact placement share. One absolute
// tolerance (2e-6) everywhere; angles in radians, counter-clockwise.
#include <cmath>

namespace zor2d::lathe {

constexpr double kTol = 2e-6;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = 0.017453292519943;

struct Vec2 {
  double x, y;
  Vec2() = default;
  constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}
  explicit constexpr Vec2(double v) : x(v), y(v) {}
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
inline Vec2 operator*(Vec2 v, double s) { return {v.x * s, v.y * s}; }
inline Vec2 operator*(double s, Vec2 v) { return {v.x * s, v.y * s}; }
inline Vec2 operator/(Vec2 v, double s) { return {v.x / s, v.y / s}; }
inline double length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// A zero vector stays zero.
inline Vec2 normalized(Vec2 v) {
  const double l = length(v);
  return l > 0 ? v / l : Vec2(0.0);
}
inline Vec2 rotated(Vec2 v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}
inline Vec2 polar(double l, double a) { return {l * std::cos(a), l * std::sin(a)}; }
inline double angle_of(Vec2 v) { return std::atan2(v.y, v.x); }
inline bool equal(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol; }
inline int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }
inline int sign(int i) { return i < 0 ? -1 : i > 0 ? 1 : 0; }

// An arc from start to end about centre (+1 counter-clockwise, -1
// clockwise); every field zero for a line.
struct ArcSegment {
  Vec2 start{0, 0}, end{0, 0}, centre{0, 0};
  double radius = 0;
  int direction = 0;
};

// 0 the lines through P1 along D1 and P2 along D2 cross, 1 parallel and
// apart, 2 the same line (both tests unnormalised).
int ClassifyLines(Vec2 P1, Vec2 D1, Vec2 P2, Vec2 D2);
// The crossing P2 + s D2 with the code of ClassifyLines; (0, 0) unless 0.
Vec2 IntersectLines(Vec2 P1, Vec2 D1, Vec2 P2, Vec2 D2, int* code);
// 1 when X lies on the segment from S to S + V (parameter in
// (-2e-6, 1.000002]); a segment shorter than the tolerance holds nothing.
int IsPointOnSegment(Vec2 X, Vec2 S, Vec2 V);
// The angle from a to b in (-pi, pi].
double SignedAngle(Vec2 a, Vec2 b);
// 1 when P lies on the arc (its start included, its end not), else -1.
int IsPointOnArc(Vec2 P, const ArcSegment& s);
// The line P + t D against the arc's circle: 0 with the points at the
// smaller and the larger t, -1 when it misses or D is zero.
int IntersectLineCircle(Vec2 P, Vec2 D, const ArcSegment& s, Vec2* X1, Vec2* X2);
// The circles of two arcs: 0 or the tangent's line-circle result with the
// candidates in X (*set of them filled: 2 touching from outside, else 4);
// -1 apart or concentric, -2 one inside the other.
int IntersectCircles(const ArcSegment& A, const ArcSegment& B, Vec2 (&X)[4], int* set);
// The first of the `set` candidates on both arcs (code 0), else X[0] and
// code -1.
Vec2 FirstCommonArcPoint(const ArcSegment& A, const ArcSegment& B, const Vec2 (&X)[4], int set, int* code);
// Of the two line-circle points of the ray from P along D, the hit on the
// arc and the ray nearest to P, P itself excluded (code 0), else code -1.
Vec2 NearestRayArcHit(Vec2 P, Vec2 D, const ArcSegment& s, Vec2 X1, Vec2 X2, int* code);
// The index of the first nearest of n points to P; 0 when n is 0.
int NearestPointIndex(const Vec2* points, int n, Vec2 P);

}  // namespace zor2d::lathe
