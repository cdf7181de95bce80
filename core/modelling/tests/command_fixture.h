#pragma once
// Interactive modelling commands over a 200 x 200 graphic window showing
// [0, 200]^2 of the XY view (device (x, y) is model (x, 200 - y, 0)), with
// the command framework's input answered by the UI driver.
#include <gtest/gtest.h>

#include <vector>

#include "../../model/tests/display_fixture.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/views.h"
#include "platform/ui_driver.h"
#include "shell/command_thread.h"

namespace modelling_test {

class CommandTest : public zor::model::test::DisplayTest {
 protected:
  static void SetUpTestSuite() {
    zor::shell::init_command_locks();
    zor::shell::create_input_events();
  }
  void SetUp() override {
    DisplayTest::SetUp();
    open_window(200, 200);
    SetView(0);
    gks_set_window(0, 200, 0, 200);
    zor::model::set_global_tolerance(0.05);
    plat::ui::reset();
  }
  void TearDown() override {
    EXPECT_EQ(plat::ui::pending(), 0u) << "answers left unused";
    plat::ui::reset();
    DisplayTest::TearDown();
  }
  // A click at the model point (x, y) of the XY plane.
  static void click(int x, int y) {
    plat::ui::InputAnswer a;
    a.status = 1;
    a.has_point = true;
    a.x = x;
    a.y = 200 - y;
    plat::ui::push_input(a);
  }
  static void input(int status) {
    plat::ui::InputAnswer a;
    a.status = status;
    plat::ui::push_input(a);
  }
  // An entity committed to the model and drawn in the window.
  static Obj3D* shown(Obj3D* e) {
    Obj3D_Commit(e);
    zor_display_entity(e);
    return e;
  }
  // The entities of a type on a list, in list order.
  static std::vector<Obj3D*> of_type(const EntityList& list, uint32_t type) {
    std::vector<Obj3D*> out;
    for (Obj3D* e = list.head; e; e = e->next)
      if ((e->type & kTypeBits) == type) out.push_back(e);
    return out;
  }
};

// A command test whose person answers a group selection with `selection`
// (empty: the selection is cancelled); `asked_types` keeps the element
// classes the command asked for.
class GroupSelectionTest : public CommandTest {
 protected:
  static inline std::vector<Obj3D*> selection;
  static inline int asked_types = 0;
  void SetUp() override {
    CommandTest::SetUp();
    zor::model::PersonEntries p;
    p.select_group = answer_selection;
    saved_ = zor::model::set_person_entries(p);
    selection.clear();
    asked_types = 0;
  }
  void TearDown() override {
    zor::model::set_person_entries(saved_);
    CommandTest::TearDown();
  }

 private:
  static int answer_selection(int, int, int element_mask, EntListNode** group) {
    asked_types = element_mask;
    if (selection.empty()) return -1;
    for (Obj3D* e : selection) EntList_Prepend(group, e);
    return 1;
  }
  zor::model::PersonEntries saved_;
};

}  // namespace modelling_test
