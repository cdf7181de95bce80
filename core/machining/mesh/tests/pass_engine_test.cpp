#include "mesh/pass_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/cutter_profile.h"
#include "mesh/drop_cutter.h"
#include "mesh/plan_geometry.h"
#include "mesh_models.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/obj3d.h"
#include "platform/fault_injection.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

using test::AddTriangleMesh;
using test::Triangles;

class PassEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeshMachining();
    plat::ui::reset();
  }
  void TearDown() override {
    plat::fault::stop(plat::fault::Point::allocation);
    model::set_esc_probe(nullptr);
    DeletePieces();
    ResetMeshMachining();
    plat::ui::reset();
  }

  static void Prepare(const Triangles& model, double D, double R, int passOption = 0, double boxTop = 100,
                      double boxBottom = -1) {
    AddTriangleMesh(model);
    test::Job job;
    job.D = D;
    job.R = R;
    job.passOption = passOption;
    job.boxTop = boxTop;
    job.boxBottom = boxBottom;
    ASSERT_EQ(test::PrepareTriangleModel(job), 1);
  }

  // The points of the polylines of a list, in list order (the piece made
  // last first).
  static std::vector<std::vector<MeshPoint>> Pieces(EntListNode* list) {
    std::vector<std::vector<MeshPoint>> pieces;
    for (EntListNode* n = list; n; n = n->next) {
      const CurveRecord* c = CurveOf(n->entity);
      pieces.emplace_back();
      for (int i = 0; i < c->count; ++i) pieces.back().push_back({c->points[i].x, c->points[i].y, c->points[i].z});
    }
    return pieces;
  }

  // The caller owns the polylines: they are deleted after each run.
  static void DeletePieces() {
    MachiningState& s = MeshMachining();
    for (EntListNode* list : {s.PassPolylines, s.PassNormals})
      for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
    EntList_Free(&s.PassPolylines);
    EntList_Free(&s.PassNormals);
  }

  static int PendingPolylines() {
    int n = 0;
    for (Obj3D* e = model::pending_list().head; e; e = e->next) n += (e->type & kTypePolyline) ? 1 : 0;
    return n;
  }
};

// z = 0.1 x + 0.05 y + 5 on one large triangle.
Triangles SlopedFacet() {
  auto z = [](double x, double y) { return 0.1 * x + 0.05 * y + 5; };
  return Triangles{{{-100, -60, z(-100, -60)}, {100, -60, z(100, -60)}, {0, 140, z(0, 140)}}};
}

// Two slabs at z = 5 with a gap of 20 between x = -10 and x = 10.
Triangles TwoSlabs() { return test::Rectangle(-50, -10, -20, 20, 5) + test::Rectangle(10, 50, -20, 20, 5); }

TEST_F(PassEngineTest, SegmentOverOnePlanarFacetIsOnePieceOfTwoPoints) {
  Prepare(SlopedFacet(), 10, 5);
  int status = 0;
  EntListNode* list = MeshPassRun(&status, MeshPoint{-20, 0, 99}, MeshPoint{20, 0, -99});
  EXPECT_EQ(status, 1);
  const auto pieces = Pieces(list);
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].size(), 2u);
  int drop = 0;
  EXPECT_NEAR(pieces[0][0].z, DropCutterZ(&drop, -20, 0), 1e-9);
  EXPECT_NEAR(pieces[0][1].z, DropCutterZ(&drop, 20, 0), 1e-9);
  EXPECT_EQ(pieces[0][1].x, 20);
  // Behind the points: the pass parameters of the piece's ends.
  const CurveRecord* c = CurveOf(list->entity);
  EXPECT_EQ(c->points[2].x, 0);
  EXPECT_EQ(c->points[2].y, 1);
  // The normals are the facet's, from the contact towards the axis.
  const auto normals = Pieces(MeshMachining().PassNormals);
  ASSERT_EQ(normals.size(), 1u);
  ASSERT_EQ(normals[0].size(), 2u);
  const double len = std::sqrt(0.01 + 0.0025 + 1);
  EXPECT_NEAR(normals[0][0].x, -0.1 / len, 1e-6);
  EXPECT_NEAR(normals[0][0].y, -0.05 / len, 1e-6);
  EXPECT_NEAR(normals[0][0].z, 1 / len, 1e-6);
  const MachiningState& s = MeshMachining();
  EXPECT_EQ(s.PassResultCount, 2);
  EXPECT_EQ(s.PassResults[1].t, 1);

  // Without thinning every accepted sample is a result point.
  DeletePieces();
  MeshMachining().SimplifyPasses = 0;
  MeshPassRun(&status, MeshPoint{-20, 0, 0}, MeshPoint{20, 0, 0});
  EXPECT_EQ(MeshMachining().PassResultCount, 9);  // every FlatRadius = 5
  MeshMachining().SimplifyPasses = 1;
}

TEST_F(PassEngineTest, GapWiderThanTheCutter) {
  struct Case {
    const char* name;
    int passOption;
    std::size_t pieces;
  };
  for (const Case& c : {Case{"the pass breaks over the gap", 0, 2}, Case{"the pass runs at the box bottom", 1, 1}}) {
    SCOPED_TRACE(c.name);
    ResetMeshMachining();
    Prepare(TwoSlabs(), 10, 0, c.passOption);
    int status = 0;
    const auto pieces = Pieces(MeshPassRun(&status, MeshPoint{-40, 0, 0}, MeshPoint{40, 0, 0}));
    EXPECT_EQ(status, 1);
    ASSERT_EQ(pieces.size(), c.pieces);
    const double lowest = MeshMachining().LowestResult;
    if (c.pieces == 2) {
      // The later piece comes first; each ends where the cutter leaves
      // the slab's edge.
      EXPECT_NEAR(pieces[1].back().x, -5, 0.01);
      EXPECT_NEAR(pieces[0].front().x, 5, 0.01);
      for (const auto& p : pieces)
        for (const MeshPoint& q : p) EXPECT_NEAR(q.z, 5, 1e-9);
    } else {
      int atBottom = 0;
      for (const MeshPoint& q : pieces[0]) atBottom += q.z == lowest ? 1 : 0;
      EXPECT_GE(atBottom, 2);
      EXPECT_EQ(pieces[0].front().x, -40);
      EXPECT_EQ(pieces[0].back().x, 40);
    }
    DeletePieces();
  }
}

// A tent rising to 10 under a box top of 7: with the clip the pass ends
// and starts again exactly at the top. Collinear arc points are the
// segment from the first to the last.
TEST_F(PassEngineTest, ClipAtTheBoxTop) {
  Prepare(test::Quad({-20, -20, 0}, {0, -20, 10}, {0, 20, 10}, {-20, 20, 0}) +
              test::Quad({0, -20, 10}, {20, -20, 0}, {20, 20, 0}, {0, 20, 10}),
          10, 0, 0, 7);
  const double top = MeshMachining().HighestResult;
  const MeshPoint a{-18, 0, 0}, b{0, 0, 0}, c{18, 0, 0};
  int status = 0;
  const PassLists lists = MeshPassRunCurvesB(&status, a, b, c);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(MeshMachining().ClipAtTop, 1);
  const auto pieces = Pieces(lists.Polylines);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].back().z, top);
  EXPECT_EQ(pieces[0].front().z, top);
  EXPECT_EQ(pieces[1].front().x, -18);
  EXPECT_EQ(pieces[0].back().x, 18);
  for (const auto& p : pieces)
    for (const MeshPoint& q : p) {
      EXPECT_LE(q.z, top);
      EXPECT_EQ(q.y, 0);
    }
  EXPECT_EQ(Pieces(lists.Normals).size(), 2u);
  DeletePieces();

  // Without the clip: one piece over the top.
  const auto whole = Pieces(MeshPassRunCurves(&status, a, b, c));
  ASSERT_EQ(whole.size(), 1u);
  double highest = -1;
  for (const MeshPoint& q : whole[0]) highest = std::fmax(highest, q.z);
  EXPECT_NEAR(highest, 10, 1e-9);
}

// A flat cutter running onto a block that stands on the box bottom (the
// pass runs at the bottom beside the model): the foot and the top of the
// block's wall are less than MinStep apart, the foot point is written
// twice and the normal changes there. The cutter's rim meets the wall's
// edge, which the rim test moves inwards onto the flat: the upper normal
// is nearly vertical but leans towards the wall.
TEST_F(PassEngineTest, VerticalWallDoublesTheFootPoint) {
  Prepare(test::Quad({0, -20, 0}, {0, 20, 0}, {0, 20, 5}, {0, -20, 5}) + test::Rectangle(0, 30, -20, 20, 5), 10, 0,
          1, 100, 0);
  const double lowest = MeshMachining().LowestResult;
  int status = 0;
  const auto pieces = Pieces(MeshPassRun(&status, MeshPoint{-20, 0, 0}, MeshPoint{20, 0, 0}));
  const auto normals = Pieces(MeshMachining().PassNormals);
  ASSERT_EQ(pieces.size(), 1u);
  const auto& p = pieces[0];
  const auto& n = normals[0];
  ASSERT_EQ(p.size(), n.size());
  std::size_t foot = p.size();
  for (std::size_t i = 0; i + 2 < p.size(); ++i)
    if (p[i].x == p[i + 1].x && p[i].y == p[i + 1].y && p[i].z == p[i + 1].z) foot = i;
  ASSERT_LT(foot, p.size()) << "no doubled point";
  EXPECT_EQ(p[foot].z, lowest);
  EXPECT_NEAR(p[foot].x, -5, 0.01);
  EXPECT_LT(std::hypot(p[foot + 2].x - p[foot].x, p[foot + 2].y - p[foot].y), MeshMachining().MinStep);
  EXPECT_NEAR(p[foot + 2].z, 5, 1e-9);
  // Up to the foot the normal of the bottom, from there on the upper
  // point's.
  EXPECT_EQ(n[foot].x, 0);
  EXPECT_EQ(n[foot].z, 1);
  EXPECT_EQ(n[foot + 1].x, n[foot + 2].x);
  EXPECT_EQ(n[foot + 1].z, n[foot + 2].z);
  EXPECT_LT(n[foot + 1].x, 0);
}

TEST_F(PassEngineTest, ArcAndCurveGuides) {
  Prepare(SlopedFacet(), 10, 2);
  int status = 0;
  // A half circle of radius 15 round the origin, clockwise over the top.
  const auto arc = Pieces(MeshPassRunCurves(&status, MeshPoint{-15, 0, 0}, MeshPoint{0, 15, 0}, MeshPoint{15, 0, 0}));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(arc.size(), 1u);
  EXPECT_GT(arc[0].size(), 2u);
  for (const MeshPoint& q : arc[0]) EXPECT_NEAR(std::hypot(q.x, q.y), 15, 1e-6);
  EXPECT_NEAR(arc[0].front().x, -15, 1e-9);
  EXPECT_NEAR(arc[0].back().x, 15, 1e-9);
  DeletePieces();

  const double path[3][3] = {{-20, -10, 0}, {0, 10, 0}, {20, -10, 0}};
  Obj3D* curve = Obj3D_PolylineFromPoints(&path[0][0], 3);
  const PassLists drawn = MeshPassRunDrawnB(&status, curve);
  EXPECT_EQ(status, 1);
  const auto pieces = Pieces(drawn.Polylines);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].front().x, -20);
  EXPECT_EQ(pieces[0].back().x, 20);
  EXPECT_EQ(pieces[0].back().y, -10);
  // The corner of the path is kept within the accuracy.
  double nearest = 1e12;
  for (const MeshPoint& q : pieces[0]) nearest = std::fmin(nearest, std::hypot(q.x, q.y - 10));
  EXPECT_LT(nearest, MeshMachining().Accuracy / 2);
  DeletePieces();
  Obj3D_Delete(curve);
}

TEST_F(PassEngineTest, RestMachiningGetsTheContactPoints) {
  Prepare(SlopedFacet(), 10, 5);
  EXPECT_EQ(MeshPassRunForRework(MeshPoint{-20, 0, 0}, MeshPoint{0, 0, 0}, MeshPoint{20, 0, 0}, 0, kGuideSegment), 1);
  EXPECT_EQ(MeshMachining().PassOutputMode, 2);
  const auto contacts = Pieces(MeshMachining().PassNormals);
  ASSERT_EQ(contacts.size(), 1u);
  // The ball touches the plane uphill of its axis, on the plane (whose
  // stored normal is single precision).
  const MeshPoint& c = contacts[0][0];
  EXPECT_NEAR(c.z, 0.1 * c.x + 0.05 * c.y + 5, 1e-6);
  EXPECT_GT(c.x, -20);
}

TEST_F(PassEngineTest, EscKeepsThePiecesEmittedBefore) {
  Prepare(TwoSlabs(), 10, 0);
  model::set_esc_probe([] { return MeshMachining().PassPolylines ? 1 : 0; });
  int status = 0;
  EntListNode* list = MeshPassRun(&status, MeshPoint{-40, 0, 0}, MeshPoint{40, 0, 0});
  EXPECT_EQ(status, -1);
  EXPECT_EQ(EntList_Count(list), 1);
}

// Every allocation of a run failing in turn: a run that could not keep a
// piece reports -1 and leaves neither list nodes nor polylines behind.
TEST_F(PassEngineTest, PieceThatCannotBeKeptLeavesNothing) {
  Prepare(TwoSlabs(), 10, 0);
  const int before = PendingPolylines();
  bool completed = false;
  for (long k = 0; k < 200 && !completed; ++k) {
    SCOPED_TRACE(k);
    int status = 0;
    {
      plat::fault::Injection fail(plat::fault::Point::allocation, k);
      MeshPassRun(&status, MeshPoint{-40, 0, 0}, MeshPoint{40, 0, 0});
      completed = fail.injected() == 0;
    }
    if (completed) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(EntList_Count(MeshMachining().PassPolylines), 2);
    } else {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(MeshMachining().PassPolylines, nullptr);
      EXPECT_EQ(MeshMachining().PassNormals, nullptr);
      EXPECT_EQ(PendingPolylines(), before);
    }
    DeletePieces();
  }
  EXPECT_TRUE(completed);
}

TEST_F(PassEngineTest, NormalAtAContact) {
  Prepare(test::Rectangle(0, 20, 0, 20, 5), 10, 2);
  const double maxR = MeshMachining().ActiveProfile.MaxR;
  struct Case {
    const char* name;
    MeshPoint contact;
    MeshPoint normal;
  };
  const double c45 = std::sqrt(0.5);
  const Case cases[] = {
      {"under the axis", {10, 10, 5}, {0, 0, 1}},
      {"on the flat", {12, 10, 5}, {0, 0, 1}},
      {"half way round the corner", {10 + 3 + 2 * c45, 10, 5}, {-c45, 0, c45}},
      {"beyond the last node: no usable normal", {10 + maxR + 1e-9, 10, 5}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshPoint n = ContactNormal(10, 10, c.contact);
    EXPECT_NEAR(n.x, c.normal.x, 1e-6);
    EXPECT_NEAR(n.y, c.normal.y, 1e-6);
    EXPECT_NEAR(n.z, c.normal.z, 1e-6);
  }
}

TEST_F(PassEngineTest, SecondEngineFindsTheFreeStretches) {
  Prepare(test::Rectangle(0, 20, 0, 20, 5) + test::Rectangle(40, 60, 0, 20, 5), 10, 0);
  const double e0 = MeshMachining().Accuracy;  // allowance 0
  struct Case {
    const char* name;
    MeshPoint a, b;
    double rise;
    int status;
    std::size_t pieces;
  };
  const Case cases[] = {
      {"beside the model: the whole segment", {80, 0, 10}, {80, 20, 10}, 0, 1, 1},
      {"sunk deeper than the rise", {5, 10, 2}, {15, 10, 2}, 0.5, 0, 0},
      {"sloping, high above both slabs", {-10, 10, 8}, {70, 10, 16}, 0, 1, 2},
      {"level with the top within the rise", {2, 10, 5}, {18, 10, 5}, 2 * e0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -5;
    const auto pieces = Pieces(MeshPass2Run(&status, c.a, c.b, c.rise));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(MeshMachining().PassNormals, nullptr);
    ASSERT_EQ(pieces.size(), c.pieces);
    for (const auto& p : pieces) {
      ASSERT_EQ(p.size(), 2u);
      // On the segment, at its own height.
      for (const MeshPoint& q : p)
        EXPECT_LT(SegmentDistance3D(c.a.x, c.a.y, c.a.z, c.b.x, c.b.y, c.b.z, q.x, q.y, q.z), 1e-9);
    }
    if (c.pieces == 1 && c.a.x == c.b.x) {
      EXPECT_EQ(pieces[0][0].y, c.a.y);
      EXPECT_EQ(pieces[0][1].y, c.b.y);
    }
    if (std::string(c.name).find("sloping") != std::string::npos) {
      // From where the footprint meets a slab to where it leaves it.
      EXPECT_NEAR(pieces[1][0].x, -5, 0.01);
      EXPECT_NEAR(pieces[1][1].x, 25, 0.01);
      EXPECT_NEAR(pieces[0][0].x, 35, 0.01);
      EXPECT_NEAR(pieces[0][1].x, 65, 0.01);
    }
    DeletePieces();
  }
}

}  // namespace
}  // namespace zor::mesh
