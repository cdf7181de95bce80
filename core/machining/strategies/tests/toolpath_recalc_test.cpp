// An old toolpath re-computed for a plane z = 5: its depths kept below the
// plane, plunges vertical, the flags of the old feeds, joined and jumping
// pieces; the points of an old arc move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "platform/files.h"
#include "platform/ui_driver.h"
#include "plane_surface.h"
#include "strategies/old_toolpath.h"
#include "toolpath/path_list.h"
#include "toolpath/path_records.h"

namespace zor::strategies {
namespace {

struct Node {
  MeshPoint p;
  int feed;
};

// Copies the linked path list into a vector in list order, so the tests can index nodes, look back
// at the previous one and check the size before reading.
std::vector<Node> Nodes() {
  std::vector<Node> out;
  for (const PathNode* n = toolpath::path_list_head(); n; n = n->next) out.push_back(Node{{n->x, n->y, n->z}, n->feed});
  return out;
}

int g_entry = 1;
// Takes the place of the entry move dialog and returns g_entry without touching the four values: 1
// lets the calculation go on, 0 cancels it.
int Entry(double*, double*, double*, double*) { return g_entry; }

struct Move {
  double x, y, z;
  int feed;
};

// The path list, the writer settings, the entry table and the global tolerance are shared by the
// whole process. SetUp therefore empties the list and sets known values before each test, and
// TearDown puts the earlier dialog entry back.
class RecalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    toolpath::free_path_list();
    kept_ = shell::find_entry("EntryMoveDialog");
    ZorRegisterEntry("EntryMoveDialog", reinterpret_cast<void*>(Entry));
    g_entry = 1;
    auto& s = toolpath::path_writer_settings();
    s.clearance = 5;
    s.safe_height = 10;
    s.stock_top = 5.2;
    model::set_global_tolerance(0.01);
    plane_ = test::MakePlane(5);
    dir_ = plat::make_temp_folder("recalc");
  }
  void TearDown() override {
    ZorRegisterEntry("EntryMoveDialog", kept_);
    Obj3D_Delete(plane_);
    toolpath::free_path_list();
    std::filesystem::remove_all(dir_);
    plat::ui::reset();
  }
  // Each call overwrites the same old.txt, so a test has one old toolpath at a time. The feed of a
  // record belongs to the move that ends at it; the first record only gives the start.
  std::string Write(const std::vector<Move>& moves) {
    const std::string path = (dir_ / "old.txt").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    WritePathHeader5(f, 6, 3, 50, 0, 0);
    for (const Move& m : moves) WritePathRecord(f, 0, m.x, m.y, m.z, m.feed, 0, 0, 1);
    std::fclose(f);
    return path;
  }
  void* kept_ = nullptr;
  Obj3D* plane_ = nullptr;
  std::filesystem::path dir_;
};

TEST(RecalcFlags, OldFeedsGiveTheNewFlags) {
  // Pairs of old feed and new flag. Flags are not the feeds found in the new path: flag 3 comes
  // out as feed 0, flag 1 as 4 and flag 0 as 5. Feed 6 gives -1, a move left out, and values
  // outside 0 to 6 count as a cut.
  const int want[][2] = {{0, 3}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {6, -1}, {7, 1}, {-1, 1}};
  for (const auto& w : want) EXPECT_EQ(RecalcFlagOfFeed(w[0]), w[1]) << w[0];
}

TEST(OldMovePoints, ArcThroughItsMiddlePointWithinTheTolerance) {
  const MeshPoint a{10, 0, 0}, m{0, 10, 1}, b{-10, 0, 2};
  const std::vector<MeshPoint> p = OldMovePoints(a, &m, b, 0.01);
  // A chord strays 0.01 from a circle of radius 10 when it spans about 0.09 rad, so the half turn
  // takes about 35 chords; 10 is a loose lower bound.
  ASSERT_GT(p.size(), 10u);
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_NEAR(std::hypot(p[i].x, p[i].y), 10, 1e-9) << i;
    EXPECT_GE(p[i].y, -1e-9);
  }
  EXPECT_NEAR(p[p.size() / 2].z, 1, 0.2);
  EXPECT_EQ(OldMovePoints(a, nullptr, b, 0.01).size(), 2u);
  // The midpoint of a and b: three points in line define no circle, so the result is the plain
  // two-point move, as without a middle point.
  const MeshPoint on_line{0, 0, 1};
  EXPECT_EQ(OldMovePoints(a, &on_line, b, 0.01).size(), 2u);
}

TEST_F(RecalcTest, LevelMoveKeepsItsDepthAndPlungesStayVertical) {
  const std::string path = Write({{2, 10, 20, 0},
                                  {2, 10, -1, 5},    // plunge
                                  {18, 10, -1, 1},   // level cut
                                  {18, 10, 20, 6},   // not recomputed
                                  {2, 15, 20, 0}});  // rapid at 20
  ASSERT_EQ(RecalcToolpathFile(plane_, path.c_str()), 1);
  const std::vector<Node> n = Nodes();
  ASSERT_GE(n.size(), 7u);
  // The plunge: above the plane by 20, down to 1 below it, flag 0 (feed 5).
  EXPECT_NEAR(n[0].p.z, 25, 1e-6);
  // Old heights count from the surface: 5 + 20 = 25 before the plunge and 5 - 1 = 4 after it.
  EXPECT_NEAR(n[1].p.z, 4, 1e-6);
  for (int k : {0, 1}) {
    EXPECT_NEAR(n[k].p.x, 2, 1e-6);
    EXPECT_NEAR(n[k].p.y, 10, 1e-6);
    EXPECT_EQ(n[k].feed, 5);
  }
  // The level cut joins the plunge without its first point, at z = 4.
  size_t i = 2;
  // Leaves i at the first node after the cut; the checks below count from there.
  for (; i < n.size() && n[i].feed == 4; ++i) {
    EXPECT_NEAR(n[i].p.z, 4, 1e-6) << i;
    EXPECT_GT(n[i].p.x, n[i - 1].p.x - 1e-9) << i;
  }
  ASSERT_GT(i, 2u);
  EXPECT_NEAR(n[i - 1].p.x, 18, 1e-6);
  // The rapid move starts elsewhere: up to the safe plane, across, down to
  // its first point (flag 2), then on with flag 3 (feed 0) at 20 above.
  ASSERT_GE(n.size(), i + 4);
  EXPECT_EQ(n[i].feed, 6);
  EXPECT_NEAR(n[i].p.z, 10, 1e-9);
  EXPECT_NEAR(n[i + 1].p.z, 10, 1e-9);
  EXPECT_NEAR(n[i + 2].p.z, 25, 1e-6);
  EXPECT_EQ(n[i + 2].feed, 6);
  for (size_t k = i + 3; k < n.size(); ++k) {
    EXPECT_EQ(n[k].feed, 0);
    EXPECT_NEAR(n[k].p.z, 25, 1e-6);
  }
  EXPECT_NEAR(n.back().p.x, 2, 1e-6);
  EXPECT_NEAR(n.back().p.y, 15, 1e-6);
  // The recalculation must leave the global tolerance as SetUp set it.
  EXPECT_DOUBLE_EQ(model::global_tolerance(), 0.01);
}

TEST_F(RecalcTest, MissingFileAndCancelledEntryLeaveNoToolpath) {
  EXPECT_EQ(RecalcToolpathFile(plane_, (dir_ / "missing.txt").string().c_str()), 0);
  // This file is readable, so the 0 below can only come from the cancelled dialog.
  const std::string path = Write({{2, 10, -1, 0}, {18, 10, -1, 1}});
  g_entry = 0;
  EXPECT_EQ(RecalcToolpathFile(plane_, path.c_str()), 0);
  EXPECT_EQ(toolpath::path_node_count(), 0);
}

TEST_F(RecalcTest, MovesBesideTheObjectGiveNothing) {
  const std::string path = Write({{30, 10, -1, 0}, {40, 10, -1, 1}});
  // Finding no surface under the moves is no failure: the result is 1 with an empty list, so 1
  // alone does not mean that there is a path.
  EXPECT_EQ(RecalcToolpathFile(plane_, path.c_str()), 1);
  EXPECT_EQ(toolpath::path_node_count(), 0);
}

}  // namespace
}  // namespace zor::strategies
