/*
 * Runs mesh passes with a ball cutter over a faceted dome on a plate and checks the resulting path
 * nodes against heights found directly from the triangles. The runner appends to one global path
 * list, which the tests copy out and then inspect by feed code and position. The list, the
 * runner's state, the stock block, the writer settings and the entry dialog are all shared by the
 * process, so the fixture sets them up before each test. A pass also depends on the caller's first
 * flag, which a successful run clears.
 */
#include "strategies/mesh_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "drop_reference.h"
#include "mesh/machining_state.h"
#include "mesh_models.h"
#include "platform/ui_driver.h"
#include "toolpath/path_list.h"
#include "toolpath/path_records.h"
#include "toolpath/stock_block.h"

namespace zor::strategies {
namespace {

struct Node {
  MeshPoint p, a;
  int feed;
};

// Copies the values out of the linked list, so a snapshot stays valid after the list grows or is
// freed.
std::vector<Node> Nodes() {
  std::vector<Node> out;
  for (const PathNode* n = toolpath::path_list_head(); n; n = n->next)
    out.push_back(Node{{n->x, n->y, n->z}, {n->i, n->j, n->k}, n->feed});
  return out;
}

// Globals, because the dialog is registered as a plain function pointer and can't capture
// anything; SetUp restores both values.
int g_entry_answer = 1;
double g_entry_shift = 0.0;
// Stands in for the user: shifts the proposed entry point in x only, then accepts (1) or cancels
// (0). It is registered as void*, so the compiler won't notice if its signature stops matching the
// caller's.
int EntryDialog(double* x, double* y, double*, double*) {
  *x += g_entry_shift;
  (void)y;
  return g_entry_answer;
}

// Serves both as the job's accuracy and as the tolerance of the height checks, so changing it
// moves both.
constexpr double kAccuracy = 0.05;

// A ball of D 6 over a hemisphere of R 20 standing on a plate.
class MeshPassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh::ResetMeshMachining();
    plat::ui::reset();
    toolpath::free_path_list();
    ResetMeshPassRunner();
    ResetStockBlock();
    // Must be read before the next line replaces the entry; TearDown puts it back.
    kept_ = shell::find_entry("EntryMoveDialog");
    ZorRegisterEntry("EntryMoveDialog", reinterpret_cast<void*>(EntryDialog));
    g_entry_answer = 1;
    g_entry_shift = -4.0;
    auto& s = toolpath::path_writer_settings();
    s.safe_height = 40;
    s.stock_top = 25;
    s.clearance = 5;
    s.slow_length = 1.0;
    // The plate reaches beyond the dome, so passes that start at x = -25 still have a triangle
    // beneath them.
    model_ = mesh::test::Hemisphere(20, 24, 48) + mesh::test::Rectangle(-30, 30, -30, 30, 0);
    model_ = mesh::test::AddTriangleMesh(model_);
    mesh::test::Job job;
    job.D = 6;
    job.R = 3;
    job.accuracy = kAccuracy;
    ASSERT_EQ(mesh::test::PrepareTriangleModel(job), 1);
    mesh::MeshMachining().Moves = mesh::StrategyMoves{kAccuracy, 1.0};
  }
  void TearDown() override {
    ZorRegisterEntry("EntryMoveDialog", kept_);
    toolpath::free_path_list();
    mesh::ResetMeshMachining();
    plat::ui::reset();
  }
  // Every cutting position touches the model and does not cut into it.
  void ExpectOnModel(const std::vector<Node>& nodes) {
    const mesh::test::ReferenceCutter ball{6, 3};
    int checked = 0;
    for (const Node& n : nodes) {
      // Feed 4 marks cutting moves; entry and jump nodes lie above the surface and would fail the
      // upper bound.
      if (n.feed != 4) continue;
      bool found = false;
      const double z = mesh::test::ReferenceDropZ(model_, ball, n.p.x, n.p.y, &found);
      ASSERT_TRUE(found);
      EXPECT_GE(n.p.z, z - kAccuracy) << n.p.x << " " << n.p.y;
      EXPECT_LE(n.p.z, z + kAccuracy) << n.p.x << " " << n.p.y;
      ++checked;
    }
    // Keeps the check from succeeding on a path with hardly any cutting nodes.
    EXPECT_GT(checked, 10);
  }
  static MeshPassArgs Segment(double x0, double y0, double x1, double y1) {
    MeshPassArgs a;
    a.p1 = MeshPoint{x0, y0, 0};
    a.p2 = MeshPoint{x1, y1, 0};
    return a;
  }
  mesh::test::Triangles model_;
  void* kept_ = nullptr;
};

TEST_F(MeshPassesTest, FirstPassBeginsWithTheEntryMove) {
  int first = 1;
  ASSERT_EQ(RunMeshPasses(kPassModeRun, &first, kPassSegment, Segment(-25, 2, 25, 2)), 1);
  EXPECT_EQ(first, 0);
  const std::vector<Node> n = Nodes();
  ASSERT_GT(n.size(), 10u);
  // The entry takes nodes 0 to 2, so the pass proper starts at node 3.
  const MeshPoint p0 = n[3].p;
  EXPECT_EQ(n[0].feed, 6);
  EXPECT_DOUBLE_EQ(n[0].p.x, p0.x - 4);
  EXPECT_DOUBLE_EQ(n[0].p.z, 25.0);
  EXPECT_EQ(n[1].feed, 0);
  EXPECT_DOUBLE_EQ(n[1].p.z, p0.z);
  EXPECT_EQ(n[2].feed, 4);  // pulled to the slow length + accuracy from p0
  EXPECT_NEAR(std::hypot(n[2].p.x - p0.x, n[2].p.z - p0.z), 1.0 + kAccuracy, 1e-9);
  EXPECT_EQ(n[3].feed, 4);
  EXPECT_NEAR(p0.x, -25, 1e-9);
  ExpectOnModel(n);
  // The highest point of the pass lies over the pole: 20 + allowance 0.
  double top = -1e9;
  for (const Node& k : n)
    if (k.feed == 4) top = std::fmax(top, k.p.z);
  // The ball's centre rides on a sphere of 20 + 3 = 23; at y = 2 it peaks at sqrt(529 - 4) =
  // 22.913, which puts the tip at 19.913.
  EXPECT_NEAR(top, std::sqrt(23.0 * 23.0 - 4.0) - 3.0, kAccuracy);
}

TEST_F(MeshPassesTest, CancelledEntryGivesNothing) {
  g_entry_answer = 0;
  int first = 1;
  EXPECT_EQ(RunMeshPasses(kPassModeRun, &first, kPassSegment, Segment(-25, 2, 25, 2)), 0);
  // The flag stays set, so the next run still counts as the first pass.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(toolpath::path_node_count(), 0);
}

TEST_F(MeshPassesTest, LinkTypes) {
  struct Case {
    int link_type;
    int first_link_feed;
  } cases[] = {{1, 4}, {2, 6}};
  for (const Case& c : cases) {
    // SetUp runs once per test, not per case, so the list and runner are cleared here.
    toolpath::free_path_list();
    ResetMeshPassRunner();
    StockBlock b;
    GetStockBlock(&b);
    b.link_type = c.link_type;
    SetStockBlock(b);
    int first = 1;
    ASSERT_EQ(RunMeshPasses(kPassModeRun, &first, kPassSegment, Segment(-25, 2, 25, 2)), 1);
    // The node count after the first pass is the index of the first link node.
    const size_t after_first = Nodes().size();
    ASSERT_EQ(RunMeshPasses(kPassModeRun, &first, kPassSegment, Segment(25, -6, -25, -6)), 1);
    const std::vector<Node> n = Nodes();
    EXPECT_EQ(n[after_first].feed, c.first_link_feed) << c.link_type;
    if (c.link_type == 2) {
      EXPECT_DOUBLE_EQ(n[after_first].p.z, 40.0);  // the safe height
    } else {
      ExpectOnModel(n);  // along the surface: every link point on it
    }
  }
}

TEST_F(MeshPassesTest, NewPassJumpsAndLevelPassHasVerticalAxes) {
  int first = 1;
  // Before the first pass an end of pass changes nothing.
  ASSERT_EQ(RunMeshPasses(kPassModeNewPass, &first, kPassSegment, MeshPassArgs{}), 1);
  EXPECT_EQ(mesh_pass_runner().jump_next, 0);
  MeshPassArgs level = Segment(-28, -28, 28, -28);
  level.p1.z = level.p2.z = 30;
  ASSERT_EQ(RunMeshPasses(kPassModeRun, &first, kPassLevel, level), 1);
  for (const Node& k : Nodes()) {
    EXPECT_EQ(k.a.x, 0.0);
    EXPECT_EQ(k.a.z, 1.0);
  }
  // The same call now takes effect because the level pass has cleared the flag; the next run uses
  // up the pending jump.
  ASSERT_EQ(RunMeshPasses(kPassModeNewPass, &first, kPassSegment, MeshPassArgs{}), 1);
  EXPECT_EQ(mesh_pass_runner().jump_next, 1);
  const size_t before = Nodes().size();
  ASSERT_EQ(RunMeshPasses(kPassModeRun, &first, kPassSegment, Segment(-25, 2, 25, 2)), 1);
  EXPECT_EQ(mesh_pass_runner().jump_next, 0);
  const std::vector<Node> n = Nodes();
  EXPECT_EQ(n[before].feed, 6);
  EXPECT_DOUBLE_EQ(n[before].p.z, 40.0);
}

TEST_F(MeshPassesTest, HeightAlongALine) {
  EXPECT_NEAR(MeshHeightAlong({-25, 0, 0}, {25, 0, 0}, 0.0), 20.0, kAccuracy);
  EXPECT_DOUBLE_EQ(MeshHeightAlong({-25, 0, 0}, {25, 0, 0}, 50.0), 50.0);
  // With no length in plan the third argument comes back unchanged, although the dome there is
  // almost 20 high.
  EXPECT_DOUBLE_EQ(MeshHeightAlong({1, 1, 0}, {1, 1, 9}, 3.0), 3.0);
}

// A level toolpath of two passes: the rapid move between them ends the
// first pass, the second begins with a jump.
TEST_F(MeshPassesTest, PathFileOnTheModel) {
  const auto dir = std::filesystem::temp_directory_path() / ("mesh_passes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "level.txt").string();
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  WritePathHeader5(f, 6, 3, 50, 0, 0);
  const struct {
    double x, y;
    int feed;
  } moves[] = {{-25, 4, 6}, {0, 4, 1}, {25, 4, 1}, {25, -4, 6}, {-25, -4, 1}};
  // Every record has z = -1, yet the nodes must lie on the model: heights come from the mesh, not
  // the file.
  for (const auto& m : moves) WritePathRecord(f, 0, m.x, m.y, -1, m.feed, 0, 0, 1);
  WritePathRecord(f, 600, 0, 0, 0, 0, 0, 0, 0);
  std::fclose(f);
  int first = 1;
  ASSERT_EQ(RunPathFileOnMesh(path.c_str(), &first), 1);
  const std::vector<Node> n = Nodes();
  ExpectOnModel(n);
  int jumps = 0;
  // Comparing with 40 counts only rapids at the safe height.
  for (const Node& k : n) jumps += k.feed == 6 && k.p.z == 40.0 ? 1 : 0;
  EXPECT_EQ(jumps, 2);
  EXPECT_NEAR(n.back().p.x, -25, 1e-9);
  EXPECT_EQ(RunPathFileOnMesh((dir / "missing.txt").string().c_str(), &first), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zor::strategies
