/*
 * Checks the steps between ring points, segments and result lines on shapes small enough to work
 * out by hand. Rings from Closed go through VertexReduce, ArcFit or StraightSegments;
 * SegmentsToLine and SegmentsToVertexLine build lines from segments, and other calls divide arcs
 * back into points. A segment with R = 0 runs straight from (A, B) to (C, D); otherwise (A, B) is
 * the centre, |R| the radius, and C and D are the start and end angles. Storage is resized before
 * it is filled, and a line of count elements has count + 1 vertices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/zlevel.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"

namespace zor::mesh {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Stores the ring with its first point repeated at the end, and n counts that repeat: 4 corners
// give n = 5. The ring must not be empty, since ring[0] is read.
void Closed(Point2Array& pts, int* n, const std::vector<Point2>& ring) {
  Point2ArrayResize(pts, static_cast<int>(ring.size()) + 1);
  for (std::size_t k = 0; k < ring.size(); ++k) pts[static_cast<int>(k)] = ring[k];
  pts[static_cast<int>(ring.size())] = ring[0];
  *n = static_cast<int>(ring.size()) + 1;
}

// A circle of radius r round (cx, cy) in m points, clockwise or not.
std::vector<Point2> Circle(double cx, double cy, double r, int m, bool clockwise) {
  std::vector<Point2> ring;
  for (int k = 0; k < m; ++k) {
    // k stops one step short of the full turn; Closed then adds an exact copy of the first point,
    // which cos and sin of 2 pi might miss by rounding.
    const double a = (clockwise ? -1 : 1) * 2 * kPi * k / m;
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

TEST(ZLevelLine, ElementsBecomeALine) {
  ZLevelSegments s;
  ASSERT_EQ(ZLevelSegmentsResize(&s, 3), 0);
  // An arc of equal angles, a straight element, a clockwise arc ending
  // 1e-9 off the start.
  s.R[0] = 2; s.A[0] = 0; s.B[0] = 0; s.C[0] = 0; s.D[0] = 0;
  s.R[1] = 0; s.A[1] = 2; s.B[1] = 0; s.C[1] = 2; s.D[1] = 5;
  s.R[2] = 3; s.A[2] = 2; s.B[2] = 2; s.C[2] = kPi / 2; s.D[2] = 0;
  ZLevelLine l;
  ASSERT_EQ(SegmentsToLine(&l, &s), 0);
  ASSERT_EQ(l.count, 3);
  // R is positive in both arcs, so its sign alone does not set Dir here: angles 0 to 0 give 1, pi
  // / 2 to 0 gives -1.
  EXPECT_EQ(l.Dir[0], 1);
  EXPECT_EQ(l.Dir[1], 0);
  EXPECT_EQ(l.Dir[2], -1);
  EXPECT_EQ(l.CX[1], 0.0);
  EXPECT_EQ(l.X[0], 2.0);
  // The last vertex (5, 2) misses the first (2, 0): not closed by force.
  EXPECT_DOUBLE_EQ(l.X[3], 5.0);

  ZLevelSegments sq;
  ASSERT_EQ(ZLevelSegmentsResize(&sq, 2), 0);
  sq.R[0] = 0; sq.A[0] = 0; sq.B[0] = 0; sq.C[0] = 1; sq.D[0] = 0;
  // Ends 1e-9 off the start in x and in y. The exact comparisons below need the last vertex to be
  // set equal to the first, not merely left near it.
  sq.R[1] = 0; sq.A[1] = 1; sq.B[1] = 0; sq.C[1] = 1e-9; sq.D[1] = -1e-9;
  ZLevelLine c;
  ASSERT_EQ(SegmentsToLine(&c, &sq), 0);
  EXPECT_EQ(c.X[2], c.X[0]);
  EXPECT_EQ(c.Y[2], c.Y[0]);
}

TEST(ZLevelLine, ElementsOutOfRangeLeaveTheOutputs) {
  ZLevelLine l;
  ASSERT_EQ(ZLevelLineResize(&l, 1), 0);
  l.X[0] = 1; l.Y[0] = 0; l.X[1] = 0; l.Y[1] = 1; l.CX[0] = 0; l.CY[0] = 0; l.Dir[0] = 1;
  double v[7] = {7, 7, 7, 7, 7, 7, 7};
  int dir = 7;
  // With one element, index 1 is still a valid vertex but no longer a valid element, so both sides
  // of the range are tried.
  for (int i : {-1, 1}) {
    EXPECT_EQ(ZLevelLineAt(&l, i, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &dir), 2);
    EXPECT_EQ(ZLevelLineArcAt(&l, i, &v[0], &v[1], &v[2], &v[3], &v[4]), 2);
  }
  for (double x : v) EXPECT_EQ(x, 7);
  EXPECT_EQ(dir, 7);
  ASSERT_EQ(ZLevelLineAt(&l, 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &dir), 0);
  EXPECT_EQ(v[4], 1.0);
  EXPECT_EQ(dir, 1);
  double r, ax, ay, p, q;
  ASSERT_EQ(ZLevelLineArcAt(&l, 0, &r, &ax, &ay, &p, &q), 0);
  EXPECT_DOUBLE_EQ(q - p, kPi / 2);
  l.Dir[0] = -1;  // the same ends the long way round
  ASSERT_EQ(ZLevelLineArcAt(&l, 0, &r, &ax, &ay, &p, &q), 0);
  // From (1, 0) clockwise to (0, 1) is 2 pi - pi / 2 = 1.5 pi, and the minus sign of q - p carries
  // the direction.
  EXPECT_DOUBLE_EQ(q - p, -1.5 * kPi);
}

TEST(ZLevelLine, ArcsAreDividedWithinTheChordTolerance) {
  struct Case {
    double r, sweep, tol;
  };
  for (const Case& c : {Case{10, kPi / 2, 0.01}, Case{3, kPi, 0.001}, Case{50, 0.1, 0.5}}) {
    ZLevelLine l;
    ASSERT_EQ(ZLevelLineResize(&l, 2), 0);
    l.X[0] = c.r; l.Y[0] = 0;
    l.X[1] = c.r * std::cos(c.sweep); l.Y[1] = c.r * std::sin(c.sweep);
    l.CX[0] = 0; l.CY[0] = 0; l.Dir[0] = 1;
    l.X[2] = 0; l.Y[2] = 0; l.CX[1] = 0; l.CY[1] = 0; l.Dir[1] = 0;
    Point2Array pts;
    int m = 0;
    ASSERT_EQ(LineToPoints(&l, c.tol, &m, &pts), 0);
    double r, ax, ay, p, q;
    ZLevelLineArcAt(&l, 0, &r, &ax, &ay, &p, &q);
    // A chord over angle t lies about r t^2 / 8 off its arc, so the largest step is sqrt(8 tol /
    // r). For r = 10, tol = 0.01 that is 0.0894; pi / 2 holds 17.56 steps, giving 18 chords and m
    // = 20. The shallow third case gets a single chord.
    const int chords = static_cast<int>(std::floor(std::fabs(q - p) / std::sqrt(8 * c.tol / r))) + 1;
    EXPECT_EQ(m, chords + 2) << c.r;  // the start, the chords' ends, the straight end
  }
}

TEST(ZLevelLine, DrawingNothingGivesNothing) {
  int count = 5;
  EXPECT_EQ(DrawZLevelLines(nullptr, 0.01, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(ZLevelLine, EachLineIsDrawnAtItsHeight) {
  // Two squares, the second with a quarter arc for a corner.
  auto* first = new ZLevelLine();
  ASSERT_EQ(ZLevelLineResize(first, 4), 0);
  const double sx[5] = {0, 0, 1, 1, 0}, sy[5] = {0, 1, 1, 0, 0};
  for (int k = 0; k < 5; ++k) first->X[k] = sx[k], first->Y[k] = sy[k];
  for (int k = 0; k < 4; ++k) first->CX[k] = first->CY[k] = 0, first->Dir[k] = 0;
  first->Z = 3;
  first->Next = new ZLevelLine();
  ZLevelLine* second = first->Next;
  ASSERT_EQ(ZLevelLineResize(second, 2), 0);
  second->X[0] = 2; second->Y[0] = 0; second->X[1] = 0; second->Y[1] = 2; second->X[2] = 2; second->Y[2] = 0;
  second->CX[0] = 0; second->CY[0] = 0; second->Dir[0] = 1;
  second->CX[1] = 0; second->CY[1] = 0; second->Dir[1] = 0;
  second->Z = -1;
  int count = 0;
  EntListNode* list = DrawZLevelLines(first, 0.001, &count);
  ASSERT_EQ(count, 2);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->next, nullptr);
  // Prepended: the last line comes first.
  const CurveRecord* a = CurveOf(list->entity);
  const CurveRecord* b = CurveOf(list->next->entity);
  // Two elements have only 3 vertices, so more points than that show the arc was divided.
  EXPECT_GT(a->count, 3);
  EXPECT_EQ(a->points[0].z, -1);
  EXPECT_EQ(b->count, 5);
  EXPECT_EQ(b->points[2].x, 1);
  EXPECT_EQ(b->points[2].z, 3);
  // Entities are deleted first, while the nodes that lead to them still exist.
  for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
  EntList_Free(&list);
  delete first;
}

TEST(ZLevelVertexLine, ArcsStandAsTheirMiddlePoints) {
  // A clockwise half circle of radius 2 round (1, 1), then a straight
  // element back to its start.
  ZLevelSegments s;
  ASSERT_EQ(ZLevelSegmentsResize(&s, 2), 0);
  s.R[0] = 2; s.A[0] = 1; s.B[0] = 1; s.C[0] = kPi; s.D[0] = 0;
  s.R[1] = 0; s.A[1] = 3; s.B[1] = 1; s.C[1] = -1; s.D[1] = 1;
  ZLevelVertexLine l;
  ASSERT_EQ(SegmentsToVertexLine(&l, &s), 0);
  // Start (-1, 1), arc middle (1, 3), arc end (3, 1) and the closing vertex.
  ASSERT_EQ(l.count, 4);
  EXPECT_EQ(l.Mid[1], 1);
  EXPECT_NEAR(l.X[1], 1, 1e-12);
  EXPECT_NEAR(l.Y[1], 3, 1e-12);
  double r, cx, cy, p, q;
  int dir = 0;
  ASSERT_EQ(VertexArcAt(&l, 1, &r, &cx, &cy, &dir), 0);
  EXPECT_NEAR(r, 2, 1e-12);
  EXPECT_NEAR(cx, 1, 1e-12);
  EXPECT_NEAR(cy, 1, 1e-12);
  EXPECT_EQ(dir, -1);  // the centre lies right of the travel
  ASSERT_EQ(VertexArcAnglesAt(&l, 1, &r, &cx, &cy, &dir, &p, &q), 0);
  EXPECT_NEAR(q - p, -kPi, 1e-12);
  // Vertices 2 and 0 are ends of elements, not arc middles, so no arc can be asked for there.
  EXPECT_EQ(VertexArcAt(&l, 2, &r, &cx, &cy, &dir), 2);
  EXPECT_EQ(VertexArcAt(&l, 0, &r, &cx, &cy, &dir), 2);
  Point2Array pts;
  int m = 0;
  ASSERT_EQ(VertexLineToPoints(&l, 0.01, &m, &pts), 0);
  const int chords = static_cast<int>(std::floor(kPi / std::sqrt(8 * 0.01 / 2))) + 1;
  EXPECT_EQ(m, chords + 2);
  for (int k = 0; k <= chords; ++k) EXPECT_NEAR(std::hypot(pts[k].u - 1, pts[k].v - 1), 2, 1e-12);
}

TEST(LineFit, VertexReduceKeepsTheCorners) {
  Point2Array pts;
  int n = 0;
  // (0, 5), (10, 3) and (4, 0) lie on the sides and (5, 10.001) only 0.001 off one, all within the
  // tolerance of 0.01. The four corners and the repeated start remain.
  Closed(pts, &n, {{0, 0}, {0, 5}, {0, 10}, {5, 10.001}, {10, 10}, {10, 3}, {10, 0}, {4, 0}});
  ASSERT_EQ(VertexReduce(0.01, &n, &pts), 0);
  ASSERT_EQ(n, 5);
  const Point2 want[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(pts[k].u, want[k].u) << k;
    EXPECT_EQ(pts[k].v, want[k].v) << k;
  }
  // A thin sliver never goes below 3 points.
  Closed(pts, &n, {{0, 0}, {5, 0.001}, {10, 0}, {5, -0.001}});
  ASSERT_EQ(VertexReduce(0.1, &n, &pts), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(pts[2].u, pts[0].u);
}

TEST(LineFit, ArcsFollowTheDirection) {
  for (bool clockwise : {true, false}) {
    Point2Array pts;
    int n = 0;
    // With 120 points the chords lie 20 (1 - cos 1.5°) = 0.0069 off the circle, inside the fit
    // tolerance of 0.01.
    Closed(pts, &n, Circle(3, -2, 20, 120, clockwise));
    ZLevelSegments s;
    ASSERT_EQ(ArcFit(&s, &pts, n, 0.01), 0);
    int arcs = 0;
    for (int k = 0; k < s.count; ++k) {
      if (s.R[k] == 0) continue;
      ++arcs;
      // The signs are opposite in the two forms: a clockwise arc has R > 0 in the segments but Dir
      // = -1 in the line.
      EXPECT_EQ(s.R[k] > 0, clockwise);
      EXPECT_NEAR(std::fabs(s.R[k]), 20, 0.01);
      EXPECT_NEAR(s.A[k], 3, 0.01);
    }
    EXPECT_GT(arcs, 0);
    ZLevelLine l;
    ASSERT_EQ(SegmentsToLine(&l, &s), 0);
    EXPECT_EQ(l.X[l.count], l.X[0]);
    for (int k = 0; k < l.count; ++k)
      if (l.Dir[k] != 0) {
        EXPECT_EQ(l.Dir[k], clockwise ? -1 : 1);
      }
  }
  // Above a radius of 1000: straight elements only.
  Point2Array pts;
  int n = 0;
  Closed(pts, &n, Circle(0, 0, 1500, 400, true));
  ZLevelSegments s;
  // The chords are only about 0.046 off this circle, far below 0.5, so it is the radius and not
  // the tolerance that rules out arcs.
  ASSERT_EQ(ArcFit(&s, &pts, n, 0.5), 0);
  EXPECT_EQ(s.count, n - 1);
  for (int k = 0; k < s.count; ++k) EXPECT_EQ(s.R[k], 0);
}

TEST(LineFit, StraightSegmentsOnePerStep) {
  Point2Array pts;
  int n = 0;
  Closed(pts, &n, {{0, 0}, {1, 0}, {1, 1}});
  ZLevelSegments s;
  ASSERT_EQ(StraightSegments(&s, &pts, n), 0);
  ASSERT_EQ(s.count, 3);
  // The third segment ends on the repeated start (0, 0); 4 points make 3 segments.
  EXPECT_EQ(s.C[2], 0);
  EXPECT_EQ(s.D[2], 0);
  ZLevelSegments none;
  // A single point has no step: the result is empty, yet the call succeeds.
  EXPECT_EQ(StraightSegments(&none, &pts, 1), 0);
  EXPECT_EQ(none.count, 0);
}

}  // namespace
}  // namespace zor::mesh
