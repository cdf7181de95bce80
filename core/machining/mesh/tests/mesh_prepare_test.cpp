/*
 * Checks how a list of entities becomes the global machining state: effective cutter, cell grid,
 * facet tables and the optional outline curve. The tests share the one state behind
 * MeshMachining(), so the fixture resets it before and after each of them. Prepare writes the
 * strategy's cutter into that state before it calls PrepareEntMeshes, which works from it. Tests
 * of the grid itself add triangles by hand and go through PrepareTriangleModel instead. Results
 * are read back from the state or through DropCutterZ.
 */
#include "mesh/mesh_prepare.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh/drop_cutter.h"
#include "mesh_models.h"
#include "mesh_test_support.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "platform/fault_injection.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

using test::AddTriangleMesh;

class MeshPrepareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeshMachining();
    plat::ui::reset();
    model::reset_services_store();
  }
  void TearDown() override {
    // Injected failures end first, so that the clean-up below does not run with failing
    // allocations.
    plat::fault::stop(plat::fault::Point::allocation);
    // The entities go while the nodes that lead to them still exist; the list itself is freed
    // after them.
    for (EntListNode* n = list_; n; n = n->next) Obj3D_Delete(n->entity);
    EntList_Free(&list_);
    ResetMeshMachining();
    model::reset_services_store();
    plat::ui::reset();
  }

  // The unit square z = 0 as a surface entity, with its extent.
  EntListNode* PlaneList() {
    // MakeUnitPlane fills in only the surface data, so the extent is written here: (0, 0, 0) to
    // (1, 1, 0).
    Obj3D* plane = test::MakeUnitPlane();
    for (int k = 0; k < 3; ++k) {
      plane->ext_min[k] = 0;
      plane->ext_max[k] = k < 2 ? 1 : 0;
    }
    EntList_Prepend(&list_, plane);
    return list_;
  }

  // Returns 1 for a ready model and 0 for a failure. The cutter has to be in the state before the
  // call, because it is not among the arguments.
  static int Prepare(EntListNode* list, double D, double allowance = 0.0) {
    MeshMachining().Cutter = StrategyCutter{D, 0.0, 20.0, 0.0};
    return PrepareEntMeshes(0.01, allowance, MeshPoint{0, 0, -1}, MeshPoint{1, 1, 1}, 0, list);
  }

  // Owns its nodes and entities until TearDown, so a test that prepends an entity must not delete
  // it.
  EntListNode* list_ = nullptr;
};

TEST_F(MeshPrepareTest, EffectiveCutterAndCellSize) {
  struct Case {
    const char* name;
    double D, R, allowance, taper;
    double cutterD, cutterR, cellSize, taperSin;
  };
  // The allowance counts twice in the diameter and once in the corner radius: 10 + 2 x 0.5 = 11
  // and 1 + 0.5 = 1.5. The cell is a third of the effective diameter but at least 1, so 12 gives 4
  // and 2 gives 1. A corner radius of 4 on diameter 6 is cut down to 3, and a negative taper
  // counts as none.
  const Case cases[] = {
      {"diameter 2: the cell is never below 1", 2, 0, 0, 0, 2, 0.0002, 1.0, 0},
      {"diameter 12", 12, 1, 0, 0, 12, 1, 4.0, 0},
      {"allowance widens the cutter", 10, 1, 0.5, 0, 11, 1.5, 11 / 3.0, 0},
      {"D + 2 allowance below 0.1", 0.05, 0, 0.01, 0, 0.1, 0.01, 1.0, 0},
      {"corner radius beyond the radius", 6, 4, 0, 0, 6, 3, 2.0, 0},
      {"negative taper", 6, 1, 0, -10, 6, 1, 2.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMeshMachining();
    MachiningState& s = MeshMachining();
    s.Cutter = StrategyCutter{c.D, c.R, 20, c.taper};
    SetMachiningJob(0.01, c.allowance, MeshPoint{0, 0, -3}, MeshPoint{1, 1, 4}, 2);
    EXPECT_DOUBLE_EQ(s.CutterD, c.cutterD);
    EXPECT_DOUBLE_EQ(s.CutterR, c.cutterR);
    EXPECT_DOUBLE_EQ(s.CellSize, c.cellSize);
    EXPECT_EQ(s.TaperSin, c.taperSin);
    EXPECT_EQ(s.PassOption, 2);
    // The job's box is widened a little on both sides: the bottom -3 moves down and the top 4
    // moves up.
    EXPECT_DOUBLE_EQ(s.BoxBottom, -3 - 1.1920928955078125e-7);
    EXPECT_DOUBLE_EQ(s.BoxTop, 4 + 1.1920928955078125e-7);
    EXPECT_EQ(s.NoRounding, 0);
  }
}

TEST_F(MeshPrepareTest, PreparedPlaneAnswersHeightQueries) {
  ASSERT_EQ(Prepare(PlaneList(), 2, 0.25), 1);
  const MachiningState& s = MeshMachining();
  EXPECT_EQ(s.Model.MeshCount, 1);
  EXPECT_GT(s.Model.Meshes[0]->FacetCount, 0);
  EXPECT_EQ(s.CellSize, 1.0);
  // The plane begins at x = 0 and the grid one cell of size 1 before it.
  EXPECT_EQ(s.GridOrigin.x, -1.0);
  EXPECT_EQ(s.Columns, 5);  // ceil(3 / 1) + 2
  EXPECT_DOUBLE_EQ(s.ModelBottom, -1.1920928955078125e-7);
  EXPECT_DOUBLE_EQ(s.FloorZ, -1 - 1.1920928955078125e-7);
  EXPECT_EQ(s.OutlineCurve, nullptr);
  int status = 0;
  // The plane lies at z = 0, so the answer is the allowance of 0.25 alone.
  EXPECT_NEAR(DropCutterZ(&status, 0.5, 0.5), 0.25, 1e-9);
  EXPECT_EQ(status, 1);
  // Five columns of size 1 from x = -1 end at x = 4, so (9, 9) is off the grid: the query answers
  // with the lowest result and status 0.
  EXPECT_DOUBLE_EQ(DropCutterZ(&status, 9, 9), s.LowestResult);
  EXPECT_EQ(status, 0);
}

// A polyline yields no mesh, yet the preparation succeeds; a query must then cope with a grid of
// no columns. The status starts at 1 so that the 0 has to come from the query.
TEST_F(MeshPrepareTest, ListWithoutSurfacesGivesAModelWithoutCells) {
  const double line[2][3] = {{0, 0, 0}, {1, 1, 0}};
  EntList_Prepend(&list_, Obj3D_PolylineFromPoints(&line[0][0], 2));
  ASSERT_EQ(Prepare(list_, 10), 1);
  const MachiningState& s = MeshMachining();
  EXPECT_EQ(s.Model.MeshCount, 0);
  EXPECT_EQ(s.Columns, 0);
  int status = 1;
  EXPECT_DOUBLE_EQ(DropCutterZ(&status, 0.5, 0.5), s.LowestResult);
  EXPECT_EQ(status, 0);
}

// Cells of size 1 from x = -1: a facet whose box ends at x = 1 is in the
// cell [1, 2) as well; each cell lists its highest facet first.
TEST_F(MeshPrepareTest, CellsHoldEveryFacetTheirBoxTouches) {
  AddTriangleMesh(test::Triangles{{{0, 0, 1}, {1, 0, 1}, {0, 0.5, 1}},
                                  {{1.5, 0, 3}, {2, 0, 3}, {2, 0.5, 3}},
                                  {{0.2, 0.1, 2}, {0.8, 0.1, 2}, {0.5, 0.4, 2}}});
  test::Job job;
  job.D = 3;
  ASSERT_EQ(test::PrepareTriangleModel(job), 1);
  const MachiningState& s = MeshMachining();
  ASSERT_EQ(s.CellSize, 1.0);
  ASSERT_EQ(s.GridOrigin.x, -1.0);
  // Keeps the order of the cell's entries, so the comparisons below check the sorting by height as
  // well as the membership.
  auto facetsIn = [&](int i, int j) {
    std::vector<int> f;
    for (int e = 0; e < s.Cells[i][j].count; ++e) f.push_back(s.Cells[i][j].refs[e].facet);
    return f;
  };
  // y from 0 to 0.5 lies in row 1 ([0, 1)).
  EXPECT_EQ(facetsIn(1, 1), (std::vector<int>{2, 0}));
  // Facet 1 at height 3 comes before facet 0 at height 1, which is here only because its box ends
  // exactly at x = 1.
  EXPECT_EQ(facetsIn(2, 1), (std::vector<int>{1, 0}));
  EXPECT_EQ(facetsIn(3, 1), (std::vector<int>{1}));
  EXPECT_TRUE(facetsIn(0, 1).empty());
  EXPECT_TRUE(facetsIn(1, 2).empty());
  EXPECT_EQ(s.FacetTop[0][1], 3);
  EXPECT_EQ(s.FacetBottom[0][2], 2);
  EXPECT_EQ(s.FacetStamp[0][0], -999);
  // The perimeter-weighted centroid of the right triangle with legs 1 and 0.5.
  const double l1 = 1, l2 = std::hypot(1, 0.5), l3 = 0.5;
  // The edge midpoints lie at x = 0.5, 0.5 and 0 and weigh 1, 1.118 and 0.5, which gives 1.059 /
  // 2.618 = 0.4045; the plain mean of the corners would be 1/3.
  EXPECT_NEAR(s.FacetCentroid[0][0].x, (l1 * 0.5 + l2 * 0.5 + l3 * 0) / (l1 + l2 + l3), 1e-12);
}

TEST_F(MeshPrepareTest, ClearingEmptiesTheModelAndKeepsTheCutter) {
  ASSERT_EQ(Prepare(PlaneList(), 4), 1);
  Clear_EntMeshes_All();
  const MachiningState& s = MeshMachining();
  EXPECT_EQ(s.Model.MeshCount, 0);
  EXPECT_EQ(s.Model.Meshes, nullptr);
  ASSERT_NE(s.Model.FacetOffsets, nullptr);
  // Even an empty model keeps its offset table with the leading 0, from which the running facet
  // offsets start.
  EXPECT_EQ(s.Model.FacetOffsets[0], 0);
  EXPECT_EQ(s.Cells, nullptr);
  EXPECT_EQ(s.FacetCentroid, nullptr);
  EXPECT_EQ(s.FacetTop, nullptr);
  EXPECT_EQ(s.FacetBottom, nullptr);
  EXPECT_EQ(s.FacetStamp, nullptr);
  EXPECT_EQ(s.MainProfile.NodeR, nullptr);
  EXPECT_EQ(s.PassPolylines, nullptr);
  EXPECT_EQ(s.CutterD, 4);
  // The column count outlives the cells, so it does not tell whether a grid exists.
  EXPECT_EQ(s.Columns, 5);
  // The model can be prepared again.
  EXPECT_EQ(Prepare(list_, 4), 1);
}

// Every allocation of the grid and the cutter failing in turn: a failure
// is never reported as a ready model, and nothing of a failed grid stays.
TEST_F(MeshPrepareTest, OutOfMemoryInTheGridFailsThePreparation) {
  AddTriangleMesh(test::Saddle(10, 4));
  test::Job job;
  ASSERT_EQ(test::PrepareTriangleModel(job), 1);
  // The saddle's own box: 10 x 10 / 40 = 2.5 at the middle of the edges.
  const MeshPoint lo{-10, -10, -2.5}, hi{10, 10, 2.5};
  bool completed = false;
  for (long k = 0; k < 500 && !completed; ++k) {
    SCOPED_TRACE(k);
    plat::fault::Injection fail(plat::fault::Point::allocation, k);
    const int ready = GridAndCutter(lo, hi);
    // Nothing was injected, so the run needed no more than k allocations and each of them has
    // already failed once. The bound of 500 only keeps the loop finite.
    completed = fail.injected() == 0;
    if (completed) {
      EXPECT_EQ(ready, 1);
      break;
    }
    EXPECT_EQ(ready, 0);
    const MachiningState& s = MeshMachining();
    // Either the grid failed and is gone, or the cutter failed after it.
    if (!s.Cells) {
      EXPECT_EQ(s.FacetCentroid, nullptr);
    }
  }
  EXPECT_TRUE(completed);
}

TEST_F(MeshPrepareTest, OutlineOfAnEarlierRunIsForgotten) {
  const double line[2][3] = {{0, 0, 0}, {1, 0, 0}};
  Obj3D* old = Obj3D_PolylineFromPoints(&line[0][0], 2);
  // This curve was put in by hand, so the preparation merely drops the pointer and the test
  // deletes the curve itself. An outline that the preparation built is deleted by the next one.
  MeshMachining().OutlineCurve = old;
  ASSERT_EQ(Prepare(PlaneList(), 2), 1);
  EXPECT_EQ(MeshMachining().OutlineCurve, nullptr);
  Obj3D_Delete(old);
}

TEST_F(MeshPrepareTest, ModelWithoutOffsetsIsOutOfMemory) {
  EntMeshes& model = MeshMachining().Model;
  // Without the offset table the preparation reports out of memory to the user and adds no mesh.
  // Clear_EntMeshes_All makes the table anew, after which the same list can be prepared.
  std::free(model.FacetOffsets);
  model.FacetOffsets = nullptr;
  EXPECT_EQ(Prepare(PlaneList(), 2), 0);
  EXPECT_TRUE(plat::ui::was_shown("Недостаточно памяти"));
  EXPECT_EQ(model.MeshCount, 0);
  Clear_EntMeshes_All();
  ASSERT_NE(model.FacetOffsets, nullptr);
  EXPECT_EQ(Prepare(list_, 2), 1);
}

// "Sys/Mill3D/bRound" = 0 asks for the model's outline: a closed polyline
// round the model at its lowest height, for the passes' boundary test.
TEST_F(MeshPrepareTest, OutlineOfTheModel) {
  model::param_set_int("Sys/Mill3D/bRound", 0);
  ASSERT_EQ(Prepare(PlaneList(), 2), 1);
  const MachiningState& s = MeshMachining();
  EXPECT_EQ(s.NoRounding, 1);
  EXPECT_DOUBLE_EQ(s.OutlineStep, 0.04);  // 0.02 x the strategy's diameter
  ASSERT_NE(s.OutlineCurve, nullptr);
  const CurveRecord* c = CurveOf(s.OutlineCurve);
  ASSERT_NE(c, nullptr);
  // The smallest closed outline has three corners and the first one repeated, hence four points.
  ASSERT_GE(c->count, 4);
  EXPECT_EQ(c->points[0].x, c->points[c->count - 1].x);
  EXPECT_EQ(c->points[0].y, c->points[c->count - 1].y);
  for (int i = 0; i < c->count; ++i) EXPECT_NEAR(c->points[i].z, s.Model.BoxMin.z, 1e-12);
}

// The outline belongs to no model: the next preparation deletes the one
// the last built, so that a run of preparations keeps one outline alive.
TEST_F(MeshPrepareTest, TheNextPreparationDeletesTheOutline) {
  model::param_set_int("Sys/Mill3D/bRound", 0);
  EntListNode* list = PlaneList();
  ASSERT_EQ(Prepare(list, 2), 1);
  ASSERT_NE(MeshMachining().OutlineCurve, nullptr);
  // Counted with the plane and one outline alive. Each further run has to delete one outline for
  // the one it makes, or the count would grow by one per run.
  const int live = Obj3D_LiveIdCount();
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(Prepare(list, 2), 1);
    ASSERT_NE(MeshMachining().OutlineCurve, nullptr);
    EXPECT_EQ(Obj3D_LiveIdCount(), live) << "run " << run;
  }
}

}  // namespace
}  // namespace zor::mesh
