#include "strategies/layer_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/shell_state.h"
#include "contour/regions.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "passes/path_tmp_writer.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"
#include "strategies/layer_support.h"
#include "test_util.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

namespace fs = std::filesystem;

// The tests run in a folder of their own: the engine writes "path.tmp" into
// the current folder.
class LayerEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zor_layer_engine_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ZorGetTolerance(&tolerance_);
    ZorSetTolerance(0.01);
    auto& s = toolpath::path_writer_settings();
    kept_ = s;
    s.D = 6.0;
    s.R = 3.0;
    plat::ui::reset();
  }
  void TearDown() override {
    LayerMillFree();
    toolpath::free_path_list();
    toolpath::path_writer_settings() = kept_;
    ZorSetTolerance(tolerance_);
    fs::current_path(before_);
    fs::remove_all(dir_);
    plat::ui::reset();
  }
  static LayerMillSetup Setup(int mode, int flags = 0) {
    LayerMillSetup s;
    s.combine_tolerance = 0.02;
    s.mode = mode;
    s.flags = flags;
    s.step = 4.0;
    s.boundary_allowance = 0.4;
    s.entry_flags = 2;
    return s;
  }
  // One layer at -1: the round part of radius 20 about (50, 50) in a
  // square of stock 100 x 100, the start point (10, 50) and the second
  // point (second_x, 50) given with the entry flags.
  static void RingLayerFrom(LayerMillSetup s, int entry_flags, double second_x) {
    s.entry_flags = entry_flags;
    s.start[0] = 10;
    s.start[1] = 50;
    s.second[0] = second_x;
    s.second[1] = 50;
    ASSERT_EQ(LayerMillSetParams(s), kLayerOk);
    ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 100, 100)), kLayerOk);
    int exhausted = 0;
    ASSERT_EQ(LayerMillAddLayer(-1.0, MakeCircle(50, 50, 20, -1), nullptr, nullptr, &exhausted), kLayerOk);
  }
  // The points of "path.tmp" that the cutter cuts at (not the rises).
  static std::vector<std::pair<double, double>> CutPoints() { return PathPoints(1.0); }
  // The points of "path.tmp" below the height, in the order written.
  static std::vector<std::pair<double, double>> PathPoints(double below) {
    std::vector<std::pair<double, double>> out;
    std::ifstream in(kPathTempFileName);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
      double x, y, z;
      int k;
      if (std::sscanf(line.c_str(), "%lg %lg %lg %d", &x, &y, &z, &k) == 4 && z < below) out.push_back({x, y});
    }
    return out;
  }
  fs::path before_, dir_;
  double tolerance_ = 0.0;
  toolpath::PathWriterSettings kept_;
};

TEST(FlattenFlatArcs, ChordsAndLinesByAccuracy) {
  EXPECT_NEAR(FlatArcRadius(0.1), 6250.025, 1e-9);
  struct Case {
    double R, sweep;
    int elements;  // after flattening, the start point included
    bool arcs_left;
  };
  const Case cases[] = {
      {10000.0, 100.0 / 10000.0, 3, false},  // chord 63.2455 <= 0.8 x 100: two chords
      {100.0, 0.06, 2, false},               // rises 0.045 over its chord: a line
      {5.0, M_PI / 2, 2, true},              // a real arc stays
      {10000.0, 70.0 / 10000.0, 2, false},   // rises 0.061 but chord 63.2 > 0.8 x 70: stays one arc
  };
  for (const Case& c : cases) {
    BCnt* list = MakeContour(MakeChain(c.R, 0, {A(c.R * std::cos(c.sweep), c.R * std::sin(c.sweep), 0, 0, 1)}));
    const double before = ChainLength(list->first);
    FlattenFlatArcs(list, 0.1);
    int n = 0;
    bool arcs = false;
    for (BCntElement* e = list->first; e; e = e->next, ++n) arcs = arcs || e->arcDir != 0;
    if (c.R == 10000.0 && c.sweep < 0.008) {
      EXPECT_EQ(n, 2) << c.R;
      EXPECT_TRUE(arcs);
    } else {
      EXPECT_EQ(n, c.elements) << c.R << " " << c.sweep;
      EXPECT_EQ(arcs, c.arcs_left) << c.R << " " << c.sweep;
    }
    EXPECT_NEAR(ChainLength(list->first), before, 0.1) << c.R;
    FreeBCntList(&list);
  }
}

TEST(ZLevelHeights, UniformStepsEndAtTheBottom) {
  struct Case {
    double bottom, top, step;
    std::vector<double> heights;
  };
  const Case cases[] = {
      {0, 10, 3, {7, 4, 1, 0}},
      {0, 10, 5, {5, 0}},
      {-2, 10, 4, {6, 2, -2}},
      {0, 10, 0, {}},
      {10, 0, 3, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> h = UniformZLevelHeights(c.bottom, c.top, c.step);
    ASSERT_EQ(h.size(), c.heights.size()) << c.top << " " << c.step;
    for (size_t i = 0; i < h.size(); ++i) EXPECT_DOUBLE_EQ(h[i], c.heights[i]);
  }
}

TEST_F(LayerEngine, NoLayersWriteNothing) {
  ASSERT_EQ(LayerMillSetParams(Setup(kLayerOffset)), kLayerOk);
  int status = 0;
  double z = 5;
  EXPECT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(fs::exists(kPathTempFileName));
}

// A square of stock around a round part: each mode clears the ring between
// them in one call and keeps the cutter centre off the part's section
// (which already holds the cutter's radius).
TEST_F(LayerEngine, ModesClearAreaMinusPart) {
  for (int mode : {kLayerZigzag, kLayerOffset}) {
    ASSERT_EQ(LayerMillSetParams(Setup(mode)), kLayerOk);
    ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 100, 100)), kLayerOk);
    int exhausted = 1;
    ASSERT_EQ(LayerMillAddLayer(-3.0, MakeCircle(50, 50, 20, -1), nullptr, nullptr, &exhausted), kLayerOk);
    EXPECT_EQ(exhausted, 0);
    int status = 1;
    double z = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk) << mode;
    ASSERT_EQ(status, 0) << mode;
    EXPECT_EQ(z, -3.0);
    const auto pts = CutPoints();
    ASSERT_GT(pts.size(), 10u) << mode;
    double nearest = 1e9;
    for (auto [x, y] : pts) {
      nearest = std::min(nearest, std::hypot(x - 50, y - 50));
      EXPECT_GE(x, -0.01);
      EXPECT_LE(x, 100.01);
      EXPECT_GE(y, -0.01);
      EXPECT_LE(y, 100.01);
    }
    EXPECT_GE(nearest, 20.0 + 0.4 - 0.05) << mode;
    EXPECT_LE(nearest, 20.0 + 0.4 + 4.0) << mode;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk);
    EXPECT_EQ(status, 1) << mode;
  }
}

// The zigzag links from one pass end to the next keep the cutter centre
// off the part's section grown by the cutter, as the passes do: around a
// round part each link follows the section instead of cutting across it,
// whether the passes are linked along the contours or by the plain hatch.
TEST_F(LayerEngine, ZigzagLinksKeepOffThePart) {
  for (int options : {0, 16}) {
    LayerMillSetup s = Setup(kLayerZigzag);
    s.options = options;
    ASSERT_EQ(LayerMillSetParams(s), kLayerOk);
    ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 100, 100)), kLayerOk);
    int exhausted = 1;
    ASSERT_EQ(LayerMillAddLayer(-3.0, MakeCircle(50, 50, 20, -1), nullptr, nullptr, &exhausted), kLayerOk);
    int status = 1;
    double z = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk) << options;
    ASSERT_EQ(status, 0) << options;
    // Every move at the cutting level, a link between passes too: straight,
    // or an arc through the point of a record -1, taken in short chords.
    std::ifstream in(kPathTempFileName);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    double px = 0, py = 0, pz = 1e9, nearest = 1e9;
    int moves = 0, code = 0;
    bool middle = false;
    double mx = 0, my = 0;
    auto reach = [&](double ax, double ay, double bx, double by) {
      const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((50 - ax) * dx + (50 - ay) * dy) / l2, 0.0, 1.0) : 0.0;
      nearest = std::min(nearest, std::hypot(ax + t * dx - 50, ay + t * dy - 50));
    };
    while (std::getline(in, line)) {
      double x, y, zz;
      int k;
      if (std::sscanf(line.c_str(), "%lg %lg %lg %d", &x, &y, &zz, &k) != 4) {
        code = std::atoi(line.c_str());
        continue;
      }
      if (code == -1 && zz < 1.0) {
        middle = true, mx = x, my = y;
        continue;
      }
      if (zz < 1.0 && pz < 1.0) {
        double cx = 0, cy = 0;
        const double d = 2 * (px * (my - y) + mx * (y - py) + x * (py - my));
        if (middle && std::fabs(d) > 1e-9) {
          auto sq = [](double a, double b) { return a * a + b * b; };
          cx = (sq(px, py) * (my - y) + sq(mx, my) * (y - py) + sq(x, y) * (py - my)) / d;
          cy = (sq(px, py) * (x - mx) + sq(mx, my) * (px - x) + sq(x, y) * (mx - px)) / d;
          const double r = std::hypot(px - cx, py - cy), a0 = std::atan2(py - cy, px - cx);
          const double am = std::atan2(my - cy, mx - cx), a1 = std::atan2(y - cy, x - cx);
          // The sweep from a0 to a1 through am.
          const double ccw = std::remainder(a1 - a0, 2 * M_PI) + (std::remainder(a1 - a0, 2 * M_PI) < 0 ? 2 * M_PI : 0);
          const double mid = std::remainder(am - a0, 2 * M_PI) + (std::remainder(am - a0, 2 * M_PI) < 0 ? 2 * M_PI : 0);
          const double sweep = mid < ccw ? ccw : ccw - 2 * M_PI;
          double ax = px, ay = py;
          for (int i = 1; i <= 64; ++i) {
            const double a = a0 + sweep * i / 64, bx = cx + r * std::cos(a), by = cy + r * std::sin(a);
            reach(ax, ay, bx, by);
            ax = bx, ay = by;
          }
        } else {
          if (middle) reach(px, py, mx, my), px = mx, py = my;
          reach(px, py, x, y);
        }
        ++moves;
      }
      middle = false;
      px = x, py = y, pz = zz;
    }
    EXPECT_GT(moves, 20) << options;
    EXPECT_GE(nearest, 20.0 + 0.4 - 0.05) << options;
    LayerMillFree();
  }
}

// The offset layers run the pocket module without its clean-up; whatever
// the caller had set before is what it finds afterwards.
TEST_F(LayerEngine, OffsetLayersKeepTheCallersCleanUpSetting) {
  for (int before : {0, 1}) {
    PassModuleBSetCleanUp(before);
    ASSERT_EQ(LayerMillSetParams(Setup(kLayerOffset)), kLayerOk);
    ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 40, 40)), kLayerOk);
    int exhausted = 0;
    ASSERT_EQ(LayerMillAddLayer(-1.0, nullptr, nullptr, nullptr, &exhausted), kLayerOk);
    int status = 1;
    double z = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk) << before;
    ASSERT_EQ(status, 0) << before;
    ASSERT_FALSE(CutPoints().empty()) << before;
    EXPECT_EQ(PassModuleBCleanUp(), before);
    LayerMillFree();
  }
  PassModuleBSetCleanUp(1);
}

// The offset mode's loops of a region lie inside it: the first at the
// allowance from the stock's edge and the part, the others one step further
// in, none outside the stock; an allowance that closes the region leaves no
// loop.
TEST_F(LayerEngine, OffsetModeLoopsLieInsideTheRegion) {
  RingLayerFrom(Setup(kLayerOffset), 2, 0);
  const BCntRegion* region = layer_mill_state().layers->regions;
  ASSERT_NE(region, nullptr);
  BCnt* loops = nullptr;
  ASSERT_EQ(OffsetModeRegionLoops(region, &loops), kLayerOk);
  ASSERT_NE(loops, nullptr);
  double nearest = 1e9, edge = 1e9;
  for (const BCnt* c = loops; c; c = c->next) {
    for (const BCntElement* e = c->first; e; e = e->next) {
      EXPECT_GE(std::min({e->x, e->y, 100 - e->x, 100 - e->y}), 0.4 - 1e-3);
      nearest = std::min(nearest, std::hypot(e->x - 50, e->y - 50));
      edge = std::min({edge, e->x, e->y, 100 - e->x, 100 - e->y});
    }
  }
  FreeBCntList(&loops);
  EXPECT_NEAR(nearest, 20.4, 1e-3);
  EXPECT_NEAR(edge, 0.4, 1e-3);

  LayerMillSetup wide = Setup(kLayerOffset);
  wide.boundary_allowance = 6.0;
  ASSERT_EQ(LayerMillSetParams(wide), kLayerOk);
  ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 10, 10)), kLayerOk);
  int exhausted = 0;
  ASSERT_EQ(LayerMillAddLayer(-1.0, nullptr, nullptr, nullptr, &exhausted), kLayerOk);
  ASSERT_NE(layer_mill_state().layers->regions, nullptr);
  ASSERT_EQ(OffsetModeRegionLoops(layer_mill_state().layers->regions, &loops), kLayerOk);
  EXPECT_EQ(loops, nullptr);
  FreeBCntList(&loops);
}

// A part that covers the whole area leaves nothing: the layer says so.
TEST_F(LayerEngine, PartCoveringTheAreaExhaustsIt) {
  ASSERT_EQ(LayerMillSetParams(Setup(kLayerZigzag)), kLayerOk);
  ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 10, 10)), kLayerOk);
  int exhausted = 0;
  ASSERT_EQ(LayerMillAddLayer(0.0, MakeRect(-5, -5, 15, 15, false), nullptr, nullptr, &exhausted), kLayerOk);
  EXPECT_EQ(exhausted, 1);
}

// Two regions A and B at two heights: by regions each column is cut down
// before the next (A, A', B, B'); by layers each layer is done first (A, B,
// A', B').
TEST_F(LayerEngine, OrderByRegionsOrByLayers) {
  struct Case {
    int flags;
    std::vector<std::pair<double, double>> order;  // (z, x of the region)
  };
  const Case cases[] = {
      {kLayerByRegions, {{-1, 0}, {-2, 0}, {-1, 60}, {-2, 60}}},
      {0, {{-1, 0}, {-1, 60}, {-2, 0}, {-2, 60}}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(LayerMillSetParams(Setup(kLayerOffset, c.flags)), kLayerOk);
    BCnt* stock = MakeRect(0, 0, 40, 40);
    stock->next = MakeRect(60, 0, 100, 40);
    ASSERT_EQ(LayerMillSetArea(nullptr, stock), kLayerOk);
    int exhausted = 0;
    ASSERT_EQ(LayerMillAddLayer(-1, nullptr, nullptr, nullptr, &exhausted), kLayerOk);
    ASSERT_EQ(LayerMillAddLayer(-2, nullptr, nullptr, nullptr, &exhausted), kLayerOk);
    for (const auto& [wantZ, wantX] : c.order) {
      int status = 1;
      double z = 0;
      ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(z, wantZ) << c.flags;
      const auto pts = CutPoints();
      ASSERT_FALSE(pts.empty());
      EXPECT_NEAR(pts.front().first, wantX + 20, 20.0) << c.flags << " at " << wantZ;
    }
    int status = 0;
    double z = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk);
    EXPECT_EQ(status, 1);
  }
}

// The contour module's code of a piece and its turn: closed pieces by their
// sense, open pieces alike; a zero direction reverses every piece.
TEST(ContourPieceCode, ByClosureSenseAndDirection) {
  struct Case {
    int kind;  // 0 closed counter-clockwise, 1 closed clockwise, 2 open
    int direction, code;
  };
  const Case cases[] = {{0, 0, 9}, {0, 1, 15}, {1, 0, 5}, {1, 1, 3}, {2, 0, 1}, {2, 1, 7}};
  for (const Case& c : cases) {
    BCnt* piece = c.kind == 2 ? MakeContour(MakeChain(0, 0, {L(10, 0), L(10, 10)}))
                              : MakeRect(0, 0, 10, 10, c.kind == 0);
    const double x0 = piece->first->x, y0 = piece->first->y;
    const double x1 = piece->last->x, y1 = piece->last->y;
    EXPECT_EQ(ContourPieceCode(piece, c.direction), c.code) << c.kind << " " << c.direction;
    if (c.kind == 2) {
      // Reversed exactly when the direction is 0.
      EXPECT_EQ(piece->first->x, c.direction ? x0 : x1);
      EXPECT_EQ(piece->first->y, c.direction ? y0 : y1);
    }
    FreeBCntList(&piece);
  }
}

// Contour mode over two heights of a round part in a square of stock: each
// call gives one closed pass along the section (by regions, top down), at
// the section itself, entered from the free side; then nothing is left.
TEST_F(LayerEngine, ContourModeFollowsTheSections) {
  for (int flags : {kLayerByRegions, 0}) {
    ASSERT_EQ(LayerMillSetParams(Setup(kLayerContour, flags)), kLayerOk);
    ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 100, 100)), kLayerOk);
    int exhausted = 0;
    ASSERT_EQ(LayerMillAddLayer(-1.0, MakeCircle(50, 50, 20, -1), nullptr, nullptr, &exhausted), kLayerOk);
    ASSERT_EQ(LayerMillAddLayer(-2.0, MakeCircle(50, 50, 25, -1), nullptr, nullptr, &exhausted), kLayerOk);
    for (double want : {-1.0, -2.0}) {
      int status = 1;
      double z = 0;
      ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk) << flags;
      ASSERT_EQ(status, 0) << flags;
      EXPECT_EQ(z, want);
      const auto pts = CutPoints();
      ASSERT_GT(pts.size(), 2u);
      const double r = -want == 1 ? 20.0 : 25.0;
      int on = 0;
      for (auto [x, y] : pts) {
        const double d = std::hypot(x - 50, y - 50);
        EXPECT_GE(d, r - 0.05) << flags << " at " << want;
        if (std::fabs(d - r) < 0.05) ++on;
      }
      EXPECT_GE(on, 2) << flags;
    }
    int status = 0;
    double z = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk);
    EXPECT_EQ(status, 1);
    LayerMillFree();
  }
}

// A section that leaves the area gives an open piece inside it only; the
// height without any section in contour mode is simply not a layer.
TEST_F(LayerEngine, ContourModeClipsSectionsToTheArea) {
  ASSERT_EQ(LayerMillSetParams(Setup(kLayerContour, kLayerByRegions)), kLayerOk);
  ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 100, 100)), kLayerOk);
  int exhausted = 0;
  ASSERT_EQ(LayerMillAddLayer(-1.0, MakeCircle(100, 50, 20, -1), nullptr, nullptr, &exhausted), kLayerOk);
  const LayerRecord* l = layer_mill_state().layers;
  ASSERT_NE(l->pieces, nullptr);
  EXPECT_EQ(l->pieces->next, nullptr);
  EXPECT_FALSE(l->pieces->closed);
  EXPECT_LE(l->pieces->xmax, 100.0 + 1e-6);
  int status = 1;
  double z = 0;
  ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk);
  ASSERT_EQ(status, 0);
  for (auto [x, y] : CutPoints()) EXPECT_LE(x, 100.0 + 0.05);
  // A run freed before its first pass frees its pieces as they came.
  ASSERT_EQ(LayerMillSetParams(Setup(kLayerContour, kLayerByRegions)), kLayerOk);
  ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 100, 100)), kLayerOk);
  ASSERT_EQ(LayerMillAddLayer(-1.0, MakeCircle(100, 50, 20, -1), nullptr, nullptr, &exhausted), kLayerOk);
  LayerMillFree();
}

// Position ranges along a region contour: touching is no overlap; on a
// closed contour a range past the end wraps around to its start.
TEST(PieceRangesOverlap, ByPositionAndWrap) {
  struct Case {
    double a0, a1, b0, b1;
    bool closed, want;
  };
  const Case cases[] = {
      {0, 10, 5, 15, false, true},   {0, 10, 10, 20, false, false}, {0, 10, 95, 105, false, false},
      {0, 10, 95, 105, true, true},  {90, 110, 2, 5, true, true},   {20, 30, 95, 105, true, false},
      {0, 100, 40, 60, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PieceRangesOverlap(c.a0, c.a1, c.b0, c.b1, 100.0, c.closed), c.want)
        << c.a0 << ".." << c.a1 << " / " << c.b0 << ".." << c.b1 << " closed " << c.closed;
}

// The pieces of a layer along one contour continue the columns of the
// pieces above them: the highest number overlapped; a second piece under
// one number takes the next, greater numbers moving up; a single closed
// piece above leads the group; what overlaps nothing is marked.
TEST(RenumberPieceRuns, ColumnsThroughTheLayers) {
  struct Case {
    const char* name;
    std::vector<int> above_numbers;  // layer 0, all above the group
    std::vector<std::vector<char>> overlaps;
    bool single_closed;
    std::vector<int> want_above, want_group;
    std::vector<char> want_marked;
  };
  const Case cases[] = {
      {"one each", {1, 2}, {{1, 0}, {0, 1}}, false, {1, 2}, {1, 2}, {0, 0}},
      {"highest overlapped", {1, 2}, {{1, 1}, {0, 0}}, false, {1, 2}, {2, 0}, {0, 1}},
      {"two under one", {1, 2}, {{1, 0}, {1, 0}}, false, {1, 3}, {1, 2}, {0, 0}},
      {"single closed above", {4}, {{0}, {0}, {0}}, true, {4}, {4, 5, 6}, {0, 0, 0}},
      {"nothing above", {}, {{}, {}}, false, {}, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<int>> order{c.above_numbers, std::vector<int>(c.want_group.size(), 0)};
    std::vector<int> group, above;
    for (size_t i = 0; i < c.want_group.size(); ++i) group.push_back(static_cast<int>(i));
    for (size_t i = 0; i < c.above_numbers.size(); ++i) above.push_back(static_cast<int>(i));
    std::vector<char> marked(group.size(), 0);
    RenumberPieceRuns(order, 1, group, above, c.overlaps, c.single_closed, marked);
    EXPECT_EQ(order[0], c.want_above) << c.name;
    EXPECT_EQ(order[1], c.want_group) << c.name;
    EXPECT_EQ(marked, c.want_marked) << c.name;
  }
}

// Marked pieces take the numbers after their layer's highest; a number
// that first appears below greater ones above moves past them all, so a
// new column is cut after the columns already running.
TEST(RenumberPieceRuns, NewColumnsComeAfterTheOthers) {
  std::vector<std::vector<int>> order{{1, 2}, {1, 0}};
  InsertMarkedPieces(order, 1, {0, 1});
  EXPECT_EQ(order, (std::vector<std::vector<int>>{{1, 3}, {1, 2}}));
  MoveLateColumns(order);
  EXPECT_EQ(order, (std::vector<std::vector<int>>{{1, 3}, {1, 4}}));
}

// An open piece is cut between its entry and its exit; when its exit lies
// before its entry plus the accuracy along it, nothing is cut.
TEST_F(LayerEngine, OpenPieceWithExitBeforeEntryIsSkipped) {
  ASSERT_EQ(LayerMillSetParams(Setup(kLayerContour)), kLayerOk);
  struct Case {
    double in_x, out_x;
    bool cut;
  };
  const Case cases[] = {{2, 8, true}, {8, 2, false}, {5, 5.005, false}, {5, 5.02, true}};
  for (const Case& c : cases) {
    BCnt* piece = MakeContour(MakeChain(0, 0, {L(10, 0)}), 1);
    piece->owner = MakeChain(c.in_x, -3, {L(c.in_x, 0)});
    piece->tag = reinterpret_cast<std::intptr_t>(MakeChain(c.out_x, 0, {L(c.out_x, -3)}));
    BCnt* path = nullptr;
    int first = 1;
    bool added = false;
    EXPECT_EQ(EmitContourPiece(piece, &first, &path, &added), kLayerOk);
    EXPECT_EQ(added, c.cut) << c.in_x << " -> " << c.out_x;
    EXPECT_EQ(path != nullptr && path->first != nullptr, c.cut) << c.in_x << " -> " << c.out_x;
    PathPointsFree(&path);
    FreePieceLeads(piece);
    FreeBCntList(&piece);
  }
}

// By regions the open pieces of a column are chained: each next piece
// starts at its end nearer to where the cut before it left, so the cuts
// run to and fro down the layers; with one-way passes (option bit 1)
// every piece keeps the milling direction.
TEST_F(LayerEngine, ContourModeChainsOpenPiecesToAndFro) {
  for (int options : {0, 2}) {
    LayerMillSetup s = Setup(kLayerContour, kLayerByRegions);
    s.options = options;
    ASSERT_EQ(LayerMillSetParams(s), kLayerOk);
    ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(0, 0, 100, 100)), kLayerOk);
    int exhausted = 0;
    for (double z : {-1.0, -2.0, -3.0})
      ASSERT_EQ(LayerMillAddLayer(z, MakeCircle(100, 50, 20 - 2 * z, -1), nullptr, nullptr, &exhausted), kLayerOk);
    std::vector<std::pair<double, double>> firsts, lasts;
    for (double want : {-1.0, -2.0, -3.0}) {
      int status = 1;
      double z = 0;
      ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk) << options;
      ASSERT_EQ(status, 0) << options;
      EXPECT_EQ(z, want) << options;
      const auto pts = CutPoints();
      ASSERT_GT(pts.size(), 2u);
      firsts.push_back(pts.front());
      lasts.push_back(pts.back());
    }
    int status = 0;
    double z = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk);
    EXPECT_EQ(status, 1);
    for (size_t j = 1; j < firsts.size(); ++j) {
      // Which half of the square the cut starts in: to and fro alternate,
      // one way keeps it.
      const bool same_side = (firsts[j].second > 50) == (firsts[j - 1].second > 50);
      EXPECT_EQ(same_side, options == 2) << "layer " << j;
      if (!options) {
        EXPECT_EQ((firsts[j].second > 50), (lasts[j - 1].second > 50)) << "layer " << j;
      }
    }
    LayerMillFree();
  }
}

// A closed piece in the start point's region is entered from the start
// point itself.
TEST_F(LayerEngine, ContourModeEntersFromTheStartPoint) {
  for (int flags : {kLayerByRegions, 0}) {
    RingLayerFrom(Setup(kLayerContour, flags), 2 | 4, 10);
    int status = 1;
    double z = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk) << flags;
    ASSERT_EQ(status, 0) << flags;
    const auto pts = PathPoints(1e300);
    ASSERT_FALSE(pts.empty());
    bool from_start = false;
    for (auto [x, y] : pts) from_start = from_start || std::hypot(x - 10, y - 50) < 1e-6;
    EXPECT_TRUE(from_start) << flags;
    LayerMillFree();
  }
}

// Heights along a curve: from its higher end, one step of length apart,
// the end taken last; a stretch that does not descend adds no height.
TEST(ZLevelHeights, AlongAPolylineFromItsHigherEnd) {
  struct Case {
    std::vector<Point3d> pts;
    double step;
    std::vector<double> heights;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {0, 0, 10}}, 3, {7, 4, 1, 0}},           // drawn upwards: reversed
      {{{0, 0, 10}, {0, 0, 4}, {5, 0, 4}, {5, 0, 0}}, 2, {8, 6, 4, 3, 1, 0}},  // the flat part adds nothing
      {{{0, 0, 5}, {0, 0, 5.001}}, 1, {}},                  // too short to give a height below the top
  };
  for (const Case& c : cases) {
    const std::vector<double> h = HeightsAlongPoints(c.pts, c.step, 0.01, false);
    if (c.heights.empty()) {
      EXPECT_LE(h.size(), 1u);
      continue;
    }
    ASSERT_EQ(h.size(), c.heights.size());
    for (size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i], c.heights[i], 1e-9);
  }
}

// A given start point marks the region it lies in, unless the first move
// from it to the second point crosses a part section.
TEST_F(LayerEngine, StartRegionNeedsAClearEntry) {
  struct Case {
    double second_x;
    bool marked;
  };
  const Case cases[] = {{15.0, true}, {60.0, false}};
  for (const Case& c : cases) {
    RingLayerFrom(Setup(kLayerOffset), 3 | 4, c.second_x);
    int status = 1;
    double z = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk);
    ASSERT_EQ(layer_mill_state().start.size(), 1u);
    EXPECT_EQ(layer_mill_state().start[0][0] != 0, c.marked) << c.second_x;
    LayerMillFree();
  }
}

// A stock model: each layer's area is what its own stock sections enclose,
// not the run's outline.
TEST_F(LayerEngine, StockModelSectionsBoundEachLayer) {
  ASSERT_EQ(LayerMillSetParams(Setup(kLayerOffset, kLayerByRegions | kLayerStockModel)), kLayerOk);
  ASSERT_EQ(LayerMillSetArea(nullptr, nullptr), kLayerOk);
  int exhausted = 0;
  ASSERT_EQ(LayerMillAddLayer(-1.0, nullptr, MakeRect(0, 0, 30, 30), nullptr, &exhausted), kLayerOk);
  EXPECT_EQ(exhausted, 0);
  ASSERT_EQ(LayerMillAddLayer(-2.0, nullptr, MakeRect(0, 0, 60, 30), nullptr, &exhausted), kLayerOk);
  ASSERT_EQ(LayerMillAddLayer(-3.0, nullptr, nullptr, nullptr, &exhausted), kLayerOk);
  EXPECT_EQ(exhausted, 1);  // no stock left at this height
  for (double want_x : {30.0, 60.0}) {
    int status = 1;
    double z = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &z), kLayerOk);
    ASSERT_EQ(status, 0);
    double x_max = 0;
    for (auto [x, y] : CutPoints()) {
      x_max = std::max(x_max, x);
      EXPECT_LE(y, 30.0 + 0.01);
    }
    EXPECT_LE(x_max, want_x + 0.01) << z;
    EXPECT_GT(x_max, want_x - 5.0) << z;
  }
}

// "path.tmp" read back at a layer: the first import comes in at the top
// height, a first feed takes flag 3 and the others 1, a jump (index 2) is
// replaced by a link at the safe plane, and every cut lies at the height.
TEST_F(LayerEngine, ImportPathTmpAtTheLayerHeight) {
  {
    std::ofstream f(kPathTempFileName);
    f << "C\n6 3 12 0\n"
      << "0\n10 10 500 0\n"
      << "0\n10 10 0 0\n"
      << "0\n20 10 0 1\n"
      << "0\n20 10 1000 2\n"
      << "0\n30 30 0 1\n";
  }
  LayerImport run;
  run.first_height = 25;
  run.second_height = 20;
  ASSERT_EQ(ImportPathTmp(run, -4.5, true, 2.0), 1);
  struct Want {
    double x, y, z;
    int flag;
  };
  const Want want[] = {{10, 10, 20, 2},  {10, 10, -4.5, 3}, {20, 10, -4.5, 1}, {20, 10, 25, 2},
                       {30, 30, 25, 2},  {30, 30, -2.5, -2}, {30, 30, -4.5, 1}};
  const PathNode* n = toolpath::path_list_head();
  for (const Want& w : want) {
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->x, w.x);
    EXPECT_EQ(n->y, w.y);
    EXPECT_DOUBLE_EQ(n->z, w.z);
    EXPECT_EQ(n->feed, PathFeedOfFlag(w.flag)) << w.x << " " << w.z;
    n = n->next;
  }
  EXPECT_EQ(n, nullptr);
  fs::remove(kPathTempFileName);
  EXPECT_EQ(ImportPathTmp(run, 0, false, 2.0), 0);
  EXPECT_TRUE(error_was_shown(120));
}

}  // namespace
}  // namespace zor::strategies
