// Two models open in one process: what one model holds and what its user
// set stays with it while the other is active.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/session_states.h"
#include "base/typed_states.h"
#include "model/eval_services.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/views.h"
#include "model/work_planes.h"
#include "model_fixture.h"

namespace zor::model::test {
namespace {

// Everything a document holds that these tests set, read from the active one.
struct Settings {
  std::string title;
  int view;
  std::array<double, 4> view_2_window;
  std::array<double, 9> view_matrix;
  double scale;
  int levels;
  int working_level;
  int level_3_state;
  int pick_mode;
  int pick_mask;
  int pick_colours;
  int spline_colour;
  int surface_colour;
  int shading;
  double shade_value;
  double chord;
  int work_planes;
  bool has_xy;
  int entities;
  int pending;
  int live_ids;
  int changed;
  int undo_steps;

  bool operator==(const Settings&) const = default;
};

Settings read_active() {
  Settings s;
  s.title = model_title();
  s.view = model_header().view;
  ViewWindow w;
  GetViewRecord(&w, 2);
  s.view_2_window = {w.x1, w.x2, w.y1, w.y2};
  view_get_matrix(s.view_matrix.data());
  s.scale = model_header().scale;
  s.levels = GetMaxLevel();
  s.working_level = GetWorkingLevel();
  s.level_3_state = GetLevelState(3);
  s.pick_mode = GetPickMode();
  s.pick_mask = GetPickEntMask();
  s.pick_colours = GetPickColorMask();
  s.spline_colour = GetCategoryColorSetting(kCatSpline);
  s.surface_colour = GetLastSurfaceColor();
  s.shading = GetShadeOption();
  s.shade_value = GetShadeValue();
  s.chord = chord_tolerance();
  s.work_planes = WorkPlaneCount();
  s.has_xy = GetCurrentPlane() != nullptr;
  s.entities = list_size(model_list());
  s.pending = list_size(pending_list());
  s.live_ids = Obj3D_LiveIdCount();
  s.changed = GetModelChanged();
  s.undo_steps = Undo_Current();
  return s;
}

// The model's own settings, each changed from what a new model has.
void change_active() {
  set_model_title("Second");
  model_header().view = 2;
  model_header().scale = 4.0;
  SetViewWindow(-5, 5, -2, 2, 2);
  const double turned[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  view_set_matrix(turned);
  AddLevel(40, 1, "extra");
  SetLevelState(3, 0);
  SetWorkingLevel(3);
  SetPickMode(2);
  SetPickEntMask(4);
  SetPickColorMask(7);
  SetCategoryColorSetting(kCatSpline, 3);
  SetLastSurfaceColor(9);
  SetShadeOption(1);
  SetShadeValue(0.25);
  set_chord_tolerance(0.01);
  CreateBasePlanes();
  Undo_CommitEntity(make_polyline({{0, 0, 0}, {1, 0, 0}}), 1);
  make_polyline({{0, 1, 0}, {1, 1, 0}});
  SetModelChanged(1);
}

// Frees what the active document holds, as closing the model does.
void close_active() {
  reset_model();
  FreeLevelTable();
  reset_work_planes();
}

class ModelContextTest : public ModelTest {};

TEST_F(ModelContextTest, TwoModelsKeepTheirSettingsApart) {
  const Settings first = read_active();
  ModelDocument& first_document = active_document();
  {
    ModelDocument second;
    ASSERT_EQ(&make_active(second), &first_document);
    EXPECT_EQ(&active_document(), &second);
    InitLevel();
    // A new document starts as a new model does.
    Settings fresh = read_active();
    EXPECT_EQ(fresh.title, "");
    EXPECT_EQ(fresh.working_level, 1);
    EXPECT_EQ(fresh.entities, 0);
    EXPECT_EQ(fresh.work_planes, 0);
    EXPECT_EQ(fresh.pick_mask, 223);

    change_active();
    const Settings changed = read_active();
    EXPECT_EQ(changed.title, "Second");
    EXPECT_EQ(changed.levels, 40);
    EXPECT_EQ(changed.working_level, 3);
    EXPECT_EQ(changed.work_planes, 3);
    EXPECT_TRUE(changed.has_xy);
    EXPECT_EQ(changed.entities, 4);  // the three planes and the line
    EXPECT_EQ(changed.pending, 1);
    EXPECT_EQ(changed.chord, 0.01);
    EXPECT_NE(changed.view_2_window, fresh.view_2_window);
    EXPECT_NE(changed.view_matrix, fresh.view_matrix);
    EXPECT_EQ(changed.undo_steps, 1);

    // The first model saw none of it.
    make_active(first_document);
    EXPECT_EQ(read_active(), first);
    // Settings changed in the first model do not reach the second.
    SetWorkingLevel(2);
    SetPickMode(1);
    set_chord_tolerance(0.5);
    make_active(second);
    EXPECT_EQ(read_active(), changed);

    close_active();
    make_active(first_document);
  }
  SetWorkingLevel(first.working_level);
  SetPickMode(first.pick_mode);
  set_chord_tolerance(first.chord);
  EXPECT_EQ(read_active(), first);
}

// A higher layer's state of each document, kept by its own type.
struct Remembered {
  int id = 0;
};

TEST_F(ModelContextTest, LayerStatesAreTheDocumentsOwn) {
  ModelDocument first, second;
  first.layer_state<Remembered>().id = 7;
  EXPECT_EQ(second.layer_state<Remembered>().id, 0);
  second.layer_state<Remembered>().id = 9;
  EXPECT_EQ(first.layer_state<Remembered>().id, 7);
  EXPECT_EQ(&first.layer_state<Remembered>(), &first.layer_state<Remembered>());
  ModelDocument& was = make_active(second);
  EXPECT_EQ(active_document().layer_state<Remembered>().id, 9);
  make_active(was);
}

TEST_F(ModelContextTest, TheSessionsStatesAreNotTheDocuments) {
  EXPECT_NE(&session().state<Remembered>(), &active_document().layer_state<Remembered>());
  EXPECT_EQ(&session().active_document(), &active_document());
}

// What the run keeps (windows, dialogs, the display) is one whichever model
// is active, and the layers below the model reach the same states.
TEST_F(ModelContextTest, TheSessionsStatesStayWhenAnotherModelIsActive) {
  Remembered& kept = session().state<Remembered>();
  kept.id = 5;
  EXPECT_EQ(&base::session_state<Remembered>(), &kept);
  EXPECT_EQ(&base::cached_session_state<Remembered>(), &kept);
  {
    ModelDocument second;
    ModelDocument& first = make_active(second);
    EXPECT_EQ(&session().state<Remembered>(), &kept);
    EXPECT_EQ(session().state<Remembered>().id, 5);
    EXPECT_EQ(second.layer_state<Remembered>().id, 0);
    make_active(first);
  }
  kept.id = 0;
}

// States go last made first, so one may use another made before it.
std::vector<int>* g_gone = nullptr;
struct MadeFirst {
  ~MadeFirst() { g_gone->push_back(1); }
};
struct MadeSecond {
  ~MadeSecond() { g_gone->push_back(2); }
};

TEST(TypedStatesTest, StatesGoLastMadeFirst) {
  std::vector<int> gone;
  g_gone = &gone;
  {
    base::TypedStates states;
    states.get<MadeFirst>();
    states.get<MadeSecond>();
    states.get<MadeFirst>();
  }
  EXPECT_EQ(gone, (std::vector<int>{2, 1}));
  g_gone = nullptr;
}

}  // namespace
}  // namespace zor::model::test
