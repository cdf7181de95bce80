// Entering and leaving the 2D mode on a work plane, with the 2D library's
// entries stood in for.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/levels.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/work_planes.h"
#include "platform/codepage.h"
#include "platform/ui_driver.h"
#include "shell/command_table.h"
#include "shell/command_thread.h"
#include "shell/mode_switch.h"
#include "shell/side_panels.h"
#include "input_fixture.h"
#include "shown_errors.h"
#include "base/entry_table.h"
#include "base/shell_state.h"

namespace {

struct Library2D {
  static inline int begins = 0, ends = 0;
  static inline void* detail = nullptr;
  static inline Obj3D* plane = nullptr;
  static int begin(void* d, Obj3D* p) {
    ++begins;
    detail = d;
    plane = p;
    return 1;
  }
  static void* empty_detail() {
    static int detail;
    return &detail;
  }
  static void end(Obj3D* p) {
    ++ends;
    plane = p;
  }
};

class ModeSwitch : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    zor::shell::reset_mode_switch();
    zor::shell::reset_side_panels();
    zor::shell::set_mode(0);
    SortCommandTable();
    ClearModel();
    CreateBasePlanes();
    ClearModelChanged();
    Library2D::begins = Library2D::ends = 0;
    ZorRegisterEntry("Begin_2D", reinterpret_cast<void*>(&Library2D::begin));
    ZorRegisterEntry("End_2D", reinterpret_cast<void*>(&Library2D::end));
  }
  void TearDown() override {
    ZorRegisterEntry("Begin_2D", nullptr);
    ZorRegisterEntry("End_2D", nullptr);
    SetShadingOn(0);
    zor::shell::set_mode(0);
    ClearModel();
    zor::shell::reset_side_panels();
    InputTest::TearDown();
  }
  // The list's rows: the pick line, then the planes oldest first.
  static void choose_row(int row) {
    plat::ui::push_dialog({"GETLIST", {{3200, plat::ui::FieldValue::Kind::Select, "", row}}, IDOK});
  }
  static std::vector<int> model_ids() {
    std::vector<int> ids;
    for (Obj3D* e = Obj3D_GetFirst(); e; e = Obj3D_GetNext(e)) ids.push_back(e->id);
    return ids;
  }
};

TEST_F(ModeSwitch, EnteringAndLeavingAnEmptyPlaneChangesOnlyTheChangedFlag) {
  const std::vector<int> before = model_ids();
  SetShadingOn(1);
  choose_row(1);
  ASSERT_EQ(Toggle2DMode(), 1);
  EXPECT_EQ(IsMode2D(), 1);
  ASSERT_NE(zor::shell::current_2d_plane(), nullptr);
  EXPECT_STREQ(PlaneOf(zor::shell::current_2d_plane())->name, "XY");
  EXPECT_EQ(Library2D::plane, zor::shell::current_2d_plane());
  EXPECT_EQ(Library2D::detail, PlaneOf(Library2D::plane)->detail);
  EXPECT_EQ(zor::shell::panel_stack(1), std::vector<std::string>{"MN_2D_MAIN"});
  ASSERT_EQ(Toggle2DMode(), 1);
  EXPECT_EQ(IsMode2D(), 0);
  EXPECT_EQ(Library2D::ends, 1);
  EXPECT_EQ(zor::shell::panel_stack(1), std::vector<std::string>{"MN_MAIN1"});
  EXPECT_EQ(model_ids(), before);
  EXPECT_EQ(GetModelChanged(), 1);
  EXPECT_EQ(zor::shell::shading_rebuilds(), 1);
  // The second entry of the process does not rebuild the shading.
  choose_row(3);
  ASSERT_EQ(Toggle2DMode(), 1);
  EXPECT_STREQ(PlaneOf(zor::shell::current_2d_plane())->name, "YZ");
  EXPECT_EQ(Leave2DCommand(0), 1);
  EXPECT_EQ(zor::shell::shading_rebuilds(), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

// Plane names are kept in the program's code page (as the model file has
// them); the plane list shows them in UTF-8, so a person picks one by name.
TEST_F(ModeSwitch, ThePlaneListShowsCyrillicNames) {
  for (WorkPlaneNode* n = WorkPlaneList(); n; n = n->next)
    if (std::string(PlaneOf(n->plane)->name) == "YZ")
      std::snprintf(PlaneOf(n->plane)->name, sizeof PlaneOf(n->plane)->name, "%s", plat::utf8_to_cp1251("Бок").c_str());
  plat::ui::push_dialog({"GETLIST", {{3200, plat::ui::FieldValue::Kind::SelectText, " Бок", 0}}, IDOK});
  ASSERT_EQ(Toggle2DMode(), 1);
  EXPECT_EQ(plat::cp1251_to_utf8(PlaneOf(zor::shell::current_2d_plane())->name), "Бок");
  EXPECT_EQ(Leave2DCommand(0), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

// The plane's 3D twins leave the model on entry (the 2D library shows
// their objects); twins of other planes stay.
TEST_F(ModeSwitch, EnteringTakesOnlyThePlanesTwinsOutOfTheModel) {
  Obj3D* xy = FindWorkPlane("XY", std::array<double, 3>{0, 0, 0}.data(), std::array<double, 3>{1, 0, 0}.data(),
                            std::array<double, 3>{0, 1, 0}.data());
  ASSERT_NE(xy, nullptr);
  Obj3D* yz = nullptr;
  for (WorkPlaneNode* n = WorkPlaneList(); n; n = n->next)
    if (std::string(PlaneOf(n->plane)->name) == "YZ") yz = n->plane;
  ASSERT_NE(yz, nullptr);
  static int object2d;
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  auto twin_on = [&](Obj3D* plane) {
    Obj3D* line = Obj3D_CreateLine(a, b);
    line->type |= kTypeHasTwin;
    line->twin_plane = plane;
    line->twin = &object2d;
    Obj3D_Commit(line);
    return line->id;
  };
  const int on_xy = twin_on(xy), on_yz = twin_on(yz);
  choose_row(1);
  ASSERT_EQ(Toggle2DMode(), 1);
  EXPECT_EQ(EntityList_FindById(Obj3D_GetFirst(), on_xy), nullptr);
  Obj3D* kept = EntityList_FindById(Obj3D_GetFirst(), on_yz);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->twin_plane, yz);
  EXPECT_EQ(Leave2DCommand(0), 1);
  kept->type &= ~kTypeHasTwin;
  kept->twin = nullptr;
}

// The program editor opened from the 2D mode works over the 3D model: the
// plane goes back to the 3D model for it and to the 2D library after it,
// in the mode the switch was made from.
TEST_F(ModeSwitch, TheProgramEditorRunsOverThe3DModelAndThe2DModeComesBack) {
  static int opened_kind = -1, mode_while_open = -1;
  ZorRegisterEntry("AptEditorOpen", reinterpret_cast<void*>(+[](int kind) {
                     opened_kind = kind;
                     mode_while_open = IsMode2D();
                     return 1;
                   }));
  const struct {
    int sub_code, kind;
  } cases[] = {{15, 0}, {16, 1}};
  choose_row(1);
  ASSERT_EQ(Toggle2DMode(), 1);
  Obj3D* plane = zor::shell::current_2d_plane();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub_code);
    opened_kind = mode_while_open = -1;
    const int begins = Library2D::begins, ends = Library2D::ends;
    EXPECT_EQ(M3D_Planes(c.sub_code), 1);
    EXPECT_EQ(opened_kind, c.kind);
    EXPECT_EQ(mode_while_open, 0);
    EXPECT_EQ(IsMode2D(), 1);
    EXPECT_EQ(Library2D::ends, ends + 1);
    EXPECT_EQ(Library2D::begins, begins + 1);
    EXPECT_EQ(Library2D::plane, plane);
    EXPECT_EQ(zor::shell::current_2d_plane(), plane);
  }
  EXPECT_EQ(Leave2DCommand(0), 1);
  EXPECT_EQ(IsMode2D(), 0);
  // In the 3D mode the editor opens alone: the 2D library is not called.
  const int begins = Library2D::begins, ends = Library2D::ends;
  opened_kind = -1;
  EXPECT_EQ(M3D_Planes(16), 1);
  EXPECT_EQ(opened_kind, 1);
  EXPECT_EQ(IsMode2D(), 0);
  EXPECT_EQ(Library2D::begins, begins);
  EXPECT_EQ(Library2D::ends, ends);
  ZorRegisterEntry("AptEditorOpen", nullptr);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(ModeSwitch, NoChoiceOrNoLibraryLeavesThe3DMode) {
  plat::ui::push_dialog({"GETLIST", {}, IDCANCEL});
  EXPECT_EQ(Toggle2DMode(), 0);
  EXPECT_EQ(IsMode2D(), 0);
  EXPECT_EQ(Library2D::begins, 0);
  ZorRegisterEntry("Begin_2D", nullptr);
  EXPECT_EQ(Toggle2DMode(), 0);
  EXPECT_EQ(IsMode2D(), 0);
  ASSERT_TRUE(last_error_shown());
  EXPECT_EQ(last_error_shown()->title, "Ошибка 996");
}

// The file menu's model title (sub-code 12) edits the title in its
// dialog: OK stores it, cut to 255 characters, and marks the model changed;
// Cancel keeps the old one.
TEST_F(ModeSwitch, TheFileMenuEditsTheModelTitle) {
  const std::string long_title(300, 'x');
  std::string cyrillic;
  for (int i = 0; i < 120; ++i) cyrillic += "ж";
  const struct {
    const char* typed;
    int button, result;
    std::string title;
    int changed;
  } cases[] = {
      {"Корпус 7", IDOK, 1, "Корпус 7", 1},
      {"Крышка", IDCANCEL, 0, "Старое", 0},
      {long_title.c_str(), IDOK, 1, long_title.substr(0, 255), 1},
      // Two bytes a letter in the dialog, one in the title.
      // A character the program's code page lacks: the dialog refuses it
      // and stays open (cancelled next); the old title kept.
      {"Корпус 中", IDOK, 0, "Старое", 0},
      // One the model file's code page lacks: refused, the old title kept.
      {"Корпус «7»", IDOK, 0, "Старое", 0},
      {cyrillic.c_str(), IDOK, 1, cyrillic, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // The title is kept in the program's code page (as the model file has it).
    zor::model::set_model_title(plat::utf8_to_cp1251("Старое").c_str());
    ClearModelChanged();
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, c.typed, 0}}, c.button});
    const bool refused_by_dialog = std::string(c.typed).find("中") != std::string::npos;
    if (refused_by_dialog) plat::ui::push_dialog({"EDITSTR_BOX", {}, IDCANCEL});
    EXPECT_EQ(M3D_File(12), c.result);
    if (refused_by_dialog) {
      EXPECT_EQ(last_error_shown()->title, "Ошибка 945");
    }
    EXPECT_EQ(plat::cp1251_to_utf8(GetModelTitle()), c.title);
    EXPECT_EQ(GetModelChanged(), c.changed);
    EXPECT_EQ(plat::ui::pending(), 0u);
  }
  EXPECT_EQ(std::string(GetModelTitle()).size(), 120u);
  ASSERT_TRUE(last_error_shown());
  EXPECT_EQ(last_error_shown()->title, "Ошибка 930");
  zor::model::set_model_title("");
}

TEST_F(ModeSwitch, TheTwoDOnlyModeStartsOnANewPlaneXY) {
  ClearModel();
  ZorRegisterEntry("CreateEmptyDetail", reinterpret_cast<void*>(&Library2D::empty_detail));
  zor::shell::set_mode(2);
  ClearModelChanged();
  EXPECT_EQ(Start2DOnly(1), 1);
  // The mode's own plane is no change of the user's: closing asks nothing.
  EXPECT_EQ(GetModelChanged(), 0);
  ASSERT_NE(GetCurrentPlane(), nullptr);
  EXPECT_EQ(Library2D::plane, GetCurrentPlane());
  EXPECT_EQ(Library2D::detail, PlaneOf(GetCurrentPlane())->detail);
  EXPECT_EQ(Library2D::detail, Library2D::empty_detail());
  EXPECT_EQ(Leave2DCommand(0), 1);
  EXPECT_EQ(IsMode2D(), 0);
  PlaneOf(GetCurrentPlane())->detail = nullptr;
  ZorRegisterEntry("CreateEmptyDetail", nullptr);
}

}  // namespace
