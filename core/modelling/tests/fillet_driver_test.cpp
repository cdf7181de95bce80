// The fillet driver: the mode's panel open around both picks, the side
// questions, the option word the computation runs with, the radius checks
// and the ends of the command. The picked planes lie far apart, so the
// computation finds no fillet (message 451) and only the driver's part is
// looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/entry_table.h"
#include "command_fixture.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "modelling/fillet_driver.h"
#include "modelling/fillet_state.h"
#include "trimmed_test_surfaces.h"

extern "C" int FilletCommand(int mode);

namespace {

using namespace zor::modelling;
using fillet_test::plane_entity;

std::vector<Obj3D*> g_picks;
std::vector<std::string> g_panel_calls;
struct PanelValues {
  double r = 2, r1 = 2, r2 = 4, d = 0;
  int make_curves = 1, trim_base = 1, extend = 1, trim_ext = 1;
} g_panel;

int fake_pick(int, int, PickResult* r) {
  if (g_picks.empty()) return -1;
  r->entity = g_picks.front();
  r->u = r->v = 0.5;
  g_picks.erase(g_picks.begin());
  return 1;
}

void open_r() { g_panel_calls.push_back("open R"); }
void close_r() { g_panel_calls.push_back("close R"); }
void open_sr() { g_panel_calls.push_back("open SR"); }
void close_sr() { g_panel_calls.push_back("close SR"); }
void open_rr() { g_panel_calls.push_back("open RR"); }
void close_rr() { g_panel_calls.push_back("close RR"); }
void open_srr() { g_panel_calls.push_back("open SRR"); }
void close_srr() { g_panel_calls.push_back("close SRR"); }
int read_r(double* r, int* extend) {
  *r = g_panel.r, *extend = g_panel.extend;
  return 1;
}
int read_sr(double* r, int* curves, int* trim, int* extend, int* trim_ext) {
  *r = g_panel.r, *curves = g_panel.make_curves, *trim = g_panel.trim_base, *extend = g_panel.extend;
  *trim_ext = g_panel.trim_ext;
  return 1;
}
int read_rr(double* r1, double* r2, double* d) {
  *r1 = g_panel.r1, *r2 = g_panel.r2, *d = g_panel.d;
  return 1;
}
int read_srr(double* r1, double* r2, double* d, int* curves) {
  *r1 = g_panel.r1, *r2 = g_panel.r2, *d = g_panel.d, *curves = g_panel.make_curves;
  return 1;
}

void reg(const char* name, void* f) { ZorRegisterEntry(name, f); }

class FilletDriverTest : public modelling_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ResetFilletDriver();
    fillet_state() = FilletState{};
    g_picks.clear();
    g_panel_calls.clear();
    g_panel = PanelValues{};
    zor::model::clear_errors();
    reg("PickEntityMaskWithDialog", reinterpret_cast<void*>(&fake_pick));
    reg("FilletRPanelOpen", reinterpret_cast<void*>(&open_r));
    reg("FilletRPanelClose", reinterpret_cast<void*>(&close_r));
    reg("FilletRPanelRead", reinterpret_cast<void*>(&read_r));
    reg("SrfFilletRPanelOpen", reinterpret_cast<void*>(&open_sr));
    reg("SrfFilletRPanelClose", reinterpret_cast<void*>(&close_sr));
    reg("SrfFilletRPanelRead", reinterpret_cast<void*>(&read_sr));
    reg("FilletRrPanelOpen", reinterpret_cast<void*>(&open_rr));
    reg("FilletRrPanelClose", reinterpret_cast<void*>(&close_rr));
    reg("FilletRrPanelRead", reinterpret_cast<void*>(&read_rr));
    reg("SrfFilletRrPanelOpen", reinterpret_cast<void*>(&open_srr));
    reg("SrfFilletRrPanelClose", reinterpret_cast<void*>(&close_srr));
    reg("SrfFilletRrPanelRead", reinterpret_cast<void*>(&read_srr));
    const double o1[] = {0, 0, 0}, o2[] = {0, 0, 100}, a[] = {10, 0, 0}, b[] = {0, 10, 0};
    floor_ = plane_entity(o1, a, b);
    roof_ = plane_entity(o2, a, b);
    Obj3D_Commit(floor_);
    Obj3D_Commit(roof_);
  }
  // Both planes picked, each side question answered with its first arrow.
  void pick_both() {
    g_picks = {floor_, roof_};
    input(1);
    input(1);
  }
  Obj3D* floor_ = nullptr;
  Obj3D* roof_ = nullptr;
};

TEST_F(FilletDriverTest, OptionWordByModeAndPanel) {
  struct Case {
    int mode;
    int make_curves, trim_base, extend, trim_ext;
    int options, keep_curves;
  } cases[] = {
      {0, 1, 1, 0, 0, 12, 1}, {0, 1, 1, 1, 1, 10, 1}, {1, 1, 1, 1, 1, 15, 1}, {1, 0, 1, 1, 0, 3, 1},
      {1, 1, 0, 0, 1, 8, 1},  {2, 0, 0, 0, 0, 8, 1},  {3, 0, 0, 0, 0, 0, 0},  {3, 1, 0, 0, 0, 8, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " curves " << k.make_curves << " extend " << k.extend);
    g_panel.make_curves = k.make_curves, g_panel.trim_base = k.trim_base;
    g_panel.extend = k.extend, g_panel.trim_ext = k.trim_ext;
    fillet_run().computed_options = -1;
    zor::model::clear_errors();
    pick_both();
    EXPECT_EQ(FilletDriver(k.mode), 1);
    EXPECT_EQ(fillet_run().computed_options, k.options);
    EXPECT_EQ(fillet_state().keep_curves, k.keep_curves);
    EXPECT_EQ(zor::model::last_error(), 451);
  }
  EXPECT_EQ(zor::model::error_count(), 1);
}

TEST_F(FilletDriverTest, ValuesReachTheStateAndModesTwoAndZeroGetTheirWordBack) {
  g_panel.r1 = 3, g_panel.r2 = 5, g_panel.d = 0.5;
  pick_both();
  EXPECT_EQ(FilletDriver(2), 1);
  const FilletState& f = fillet_state();
  // R2 goes first, R1 second; the working radius is their mean.
  EXPECT_EQ(f.first_value, 5);
  EXPECT_EQ(f.second_value, 3);
  EXPECT_EQ(f.value_D, 0.5);
  EXPECT_EQ(f.diameter, 10);
  EXPECT_EQ(f.working_radius, 4);
  EXPECT_EQ(f.surface_result, 0);
  EXPECT_EQ(f.options, 8);
  g_panel.extend = 0;
  pick_both();
  EXPECT_EQ(FilletDriver(0), 1);
  EXPECT_EQ(fillet_run().computed_options, 12);
  EXPECT_EQ(f.options, 8);  // the pick's word again
  EXPECT_EQ(f.working_radius, 2);
  EXPECT_EQ(g_panel_calls, (std::vector<std::string>{"open RR", "close RR", "open R", "close R"}));
}

TEST_F(FilletDriverTest, TooSmallRadiusShowsFourFiftyAndComputesNothing) {
  struct Case {
    int mode;
    double r, r1, r2;
    int command_result;
  } cases[] = {{1, 0.005, 2, 4, 1}, {0, 0.005, 2, 4, 1}, {2, 2, 0.005, 5, 1}, {3, 2, 5, 0.005, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode);
    g_panel.r = k.r, g_panel.r1 = k.r1, g_panel.r2 = k.r2;
    fillet_run().computed_options = -1;
    zor::model::clear_errors();
    pick_both();
    EXPECT_EQ(FilletCommand(k.mode), k.command_result);
    EXPECT_EQ(zor::model::last_error(), 450);
    EXPECT_EQ(zor::model::error_count(), 1);
    EXPECT_EQ(fillet_run().computed_options, -1);
    EXPECT_GE(fillet_state().working_radius, 0.01);
  }
}

TEST_F(FilletDriverTest, CancelledPickOrSideEndsTheCommandAndClosesThePanel) {
  // Esc at the first pick.
  EXPECT_EQ(FilletDriver(1), -1);
  EXPECT_EQ(g_panel_calls, (std::vector<std::string>{"open SR", "close SR"}));
  // The side question of the second surface cancelled.
  g_picks = {floor_, roof_};
  input(1);
  input(-1);
  EXPECT_EQ(FilletDriver(3), -1);
  EXPECT_EQ(fillet_run().computed_options, -1);
  EXPECT_EQ(FilletCommand(0), 0);
}

TEST_F(FilletDriverTest, ShellIsPickedWithoutASideQuestion) {
  Obj3D* shell = Obj3D_CreateShell();
  const double o[] = {0, 0, 50}, a[] = {10, 0, 0}, b[] = {0, 10, 0};
  Obj3D_ShellAddSurface(shell, plane_entity(o, a, b), 1);
  Obj3D_Commit(shell);
  g_picks = {shell, roof_};
  input(1);  // only the roof's side
  EXPECT_EQ(FilletDriver(0), 1);
  EXPECT_EQ(fillet_run().surface[0], nullptr);
  EXPECT_EQ(fillet_run().surface[1], roof_);
  const FilletSide side = FilletSideList(0);
  ASSERT_EQ(side.count(), 1);
  EXPECT_EQ(side.flags[0] & 1, 1);
  EXPECT_EQ(zor::model::global_tolerance(), 0.05);
}

}  // namespace
