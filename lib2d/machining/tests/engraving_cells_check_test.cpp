// The engraving cells against independent computations: brute-force
// distances on seeded random polygons with holes, the cell areas against
// the region's area, and the traced offsets against the contour engine's
// own offset.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "contour/offset.h"
#include "engraving_cells_fixture.h"

namespace {

using namespace cells_test;
using namespace zor2d;

constexpr double kTol = 0.01;
constexpr double kPi = 3.141592653589793;

// A star-shaped outline about (cx, cy), counter-clockwise, radii in
// [r0, r1].
Polygon Star(std::mt19937& g, double cx, double cy, double r0, double r1, int n) {
  std::uniform_real_distribution<double> rad(r0, r1), jitter(-0.3, 0.3);
  Polygon p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * (i + jitter(g)) / n, r = rad(g);
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

// A regular hole, clockwise.
Polygon Hole(double cx, double cy, double r, int n, double turn) {
  Polygon p;
  for (int i = 0; i < n; ++i) {
    const double a = turn - 2 * kPi * i / n;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

std::vector<Polygon> RandomRegion(unsigned seed) {
  std::mt19937 g(seed);
  std::vector<Polygon> polys{Star(g, 0, 0, 30, 50, 12 + static_cast<int>(seed % 9))};
  std::uniform_real_distribution<double> turn(0, 2 * kPi);
  const int holes = 1 + static_cast<int>(seed % 3);
  for (int h = 0; h < holes; ++h) {
    const double a = 2 * kPi * h / holes + 0.3;
    polys.push_back(Hole(14 * std::cos(a), 14 * std::sin(a), 4 + h, 5 + h, turn(g)));
  }
  return polys;
}

class CellsCheck : public CellsTest {
 protected:
  // The distance from (x, y) to element `id`'s segment of the working list.
  double ElementDistance(int id, double x, double y) {
    for (BCnt* c = bcnt_builder().head; c; c = c->next)
      for (BCntElement* e = c->first; e; e = e->next)
        if (e->id == id && e->prev) return SegmentDistance(x, y, {e->prev->x, e->prev->y}, {e->x, e->y});
    return -1;
  }
  // The V-carve points against brute force; the number checked.
  int CheckVCarve(double R) {
    int inner = 0;
    for (const Written& w : VCarve()) {
      const double d = Distance(w.x, w.y);
      EXPECT_NEAR(std::fmin(d, R), w.r, kTol) << "at " << w.x << ", " << w.y;
      if (w.r <= 10 * kTol || w.r >= R - kTol) continue;
      ++inner;
      // Equidistant from the site and the obstacle.
      EXPECT_NEAR(ElementDistance(w.site, w.x, w.y), w.r, kTol);
      EXPECT_NEAR(ElementDistance(w.obstacle, w.x, w.y), w.r, kTol);
      // Two nearest contour points, apart.
      std::vector<P2> nearest;
      for (const auto& s : Segments()) {
        if (SegmentDistance(w.x, w.y, s.first, s.second) > d + kTol) continue;
        const double dx = s.second.x - s.first.x, dy = s.second.y - s.first.y;
        double t = ((w.x - s.first.x) * dx + (w.y - s.first.y) * dy) / (dx * dx + dy * dy);
        t = std::fmax(0, std::fmin(1, t));
        nearest.push_back({s.first.x + t * dx, s.first.y + t * dy});
      }
      double apart = 0;
      for (const P2& a : nearest)
        for (const P2& b : nearest) apart = std::fmax(apart, std::hypot(a.x - b.x, a.y - b.y));
      EXPECT_GT(apart, 2 * kTol) << "at " << w.x << ", " << w.y << " depth " << w.r;
    }
    return inner;
  }
  // Every traced point lies R +- tol from the contours, inside.
  int CheckTraced(BCnt* traced, double R) {
    int n = 0;
    for (BCnt* c = traced; c; c = c->next)
      for (BCntElement* e = c->first; e; e = e->next, ++n) {
        EXPECT_NEAR(Distance(e->x, e->y), R, kTol) << "at " << e->x << ", " << e->y;
        EXPECT_TRUE(Inside(e->x, e->y)) << "at " << e->x << ", " << e->y;
      }
    return n;
  }
};

TEST_F(CellsCheck, RandomPolygonsWithHoles) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // The whole medial axis below a radius larger than any distance, then
    // capped at a pass radius.
    Build(RandomRegion(seed));
    ASSERT_EQ(Cells(100), 1);
    EXPECT_GT(CheckVCarve(100), 10);
    Release();
    Build(RandomRegion(seed));
    const double R = 3.0 + seed % 5;
    ASSERT_EQ(Cells(R), 1);
    CheckVCarve(R);
    BCnt* traced = Trace();
    EXPECT_GT(CheckTraced(traced, R), 10);
    FreeBCntList(&traced);
    Release();
  }
}

// The area of the current cell: the integral of the distance along a line
// site, half the integral of rho^2 about a corner.
double CellArea() {
  const CellSite& s = cell_state();
  double area = 0;
  for (const CellPiece* p = s.head; p; p = p->next) {
    const int n = 200;
    const double h = (p->t1 - p->t0) / n;
    for (int i = 0; i <= n; ++i) {
      const double w = i == 0 || i == n ? 1 : i % 2 ? 4 : 2, v = CellPieceValue(p, p->t0 + i * h);
      area += w * h / 3 * (s.kind == 0 ? v * s.L2 : v * v / 2);
    }
  }
  return area;
}

struct AreaWalk : SiteWalkVisitor {
  double area = 0;
  int Corner(BCnt*, BCntElement* store, BCntElement*, double vx, double vy, double bx, double by, double fx,
             double fy) override {
    SetCornerSite(vx, vy, bx, by, fx, fy);
    if (cell_state().kind > 0) Add(CornerCellOf(store));
    return 1;
  }
  int Element(BCnt*, BCntElement* e, double sx, double sy) override {
    SetLineSite(sx, sy, e->x, e->y);
    if (cell_state().kind == 0) Add(LineCellOf(e));
    return 1;
  }
  void Add(CellPiece* cell) {
    cell_state().head = cell;
    area += CellArea();
    cell_state().head = nullptr;
  }
};

double PolygonArea(const Polygon& p) {
  double a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += (p[j].x * p[i].y - p[i].x * p[j].y) / 2;
  return a;
}

TEST_F(CellsCheck, CellsCoverTheRegionWithoutOverlap) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<Polygon> polys = RandomRegion(seed);
    Build(polys);
    ASSERT_EQ(Cells(1000), 1);
    double region = 0;
    for (const Polygon& p : polys) region += PolygonArea(p);
    AreaWalk walk;
    for (BCnt* c = bcnt_builder().head; c; c = c->next) WalkContourSites(c, walk);
    EXPECT_NEAR(walk.area, region, 1e-4 * region);
    Release();
  }
}

// The engine's offset as points: lines as they are, arcs sampled.
std::vector<std::pair<P2, P2>> Densified(const BCnt* list) {
  std::vector<std::pair<P2, P2>> out;
  for (const BCnt* c = list; c; c = c->next)
    for (const BCntElement* e = c->first; e && e->next; e = e->next) {
      const BCntElement* n = e->next;
      if (n->arcDir == 0) {
        out.push_back({{e->x, e->y}, {n->x, n->y}});
        continue;
      }
      const double r = std::hypot(e->x - n->cx, e->y - n->cy);
      double a0 = std::atan2(e->y - n->cy, e->x - n->cx), a1 = std::atan2(n->y - n->cy, n->x - n->cx);
      if (n->arcDir > 0 && a1 <= a0) a1 += 2 * kPi;
      if (n->arcDir < 0 && a1 >= a0) a1 -= 2 * kPi;
      P2 prev{e->x, e->y};
      for (int k = 1; k <= 64; ++k) {
        const double a = a0 + (a1 - a0) * k / 64;
        const P2 q{n->cx + r * std::cos(a), n->cy + r * std::sin(a)};
        out.push_back({prev, q});
        prev = q;
      }
    }
  return out;
}

double NearestOn(const std::vector<std::pair<P2, P2>>& segs, double x, double y) {
  double d = 1e300;
  for (const auto& s : segs) d = std::fmin(d, SegmentDistance(x, y, s.first, s.second));
  return d;
}

// A copy of the working list as plain engine contours (no cells).
BCnt* EngineCopy(const std::vector<Polygon>& polys) {
  zor2d::BCntBuilder& b = zor2d::bcnt_builder();
  BCnt* keep = b.head;
  zor2d::DetachBCntBuilder();
  for (const Polygon& p : polys) {
    zor2d::BCntBuilderNewContour();
    for (const P2& q : p) zor2d::BCntBuilderAddLine(q.x, q.y);
    zor2d::BCntBuilderAddLine(p[0].x, p[0].y);
  }
  BCnt* copy = zor2d::TakeBCntBuilderList();
  b.head = keep;
  return copy;
}

TEST_F(CellsCheck, TracedOffsetsAgreeWithTheEngineOffset) {
  Polygon arcs;  // a slot with round ends, the ends as chords
  for (int i = 0; i <= 24; ++i) arcs.push_back({20 + 8 * std::sin(kPi * i / 24), 8 - 8 * std::cos(kPi * i / 24)});
  for (int i = 0; i <= 24; ++i) arcs.push_back({-8 * std::sin(kPi * i / 24), 8 + 8 * std::cos(kPi * i / 24)});
  struct Case {
    const char* what;
    std::vector<Polygon> polys;
    double d;
  } cases[] = {
      {"rectangle", {Rect(0, 0, 40, 20)}, 3},
      {"L shape", {{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}}}, 2},
      {"shape with arcs", {arcs}, 2.5},
      {"shape with a hole", {Rect(0, 0, 40, 40), Reversed(Rect(15, 15, 25, 25))}, 4},
      {"thin slot", {Rect(0, 0, 50, 3)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.polys);
    ASSERT_EQ(Cells(c.d), 1);
    BCnt* traced = Trace();
    CheckTraced(traced, c.d);
    BCnt* source = EngineCopy(c.polys);
    BCnt* result = nullptr;
    SetOffsetParams(c.d, 0.0, 1, 0, 179.9, 0.0);
    ASSERT_EQ(OffsetContours(0, 1e-6, &source, &result), kOffsetDone);
    const auto engine = Densified(result);
    const auto ours = Densified(traced);
    ASSERT_FALSE(engine.empty());
    ASSERT_FALSE(ours.empty());
    for (const auto& s : ours) EXPECT_LT(NearestOn(engine, s.first.x, s.first.y), 2 * kTol);
    for (const auto& s : engine) EXPECT_LT(NearestOn(ours, s.first.x, s.first.y), 2 * kTol);
    FreeBCntList(&traced);
    FreeBCntList(&source);
    FreeBCntList(&result);
    Release();
  }
}

}  // namespace

namespace {

// Every piece of every stored cell, in walk order, with its bits.
struct PieceDump : SiteWalkVisitor {
  std::vector<CellPiece> pieces;
  int Corner(BCnt*, BCntElement* store, BCntElement*, double, double, double, double, double, double) override {
    Add(CornerCellOf(store));
    return 1;
  }
  int Element(BCnt*, BCntElement* e, double, double) override {
    Add(LineCellOf(e));
    return 1;
  }
  void Add(const CellPiece* p) {
    for (; p; p = p->next) {
      CellPiece q = *p;
      q.next = q.prev = nullptr;
      pieces.push_back(q);
    }
    CellPiece end{};
    end.kind = -1;
    pieces.push_back(end);
  }
};

bool SameBits(const CellPiece& a, const CellPiece& b) {
  const double x[7] = {a.t0, a.v0, a.t1, a.v1, a.c1, a.c2, a.c3}, y[7] = {b.t0, b.v0, b.t1, b.v1, b.c1, b.c2, b.c3};
  return a.site == b.site && a.obstacle == b.obstacle && a.kind == b.kind && std::memcmp(x, y, sizeof x) == 0;
}

// A spiky star as the benchmarks draw it: n vertices at radii in [700, 1000].
Polygon SpikyStar(int n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> r(700, 1000);
  Polygon p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n, d = r(g);
    p.push_back({d * std::cos(a), d * std::sin(a)});
  }
  return p;
}

// A plate with a grid of small clockwise hexagonal holes.
std::vector<Polygon> HexPlate(int side) {
  const double w = side * 10.0 + 10;
  std::vector<Polygon> out{Rect(0, 0, w, w)};
  for (int k = 0; k < side * side; ++k)
    out.push_back(Hole(10 + (k % side) * 10.0, 10 + (k / side) * 10.0, 3, 6, 0));
  return out;
}

}  // namespace

// The sweep passes over whatever lies outside the disks of the cell's
// boundary; the cells are the same to the bit as when every obstacle within
// the reach is offered.
TEST_F(CellsCheck, DiskBoundLeavesEveryCellBitForBit) {
  struct Case {
    const char* name;
    std::vector<Polygon> region;
    double radius;
  };
  std::vector<Case> cases = {{"star 10", {SpikyStar(600, 7)}, 10},
                             {"star 1000", {SpikyStar(600, 7)}, 1000},
                             {"star 2000 vertices", {SpikyStar(2000, 3)}, 1000},
                             {"star 3000 vertices 10", {SpikyStar(3000, 11)}, 10},
                             {"star 3000 vertices 40", {SpikyStar(3000, 12)}, 40},
                             {"plate 1000", HexPlate(8), 1000},
                             {"plate 2", HexPlate(8), 2},
                             {"holes", RandomRegion(5), 100},
                             {"holes 4", RandomRegion(8), 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CellPiece> cells[2];
    for (int bound = 0; bound < 2; ++bound) {
      cell_state().diskBound = bound;
      Build(c.region);
      ASSERT_EQ(Cells(c.radius), 1);
      PieceDump dump;
      for (BCnt* k = bcnt_builder().head; k; k = k->next) WalkContourSites(k, dump);
      cells[bound] = dump.pieces;
      Release();
    }
    cell_state().diskBound = 1;
    ASSERT_EQ(cells[0].size(), cells[1].size());
    for (size_t i = 0; i < cells[0].size(); ++i) ASSERT_TRUE(SameBits(cells[0][i], cells[1][i])) << i;
  }
}

namespace {

// Every stored cell against brute force: a point of a cell's boundary lies
// no nearer to the contours than to its site (the cell is not too large,
// or the cutter would gouge), and where the boundary is not the cap it is
// as far from some other element (the cell is not too small). The largest
// departure is kept.
struct BruteForceCells : SiteWalkVisitor {
  std::vector<std::pair<P2, P2>> segments;
  double worst = 0;
  int points = 0;
  int Corner(BCnt*, BCntElement* store, BCntElement*, double vx, double vy, double bx, double by, double fx,
             double fy) override {
    SetCornerSite(vx, vy, bx, by, fx, fy);
    if (cell_state().kind > 0) Check(CornerCellOf(store));
    return 1;
  }
  int Element(BCnt*, BCntElement* e, double sx, double sy) override {
    SetLineSite(sx, sy, e->x, e->y);
    if (cell_state().kind == 0) Check(LineCellOf(e));
    return 1;
  }
  void Check(const CellPiece* p) {
    const double scale = cell_state().scale;
    for (; p; p = p->next)
      for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        double u = p->t0 + f * (p->t1 - p->t0), v = CellPieceValue(p, u);
        const double value = v * scale;
        SiteToWorld(&u, &v);
        double nearest = 1e300;
        for (const auto& s : segments) nearest = std::fmin(nearest, SegmentDistance(u, v, s.first, s.second));
        const double off = p->obstacle == p->site ? std::fmax(0.0, value - nearest) : std::fabs(value - nearest);
        worst = std::fmax(worst, off);
        ++points;
      }
  }
};

// The regions both orders of meeting obstacles are checked on: spiky
// stars, plates and random regions with holes, at several radii.
struct OrderCase {
  const char* name;
  std::vector<Polygon> region;
  double radius;
};

std::vector<OrderCase> OrderCases() {
  std::vector<OrderCase> cases = {{"star 10", {SpikyStar(600, 7)}, 10},
                                  {"star 1000", {SpikyStar(600, 7)}, 1000},
                                  {"star 2000 vertices", {SpikyStar(2000, 3)}, 1000},
                                  {"star 2000 vertices 40", {SpikyStar(2000, 12)}, 40},
                                  {"star 3000 vertices 40", {SpikyStar(3000, 12)}, 40},
                                  {"plate 1000", HexPlate(8), 1000},
                                  {"plate 2", HexPlate(8), 2},
                                  {"plate 5", HexPlate(6), 5}};
  for (unsigned seed = 1; seed <= 8; ++seed)
    for (double r : {2.0, 7.0, 100.0}) cases.push_back({"holes", RandomRegion(seed), r});
  return cases;
}

}  // namespace

// Every cell against brute force (on spiky stars, plates and random
// regions with holes at several radii), its obstacles met in chain order
// and nearest-first. On the spiky stars the chain order once left cells
// too large by up to 14 units: a vertex the walk passed over when it began
// in the middle of a contour, two parabolas taken as apart because they
// were apart at both ends of a piece, and a crossing the solver missed
// within its end tolerance of a steep piece, which let the higher piece
// replace the lower one whole.
TEST_F(CellsCheck, CellsAgreeWithBruteForceInEitherOrder) {
  for (const OrderCase& c : OrderCases())
    for (int order : {0, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << " radius " << c.radius << " order " << order);
      cell_state().nearestFirst = order;
      Build(c.region);
      ASSERT_EQ(Cells(c.radius), 1);
      BruteForceCells check;
      check.segments = Segments();
      for (BCnt* k = bcnt_builder().head; k; k = k->next) WalkContourSites(k, check);
      ClearSite();
      EXPECT_GT(check.points, 100);
      EXPECT_LT(check.worst, kTol);
      Release();
    }
  cell_state().nearestFirst = 1;
}

namespace {

// The value of a cell (its pieces from `from` to the end marker) at t, in
// drawing units; NaN where no piece covers t.
double CellValueAt(const std::vector<CellPiece>& pieces, size_t from, double t, double scale) {
  double best = std::nan("");
  for (size_t i = from; pieces[i].kind >= 0; ++i) {
    const CellPiece& p = pieces[i];
    if (t < p.t0 - 1e-9 || t > p.t1 + 1e-9) continue;
    const double v = CellPieceValue(&p, std::fmin(std::fmax(t, p.t0), p.t1)) * scale;
    best = std::isnan(best) ? v : std::fmin(best, v);
  }
  return best;
}

// The line sites' lengths in walk order (1 for a corner), for the cells'
// units.
struct SiteScales : SiteWalkVisitor {
  std::vector<double> scales;
  int Corner(BCnt*, BCntElement*, BCntElement*, double, double, double, double, double, double) override {
    scales.push_back(1);
    return 1;
  }
  int Element(BCnt*, BCntElement* e, double sx, double sy) override {
    scales.push_back(std::hypot(e->x - sx, e->y - sy));
    return 1;
  }
};

}  // namespace

// Met nearest-first, the obstacles come in another order than along the
// chain, so the merges of the cell list round differently: site by site,
// over the whole of each site's parameter (sampled at both cells' piece
// ends and between them), the cells are the same within a thousandth of
// the 2D tolerance.
TEST_F(CellsCheck, NearestFirstCellsEqualChainOrderCellsWithinTolerance) {
  const double tol = 0.001 * kTol;
  for (const OrderCase& c : OrderCases()) {
    SCOPED_TRACE(testing::Message() << c.name << " radius " << c.radius);
    std::vector<CellPiece> cells[2];
    std::vector<double> scales;
    for (int order = 0; order < 2; ++order) {
      cell_state().nearestFirst = order == 0 ? 0 : 2;
      Build(c.region);
      ASSERT_EQ(Cells(c.radius), 1);
      PieceDump dump;
      SiteScales units;
      for (BCnt* k = bcnt_builder().head; k; k = k->next) {
        WalkContourSites(k, dump);
        WalkContourSites(k, units);
      }
      cells[order] = dump.pieces;
      scales = units.scales;
      Release();
    }
    cell_state().nearestFirst = 1;
    size_t a = 0, b = 0;  // the current site's first piece in each dump
    int site = 0;
    for (double scale : scales) {
      ASSERT_LT(a, cells[0].size());
      ASSERT_LT(b, cells[1].size());
      std::vector<double> ts;
      for (size_t i = a; cells[0][i].kind >= 0; ++i) ts.insert(ts.end(), {cells[0][i].t0, cells[0][i].t1});
      for (size_t i = b; cells[1][i].kind >= 0; ++i) ts.insert(ts.end(), {cells[1][i].t0, cells[1][i].t1});
      std::sort(ts.begin(), ts.end());
      const size_t ends = ts.size();
      for (size_t i = 1; i < ends; ++i) ts.push_back((ts[i - 1] + ts[i]) / 2);
      for (double t : ts) {
        const double va = CellValueAt(cells[0], a, t, scale), vb = CellValueAt(cells[1], b, t, scale);
        ASSERT_EQ(std::isnan(va), std::isnan(vb)) << "site " << site << " at " << t;
        if (!std::isnan(va)) {
          ASSERT_NEAR(va, vb, tol) << "site " << site << " at " << t;
        }
      }
      while (cells[0][a].kind >= 0) ++a;
      while (cells[1][b].kind >= 0) ++b;
      ++a, ++b, ++site;
    }
    EXPECT_EQ(a, cells[0].size());
    EXPECT_EQ(b, cells[1].size());
  }
}
