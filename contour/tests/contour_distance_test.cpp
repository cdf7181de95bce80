#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_util.h"
#include "chain_edit_internal.h"
#include "contour_distance_internal.h"

namespace {

using DistanceTest = EngineTest;

TEST_F(DistanceTest, PointAndSegmentQueries) {
  BCnt* list = MakeRect(0, 0, 10, 10);
  list->next = MakeRect(20, 0, 30, 10);
  double d = 0;
  ASSERT_EQ(PointContoursDistance(15, 5, 0, list, &d), 0);
  EXPECT_NEAR(d, 5, 1e-6);
  d = 0;
  ASSERT_EQ(PointContoursDistance(15, 5, 1, list, &d), 0);  // only the first contour
  EXPECT_NEAR(d, 5, 1e-6);
  d = 0;
  ASSERT_EQ(PointContoursDistance(25, 5, 1, list, &d), 0);
  EXPECT_NEAR(d, 15, 1e-6);
  d = 0;
  ASSERT_EQ(PointContoursDistance(1, 1, 0, nullptr, &d), 0);
  EXPECT_EQ(d, 1e10);
  // A segment that crosses a contour comes below any positive limit.
  d = 0.5;
  ASSERT_EQ(SegmentContoursDistance(-5, 5, 5, 5, 0, list, &d), 0);
  EXPECT_LT(d, 0.5);
  ProgressPush();  // the caller's level stays
  d = -1;
  ASSERT_EQ(SegmentContoursDistance(12, -5, 12, 15, 0, list, &d), 0);
  EXPECT_NEAR(d, 2, 1e-9);
  EXPECT_EQ(ProgressTop(), 0);
  ProgressPop();
  // The only-first flag passes over a first contour without elements.
  BCnt* empty = nullptr;
  AddBCnt(&empty, 0, nullptr, nullptr, 0);
  empty->next = list;
  d = 0;
  ASSERT_EQ(PointContoursDistance(25, 5, 1, empty, &d), 0);
  EXPECT_NEAR(d, 15, 1e-6);
  empty->next = nullptr;
  FreeBCntList(&empty);
  FreeBCntList(&list);
}

TEST_F(DistanceTest, PiecesOfTwentyElements) {
  std::vector<Pt> pts;
  for (int i = 0; i <= 45; ++i) pts.push_back({double(i), 0});
  BCnt* c = MakeContour(MakePolyline(pts));
  PieceItem* pieces = nullptr;
  ASSERT_EQ(ContoursToPieceItems(c, 0, &pieces), 0);
  std::vector<int> segs;
  for (PieceItem* p = pieces; p; p = p->next) segs.push_back(int(p->endPos - p->startPos + 0.5));
  EXPECT_EQ(segs, (std::vector<int>{19, 20, 6}));
  FreePieceItems(&pieces);
  FreeBCntList(&c);
}

TEST_F(DistanceTest, StretchQueries) {
  BCnt* own = MakeRect(0, 0, 10, 10);
  BCnt* other = MakeRect(12, 0, 20, 10);
  double d = 0;
  ASSERT_EQ(PieceContoursDistance(own, 0, 10, 20, other, &d), 0);  // the right side
  EXPECT_NEAR(d, 2, 1e-9);
  d = 0;
  ASSERT_EQ(PieceContoursDistance(own, 0, 35, 31, other, &d), 0);  // inside one element
  EXPECT_NEAR(d, 12, 1e-9);
  PieceGroup* g = nullptr;
  ASSERT_EQ(ContourPieceToGroup(other, 0, 36, &g), 0);
  d = 0;
  ASSERT_EQ(EdgePiecesDistance(11, 5, [] {
              static BCntElement e{};
              e.x = 11.5;
              e.y = 5;
              return &e;
            }(), g, 0, other, &d), 0);
  EXPECT_EQ(d, 1e10);  // mode 0 leaves out the only group
  d = 0;
  ASSERT_EQ(PointPiecesDistance(11, 5, g, 1, other, &d), 0);
  EXPECT_NEAR(d, 1, 1e-6);
  BCnt* nearest = nullptr;
  double ownPos = -1, otherPos = -1;
  d = 0;
  ASSERT_EQ(PiecePiecesDistance(own, 10, 20, g, 1, other, &nearest, &ownPos, &otherPos, &d), 0);
  EXPECT_NEAR(d, 2, 1e-9);
  EXPECT_EQ(nearest, other);
  EXPECT_GE(ownPos, 10 - 1e-9);
  EXPECT_LE(ownPos, 20 + 1e-9);
  // The decision alone, on both sides of the nearest distance 2 and with a
  // stretch too short to measure.
  const struct { double from, to, limit; bool nearer; } decisions[] = {
      {10, 20, 1.9, false}, {10, 20, 2 - 1e-6, false}, {10, 20, 2 + 1e-6, true},
      {10, 20, 50, true},   {5, 5 + 1e-7, 50, false},
  };
  for (const auto& c : decisions) {
    bool nearer = !c.nearer;
    ASSERT_EQ(PiecePiecesNearer(own, c.from, c.to, g, 1, other, c.limit, &nearer), 0);
    EXPECT_EQ(nearer, c.nearer) << c.limit;
    double dd = c.limit;
    ASSERT_EQ(PiecePiecesDistance(own, c.from, c.to, g, 1, other, nullptr, nullptr, nullptr, &dd),
              0);
    EXPECT_EQ(dd < c.limit, c.nearer) << c.limit;
  }
  nearest = reinterpret_cast<BCnt*>(0x10);
  ASSERT_EQ(PiecePiecesDistance(own, 5, 5 + 1e-7, g, 1, other, &nearest, &ownPos, &otherPos, &d),
            0);
  EXPECT_EQ(d, 1e10);
  EXPECT_EQ(nearest, reinterpret_cast<BCnt*>(0x10));  // outputs unchanged
  // Every element of a contour against all pieces of a result.
  CombineNode node{};
  node.groups = g;
  ASSERT_EQ(ContourPiecesDistance(own, &node), 0);
  BCntElement* right = own->first->next->next;  // (10, 0) -> (10, 10)
  EXPECT_NEAR(right->param, 2, 1e-9);
  EXPECT_EQ(reinterpret_cast<BCnt*>(right->pointLink), other);
  EXPECT_NEAR(own->first->next->param, std::hypot(2, 0), 1e-9);
  FreePieceGroups(&g);
  FreeBCntList(&own);
  FreeBCntList(&other);
}

}  // namespace

namespace {

TEST_F(DistanceTest, EscStopsAQueryAndLeavesTheDistance) {
  static int esc = 0;
  ContourHostHooks h{[] { return esc; }, nullptr, nullptr};
  SetContourHostHooks(&h);
  BCnt* list = MakeRect(0, 0, 10, 10);
  ProgressPush();
  esc = 1;
  double d = 0.25;
  EXPECT_EQ(PointContoursDistance(15, 5, 0, list, &d), 10);
  EXPECT_EQ(PieceContoursDistance(list, 0, 0, 20, list, &d), 10);
  EXPECT_EQ(d, 0.25);
  esc = 0;
  EXPECT_EQ(ProgressTop(), 0);
  ProgressPop();
  FreeBCntList(&list);
}

TEST_F(DistanceTest, LimitZeroFindsTheSmallest) {
  BCnt* list = MakeRect(0, 0, 10, 10);
  list->next = MakeRect(13, 0, 20, 10);
  for (double limit : {0.0, -5.0}) {
    double d = limit;
    ASSERT_EQ(PointContoursDistance(12, 5, 0, list, &d), 0);
    EXPECT_NEAR(d, 1, 1e-6);
  }
  double d = 100;  // a generous limit: the first hit answers
  ASSERT_EQ(PointContoursDistance(12, 5, 0, list, &d), 0);
  EXPECT_LT(d, 100);
  FreeBCntList(&list);
}

}  // namespace

namespace {

// A closed ring of `n` steps about (0, 0), radius r, every third step a
// bulging arc (a short one, or with `wide` nearly a half turn).
BCnt* Ring(int n, double r, double phase, bool wide) {
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  double px = 0, py = 0;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * 3.14159265358979323846 * (i % n) / n + phase;
    const double rr = r + 0.3 * std::sin(7.0 * a);
    const double x = rr * std::cos(a), y = rr * std::sin(a);
    if (i == 0) {
      AddBCntElement(&cur, 0, 0, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
      first = cur;
    } else if (i % 3 == 0) {
      const double mx = (px + x) / 2, my = (py + y) / 2, dx = x - px, dy = y - py;
      const double k = wide ? 0.05 : 1.2;  // the centre's offset from the chord, in chords
      const double ox = mx - dy * k, oy = my + dx * k;
      AddBCntElement(&cur, i, 2, 1, x, y, 0, ox, oy, std::hypot(x - ox, y - oy), 0, 0, 0, 0);
    } else {
      AddBCntElement(&cur, i, 1, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    px = x;
    py = y;
  }
  return MakeContour(first);
}

// The smallest distance of every element pair, measured one by one.
double BruteDistance(const BCnt* a, const BCnt* b) {
  double best = 1e10;
  for (const BCntElement* p = a->first; p->next; p = p->next)
    for (const BCntElement* q = b->first; q->next; q = q->next) {
      const BCntElement* e = p->next;
      const BCntElement* f = q->next;
      double d = 1e10, s = 0, t = 0;
      if (!e->arcDir && !f->arcDir)
        LinesDistanceAt(p->x, p->y, e->x, e->y, q->x, q->y, f->x, f->y, &s, &t, &d);
      else if (!e->arcDir)
        LineArcDistanceAt(p->x, p->y, e->x, e->y, q->x, q->y, f, &s, &t, &d);
      else if (!f->arcDir)
        LineArcDistanceAt(q->x, q->y, f->x, f->y, p->x, p->y, e, &t, &s, &d);
      else
        ArcsDistanceAt(p->x, p->y, e, q->x, q->y, f, &s, &t, &d);
      best = std::fmin(best, d);
    }
  return best;
}

// Passing over segment pairs that cannot come nearer leaves the smallest
// distance as measuring every pair gives it, for rings of lines and arcs at
// many gaps; and nothing is called nearer than it.
TEST_F(DistanceTest, StretchDistanceIsTheSmallestOfAllPairs) {
  for (bool wide : {false, true})
    for (double gap : {0.05, 0.7, 3.0}) {
      BCnt* own = Ring(90, 10, 0, wide);
      BCnt* other = Ring(70, 10 + gap, 0.013, wide);
      PieceGroup* g = nullptr;
      ASSERT_EQ(ContourPieceToGroup(other, 0, other->last->cumLength, &g), 0);
      const double want = BruteDistance(own, other);
      double d = 0;
      ASSERT_EQ(PiecePiecesDistance(own, 0, own->last->cumLength, g, 1, other, nullptr, nullptr,
                                    nullptr, &d),
                0);
      EXPECT_EQ(d, want) << wide << " " << gap;
      bool nearer = true;
      ASSERT_EQ(PiecePiecesNearer(own, 0, own->last->cumLength, g, 1, other, want * (1 - 1e-7),
                                  &nearer),
                0);
      EXPECT_FALSE(nearer) << wide << " " << gap;
      FreePieceGroups(&g);
      FreeBCntList(&own);
      FreeBCntList(&other);
    }
}


// Passing over lines whose boxes lie beyond the nearest distance so far
// leaves a point's distance as measuring every element gives it, inside and
// outside rings of lines and arcs (the point's edge, as the search takes it,
// measured against each element one by one), for the list and group forms.
TEST_F(DistanceTest, PointDistanceIsTheSmallestOfAllElements) {
  for (bool wide : {false, true}) {
    BCnt* ring = Ring(90, 10, 0, wide);
    PieceGroup* g = nullptr;
    ASSERT_EQ(ContourPieceToGroup(ring, 0, ring->last->cumLength, &g), 0);
    for (double radius : {6.0, 9.2, 9.9, 10.8, 14.0})
      for (int k = 0; k < 23; ++k) {
        const double a = 0.273 * k;
        const double x = radius * std::cos(a), y = radius * std::sin(a);
        BCntElement* edge = nullptr;
        AddBCntElement(&edge, 0, 0, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
        BCntElement* start = edge;
        AddBCntElement(&edge, 1, 1, 0, x + gEngineTol.tolNear, y, 0, 0, 0, 0, 0, 0, 0, 0);
        BCnt* point = MakeContour(start);
        const double want = BruteDistance(point, ring);
        double d = 0;
        ASSERT_EQ(PointContoursDistance(x, y, 0, ring, &d), 0);
        EXPECT_EQ(d, want) << wide << " " << radius << " " << k;
        d = 0;
        ASSERT_EQ(PointPiecesDistance(x, y, g, 0, nullptr, &d), 0);
        EXPECT_EQ(d, want) << wide << " " << radius << " " << k;
        FreeBCntList(&point);
      }
    FreePieceGroups(&g);
    FreeBCntList(&ring);
  }
}

}  // namespace

namespace {

// The outline at distance d outside a counter-clockwise n-gon of radius r:
// each edge moved out by d, and an arc of radius d about each vertex
// between them (the n-gon itself for d = 0).
BCnt* RoundedPolygon(int n, double r, double d) {
  const double kTurn = 2 * 3.14159265358979323846;
  auto vertex = [&](int i, double* x, double* y) {
    *x = r * std::cos(kTurn * (i % n) / n);
    *y = r * std::sin(kTurn * (i % n) / n);
  };
  auto normal = [&](int i, double* nx, double* ny) {  // outward normal of edge i -> i + 1
    const double a = kTurn * (i + 0.5) / n;
    *nx = std::cos(a);
    *ny = std::sin(a);
  };
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  double vx, vy, nx, ny;
  vertex(0, &vx, &vy);
  normal(n - 1, &nx, &ny);
  double px, py;
  normal(0, &px, &py);
  AddBCntElement(&cur, 0, 0, 0, vx + d * px, vy + d * py, 0, 0, 0, 0, 0, 0, 0, 0);
  first = cur;
  for (int i = 0; i < n; ++i) {
    double wx, wy, mx, my;
    vertex(i + 1, &wx, &wy);
    normal(i, &nx, &ny);
    normal(i + 1, &mx, &my);
    AddBCntElement(&cur, 2 * i + 1, 1, 0, wx + d * nx, wy + d * ny, 0, 0, 0, 0, 0, 0, 0, 0);
    if (d > 0)
      AddBCntElement(&cur, 2 * i + 2, 2, 1, wx + d * mx, wy + d * my, 0, wx, wy, d, 0, 0, 0, 0);
  }
  return MakeContour(first);
}

// An offset lies exactly at its distance from its source, along lines and
// around arcs alike: the stretch distance is that of all pairs measured one
// by one, nothing lies nearer than it, and a limit just above it is met.
// Sources of 1,400 segments hold more than a search keeps gathered at once,
// so that pieces are let go and gathered again. Measured from the inner
// outline too, whose arcs lie inside the circles of the outer one's.
TEST_F(DistanceTest, OffsetLiesAtItsDistance) {
  struct Case {
    int n;
    double inner, outer;
    bool fromInner;
  } cases[] = {{120, 0, 3, false},       {120, 3, 5.4, false},    {120, 3, 5.4, true},
               {120, 0.5, 48.6, false},  {120, 46.2, 48.6, false}, {120, 46.2, 48.6, true},
               {700, 0.5, 2.9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    SCOPED_TRACE(c.fromInner);
    BCnt* own = RoundedPolygon(c.n, 10, c.fromInner ? c.inner : c.outer);
    BCnt* other = RoundedPolygon(c.n, 10, c.fromInner ? c.outer : c.inner);
    PieceGroup* g = nullptr;
    ASSERT_EQ(ContourPieceToGroup(other, 0, other->last->cumLength, &g), 0);
    const double want = BruteDistance(own, other);
    EXPECT_NEAR(want, c.outer - c.inner, 1e-9);
    double d = 0;
    ASSERT_EQ(PiecePiecesDistance(own, 0, own->last->cumLength, g, 1, other, nullptr, nullptr,
                                  nullptr, &d),
              0);
    EXPECT_EQ(d, want) << c.inner << " " << c.outer;
    for (double f : {1 - 1e-7, 1 + 1e-7}) {
      bool nearer = f < 1;
      ASSERT_EQ(PiecePiecesNearer(own, 0, own->last->cumLength, g, 1, other, want * f, &nearer), 0);
      EXPECT_EQ(nearer, f > 1) << c.inner << " " << c.outer << " " << f;
    }
    FreePieceGroups(&g);
    FreeBCntList(&own);
    FreeBCntList(&other);
  }
}

}  // namespace

namespace {

// A row along y = 0 from x = 0 to 40 in steps of 1, with a vertex pushed up
// to (17.5, 0.5), and its offset at y = 2.4 as an offset is built: a line
// for each step and, where the row runs straight on, an arc of no turn about
// its vertex (a point).
BCnt* PushedRow() {
  std::vector<Pt> pts;
  for (int i = 0; i <= 40; ++i) {
    pts.push_back({double(i), 0});
    if (i == 17) pts.push_back({17.5, 0.5});
  }
  return MakeContour(MakePolyline(pts));
}
BCnt* RowOffset(double d) {
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, 0, d, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = cur;
  for (int i = 1; i <= 40; ++i) {
    AddBCntElement(&cur, 2 * i - 1, 1, 0, i, d, 0, 0, 0, 0, 0, 0, 0, 0);
    if (i < 40) AddBCntElement(&cur, 2 * i, 2, 1, i, d, 0, i, 0, d, 0, 0, 0, 0);
  }
  // Measured only: normalizing would drop the points.
  BCnt* h = nullptr;
  AddBCnt(&h, 0, first, nullptr, 0);
  MeasureElements(first);
  ApplyClosedAndExtents(h);
  return h;
}

// Points where an offset runs straight on (shorter than the accuracy) are
// passed over by a stretch search, but never a segment beside one: the
// nearest pair, the offset's step from 17 to 18 (just after a point) and
// the pushed vertex, is found whichever is the own stretch, and limits just
// below and above its distance are told apart.
TEST_F(DistanceTest, PointsWhereAnOffsetRunsStraightOnLeaveTheirNeighbours) {
  const double d = 2.4, want = d - 0.5;
  BCnt* row = PushedRow();
  BCnt* offset = RowOffset(d);
  for (bool offsetOwn : {true, false}) {
    BCnt* own = offsetOwn ? offset : row;
    BCnt* other = offsetOwn ? row : offset;
    PieceGroup* g = nullptr;
    ASSERT_EQ(ContourPieceToGroup(other, 0, other->last->cumLength, &g), 0);
    double dist = 0, ownPos = 0, otherPos = 0;
    BCnt* nearest = nullptr;
    ASSERT_EQ(PiecePiecesDistance(own, 0, own->last->cumLength, g, 1, other, &nearest, &ownPos,
                                  &otherPos, &dist),
              0);
    EXPECT_NEAR(dist, want, 1e-12) << offsetOwn;
    EXPECT_NEAR(offsetOwn ? ownPos : otherPos, 17.5, 1e-9) << offsetOwn;
    for (double f : {1 - 1e-7, 1 + 1e-7}) {
      bool nearer = f < 1;
      ASSERT_EQ(PiecePiecesNearer(own, 0, own->last->cumLength, g, 1, other, want * f, &nearer),
                0);
      EXPECT_EQ(nearer, f > 1) << offsetOwn << " " << f;
    }
    FreePieceGroups(&g);
  }
  FreeBCntList(&row);
  FreeBCntList(&offset);
}

}  // namespace

namespace {

// A stretch that ends partway along an arc is measured along that part
// only, whether it is the own stretch or a target piece: a square just above
// a circle's top lies far from the circle's first eighth (from (10, 0) to
// its 45-degree point), though the circle's first half arc passes close
// below it.
TEST_F(DistanceTest, StretchEndingWithinAnArcEndsThere) {
  BCnt* circle = MakeCircle(0, 0, 10, 1);
  BCnt* square = MakeRect(-1, 10.5, 1, 12);
  const double eighth = circle->last->cumLength / 8;
  const double h = 10 / std::sqrt(2.0);
  const double want = std::hypot(h - 1, 10.5 - h);  // the eighth's end to the square's corner
  // The circle's eighth as the own stretch, against the square.
  PieceGroup* squareGroup = nullptr;
  ASSERT_EQ(ContourPieceToGroup(square, 0, square->last->cumLength, &squareGroup), 0);
  double d = 0;
  ASSERT_EQ(PiecePiecesDistance(circle, 0, eighth, squareGroup, 1, square, nullptr, nullptr,
                                nullptr, &d),
            0);
  EXPECT_NEAR(d, want, 1e-9);
  d = 0;
  ASSERT_EQ(PieceContoursDistance(circle, 0, 0, eighth, square, &d), 0);
  EXPECT_NEAR(d, want, 1e-9);
  // The square as the own stretch, against the circle's eighth as the
  // target piece.
  PieceGroup* eighthGroup = nullptr;
  ASSERT_EQ(ContourPieceToGroup(circle, 0, eighth, &eighthGroup), 0);
  double ownPos = -1, otherPos = -1;
  d = 0;
  ASSERT_EQ(PiecePiecesDistance(square, 0, square->last->cumLength, eighthGroup, 1, circle,
                                nullptr, &ownPos, &otherPos, &d),
            0);
  EXPECT_NEAR(d, want, 1e-9);
  EXPECT_NEAR(otherPos, eighth, 1e-6);
  for (double f : {1 - 1e-6, 1 + 1e-6}) {
    bool nearer = f < 1;
    ASSERT_EQ(PiecePiecesNearer(square, 0, square->last->cumLength, eighthGroup, 1, circle,
                                want * f, &nearer),
              0);
    EXPECT_EQ(nearer, f > 1) << f;
  }
  FreePieceGroups(&squareGroup);
  FreePieceGroups(&eighthGroup);
  FreeBCntList(&circle);
  FreeBCntList(&square);
}

}  // namespace

namespace {

// Many target pieces in a row, passed over in blocks: a line along x and
// forty unit squares above it, all at height 1.5 but the last, which comes
// down to 1. The own pieces from the left find 1.5 first; the last square,
// beyond a block of those, still answers for the piece below it.
TEST_F(DistanceTest, NearestTargetFarAlongTheRowIsFound) {
  std::vector<Pt> line;
  for (int i = 0; i <= 500; ++i) line.push_back({0.2 * i, 0});
  BCnt* own = MakeContour(MakePolyline(line));
  BCnt* squares = nullptr;
  PieceGroup* groups = nullptr;
  PieceGroup* tail = nullptr;
  for (int i = 39; i >= 0; --i) {
    const double y = i == 39 ? 1.0 : 1.5;
    BCnt* sq = MakeRect(2.5 * i, y, 2.5 * i + 1, y + 1);
    sq->next = squares;
    squares = sq;
  }
  for (BCnt* sq = squares; sq; sq = sq->next) {
    PieceGroup* g = nullptr;
    ASSERT_EQ(ContourPieceToGroup(sq, 0, sq->last->cumLength, &g), 0);
    if (tail) tail->next = g;
    else groups = g;
    tail = g;
  }
  double want = 1e10;
  for (BCnt* sq = squares; sq; sq = sq->next) want = std::fmin(want, BruteDistance(own, sq));
  ASSERT_EQ(want, 1.0);
  double d = 0, ownPos = 0, otherPos = 0;
  BCnt* nearest = nullptr;
  ASSERT_EQ(PiecePiecesDistance(own, 0, own->last->cumLength, groups, 0, nullptr, &nearest,
                                &ownPos, &otherPos, &d),
            0);
  EXPECT_EQ(d, want);
  EXPECT_EQ(nearest, tail->contour);
  for (double f : {1 - 1e-7, 1 + 1e-7}) {
    bool nearer = f < 1;
    ASSERT_EQ(PiecePiecesNearer(own, 0, own->last->cumLength, groups, 0, nullptr, want * f,
                                &nearer),
              0);
    EXPECT_EQ(nearer, f > 1) << f;
  }
  FreePieceGroups(&groups);
  FreeBCntList(&squares);
  FreeBCntList(&own);
}

}  // namespace
