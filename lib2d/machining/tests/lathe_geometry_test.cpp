// The plane geometry of the lathe cutter insert and the contact placement
// of one contour against another, on small cases with exact answers.
#include <gtest/gtest.h>

#include <vector>

#include "contour/alloc.h"
#include "lathe_primitives.h"
#include "lathe_profile.h"
#include "lathe_stages.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/lathe_cutter.h"
#include "lib2d/settings2d.h"

namespace {

using namespace zor2d::lathe;

// The lathe geometry is checked from the bottom up: lines, arcs and circles, then the steps that
// turn a contour into a profile, clip it by the insert and offset it by the nose radius, and at
// last SetupLatheCutter, which takes a contour straight to the path. Placing one contour against
// another is tested on the same kind of chains. Contours are written as lists of Step, built by
// chain() and mostly compared point by point; chains and profiles have to be freed after use.
// Seeded random profiles are checked by their distance from the path instead.
constexpr double kEps = 1e-9;

// An element chain from points; an arc element names its centre and
// direction.
struct Step {
  double x, y;
  // 0 for a line, 1 for an arc run counter-clockwise, -1 for one run clockwise.
  int dir = 0;
  double cx = 0, cy = 0;
};

// The first step becomes the start, kind 0; an empty list gives nullptr. The last element's next
// is not set, so the list's end rests on zeroed memory from ContourCalloc. The caller frees the
// chain.
BCntElement* chain(const std::vector<Step>& steps) {
  BCntElement* head = nullptr;
  BCntElement* last = nullptr;
  for (const Step& s : steps) {
    auto* e = static_cast<BCntElement*>(ContourCalloc(sizeof(BCntElement)));
    e->x = s.x, e->y = s.y;
    e->kind = last ? (s.dir ? 2 : 1) : 0;
    if (s.dir) {
      e->arcDir = s.dir, e->cx = s.cx, e->cy = s.cy;
      e->radius = std::hypot(s.x - s.cx, s.y - s.cy);
    }
    e->prev = last;
    (last ? last->next : head) = e;
    last = e;
  }
  return head;
}

std::vector<Vec2> points(const BCntElement* e) {
  std::vector<Vec2> p;
  for (; e; e = e->next) p.push_back({e->x, e->y});
  return p;
}

// A wrong count ends this helper before the loop could read past got, but the calling test goes
// on.
void expect_points(const BCntElement* e, const std::vector<Vec2>& want, double eps = kEps) {
  const std::vector<Vec2> got = points(e);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, eps) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, eps) << "point " << i;
  }
}

TEST(LathePrimitives, AnglesAndIncidence) {
  EXPECT_NEAR(SignedAngle({1, 0}, {0, 1}), kPi / 2, kEps);
  EXPECT_NEAR(SignedAngle({0, 1}, {1, 0}), -kPi / 2, kEps);
  EXPECT_NEAR(SignedAngle({1, 0}, {-1, 0}), kPi, kEps);
  ArcSegment half;
  half.start = {1, 0}, half.end = {-1, 0}, half.centre = {0, 0}, half.radius = 1, half.direction = 1;
  EXPECT_EQ(IsPointOnArc({0, 1}, half), 1);
  EXPECT_EQ(IsPointOnArc({0, -1}, half), -1);
  EXPECT_EQ(IsPointOnArc({1, 0}, half), 1) << "the start belongs to the arc";
  EXPECT_EQ(IsPointOnArc({-1, 0}, half), -1) << "the end does not";
  // The ends have a small tolerance: 0.00001 past the end still counts, 0.00003 before the start
  // does not.
  EXPECT_EQ(IsPointOnSegment({10.00001, 0}, {0, 0}, {10, 0}), 1);
  EXPECT_EQ(IsPointOnSegment({-0.00003, 0}, {0, 0}, {10, 0}), 0);
  EXPECT_EQ(IsPointOnSegment({0, 0}, {0, 0}, {1e-7, 0}), 0) << "too short a segment holds nothing";
  // The angle is 1e-12 in all three calls, but the cross product is 100000 x 100000 x 1e-12 = 0.01
  // for the long vectors and 1e-12 for the unit ones. So the first pair crosses, the second is
  // parallel, and the third lies on one line.
  const double a = 1e-12;
  EXPECT_EQ(ClassifyLines({0, 0}, {100000, 0}, {0, 1}, {100000 * std::cos(a), 100000 * std::sin(a)}), 0);
  EXPECT_EQ(ClassifyLines({0, 0}, {1, 0}, {0, 1}, {std::cos(a), std::sin(a)}), 1);
  EXPECT_EQ(ClassifyLines({0, 0}, {1, 0}, {5, 0}, {std::cos(a), std::sin(a)}), 2);
  int code = -1;
  // Each line is a point and a direction, not two points: (0, 0) + 2 (1, 1) and (0, 4) + 2 (1, -1)
  // both give (2, 2).
  const Vec2 X = IntersectLines({0, 0}, {1, 1}, {0, 4}, {1, -1}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(X.x, 2, kEps);
  EXPECT_NEAR(X.y, 2, kEps);
}

TEST(LathePrimitives, CirclesMeetUpperPointFirst) {
  ArcSegment a, b;
  a.radius = b.radius = 1;
  b.centre = {1, 0};
  Vec2 X[4];
  int set = 0;
  ASSERT_EQ(IntersectCircles(a, b, X, &set), 0);
  EXPECT_EQ(set, 4);
  // Equal circles 1 apart meet halfway, at x = 0.5, with y = sqrt(1 - 0.25) = 0.8660254 above and
  // below.
  EXPECT_NEAR(X[0].x, 0.5, 1e-7);
  EXPECT_NEAR(X[0].y, 0.8660254, 1e-7);
  EXPECT_NEAR(X[1].x, 0.5, 1e-7);
  EXPECT_NEAR(X[1].y, -0.8660254, 1e-7);
  b.centre = {3, 0};
  EXPECT_EQ(IntersectCircles(a, b, X, &set), -1) << "apart";
  b.centre = {0.2, 0}, b.radius = 0.5;
  EXPECT_EQ(IntersectCircles(a, b, X, &set), -2) << "one inside the other";
  b.centre = {2, 0}, b.radius = 1;
  ASSERT_EQ(IntersectCircles(a, b, X, &set), 0) << "touching from outside";
  EXPECT_EQ(set, 2);
  EXPECT_NEAR(X[0].x, 1, 1e-7);
  EXPECT_NEAR(X[0].y, 0, 1e-7);
}

TEST(LatheProfile, ChainsRoundTripAndShortStepsGo) {
  BCntElement* c = chain({{0, 0}, {10, 0}, {10, 5, 1, 10, 2.5}});
  c->next->id = 7;
  // The profile has nodes of its own: c is freed while p lives on, and each needs its own free
  // call.
  ProfileNode* p = CopyBCntChainToProfile(c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->next->id, 7);
  EXPECT_EQ(p->next->next->direction, 1);
  BCntElement* back = ProfileToBCntChain(p);
  expect_points(back, {{0, 0}, {10, 0}, {10, 5}});
  EXPECT_EQ(back->next->next->kind, 2);
  EXPECT_EQ(back->next->next->arcDir, 1);
  EXPECT_EQ(back->next->arcDir, 0);
  zor2d::FreeBCntElementChain(back);
  zor2d::FreeBCntElementChain(c);
  const double tol = get_Zor_epsilon_2d();
  // A step short in x and y goes; one short in x only stays.
  c = chain({{0, 0}, {0.1 * tol, 0.1 * tol}, {0.2 * tol, 5}, {10, 5}});
  LatheWork w;
  w.head = CopyBCntChainToProfile(c);
  DropShortSteps(w);
  BCntElement* kept = ProfileToBCntChain(w.head);
  expect_points(kept, {{0, 0}, {0.2 * tol, 5}, {10, 5}});
  zor2d::FreeBCntElementChain(kept);
  zor2d::FreeBCntElementChain(c);
  FreeProfile(w.head);
  FreeProfile(p);
}

// A corner arc of a 90 degree turn becomes the corner of its tangents; a
// parallel pair of tangents leaves the arc.
TEST(LatheProfile, CornerArcsAreSharpened) {
  // The arc turns clockwise about (10, 0). Its tangents y = 1 and x = 11 meet at (11, 1), which
  // comes in as a new point, so 4 points become 5.
  BCntElement* c = chain({{0, 1}, {10, 1}, {11, 0, -1, 10, 0}, {11, -5}});
  c->next->next->id = kCornerArcId;
  LatheWork w;
  w.head = CopyBCntChainToProfile(c);
  SharpenCornerArcs(w, w.head);
  BCntElement* sharp = ProfileToBCntChain(w.head);
  expect_points(sharp, {{0, 1}, {10, 1}, {11, 1}, {11, 0}, {11, -5}});
  for (const BCntElement* e = sharp->next; e; e = e->next) EXPECT_EQ(e->kind, 1);
  zor2d::FreeBCntElementChain(sharp);
  FreeProfile(w.head);
  zor2d::FreeBCntElementChain(c);
  // The tangents at (10, 1) and (10, -1) are both level, so they have no corner to put in the
  // arc's place.
  c = chain({{0, 1}, {10, 1}, {10, -1, -1, 10, 0}});
  c->next->next->id = kCornerArcId;
  w.head = CopyBCntChainToProfile(c);
  SharpenCornerArcs(w, w.head);
  EXPECT_EQ(w.head->next->next->kind, 2) << "a half turn stays an arc";
  EXPECT_EQ(w.head->next->next->next, nullptr);
  FreeProfile(w.head);
  zor2d::FreeBCntElementChain(c);
}

struct MoveCase {
  const char* what;
  std::vector<Step> fixed, moving;
  double dx, dy, gap;
  double wantDx, wantDy;
};

TEST(ContourContact, MovesStopAtTheFirstContact) {
  const std::vector<Step> line = {{-10, 0}, {10, 0}};
  const std::vector<Step> square = {{0, 3}, {1, 3}, {1, 4}, {0, 4}, {0, 3}};
  // The square's lowest edge is 3 above the line, and 3 - 0.5 = 2.5. The two arcs face each other
  // with a top at 2 and a bottom at 9, so the move is 7. In the last case the lines are 3 apart
  // and a gap of 1 leaves 2.
  const MoveCase cases[] = {
      {"square onto a line, less the gap", line, square, 0, -10, 0.5, 0, -2.5},
      {"a move short of the line is made whole", line, square, 0, -1, 0.5, 0, -1},
      {"a point already on the line", line, {{0, 0}, {0, 4}}, 0, -10, 0, 0, 0},
      {"the line met by the lowest point of an arc", line, {{1, 5}, {-1, 5, -1, 0, 5}}, 0, -10, 0, 0, -4},
      {"an arc onto an arc", {{2, 0}, {-2, 0, 1, 0, 0}}, {{1, 10}, {-1, 10, -1, 0, 10}}, 0, -20, 0, 0, -7},
      {"the fixed line's end met by the moving line", {{0, 0}, {0, 5}}, {{-3, 2}, {-3, 8}, {-6, 8}}, 10, 0, 1, 2, 0},
  };
  for (const MoveCase& k : cases) {
    BCntElement* a = chain(k.fixed);
    BCntElement* b = chain(k.moving);
    // dx and dy go in as the move asked for and come out as the move made, so each case works on
    // copies.
    double dx = k.dx, dy = k.dy;
    BCntElement* placed = zor2d::MoveContourToContact(a, b, &dx, &dy, k.gap);
    EXPECT_NEAR(dx, k.wantDx, 1e-7) << k.what;
    EXPECT_NEAR(dy, k.wantDy, 1e-7) << k.what;
    std::vector<Vec2> want;
    for (const Step& s : k.moving) want.push_back({s.x + k.wantDx, s.y + k.wantDy});
    expect_points(placed, want, 1e-7);
    EXPECT_EQ(points(a).front().x, k.fixed.front().x) << "the inputs stay";
    EXPECT_EQ(points(b).front().y, k.moving.front().y);
    zor2d::FreeBCntElementChain(placed);
    zor2d::FreeBCntElementChain(a);
    zor2d::FreeBCntElementChain(b);
  }
}

struct TurnCase {
  const char* what;
  std::vector<Step> fixed, moving;
  int sense;
  double angle;  // the turn expected, counter-clockwise
};

TEST(ContourContact, TurnsStopAtTheFirstContact) {
  const std::vector<Step> low = {{-10, 0.5}, {10, 0.5}};
  const std::vector<Step> arm = {{0, 0}, {1, 0}};
  const TurnCase cases[] = {
      {"an arm turned up onto a line", low, arm, 1, kPi / 6},
      {"the other way round, the long way", low, arm, -1, -7 * kPi / 6},
      {"nothing in the way: a whole turn", {{-10, 5}, {10, 5}}, arm, 1, 2 * kPi},
      {"an arc's top onto a line", {{-10, 2}, {10, 2}}, {{3.5, 0}, {2.5, 0, 1, 3, 0}}, 1, kPi / 6},
  };
  for (const TurnCase& k : cases) {
    BCntElement* a = chain(k.fixed);
    BCntElement* b = chain(k.moving);
    BCntElement* placed = zor2d::RotateContourToContact(a, b, 0, 0, k.sense);
    std::vector<Vec2> want;
    for (const Step& s : k.moving) want.push_back(rotated({s.x, s.y}, k.angle));
    expect_points(placed, want, 1e-6);
    zor2d::FreeBCntElementChain(placed);
    zor2d::FreeBCntElementChain(a);
    zor2d::FreeBCntElementChain(b);
  }
}

}  // namespace

namespace {

// The working profile of a chain, clipped by an insert of the position
// and edge angles given, for the tool on the side given.
std::vector<Vec2> clipped(const std::vector<Step>& steps, int orientation, double a, double b, int side) {
  BCntElement* c = chain(steps);
  zor2d::LatheCutterRecord r;
  r.angleA = a, r.angleB = b, r.orientation = orientation;
  LatheWork w;
  w.side = side;
  w.head = CopyBCntChainToProfile(c);
  // The insert is passed as a start direction and an opening: with orientation 0 and both angles
  // 30, it starts at 30 degrees and is 180 - 60 = 120 wide.
  const double rho = orientation == 0 ? b * kDegree : orientation == 1 ? a * kDegree - kPi : 0;
  ClipProfileByInsert(w, rho, kPi - (a + b) * kDegree);
  std::vector<Vec2> p;
  for (const ProfileNode* n = w.head; n; n = n->next) p.push_back(n->point);
  FreeProfile(w.head);
  zor2d::FreeBCntElementChain(c);
  return p;
}

void expect_near(const std::vector<Vec2>& got, const std::vector<Vec2>& want, double eps, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, eps) << what << ", point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, eps) << what << ", point " << i;
  }
}

struct ClipCase {
  const char* what;
  std::vector<Step> profile;
  double angle;
  std::vector<Vec2> want;
};

// An insert from above over grooves and steps: what its edges cannot
// reach becomes lines along them.
TEST(InsertClipping, UnreachableStretchesFollowTheEdges) {
  const std::vector<Step> groove = {{0, 0}, {10, 0}, {10, -3}, {15, -3}, {15, 0}, {25, 0}};
  // Edges at 30 degrees from both corners of the groove meet in its middle, 2.5 x tan 30 = 1.4434
  // down. At 89 degrees they reach the floor 3 / tan 89 = 0.0524 from the walls. Behind the step
  // the edge needs 3 / tan 30 = 5.1962 to come down to y = -3; a profile that ends after 2 loses
  // the step.
  const ClipCase cases[] = {
      {"a groove becomes a V of the insert", groove, 30, {{0, 0}, {10, 0}, {12.5, -1.4434}, {15, 0}, {25, 0}}},
      {"steep edges follow the walls", groove, 89, {{0, 0}, {10, 0}, {10.0524, -3}, {14.9476, -3}, {15, 0}, {25, 0}}},
      {"a step down", {{0, 0}, {10, 0}, {10, -3}, {20, -3}}, 30, {{0, 0}, {10, 0}, {15.1962, -3}, {20, -3}}},
      {"a step down too short: the end is cut", {{0, 0}, {10, 0}, {10, -3}, {12, -3}}, 30, {{0, 0}, {10, 0}}},
      {"a line reached everywhere", {{0, 0}, {10, 0}}, 30, {{0, 0}, {10, 0}}},
  };
  for (const ClipCase& k : cases) expect_near(clipped(k.profile, 0, k.angle, k.angle, 1), k.want, 1e-4, k.what);
}

// The path is a second list beside w.head, so both are freed. Sharpening is applied to the path,
// not to the profile it came from.
std::vector<Vec2> nose_path(const std::vector<Step>& steps, double R, bool sharpen) {
  BCntElement* c = chain(steps);
  LatheWork w;
  w.side = 1;
  w.head = CopyBCntChainToProfile(c);
  ProfileNode* path = BuildNoseCentrePath(w, R, R);
  if (sharpen) SharpenCornerArcs(w, path);
  std::vector<Vec2> p;
  for (const ProfileNode* n = path; n; n = n->next) p.push_back(n->point);
  FreeProfile(path);
  FreeProfile(w.head);
  zor2d::FreeBCntElementChain(c);
  return p;
}

TEST(NoseCentrePath, OffsetsCornersAndLoops) {
  expect_near(nose_path({{0, 0}, {10, 0}, {10, 5}}, 1, false), {{0, 1}, {9, 1}, {9, 5}}, 1e-9,
              "the loop of a concave corner is cut out");
  expect_near(nose_path({{0, 0}, {10, 0}, {10, -5}}, 1, false), {{0, 1}, {10, 1}, {11, 0}, {11, -5}}, 1e-9,
              "a convex corner gets an arc");
  expect_near(nose_path({{0, 0}, {10, 0}, {10, -5}}, 1, true), {{0, 1}, {10, 1}, {11, 1}, {11, 0}, {11, -5}}, 1e-9,
              "the corner arc of a right angle is sharpened");
  const std::vector<Vec2> wide = nose_path({{0, 0}, {10, 0}, {5, -5}}, 1, true);
  ASSERT_EQ(wide.size(), 4u) << "a turn of 135 degrees keeps its arc";
  // A concave arc smaller than the nose collapses to the point where the
  // nose touches both its ends.
  const std::vector<Vec2> collapsed = nose_path({{0, 0}, {10, 0}, {11, 0, 1, 10.5, 0}, {20, 0}}, 1, false);
  ASSERT_FALSE(collapsed.empty());
  bool touching = false;
  // The arc's ends are 1 apart, so a centre 1 away from both lies halfway between them, sqrt(1 -
  // 0.25) up. The path's other points are not pinned down.
  for (Vec2 p : collapsed) touching |= std::fabs(p.x - 10.5) < 1e-9 && std::fabs(p.y - std::sqrt(0.75)) < 1e-9;
  EXPECT_TRUE(touching) << "the nose rests on both ends of the small arc";
}

TEST(LatheCutterSetup, ThePathAlongAProfile) {
  // The point (10, 0) stands twice; the step of no length must not show in the path, which has 3
  // points.
  BCntElement* c = chain({{0, 0}, {10, 0}, {10, 0}, {20, 0}});
  zor2d::LatheCutterRecord r;
  r.profile = c, r.angleA = r.angleB = 45, r.offset = 0.5, r.side = 1;
  BCntElement* path = zor2d::SetupLatheCutter(&r);
  EXPECT_EQ(r.offsetUsed, 0.5);
  expect_points(path, {{0, 0.5}, {10, 0.5}, {20, 0.5}}, 1e-9);
  zor2d::FreeBCntElementChain(path);
  zor2d::FreeBCntElementChain(c);
  zor2d::LatheCutterRecord empty;
  empty.offset = 2;
  // Without a profile there is no path, but offsetUsed is still set.
  EXPECT_EQ(zor2d::SetupLatheCutter(&empty), nullptr);
  EXPECT_EQ(empty.offsetUsed, 2);
}

}  // namespace

namespace {

double segment_distance(Vec2 P, Vec2 A, Vec2 B) {
  const Vec2 AB = B - A;
  // Holding t between 0 and 1 measures to the nearer end when the foot falls outside the segment.
  // A and B must differ, or the division is by 0; the random profiles see to that with an x that
  // grows at each step.
  const double t = std::fmax(0.0, std::fmin(1.0, dot(P - A, AB) / dot(AB, AB)));
  return length(P - (A + t * AB));
}

// The cutter set up on the profile of steps: every point of its path keeps
// the offset from the profile.
void expect_path_keeps_offset(const std::vector<Step>& steps, zor2d::LatheCutterRecord* r, int run) {
  BCntElement* path = zor2d::SetupLatheCutter(r);
  ASSERT_NE(path, nullptr);
  for (const BCntElement* e = path; e; e = e->next) {
    double nearest = 1e300;
    for (size_t i = 1; i < steps.size(); ++i)
      nearest = std::fmin(nearest, segment_distance({e->x, e->y}, {steps[i - 1].x, steps[i - 1].y},
                                                    {steps[i].x, steps[i].y}));
    // At least the offset, not equal to it: where the insert cannot reach, the path runs farther
    // off. The path's points are tested, not the lines and arcs between them.
    EXPECT_GE(nearest, r->offset - 1e-6) << "run " << run << " at (" << e->x << ", " << e->y << ")";
  }
  zor2d::FreeBCntElementChain(path);
}

// Seeded random stepped profiles under an insert from above: every point
// of the path keeps the nose radius from the profile.
TEST(LatheCutterSetup, PathPointsKeepTheNoseRadiusFromTheProfile) {
  // The fixed seed gives the same 40 profiles on each run. The unsigned product wraps by the rules
  // of the language, and 16 bits divided by 65535 give 0 to 1, both included.
  unsigned seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xffff) / 65535.0;
  };
  for (int run = 0; run < 40; ++run) {
    std::vector<Step> steps{{0, 0}};
    double x = 0;
    for (int i = 0; i < 12; ++i) {
      // x grows by 0.5 to 3.5 and y lies between -4 and 0, so no step turns back in x.
      x += 0.5 + 3 * next();
      steps.push_back({x, -4 * next()});
    }
    BCntElement* c = chain(steps);
    zor2d::LatheCutterRecord r;
    // Edge angles of 5 to 45 degrees and offsets of 0.2 to 1.2. The commas fix the order of the
    // next() calls, so the numbers repeat.
    r.profile = c, r.angleA = r.angleB = 5 + 40 * next(), r.offset = 0.2 + next(), r.side = 1;
    expect_path_keeps_offset(steps, &r, run);
    zor2d::FreeBCntElementChain(c);
  }
}

// Long seeded random profiles, many of whose corners make loops, keep the
// same property: the loops are found among all the elements passed.
TEST(LatheCutterSetup, LongProfilesLoseEveryLoop) {
  unsigned seed = 777;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xffff) / 65535.0;
  };
  for (int run = 0; run < 6; ++run) {
    std::vector<Step> steps{{0, 0}};
    double x = 0;
    for (int i = 0; i < 400; ++i) {
      // Steps of 0.05 to 1.05 in x meet an offset of 0.1 to 0.6, so many are shorter than the nose
      // is wide, which makes the loops.
      x += 0.05 + next();
      steps.push_back({x, -2 * next()});
    }
    BCntElement* c = chain(steps);
    zor2d::LatheCutterRecord r;
    r.profile = c, r.angleA = r.angleB = 2 + 20 * next(), r.offset = 0.1 + 0.5 * next(), r.side = 1;
    expect_path_keeps_offset(steps, &r, run);
    zor2d::FreeBCntElementChain(c);
  }
}

}  // namespace
