// Slope and silhouette boundaries driven through the UI driver: the
// paraboloid's slope circle, the parabolic cylinder's silhouette in two
// views, the start filter, the joining of shell pieces, Esc, and the
// distance to a polyline.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "command_fixture.h"
#include "model/curve_eval.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/undo.h"
#include "model/views.h"
#include "modelling/panel_handlers.h"
#include "modelling/silhouette_boundary.h"
#include "modelling/slope_curves.h"
#include "modelling/surface_isolines.h"
#include "slope_test_surfaces.h"

namespace {

using namespace zor::model;
using zor::model::model_list;

constexpr double kPi = 3.141592653589793;

// Points of a committed curve sampled along its whole parameter.
std::vector<Point3d> samples(Obj3D* e, int n = 64) {
  std::vector<Point3d> out;
  for (int i = 0; i <= n; ++i) {
    double p[3];
    Obj3D_EvalPoint(e, double(i) / n, p, nullptr, nullptr);
    out.push_back({p[0], p[1], p[2]});
  }
  return out;
}

class SlopeSilhouette : public modelling_test::GroupSelectionTest {
 protected:
  void SetUp() override {
    GroupSelectionTest::SetUp();
    // [-2, 2]^2 in the window: the click (x, y) is the model point
    // (-2 + x / 50, -2 + y / 50).
    gks_set_window(-2, 2, -2, 2);
    SetWorkView(0);
  }
  void TearDown() override {
    set_esc_probe(nullptr);
    SetWorkView(0);
    GroupSelectionTest::TearDown();
  }
  static Obj3D* surface(const slope_test::SplineNet& net) {
    Obj3D* e = intersection_test::make_surface(net);
    BuildSurfaceIsoLines(e);
    Obj3D_UpdateExtent(e);
    return shown(e);
  }
  static void edit(const char* value) {
    if (value)
      plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, value}}, 1});
    else
      plat::ui::push_dialog({"EDITSTR_BOX", {}, 1});
  }
  static std::vector<Obj3D*> curves() {
    std::vector<Obj3D*> out;
    for (Obj3D* e = model_list().head; e; e = e->next)
      if (CurveOf(e)) out.push_back(e);
    return out;
  }
};

TEST_F(SlopeSilhouette, SlopeCircleOfTheParaboloidInOneStep) {
  surface(slope_test::paraboloid());
  const int steps = Undo_Current();
  // The edge x = -1 picked, 30 degrees, the normal as it is (upwards).
  click(50, 115), edit("30"), input(1);
  EXPECT_EQ(M3D_MillBnd(4), 1);
  // Again with the angle proposed (45).
  click(50, 115), edit(nullptr), input(1);
  EXPECT_EQ(M3D_MillBnd(4), 1);
  EXPECT_EQ(Undo_Current(), steps + 2);
  const std::vector<Obj3D*> got = curves();
  ASSERT_EQ(got.size(), 2u);
  // n . z = sin a on z = r^2: r = 0.866 for 30 degrees, 0.5 for 45.
  const double tol = global_tolerance();
  int found = 0;
  for (Obj3D* c : got) {
    const std::vector<Point3d> p = samples(c);
    const double r0 = std::hypot(p[0].x, p[0].y);
    const double r = std::fabs(r0 - 0.5) < 0.1 ? 0.5 : std::sqrt(0.75);
    found += r == 0.5 ? 1 : 10;
    for (const Point3d& q : p) {
      EXPECT_NEAR(std::hypot(q.x, q.y), r, tol);
      EXPECT_NEAR(q.z, r * r, tol);
    }
    const CurveRecord* rec = CurveOf(c);
    EXPECT_EQ(rec->points[0].x, rec->points[rec->count - 1].x);
    EXPECT_EQ(rec->points[0].y, rec->points[rec->count - 1].y);
    EXPECT_EQ(rec->points[0].z, rec->points[rec->count - 1].z);
  }
  EXPECT_EQ(found, 11);
  // One undo takes the 45 degree circle away.
  Undo_Undo();
  EXPECT_EQ(curves().size(), 1u);
}

TEST_F(SlopeSilhouette, ReversedSideGivesAnEmptyStep) {
  surface(slope_test::paraboloid());
  const int steps = Undo_Current();
  click(50, 115), edit(nullptr), input(0), input(1);
  EXPECT_EQ(M3D_MillBnd(4), 1);
  EXPECT_TRUE(curves().empty());
  EXPECT_EQ(Undo_Current(), steps + 1);
}

TEST_F(SlopeSilhouette, EscStopsTheScanWithoutAStep) {
  surface(slope_test::paraboloid());
  const int steps = Undo_Current();
  set_global_tolerance(0.02);
  set_esc_probe([] { return 1; });
  click(50, 115), edit(nullptr), input(1);
  EXPECT_EQ(M3D_MillBnd(4), 0);
  set_esc_probe(nullptr);
  EXPECT_TRUE(curves().empty());
  EXPECT_EQ(Undo_Current(), steps);
  EXPECT_EQ(global_tolerance(), 0.02);
}

TEST_F(SlopeSilhouette, CancelledAngleMakesNothing) {
  surface(slope_test::paraboloid());
  const int steps = Undo_Current();
  click(50, 115);
  plat::ui::push_dialog({"EDITSTR_BOX", {}, 2});
  EXPECT_EQ(M3D_MillBnd(4), 0);
  EXPECT_EQ(Undo_Current(), steps);
}

// The angle 0 is the silhouette: the slope tracer and the silhouette
// command find the same line on the parabolic cylinder.
TEST_F(SlopeSilhouette, SlopeAtZeroIsTheSilhouette) {
  Obj3D* e = intersection_test::make_surface(slope_test::parabolic_cylinder());
  EntListNode* list = nullptr;
  const double A[3] = {0, 0, 1};
  ASSERT_EQ(TraceSlopeCurves(e, A, &list, kPi / 2, 1.0), 1);
  ASSERT_EQ(EntList_Count(list), 1);
  const CurveRecord* c = CurveOf(list->entity);
  for (int i = 0; i < c->count; ++i) {
    EXPECT_NEAR(c->points[i].y, 0, 1e-3);
    EXPECT_NEAR(c->points[i].z, 0, 1e-3);
  }
  EXPECT_NEAR(std::fabs(c->points[0].x - c->points[c->count - 1].x), 2, 1e-6);
  EntList_Free(&list);
}

// Every seed the scan refines on a cell edge lies on the curve: the
// folded wall's one silhouette line is traced once, not once per strip.
TEST_F(SlopeSilhouette, EdgeSeedsLieOnTheCurve) {
  for (int n : {4, 6}) {
    Obj3D* e = intersection_test::make_surface(slope_test::folded_wall(n));
    EntListNode* list = nullptr;
    const double A[3] = {0, 0, 1};
    set_global_tolerance(0.01);
    ASSERT_EQ(TraceSlopeCurves(e, A, &list, kPi / 2, 1.0), 1);
    EXPECT_EQ(EntList_Count(list), 1) << n;
    for (EntListNode* node = list; node; node = node->next) Obj3D_Delete(node->entity);
    EntList_Free(&list);
    Obj3D_Delete(e);
  }
}

struct SilhouetteCase {
  int work_view;
  size_t curves;
};

TEST_F(SlopeSilhouette, SilhouetteOfTheParabolicCylinderByView) {
  for (const SilhouetteCase& k : {SilhouetteCase{0, 1}, SilhouetteCase{1, 0}}) {
    SetWorkView(k.work_view);
    for (Obj3D* c : curves()) Obj3D_Delete(c);
    Obj3D* e = surface(slope_test::parabolic_cylinder());
    selection = {e};
    const int steps = Undo_Current();
    EXPECT_EQ(M3D_MillBnd(6), 1);
    EXPECT_EQ(asked_types, 24);
    const std::vector<Obj3D*> got = curves();
    ASSERT_EQ(got.size(), k.curves) << "view " << k.work_view;
    EXPECT_EQ(Undo_Current(), steps + int(k.curves));
    for (Obj3D* c : got) {
      const std::vector<Point3d> p = samples(c);
      for (const Point3d& q : p) {
        EXPECT_NEAR(q.y, 0, 1e-3);
        EXPECT_NEAR(q.z, 0, 1e-3);
      }
      EXPECT_NEAR(std::fabs(p.front().x - p.back().x), 2, 1e-3);
    }
    Obj3D_Delete(e);
  }
}

// Two halves of the cylinder in one shell, 0.3 apart along x: their
// pieces join into one curve from -1 to 1.3.
TEST_F(SlopeSilhouette, ShellPiecesMeetingWithinHalfJoin) {
  Obj3D* a = intersection_test::make_surface(slope_test::parabolic_cylinder(-1, 0));
  Obj3D* b = intersection_test::make_surface(slope_test::parabolic_cylinder(0.3, 1.3));
  Obj3D* far = intersection_test::make_surface(slope_test::parabolic_cylinder(3, 4));
  Obj3D* shell = Obj3D_CreateShell();
  for (Obj3D* s : {a, b, far}) {
    BuildSurfaceIsoLines(s);
    Obj3D_ShellAddSurface(shell, s, 0);
  }
  Obj3D_UpdateExtent(shell);
  selection = {shown(shell)};
  EXPECT_EQ(M3D_MillBnd(6), 1);
  const std::vector<Obj3D*> got = curves();
  ASSERT_EQ(got.size(), 2u);
  std::vector<double> spans;
  for (Obj3D* c : got) {
    const std::vector<Point3d> p = samples(c);
    spans.push_back(std::min(p.front().x, p.back().x));
    spans.push_back(std::max(p.front().x, p.back().x));
  }
  std::sort(spans.begin(), spans.end());
  EXPECT_NEAR(spans[0], -1, 1e-3);
  EXPECT_NEAR(spans[1], 1.3, 1e-3);
  EXPECT_NEAR(spans[2], 3, 1e-3);
  EXPECT_NEAR(spans[3], 4, 1e-3);
  // One step takes both away.
  Undo_Undo();
  EXPECT_TRUE(curves().empty());
}

TEST_F(SlopeSilhouette, StartsNearATracedCurveAreDropped) {
  Obj3D* e = intersection_test::make_surface(slope_test::parabolic_cylinder());
  zor::modelling::SilhouetteContext c;
  zor::modelling::SetSilhouetteSurface(c, e);
  // The silhouette runs along v = 0.5; starts at its ends and beside it.
  c.starts = {0.0, 0.5, 1.0, 0.5, 0.5, 0.9, 0.5, 1.2};
  const double line[] = {-1, 0, 0, 1, 0, 0};
  Obj3D* poly = Obj3D_PolylineFromPoints(line, 2);
  zor::modelling::DropStartsNearCurve(c, poly);
  // (0.5, 0.9) lies at y 0.64, z 0.8 (1.02 away); (0.5, 1.2) is clamped.
  EXPECT_EQ(c.starts, (std::vector<double>{0.5, 0.9, 0.5, 1.0}));
  Obj3D_Delete(poly);
}

TEST(PointPolylineDistanceTest, Table) {
  zor::model::test::reset_model();
  const double pts[] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
  Obj3D* poly = Obj3D_PolylineFromPoints(pts, 3);
  struct Case {
    double p[3];
    double d;
  } cases[] = {
      {{5, 0, 0}, 0},        {{10, 5, 0}, 0},  {{5, 3, 0}, 3},  {{-3, 4, 0}, 5},
      {{10, 13, 4}, 5},      {{20000, 0, 0}, 10000.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(PointPolylineDistance(c.p, poly), c.d, 1e-12) << c.p[0] << " " << c.p[1];
  Obj3D_Delete(poly);
}

}  // namespace
