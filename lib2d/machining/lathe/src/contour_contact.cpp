// Placement of one contour against another: a move along a vector or a
// turn about a pivot, stopped at the first contact. Every vertex and arc of
// the moving contour is tested against the fixed one, and every vertex and
// arc of the fixed one against the moving one in the opposite sense.
#include <cmath>
#include <initializer_list>
#include <utility>

#include "lathe_profile.h"
#include "lib2d/machining/lathe_cutter.h"

namespace zor2d {
namespace lathe {
namespace {

constexpr double kTurn = 2 * kPi;

// The moves of one placement: M is the move asked for (negated while the
// fixed contour is tested against the moving one).
struct MoveContact {
  Vec2 M;

  Vec2 shorter(Vec2 best, Vec2 d) const { return length(d) < length(best) ? d : best; }

  Vec2 point(Vec2 P, const ProfileNode* Y) const {
    if (!Y) return {0, 0};
    Vec2 best = M;
    for (const ProfileNode* h = Y->next, *q = Y; h; q = h, h = h->next) {
      if (h->kind == 2) {
        const ArcSegment a = ArcSegmentOf(Y, h);
        Vec2 X1, X2;
        int code = -1;
        if (IntersectLineCircle(P, M, a, &X1, &X2) != 0) continue;
        const Vec2 X = NearestRayArcHit(P, M, a, X1, X2, &code);
        if (code == 0) best = shorter(best, X - P);
      } else {
        const Vec2 S = q->point, V = h->point - q->point;
        int code = -1;
        const Vec2 X = IntersectLines(P, M, S, V, &code);
        if (code == 0 && IsPointOnSegment(X, P, M) && IsPointOnSegment(X, S, V)) best = shorter(best, X - P);
      }
    }
    return best;
  }

  // The moving arc a against a fixed arc b: its centre moved along M to the
  // centre distance of an inside or an outside touch.
  Vec2 arc_arc(const ArcSegment& a, const ArcSegment& b, Vec2 best) const {
    const double lm = length(M);
    if (lm == 0) return best;
    const Vec2 u = M / lm, w = a.centre - b.centre;
    const double h = cross(M, a.centre - b.centre) / lm, ah = std::fabs(h);
    double targets[2];
    int n = 0;
    if (ah < b.radius - a.radius) targets[n++] = b.radius - a.radius;
    if (b.radius - a.radius < ah && ah < a.radius + b.radius) targets[n++] = a.radius + b.radius;
    for (int k = 0; k < n; ++k) {
      const double root = std::sqrt(std::fmax(0.0, targets[k] * targets[k] - h * h));
      for (double s : {-dot(w, u) - root, -dot(w, u) + root}) {
        if (s < -kTol) continue;
        const Vec2 d = s * u, c = a.centre + d;
        const Vec2 T = b.centre + normalized(c - b.centre) * b.radius;
        if (IsPointOnArc(T, b) == 1 && IsPointOnArc(T - d, a) == 1) best = shorter(best, d);
      }
    }
    return best;
  }

  // The moving arc a against a fixed line: the points of a's circle whose
  // radius is square to the line, moved along M onto it.
  Vec2 arc_line(const ArcSegment& a, Vec2 S, Vec2 V, Vec2 best) const {
    for (double turn : {kPi / 2, -kPi / 2}) {
      const Vec2 Q = a.centre + polar(a.radius, angle_of(V) + turn);
      int code = -1;
      const Vec2 X = IntersectLines(Q, M, S, V, &code);
      if (code == 0 && IsPointOnSegment(X, S, V) && IsPointOnSegment(X, Q, M) && IsPointOnArc(Q, a) == 1)
        best = shorter(best, X - Q);
    }
    return best;
  }

  Vec2 arc(const ArcSegment& a, const ProfileNode* Y) const {
    if (!Y) return {0, 0};
    Vec2 best = shorter(shorter(M, point(a.start, Y)), point(a.end, Y));
    for (const ProfileNode* h = Y->next, *q = Y; h; q = h, h = h->next)
      best = h->kind == 2 ? arc_arc(a, ArcSegmentOf(Y, h), best) : arc_line(a, q->point, h->point - q->point, best);
    return best;
  }

  // How far X may move along M before it touches Y.
  Vec2 min_displacement(const ProfileNode* X, const ProfileNode* Y) const {
    Vec2 best = M;
    for (const ProfileNode* s = X; s; s = s->next) {
      const Vec2 d = s->next && s->next->kind == 2 ? arc(ArcSegmentOf(X, s->next), Y) : point(s->point, Y);
      best = shorter(best, d);
    }
    return best;
  }
};

// An angle of a contact turned into the sense of turning.
double into_sense(double theta, int sense) {
  theta = std::remainder(theta, kTurn);
  if (sign(theta) != sign(sense)) theta += sign(sense) * kTurn;
  return theta;
}

double smaller(double best, double theta) { return std::fabs(theta) < std::fabs(best) ? theta : best; }

double point_turn(const ProfileNode* Y, Vec2 O, Vec2 P, int sense) {
  ArcSegment circle;
  circle.centre = O, circle.radius = length(P - O), circle.direction = 1;
  double best = kTurn;
  const auto take = [&](Vec2 X) {
    if (length(X - P) >= kTol) best = smaller(best, into_sense(SignedAngle(P - O, X - O), sense));
  };
  for (const ProfileNode* h = Y ? Y->next : nullptr, *q = Y; h; q = h, h = h->next) {
    if (h->kind == 2) {
      const ArcSegment b = ArcSegmentOf(Y, h);
      Vec2 X[4];
      int set = 0;
      if (IntersectCircles(circle, b, X, &set) < 0) continue;
      for (int i = 0; i < set; ++i)
        if (IsPointOnArc(X[i], b) == 1) take(X[i]);
    } else {
      const Vec2 S = q->point, V = h->point - q->point;
      Vec2 X1, X2;
      if (IntersectLineCircle(S, V, circle, &X1, &X2) != 0) continue;
      // Both crossings count: the one the turn reaches first need not be
      // the first along the line.
      if (IsPointOnSegment(X1, S, V)) take(X1);
      if (IsPointOnSegment(X2, S, V)) take(X2);
    }
  }
  return best;
}

// The moving arc turned about O: the turns at which its circle touches a
// fixed arc or line (found with the arc's centre put on the x axis from
// O), each kept when the touching point lies on both; then its ends.
struct ArcTurn {
  const ArcSegment& a;  // as turned onto the x axis
  Vec2 O;
  double rho, back;     // the centre's distance from O; the turn that put it there
  int sense;
  double best = kTurn;

  void take(double theta, Vec2 T, bool onFixed) {
    if (!onFixed) return;
    ArcSegment turned = a;
    RotateArcSegmentAbout(turned, O, theta);
    if (IsPointOnArc(T, turned) != 1) return;
    const double alpha = std::remainder(theta + back, kTurn);
    if (std::fabs(alpha) >= kTol) best = smaller(best, into_sense(alpha, sense));
  }
  Vec2 centre_at(double theta) const { return O + polar(rho, theta); }

  void against_arc(const ArcSegment& b) {
    const Vec2 w = b.centre - O;
    const double dw = length(w), psi = angle_of(w);
    for (bool outside : {true, false}) {
      const double D = outside ? a.radius + b.radius : std::fabs(a.radius - b.radius);
      const double c = (rho * rho + dw * dw - D * D) / (2 * rho * dw);
      if (dw == 0 || std::fabs(c) > 1) continue;
      for (double theta : {psi + std::acos(c), psi - std::acos(c)}) {
        const Vec2 ac = centre_at(theta);
        const Vec2 T = outside || a.radius > b.radius ? ac + normalized(b.centre - ac) * a.radius
                                                      : b.centre + normalized(ac - b.centre) * b.radius;
        take(theta, T, IsPointOnArc(T, b) == 1);
      }
    }
  }

  void against_line(Vec2 S, Vec2 V) {
    const Vec2 n = rotated(normalized(V), kPi / 2);
    const double base = dot(O - S, n), nu = angle_of(n);
    for (double f : {a.radius, -a.radius}) {
      const double c = (f - base) / rho;
      if (std::fabs(c) > 1) continue;
      for (double theta : {nu + std::acos(c), nu - std::acos(c)}) {
        const Vec2 T = centre_at(theta) - n * f;
        take(theta, T, IsPointOnSegment(T, S, V) == 1);
      }
    }
  }
};

double arc_turn(const ProfileNode* Y, Vec2 O, const ArcSegment& arc, int sense) {
  double best = smaller(point_turn(Y, O, arc.start, sense), point_turn(Y, O, arc.end, sense));
  const double rho = length(arc.centre - O);
  if (!Y || rho < kTol) return best;
  ArcSegment onAxis = arc;
  const double back = -angle_of(arc.centre - O);
  RotateArcSegmentAbout(onAxis, O, back);
  ArcTurn turn{onAxis, O, rho, back, sense};
  for (const ProfileNode* h = Y->next, *q = Y; h; q = h, h = h->next) {
    if (h->kind == 2) turn.against_arc(ArcSegmentOf(Y, h));
    else turn.against_line(q->point, h->point - q->point);
  }
  return smaller(best, turn.best);
}

// The smallest turn of X's vertices and arcs about O until they meet Y.
double min_turn(const ProfileNode* X, const ProfileNode* Y, Vec2 O, int sense) {
  double best = kTurn;
  for (const ProfileNode* g = X; g; g = g->next)
    best = smaller(best, g->kind == 2 ? arc_turn(Y, O, ArcSegmentOf(X, g), sense) : point_turn(Y, O, g->point, sense));
  return best;
}

}  // namespace
}  // namespace lathe

BCntElement* MoveContourToContact(const BCntElement* A, const BCntElement* B, double* dx, double* dy, double gap) {
  using namespace lathe;
  ProfileNode* a = CopyBCntChainToProfile(A);
  ProfileNode* b = CopyBCntChainToProfile(B);
  MoveContact move{{*dx, *dy}};
  Vec2 p = move.min_displacement(b, a);
  const Vec2 asked = move.M;
  move.M = -move.M;
  const Vec2 q = -move.min_displacement(a, b);
  if (length(p) > length(q)) p = q;
  if (length(asked) != length(p)) p = p - normalized(p) * gap;
  *dx = p.x, *dy = p.y;
  TranslateProfile(b, p);
  BCntElement* placed = ProfileToBCntChain(b);
  FreeProfile(a);
  FreeProfile(b);
  return placed;
}

BCntElement* RotateContourToContact(const BCntElement* A, const BCntElement* B, double px, double py, int sense) {
  using namespace lathe;
  ProfileNode* a = CopyBCntChainToProfile(A);
  ProfileNode* b = CopyBCntChainToProfile(B);
  const Vec2 O{px, py};
  const double best1 = min_turn(b, a, O, sense), best2 = min_turn(a, b, O, -sense);
  const double theta = smaller(best1, best2);
  RotateProfileAbout(b, O, std::fabs(theta) * sense);
  BCntElement* placed = ProfileToBCntChain(b);
  FreeProfile(a);
  FreeProfile(b);
  return placed;
}

}  // namespace zor2d
