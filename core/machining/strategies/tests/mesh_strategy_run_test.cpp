#include "strategies/mesh_strategy_run.h"

#include <gtest/gtest.h>

#include "base/entry_table.h"
#include "mesh/machining_state.h"
#include "mesh_test_support.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/selection.h"
#include "platform/ui_driver.h"
#include "shell/command_thread.h"
#include "strategies/strategy_commands.h"
#include "strategies/surface_choices.h"
#include "toolpath/path_list.h"
#include "toolpath/stock_block.h"

namespace zor::strategies {
namespace {

// Either selection mark: the test clears both.
constexpr uint32_t kSelected = kStateSelected | kStateSelColour;

Obj3D* g_surface = nullptr;
int g_picks = 1;

int PickSurface(int, int, int, EntListNode** group) {
  if (g_picks < 1) return 0;
  EntList_Prepend(group, g_surface);
  Obj3D_SetFlags(g_surface, kStateSelected);
  return 1;
}

// The block as the person confirms it: the starting box as it stands.
EntListNode* ConfirmBox(double*, double*, int) {
  EntListNode* list = nullptr;
  EntList_Prepend(&list, g_surface);
  return list;
}
EntListNode* RefuseBox(double*, double*, int) { return nullptr; }

int Accept(StockBlock* block, void*) {
  block->accuracy = 0.05;
  block->block_type = 2;  // the picked object: only its mark is taken off
  return 1;
}
int Cancel(StockBlock*, void*) { return 0; }

int g_meshes_seen = 0;
int Passes(MeshRun&, void*) {
  g_meshes_seen = mesh::MeshMachining().Model.MeshCount;
  AddPathPoint(0, 0, 1, 0, 0, 1, 2);
  return 1;
}
int Abandon(MeshRun& run, void* context) {
  Passes(run, context);
  throw toolpath::PathRunAbandoned();
}

class MeshStrategyRun : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh::ResetMeshMachining();
    plat::ui::reset();
    model::reset_services_store();
    saved_ = model::set_person_entries(model::PersonEntries{nullptr, nullptr, nullptr, PickSurface});
    kept_ = shell::find_entry("DefineStockBlock");
    ZorRegisterEntry("DefineStockBlock", reinterpret_cast<void*>(ConfirmBox));
    g_surface = mesh::test::MakeUnitPlane();
    Obj3D_UpdateExtent(g_surface);
    g_picks = 1;
    g_meshes_seen = 0;
    ResetStockBlock();
    toolpath::path_writer_settings().clearance = 5.0;
  }
  void TearDown() override {
    ZorRegisterEntry("DefineStockBlock", kept_);
    model::set_person_entries(saved_);
    Obj3D_Delete(g_surface);
    g_surface = nullptr;
    toolpath::free_path_list();
    mesh::ResetMeshMachining();
    plat::ui::reset();
  }
  bool Released() const {
    return mesh::MeshMachining().Model.MeshCount == 0 && (g_surface->state & kSelected) == 0 &&
           (g_surface->state & kStateMarker) == 0;
  }

 private:
  model::PersonEntries saved_;
  void* kept_ = nullptr;
};

// Every way out releases the meshes and the highlighted pick; the block
// is stored with the strategy's kind once the dialog is confirmed.
TEST_F(MeshStrategyRun, EveryWayOutReleasesMeshesAndPick) {
  const struct {
    const char* what;
    int (*dialog)(StockBlock*, void*);
    int (*passes)(MeshRun&, void*);
    int picks;
    bool refuse_box;
    int result;
    bool stored;
  } cases[] = {
      {"passes", Accept, Passes, 1, false, 1, true},     {"cancelled", Cancel, Passes, 1, false, 0, false},
      {"no pick", Accept, Passes, 0, false, 0, true},    {"no block", Accept, Passes, 1, true, 0, true},
      {"abandoned", Accept, Abandon, 1, false, -1, true}, {"not available", Accept, nullptr, 1, false, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetStockBlock();
    g_picks = c.picks;
    g_meshes_seen = 0;
    ZorRegisterEntry("DefineStockBlock", reinterpret_cast<void*>(c.refuse_box ? RefuseBox : ConfirmBox));
    MeshStrategy s{"MillTest", 1, c.dialog, nullptr, c.passes};
    int result = -1;
    try {
      result = RunMeshStrategy(s);
    } catch (const toolpath::PathRunAbandoned&) {
    }
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(Released());
    StockBlock stored;
    GetStockBlock(&stored);
    EXPECT_EQ(stored.eleventh_word, c.stored ? 1 : 0);
    EXPECT_EQ(stored.accuracy, c.stored ? 0.05 : StockBlock{}.accuracy);
    if (c.passes && c.result != 0) {
      EXPECT_GT(g_meshes_seen, 0);
    }
    toolpath::free_path_list();
  }
  // The safe plane is the block top plus the clearance.
  EXPECT_DOUBLE_EQ(toolpath::path_writer_settings().stock_top, g_surface->ext_max[2]);
  EXPECT_DOUBLE_EQ(toolpath::path_writer_settings().safe_height, g_surface->ext_max[2] + 5.0);
  EXPECT_TRUE(plat::ui::was_shown("MillTest"));
}

TEST(StartCornerFromFlags, CornerFromTheStoredChoices) {
  Obj3D* surface = mesh::test::MakeUnitPlane();
  const struct {
    int flags, n, corner;
  } cases[] = {
      {0, 4, 1}, {4, 4, 2}, {8, 4, 3}, {12, 4, 4}, {2, 4, 3}, {6, 4, 4}, {10, 4, 1}, {14, 4, 2}, {0, 2, 1}, {2, 2, 1},
  };
  for (const auto& c : cases) {
    SurfaceOf(surface)->orientation = c.flags;
    int corner = 0, flag = -1;
    ASSERT_EQ(StartCornerFromFlags(surface, c.n, &corner, &flag), 1);
    EXPECT_EQ(corner, c.corner) << c.flags << " " << c.n;
    EXPECT_EQ(flag, 0);
  }
  int corner = 0, flag = 0;
  EXPECT_EQ(StartCornerFromFlags(surface, 1, &corner, &flag), 0);
  surface_run_state().pattern = 1;
  EXPECT_EQ(StartCornerFromFlags(surface, 3, &corner, &flag), 1);
  EXPECT_EQ(flag, 1);
  surface_run_state().pattern = 0;
  Obj3D_Delete(surface);
}

int DialogOk0(StockBlock*) { return 1; }
int DialogOk1(int, StockBlock*) { return 1; }
int DialogOk3(StockBlock*, int*, int*) { return 1; }
int DialogOk4(StockBlock*, int*, int*, int) { return 1; }

// Word 11 of the stored block is the strategy kind the pass runner reads:
// 1 for the 3D contour, 0 between boundaries, the argument of the hatch
// and equidistant command; nothing picked ends the run after that.
TEST_F(MeshStrategyRun, BlockTakesTheStrategyKind) {
  g_picks = 0;
  const char* names[] = {"Cont3DDialog", "Mill2BDialog", "TrixDialog", "EquidDialog"};
  void* kept[4];
  for (int i = 0; i < 4; ++i) kept[i] = shell::find_entry(names[i]);
  ZorRegisterEntry("Cont3DDialog", reinterpret_cast<void*>(DialogOk1));
  ZorRegisterEntry("Mill2BDialog", reinterpret_cast<void*>(DialogOk4));
  ZorRegisterEntry("TrixDialog", reinterpret_cast<void*>(DialogOk3));
  ZorRegisterEntry("EquidDialog", reinterpret_cast<void*>(DialogOk0));
  const struct {
    int (*command)();
    int kind;
  } cases[] = {{MillCont3D, 1}, {MillBetween2B, 0}, {MillCont3DFromPath, 1}, {MillBetween2B3, 0},
               {[] { return MillEquidTrix(1); }, 1}, {[] { return MillEquidTrix(0); }, 0}};
  for (const auto& c : cases) {
    StockBlock block;
    block.eleventh_word = 7;
    SetStockBlock(block);
    EXPECT_EQ(c.command(), 0);
    GetStockBlock(&block);
    EXPECT_EQ(block.eleventh_word, c.kind);
  }
  for (int i = 0; i < 4; ++i) ZorRegisterEntry(names[i], kept[i]);
}

void Input(int status) {
  plat::ui::InputAnswer a;
  a.status = status;
  plat::ui::push_input(a);
}

// The side flipped once (the second arrow taken) is offered flipped at the
// next run, and kept with the surface.
TEST(ConfirmMachiningSide, FlippedSideIsOfferedFlippedNextRun) {
  shell::init_command_locks();
  shell::create_input_events();
  plat::ui::reset();
  Obj3D* surface = mesh::test::MakeUnitPlane();
  Input(0);  // the right button shows the other arrow
  Input(1);  // which is taken
  ASSERT_EQ(ConfirmMachiningSide(surface, 0.5, 0.5), 1);
  EXPECT_EQ(SurfaceOf(surface)->orientation & 1, 1);
  EXPECT_EQ(toolpath::path_writer_settings().machining_side, -1);
  Input(1);  // the first arrow offered is now the flipped side
  ASSERT_EQ(ConfirmMachiningSide(surface, 0.5, 0.5), 1);
  EXPECT_EQ(SurfaceOf(surface)->orientation & 1, 1);
  EXPECT_EQ(toolpath::path_writer_settings().machining_side, -1);
  Input(-1);  // Esc
  EXPECT_EQ(ConfirmMachiningSide(surface, 0.5, 0.5), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
  toolpath::path_writer_settings().machining_side = 1;
  Obj3D_Delete(surface);
  plat::ui::reset();
}

// The right button picks no guide curve; Esc ends the choice. Esc at the
// start corner leaves none of the candidate points behind.
TEST(ChooseStartCorner, EscLeavesNoCandidatesAndGuidesAreOptional) {
  shell::init_command_locks();
  shell::create_input_events();
  plat::ui::reset();
  Obj3D* curve = reinterpret_cast<Obj3D*>(1);
  Input(0);
  EXPECT_EQ(PickGuideCurve(266, &curve), 1);
  EXPECT_EQ(curve, nullptr);
  Input(-1);
  EXPECT_EQ(PickGuideCurve(266, &curve), 0);
  Obj3D* surface = mesh::test::MakeUnitPlane();
  const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  int corner = 0, flag = 0;
  Input(-1);
  EXPECT_EQ(ChooseStartCorner(surface, u, v, 4, &corner, &flag), 0);
  int points = 0;
  for (Obj3D* e = model::pending_list().head; e; e = e->next) points += (e->type & kTypePoint) ? 1 : 0;
  EXPECT_EQ(points, 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
  Obj3D_Delete(surface);
  plat::ui::reset();
}

}  // namespace
}  // namespace zor::strategies
