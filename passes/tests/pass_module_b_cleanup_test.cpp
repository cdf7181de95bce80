// Pass module B on whole pockets: the clean-up of the material the layers
// leave, the entry fall-back and the trees skipped for want of an entry.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "contour/element_distance.h"
#include "contour/offset.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "path_test_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A path move that removes material: its start point and the move itself.
struct Cut {
  double sx, sy;
  BCntElement move;  // a line (arcDir 0) or an arc about (cx, cy)
};

std::vector<Cut> CuttingMoves(const BCnt* path) {
  std::vector<Cut> out;
  for (const BCntElement* e = path ? path->first : nullptr; e; e = e->next) {
    const BCntElement* p = e->prev;
    if (!p || e->id != 0) continue;
    Cut c{p->x, p->y, *e};
    if (p->id == kPathArcCode) {
      c.move.arcDir = p->kind;
      c.move.cx = p->cx;
      c.move.cy = p->cy;
      c.move.radius = p->radius;
    }
    out.push_back(c);
  }
  return out;
}

double PointCutDistance(double x, double y, const Cut& c) {
  double d;
  if (c.move.arcDir == 0) PointLineDistance(x, y, c.sx, c.sy, c.move.x, c.move.y, &d);
  else PointArcElementDistance(x, y, c.sx, c.sy, &c.move, &d);
  return d;
}

// Exact distance between a cutting move and a clearance contour.
double CutContourDistance(const Cut& c, const BCnt* contour) {
  double best = 1e300;
  for (const BCntElement* e = contour->first->next; e; e = e->next) {
    const BCntElement* p = e->prev;
    double d;
    const bool la = c.move.arcDir == 0, lb = e->arcDir == 0;
    if (la && lb) LinesDistance(c.sx, c.sy, c.move.x, c.move.y, p->x, p->y, e->x, e->y, &d);
    else if (la) LineArcDistance(c.sx, c.sy, c.move.x, c.move.y, p->x, p->y, e, &d);
    else if (lb) LineArcDistance(p->x, p->y, e->x, e->y, c.sx, c.sy, &c.move, &d);
    else ArcsDistance(c.sx, c.sy, &c.move, p->x, p->y, e, &d);
    best = std::fmin(best, d);
  }
  return best;
}

struct Outcome {
  int status = -1;
  int points = 0;
  double worstGouge = 1e300;  // least distance of a cutting move to the clearance contours
  int uncut = 0;              // lattice points of reachable material left
  double uncutShare = 0;      // their share of the pocket's lattice points
};

class PocketTest : public PassBTest {
 protected:
  void TearDown() override {
    PassModuleBSetCleanUp(1);
    PassBTest::TearDown();
  }
  // Offsets the clearance contours into layers and pockets them.
  Outcome Run(double D, double step, int mode, double entry, int sense, bool cleanUp) {
    PathPointsFree(&path_);
    const double R = D / 2;
    BCnt* source = nullptr;
    FreeBCntList(&loops_);
    CloneBCntList(clearance_, &source);
    EXPECT_EQ(OffsetContoursAlt(0, 1e-6, 1, 0, 1000, R, step, kPi - 0.001, 0.0, &source, &loops_),
              0);
    FreeBCntList(&source);
    PassModuleBInit(1, mode, sense, D, 0.0, 2 * D, 0, step, 0, 0, 0, 0, 0.0, entry);
    PassModuleBSetCleanUp(cleanUp ? 1 : 0);
    Outcome o;
    o.status = PassModuleBRun(clearance_, loops_, &path_);
    if (!path_) return o;
    for (const BCntElement* e = path_->first; e; e = e->next) ++o.points;
    Check(R, &o);
    return o;
  }
  // No gouge, and the lattice at D/10 over the tool-centre area (outside the
  // skipped areas) lies within R of a cutting move.
  void Check(double R, Outcome* o) {
    const std::vector<Cut> cuts = CuttingMoves(path_);
    for (const Cut& c : cuts)
      for (const BCnt* k = clearance_; k; k = k->next)
        o->worstGouge = std::fmin(o->worstGouge, CutContourDistance(c, k));
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const BCntElement* e = clearance_->first; e; e = e->next) {
      x0 = std::fmin(x0, e->x), x1 = std::fmax(x1, e->x);
      y0 = std::fmin(y0, e->y), y1 = std::fmax(y1, e->y);
    }
    const double h = R / 5;
    int total = 0;
    for (double y = y0 + h / 3; y < y1; y += h)
      for (double x = x0 + h / 3; x < x1; x += h) {
        if (!PointInContour(x, y, clearance_->first)) continue;
        bool centre = true;
        for (const BCnt* k = clearance_; k && centre; k = k->next) {
          if (k != clearance_ && PointInContour(x, y, k->first)) centre = false;
          if (PointContourDistance(x, y, k->first) < R) centre = false;
        }
        if (!centre || Skipped(x, y)) continue;
        ++total;
        bool reached = false;
        for (const Cut& c : cuts)
          if (PointCutDistance(x, y, c) <= R + 1e-3) {
            reached = true;
            break;
          }
        if (!reached) ++o->uncut;
      }
    o->uncutShare = total ? static_cast<double>(o->uncut) / total : 0.0;
  }
  // Whether (x, y) is a tool-centre position: inside the pocket and at
  // least R from every clearance contour.
  bool CentrePosition(double x, double y, double R) const {
    if (!PointInContour(x, y, clearance_->first)) return false;
    for (const BCnt* k = clearance_; k; k = k->next) {
      if (k != clearance_ && PointInContour(x, y, k->first)) return false;
      if (PointContourDistance(x, y, k->first) < R - 1e-9) return false;
    }
    return true;
  }
  // Points of a lattice of spacing h over the pocket that a tool centre
  // could cut (the point itself a tool-centre position, or the centre R out
  // from the wall point nearest to it) and that lie farther than R + 0.01
  // from every cutting move. The moves are sorted into cells of R so that
  // each point measures only the moves near it.
  int RidgePoints(double R, double h) const {
    const std::vector<Cut> cuts = CuttingMoves(path_);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const BCntElement* e = clearance_->first; e; e = e->next) {
      x0 = std::fmin(x0, e->x), x1 = std::fmax(x1, e->x);
      y0 = std::fmin(y0, e->y), y1 = std::fmax(y1, e->y);
    }
    const double cell = R;
    const int cols = static_cast<int>((x1 - x0) / cell) + 1, rows = static_cast<int>((y1 - y0) / cell) + 1;
    std::vector<std::vector<size_t>> grid(static_cast<size_t>(cols * rows));
    for (size_t i = 0; i < cuts.size(); ++i) {
      const Cut& c = cuts[i];
      double bx0 = std::fmin(c.sx, c.move.x), bx1 = std::fmax(c.sx, c.move.x);
      double by0 = std::fmin(c.sy, c.move.y), by1 = std::fmax(c.sy, c.move.y);
      if (c.move.arcDir != 0) {
        bx0 = std::fmin(bx0, c.move.cx - c.move.radius), bx1 = std::fmax(bx1, c.move.cx + c.move.radius);
        by0 = std::fmin(by0, c.move.cy - c.move.radius), by1 = std::fmax(by1, c.move.cy + c.move.radius);
      }
      const int i0 = std::max(0, static_cast<int>((bx0 - R - x0) / cell));
      const int i1 = std::min(cols - 1, static_cast<int>((bx1 + R - x0) / cell));
      const int j0 = std::max(0, static_cast<int>((by0 - R - y0) / cell));
      const int j1 = std::min(rows - 1, static_cast<int>((by1 + R - y0) / cell));
      for (int j = j0; j <= j1; ++j)
        for (int k = i0; k <= i1; ++k) grid[static_cast<size_t>(j * cols + k)].push_back(i);
    }
    int left = 0;
    for (double y = y0 + h / 3; y < y1; y += h)
      for (double x = x0 + h / 3; x < x1; x += h) {
        if (!PointInContour(x, y, clearance_->first)) continue;
        bool inIsland = false;
        double wall = 1e300, wx = 0, wy = 0;
        for (const BCnt* k = clearance_; k; k = k->next) {
          if (k != clearance_ && PointInContour(x, y, k->first)) inIsland = true;
          double d, px, py, pos;
          BCntElement* at;
          NearestPointOnContour(x, y, k->first, &d, &px, &py, &pos, &at);
          if (d < wall) wall = d, wx = px, wy = py;
        }
        if (inIsland || Skipped(x, y)) continue;
        if (wall < R) {
          if (!(wall > 1e-9)) continue;
          const double cx = wx + (x - wx) * R / wall, cy = wy + (y - wy) * R / wall;
          if (!CentrePosition(cx, cy, R)) continue;
        }
        const int gi = static_cast<int>((x - x0) / cell), gj = static_cast<int>((y - y0) / cell);
        bool reached = false;
        for (size_t i : grid[static_cast<size_t>(gj * cols + gi)])
          if (PointCutDistance(x, y, cuts[i]) <= R + 0.01) {
            reached = true;
            break;
          }
        if (!reached) ++left;
      }
    return left;
  }
  // Within R of a skipped area's point and inside its size: left out.
  bool Skipped(double x, double y) const {
    for (int i = 0; i < PassModuleBSkippedCount(); ++i) {
      double sx, sy, area;
      PassModuleBSkippedArea(i, &sx, &sy, &area);
      if (std::hypot(x - sx, y - sy) <= std::sqrt(area) * 1.5 + 1e-9) return true;
    }
    return false;
  }
};

BCnt* Polygon(const std::vector<Pt>& pts) { return MakeContour(MakePolyline(pts)); }

// L shape 0,0 100,0 100,40 40,40 40,100 0,100, D 10, step 8: the layers at
// 5, 13, 21 leave a strip along each arm's middle.
TEST_F(PocketTest, LShapeAtEightTenthsIsClearedWhole) {
  clearance_ = Polygon({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}, {0, 0}});
  const Outcome before = Run(10, 8, 0, 0, 1, false);
  ASSERT_EQ(before.status, kPassBDone);
  EXPECT_GT(before.uncut, 0);  // what the layers alone leave
  const Outcome after = Run(10, 8, 0, 0, 1, true);
  ASSERT_EQ(after.status, kPassBDone);
  EXPECT_EQ(after.uncut, 0);
  EXPECT_GE(after.worstGouge, 5 - 1e-3);
  EXPECT_GT(after.points, before.points);
}

// Rectangle 100 x 50 with a round island r 10 at (50, 25), D 10, step 8.
TEST_F(PocketTest, RectangleWithIslandAtEightTenthsIsClearedWhole) {
  clearance_ = MakeRect(0, 0, 100, 50, true);
  Append(&clearance_, MakeCircle(50, 25, 10, -1));
  const Outcome before = Run(10, 8, 0, 0, 1, false);
  ASSERT_EQ(before.status, kPassBDone);
  EXPECT_GT(before.uncut, 0);
  for (int mode : {0, 1, 16}) {
    SCOPED_TRACE(mode);
    const Outcome after = Run(10, 8, mode, 3, 1, true);
    ASSERT_EQ(after.status, kPassBDone);
    EXPECT_EQ(after.uncut, 0);
    EXPECT_GE(after.worstGouge, 5 - 1e-3);
  }
}

// At 0.4 D the layers leave nothing: the clean-up adds no move.
TEST_F(PocketTest, AtFourTenthsThePathIsUnchanged) {
  clearance_ = MakeRect(0, 0, 100, 50, true);
  Append(&clearance_, MakeCircle(50, 25, 10, -1));
  for (int mode : {0, 1, 16}) {
    SCOPED_TRACE(mode);
    Run(10, 4, mode, 3, 1, false);
    std::vector<double> plain;
    for (const BCntElement* e = path_->first; e; e = e->next)
      plain.insert(plain.end(), {double(e->id), e->x, e->y});
    Run(10, 4, mode, 3, 1, true);
    std::vector<double> cleaned;
    for (const BCntElement* e = path_->first; e; e = e->next)
      cleaned.insert(cleaned.end(), {double(e->id), e->x, e->y});
    EXPECT_EQ(plain, cleaned);
  }
}

// A room 8.5 x 8.5 behind a channel 4 wide: with D 6 its first layer is a
// separate loop of about 7 mm^2, too small for a ramp or an arc of 4.
class SmallLoopTest : public PocketTest {
 protected:
  void SetUp() override {
    PocketTest::SetUp();
    clearance_ = Polygon({{0, 0}, {60, 0}, {60, 18}, {70, 18}, {70, 15.75}, {78.5, 15.75},
                          {78.5, 24.25}, {70, 24.25}, {70, 22}, {60, 22}, {60, 40}, {0, 40},
                          {0, 0}});
  }
  bool RoomCut() const {
    for (const Cut& c : CuttingMoves(path_))
      if (c.move.x > 72 && c.move.x < 77) return true;
    return false;
  }
};

TEST_F(SmallLoopTest, EntryFallsBackToThePlunge) {
  for (int mode : {1, 16, 17}) {
    SCOPED_TRACE(mode);
    const Outcome o = Run(6, 2.4, mode, 4, 1, true);
    ASSERT_EQ(o.status, kPassBDone);
    EXPECT_EQ(PassModuleBSkippedCount(), 0);
    EXPECT_TRUE(RoomCut());
    EXPECT_EQ(o.uncut, 0);
    EXPECT_GE(o.worstGouge, 3 - 1e-3);
    // The main pocket keeps the entry asked for, the room is plunged.
    int plunges = 0, asked = 0;
    for (const BCntElement* e = path_->first; e; e = e->next) {
      plunges += e->id == -2;
      asked += e->id == (mode & 16 ? kPathArcCode : -5);
    }
    EXPECT_EQ(plunges, 1);
    EXPECT_GT(asked, 0);
  }
}

TEST_F(SmallLoopTest, WithoutPlungingTheRoomIsSkippedAndNamed) {
  std::vector<int> shown;
  static std::vector<int>* sink;
  sink = &shown;
  SetContourErrorHook([](int n) { sink->push_back(n); });
  const Outcome o = Run(6, 2.4, 1 | kPassBNoPlunge, 4, 1, true);
  SetContourErrorHook(nullptr);
  EXPECT_EQ(o.status, kPassBTreesSkipped);
  ASSERT_NE(path_, nullptr);
  EXPECT_FALSE(RoomCut());
  EXPECT_EQ(o.uncut, 0);  // the rest of the pocket is cut whole
  ASSERT_EQ(PassModuleBSkippedCount(), 1);
  double x, y, area;
  ASSERT_EQ(PassModuleBSkippedArea(0, &x, &y, &area), 1);
  // The loop reaches into the channel's mouth by arcs about its corners.
  EXPECT_GE(x, 70 + 2.2);
  EXPECT_LE(x, 75.5 + 1e-6);
  EXPECT_GT(area, 6.25);
  EXPECT_LT(area, 9.8);
  EXPECT_EQ(shown, std::vector<int>{kPassBSkippedMessage});
  char text[200];
  ASSERT_GT(PassModuleBSkippedText(0, text, sizeof text), 0);
  char size[40];
  std::snprintf(size, sizeof size, "(%.3f mm2)", area);
  EXPECT_NE(std::string(text).find(size), std::string::npos) << text;
  EXPECT_EQ(PassModuleBSkippedText(1, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

// Seeded random pockets with islands: no gouge, nothing reachable left.
TEST_F(PocketTest, RandomPocketsWithIslandsAreClearedWithoutGouge) {
  std::mt19937 random(52);
  int runs = 0;
  for (int seed = 0; seed < 8; ++seed) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double w = 50 + 50 * u(random), h = 35 + 30 * u(random);
    FreeBCntList(&clearance_);
    clearance_ = MakeRect(0, 0, w, h, true);
    std::vector<Pt> centres;
    std::vector<double> radii;
    const int islands = 1 + static_cast<int>(u(random) * 3);
    for (int k = 0; k < islands * 20 && static_cast<int>(radii.size()) < islands; ++k) {
      const double r = 3 + 6 * u(random);
      const double cx = r + 2 + (w - 2 * r - 4) * u(random), cy = r + 2 + (h - 2 * r - 4) * u(random);
      bool apart = true;
      for (size_t i = 0; i < radii.size(); ++i)
        apart = apart && std::hypot(cx - centres[i].x, cy - centres[i].y) > r + radii[i] + 2;
      if (!apart) continue;
      centres.push_back({cx, cy});
      radii.push_back(r);
      Append(&clearance_, MakeCircle(cx, cy, r, -1));
    }
    const double D = seed % 2 ? 10 : 6;
    for (double f : {0.4, 0.6, 0.8})
      for (int mode : {0, 1, 16}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " step " << f << " mode " << mode);
        const Outcome o = Run(D, f * D, mode, D / 2, seed % 4 < 2 ? 1 : -1, true);
        ++runs;
        ASSERT_TRUE(o.status == kPassBDone || o.status == kPassBTreesSkipped) << o.status;
        EXPECT_GE(o.worstGouge, D / 2 - 1e-3);
        EXPECT_EQ(o.uncut, 0) << o.uncutShare;
      }
  }
  EXPECT_EQ(runs, 72);
}

// Seeded random polygons with two round islands at 0.8 D: the material left
// between neighbouring passes may be a ridge far thinner than the lattice of
// the check above, so here every point of a lattice of D/60 that a tool
// centre could cut (the point itself a tool-centre position, or the centre
// R out from the nearest wall point) must lie within R of a cutting move.
TEST_F(PocketTest, RandomPolygonsWithTwoIslandsAtEightTenthsLeaveNoRidge) {
  std::mt19937 random(69);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int runs = 0;
  for (int seed = 0; seed < 4; ++seed) {
    // A star-shaped polygon of 7 to 12 vertices about (50, 35).
    const int m = 7 + static_cast<int>(u(random) * 6);
    std::vector<Pt> outline;
    for (int i = 0; i < m; ++i) {
      const double a = 2 * kPi * (i + 0.3 * u(random)) / m, r = 32 + 18 * u(random);
      outline.push_back({50 + r * std::cos(a), 35 + 0.7 * r * std::sin(a)});
    }
    outline.push_back(outline.front());
    FreeBCntList(&clearance_);
    clearance_ = Polygon(outline);
    std::vector<Pt> centres;
    std::vector<double> radii;
    for (int k = 0; k < 400 && radii.size() < 2; ++k) {
      const double r = 3 + 5 * u(random);
      const double cx = 20 + 60 * u(random), cy = 15 + 40 * u(random);
      bool fits = PointInContour(cx, cy, clearance_->first) &&
                  PointContourDistance(cx, cy, clearance_->first) > r + 8;
      for (size_t i = 0; i < radii.size(); ++i)
        fits = fits && std::hypot(cx - centres[i].x, cy - centres[i].y) > r + radii[i] + 6;
      if (!fits) continue;
      centres.push_back({cx, cy});
      radii.push_back(r);
      Append(&clearance_, MakeCircle(cx, cy, r, -1));
    }
    ASSERT_EQ(radii.size(), 2u);
    for (double D : {6.0, 10.0})
      for (int sense : {1, -1}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " D " << D << " sense " << sense);
        const Outcome o = Run(D, 0.8 * D, 0, 0, sense, true);
        ++runs;
        ASSERT_TRUE(o.status == kPassBDone || o.status == kPassBTreesSkipped) << o.status;
        EXPECT_GE(o.worstGouge, D / 2 - 1e-3);
        EXPECT_EQ(RidgePoints(D / 2, D / 60), 0);
      }
  }
  EXPECT_EQ(runs, 16);
}

}  // namespace
