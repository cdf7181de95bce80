// The cutter boundaries between two shells: a floor z = 0 and a wall x = 0
// give, for R = 2 and D = 10, the floor curve x = 5 and the wall curve
// z = 2; with R = 0 the shells' intersection along the wall's foot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "base/command_queries.h"
#include "base/entry_table.h"
#include "intersection_surfaces.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/shell_fillet.h"
#include "modelling/silhouette_boundary.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace intersection_test;
using namespace zor::modelling;
using fillet_test::plane_entity;
using zor::model::operator-;
using zor::model::len;

std::vector<double> g_values;  // answers of the parameter dialogs, in order
std::vector<int> g_asked;      // templates the dialogs were asked with
std::vector<Obj3D*> g_picks;   // answers of the object picks
std::vector<double> g_presets; // values the dialogs showed first

int fake_edit(int, int message, ...) {
  g_asked.push_back(message);
  va_list args;
  va_start(args, message);
  double* value = va_arg(args, double*);
  va_end(args);
  g_presets.push_back(*value);
  if (g_values.empty()) return 0;
  *value = g_values.front();
  g_values.erase(g_values.begin());
  return 1;
}

int fake_pick(int, int, PickResult* r) {
  if (g_picks.empty()) return -1;
  r->entity = g_picks.front();
  r->u = r->v = 0.5;
  g_picks.erase(g_picks.begin());
  return 1;
}

// A committed shell of the surfaces (side +1 each).
Obj3D* shell_of(std::initializer_list<Obj3D*> surfaces) {
  Obj3D* shell = Obj3D_CreateShell();
  for (Obj3D* s : surfaces) Obj3D_ShellAddSurface(shell, s, 0);
  Obj3D_Commit(shell);
  return shell;
}

std::vector<Obj3D*> model_curves() {
  std::vector<Obj3D*> out;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next)
    if (CurveOf(e)) out.push_back(e);
  return out;
}

class ShellFillet : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    zor::model::set_global_tolerance(0.05);
    ZorRegisterEntry("zor_edit_params", reinterpret_cast<void*>(&fake_edit));
    ZorRegisterEntry("PickEntityMaskWithDialog", reinterpret_cast<void*>(&fake_pick));
    g_values.clear();
    g_asked.clear();
    g_picks.clear();
    g_presets.clear();
  }
  void TearDown() override {
    ZorRegisterEntry("zor_edit_params", nullptr);
    ZorRegisterEntry("PickEntityMaskWithDialog", nullptr);
    ModelTest::TearDown();
  }
  // Floor z = 0 over [0, 20] x [0, 10], normal +z; wall x = 0 over
  // y [0, 10], z [0, 10], normal +x.
  void floor_and_wall() {
    const double fo[] = {0, 0, 0}, fa[] = {20, 0, 0}, fb[] = {0, 10, 0};
    const double wo[] = {0, 0, 0}, wa[] = {0, 10, 0}, wb[] = {0, 0, 10};
    floor_ = shell_of({plane_entity(fo, fa, fb)});
    wall_ = shell_of({plane_entity(wo, wa, wb)});
  }
  Obj3D* floor_ = nullptr;
  Obj3D* wall_ = nullptr;
};

TEST_F(ShellFillet, CutterTouchesFloorAndWall) {
  floor_and_wall();
  Undo_Clear();
  g_values = {2.0, 10.0};
  g_picks = {floor_, wall_};
  EXPECT_EQ(FilletCommand(5), 0);
  EXPECT_EQ(g_asked, (std::vector<int>{143, 196}));
  const auto curves = model_curves();
  ASSERT_EQ(curves.size(), 2u);
  int on_floor = 0, on_wall = 0;
  for (Obj3D* e : curves) {
    const CurveRecord* c = CurveOf(e);
    ASSERT_GE(c->count, 2);
    const bool floor = std::fabs(c->points[0].z) < 0.05;
    (floor ? on_floor : on_wall)++;
    double ymin = 1e9, ymax = -1e9;
    for (int i = 0; i < c->count; ++i) {
      const Point3d p = c->points[i];
      // The cutter (axis at x, its corner circle R above its flat end)
      // touches both planes and cuts neither by more than 1e-3.
      if (floor) {
        EXPECT_NEAR(p.x, 5, 1e-3);
        EXPECT_NEAR(p.z, 0, 1e-6);
      } else {
        EXPECT_NEAR(p.x, 0, 1e-6);
        EXPECT_NEAR(p.z, 2, 1e-3);
      }
      ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    EXPECT_NEAR(ymin, 0, 0.05);
    EXPECT_NEAR(ymax, 10, 0.05);
  }
  EXPECT_EQ(on_floor, 1);
  EXPECT_EQ(on_wall, 1);
  // One undo step takes both away.
  Undo_Undo();
  EXPECT_TRUE(model_curves().empty());
}

TEST_F(ShellFillet, ZeroRadiusGivesTheJoinedIntersection) {
  // A floor of two planes meeting at x = 10 and a wall x = 5 across both.
  const double f1[] = {0, 0, 0}, f2[] = {10, 0, 0}, fa[] = {10, 0, 0}, fb[] = {0, 10, 0};
  const double wo[] = {5, -5, -5}, wa[] = {0, 20, 0}, wb[] = {0, 0, 10};
  Obj3D* floor = shell_of({plane_entity(f1, fa, fb), plane_entity(f2, fa, fb)});
  Obj3D* wall = shell_of({plane_entity(wo, wa, wb)});
  Undo_Clear();
  g_values = {0.005};
  g_picks = {floor, wall};
  EXPECT_EQ(FilletCommand(5), 0);
  EXPECT_EQ(g_asked, (std::vector<int>{143}));  // no diameter asked
  const auto curves = model_curves();
  ASSERT_EQ(curves.size(), 1u);
  const CurveRecord* c = CurveOf(curves[0]);
  for (int i = 0; i < c->count; ++i) {
    EXPECT_NEAR(c->points[i].x, 5, 1e-3);
    EXPECT_NEAR(c->points[i].z, 0, 1e-3);
  }
}

TEST_F(ShellFillet, TwoSingleSurfacesMakeOnePair) {
  // Radius 0 asks no side: the floor z = 0 and the wall x = 5 give their
  // intersection; the picked surfaces stay as they were.
  const double fo[] = {0, 0, 0}, fa[] = {20, 0, 0}, fb[] = {0, 10, 0};
  const double wo[] = {5, -5, -5}, wa[] = {0, 20, 0}, wb[] = {0, 0, 10};
  Obj3D* floor = plane_entity(fo, fa, fb);
  Obj3D* wall = plane_entity(wo, wa, wb);
  Obj3D_Commit(floor);
  Obj3D_Commit(wall);
  g_values = {0};
  g_picks = {floor, wall};
  FilletCommand(5);
  const auto curves = model_curves();
  ASSERT_EQ(curves.size(), 1u);
  const CurveRecord* c = CurveOf(curves[0]);
  EXPECT_NEAR(c->points[0].x, 5, 1e-3);
  EXPECT_NEAR(c->points[c->count - 1].x, 5, 1e-3);
  EXPECT_NEAR(std::fabs(c->points[c->count - 1].y - c->points[0].y), 10, 1e-3);
  EXPECT_EQ(ShellOf(floor), nullptr);
}

TEST_F(ShellFillet, CancelledSetUpMakesNothing) {
  floor_and_wall();
  g_values = {};
  g_picks = {floor_, wall_};
  EXPECT_EQ(FilletCommand(5), 0);
  EXPECT_TRUE(model_curves().empty());
}

TEST_F(ShellFillet, SmallRadiusSetUp) {
  struct Case {
    double R, D_entered;
    double R_want, D_want;
    int two_curve;
    size_t dialogs;
  } cases[] = {
      {0.01, 0, 0.01, 0.02, 0, 1},  // exactly 0.01 stays, one curve, no D dialog
      {0.005, 0, 0, 0, 0, 1},       // below 0.01 taken as 0
      {3, 4, 3, 6, 1, 2},           // D below 2R raised to 2R
  };
  floor_and_wall();
  for (const Case& k : cases) {
    g_values = {k.R, k.D_entered};
    g_asked.clear();
    g_picks = {floor_, wall_};
    ShellFilletContext c;
    ASSERT_EQ(ShellFilletSetup(c), 1);
    EXPECT_DOUBLE_EQ(c.R, k.R_want);
    EXPECT_DOUBLE_EQ(c.D, k.D_want);
    EXPECT_EQ(c.two_curve, k.two_curve);
    EXPECT_EQ(g_asked.size(), k.dialogs);
  }
}

// The corrector from a point near the contact of the floor and the wall.
TEST_F(ShellFillet, CorrectorFindsTheContact) {
  floor_and_wall();
  ShellFilletContext c;
  c.R = 2, c.D = 10, c.two_curve = 1;
  const ShellData* f = ShellOf(floor_);
  const ShellData* w = ShellOf(wall_);
  c.slot[0].entity = f->members[0];
  c.slot[1].entity = w->members[0];
  for (ShellSlot& s : c.slot) {
    s.surface = SurfaceOf(s.entity);
    s.umax = s.vmax = 1;
  }
  c.win_uhi = c.win_vhi = 1;
  c.hold_v2 = false;  // u2 (along y) held
  c.stagnation_mode = 1, c.stagnation_limit = 5;
  c.slot[0].u = 0.3, c.slot[0].v = 0.45;
  c.slot[1].u = 0.5, c.slot[1].v = 0.3;
  ASSERT_EQ(CorrectContactPoint(c), 0);
  EXPECT_NEAR(c.slot[0].P.x, 5, 1e-3);
  EXPECT_NEAR(c.slot[1].P.z, 2, 1e-3);
  EXPECT_NEAR(c.slot[0].P.y, 5, 1e-3);  // held u2 fixes y
  // The cutter there: torus centre circle at height 2, radius 3 about x = 5.
  EXPECT_NEAR(len(c.slot[0].C - c.slot[1].C), 0, 1e-3);
}

TEST_F(ShellFillet, LowDiameterRaisedAndRemembered) {
  floor_and_wall();
  g_values = {3, 4};
  g_picks = {floor_};  // the second pick is cancelled
  ShellFilletContext c;
  EXPECT_EQ(ShellFilletSetup(c), 0);
  g_values = {};
  g_presets.clear();
  EXPECT_EQ(ShellFilletSetup(c), 0);
  g_values = {2.0, 10.0};
  g_picks = {floor_};
  ShellFilletSetup(c);
  // The radius dialog showed 3, then the remembered values again.
  ASSERT_GE(g_presets.size(), 3u);
  EXPECT_DOUBLE_EQ(g_presets[0], 3);
  EXPECT_DOUBLE_EQ(g_presets[2], 6);  // D = 4 raised to 2R = 6
}

TEST_F(ShellFillet, SameShellTwiceGivesEveryOrderedPair) {
  const double fo[] = {0, 0, 0}, fa[] = {20, 0, 0}, fb[] = {0, 10, 0};
  const double wo[] = {0, 0, 0}, wa[] = {0, 10, 0}, wb[] = {0, 0, 10};
  Obj3D* corner = shell_of({plane_entity(fo, fa, fb), plane_entity(wo, wa, wb)});
  g_values = {2.0, 10.0};
  g_picks = {corner, corner};
  FilletCommand(5);
  // Floor with wall and wall with floor: two curves each; a plane with
  // itself touches only where both contact points coincide.
  const auto curves = model_curves();
  EXPECT_EQ(curves.size(), 4u);
}

// A corrector run that cannot converge: the wall faces away from the
// floor, so the tool centres stay 5 apart once u1 reaches 0.
int g_polls = 0;
int counting_probe() { return ++g_polls, 0; }

TEST_F(ShellFillet, CorrectorStagnationLimit) {
  floor_and_wall();
  struct Case {
    int mode, limit, polls;
  } cases[] = {{1, 5, 8}, {1, 2, 5}, {0, 5, 3}};
  for (const Case& k : cases) {
    ShellFilletContext c;
    c.R = 2, c.D = 10, c.two_curve = 1;
    c.slot[0].entity = ShellOf(floor_)->members[0];
    c.slot[1].entity = ShellOf(wall_)->members[0];
    for (ShellSlot& s : c.slot) s.surface = SurfaceOf(s.entity), s.umax = s.vmax = 1;
    c.slot[1].side = -1;
    c.win_uhi = c.win_vhi = 1;
    c.hold_v2 = false;
    c.stagnation_mode = k.mode, c.stagnation_limit = k.limit;
    c.slot[0].u = 0.25, c.slot[0].v = 0.45;
    c.slot[1].u = 0.5, c.slot[1].v = 0.3;
    g_polls = 0;
    const auto saved = zor::base::registered_command_queries();
    auto counting = saved;
    counting.esc_hit = &counting_probe;
    zor::base::register_command_queries(counting);
    EXPECT_EQ(CorrectContactPoint(c), 1);
    zor::base::register_command_queries(saved);
    // One poll before the first iteration and one after each that went on.
    EXPECT_EQ(g_polls, k.polls) << k.mode << " " << k.limit;
  }
}

TEST_F(ShellFillet, CorrectorConvergedOutsideTheTrim) {
  const double fo[] = {0, 0, 0}, fa[] = {20, 0, 0}, fb[] = {0, 10, 0};
  const double wo[] = {0, 0, 0}, wa[] = {0, 10, 0}, wb[] = {0, 0, 10};
  ShellFilletContext c;
  c.R = 2, c.D = 10, c.two_curve = 1;
  c.slot[0].entity = plane_entity(fo, fa, fb);
  // The wall's contact (0, 5, 2) lies in its hole.
  c.slot[1].entity = fillet_test::plane_with_hole(wo, wa, wb, 0.4, 0.1, 0.6, 0.3);
  for (ShellSlot& s : c.slot) s.surface = SurfaceOf(s.entity), s.umax = s.vmax = 1;
  c.win_uhi = c.win_vhi = 1;
  c.hold_v2 = false;
  c.stagnation_mode = 1, c.stagnation_limit = 5;
  c.slot[0].u = 0.3, c.slot[0].v = 0.45;
  c.slot[1].u = 0.5, c.slot[1].v = 0.3;
  EXPECT_EQ(CorrectContactPoint(c), -2);
  EXPECT_NEAR(c.slot[1].P.z, 2, 1e-3);
}

// Polylines along x from a to b at height 0.
Obj3D* piece(double a, double b) {
  const double pts[] = {a, 0, 0, (a + b) / 2, 0, 0, b, 0, 0};
  return Obj3D_PolylineFromPoints(pts, 3);
}

TEST_F(ShellFillet, JoiningPieces) {
  struct Case {
    std::vector<std::pair<double, double>> pieces;
    size_t curves;
  } cases[] = {
      {{{0, 1}, {1.5, 3}}, 1},                  // ends 0.5 apart join
      {{{0, 1}, {1.51, 3}}, 2},                 // 0.51 apart do not
      {{{0, 1}, {1, 2}, {2, 3}}, 1},            // A-B-C
      {{{2, 3}, {0, 1}, {1, 2}}, 1},            // C-A-B
      {{{1, 2}, {3, 2}, {0, 1}}, 1},            // B-C reversed-A
      {{{0, 1}, {5, 6}, {1, 2}, {6, 7}}, 2},    // two groups
      {{{0, 1}}, 1},                            // one piece as it is
  };
  for (const Case& k : cases) {
    zor::model::test::reset_model();
    Undo_NewStep();
    EntListNode* list = nullptr;
    for (auto it = k.pieces.rbegin(); it != k.pieces.rend(); ++it) EntList_Prepend(&list, piece(it->first, it->second));
    EXPECT_EQ(JoinFilletPieces(&list), nullptr);
    const auto curves = model_curves();
    EXPECT_EQ(curves.size(), k.curves);
    if (k.curves == 1) {
      double lo = 1e9, hi = -1e9;
      const CurveRecord* c = CurveOf(curves[0]);
      for (int i = 0; i < c->count; ++i) lo = std::min(lo, c->points[i].x), hi = std::max(hi, c->points[i].x);
      EXPECT_EQ(lo, k.pieces.size() == 1 ? k.pieces[0].first : 0);
    }
  }
}

TEST_F(ShellFillet, FilletModesGoToTheDriver) {
  // Without the driver: error 996 and nothing done.
  EXPECT_EQ(FilletCommand(0), 0);
  static int got = -1;
  ZorRegisterEntry("FilletDriver", reinterpret_cast<void*>(+[](int mode) { return got = mode, mode == 3 ? -1 : 0; }));
  EXPECT_EQ(FilletCommand(1), 1);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(FilletCommand(3), 0);  // the driver's -1 ends the repeats
  ZorRegisterEntry("FilletDriver", nullptr);
}

TEST_F(ShellFillet, FineSamplingOverflowsNoSeedTable) {
  // At a sample fraction of 0.01 the edges alone give up to 1600 seeds.
  floor_and_wall();
  zor::model::param_set_double("Sys/Main/Accuracy1", 0.01);
  g_values = {2.0, 10.0};
  g_picks = {floor_, wall_};
  FilletCommand(5);
  zor::model::param_set_double("Sys/Main/Accuracy1", 0.1);
  EXPECT_EQ(model_curves().size(), 2u);
}

int g_esc_after = 0;
int esc_later() { return --g_esc_after < 0; }

TEST_F(ShellFillet, EscEndsTheCommandWithNothingMade) {
  floor_and_wall();
  for (int polls : {0, 50, 500}) {
    g_values = {2.0, 10.0};
    g_picks = {floor_, wall_};
    g_esc_after = polls;
    const auto saved = zor::base::registered_command_queries();
    auto esc = saved;
    esc.esc_hit = &esc_later;
    zor::base::register_command_queries(esc);
    EXPECT_EQ(FilletCommand(5), 0);
    zor::base::register_command_queries(saved);
    EXPECT_TRUE(model_curves().empty()) << polls;
    EXPECT_EQ(Undo_Current(), 0) << polls;
  }
}

TEST(PointPolylineDistance, SegmentsEndsAndFarPoints) {
  zor::model::test::reset_model();
  const double pts[] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
  Obj3D* poly = Obj3D_PolylineFromPoints(pts, 3);
  struct Case {
    double p[3];
    double want;
  } cases[] = {
      {{5, 3, 0}, 3}, {{-3, -4, 0}, 5}, {{12, 5, 0}, 2}, {{10, 14, 0}, 4}, {{1e5, 0, 0}, 10000.0},
  };
  for (const Case& k : cases) EXPECT_NEAR(PointPolylineDistance(k.p, poly), k.want, 1e-12);
  zor::model::test::reset_model();
}

}  // namespace
