// The interactive deletion command.
#include <deque>
#include <vector>

#include "fake_lib2d.h"
#include "model_fixture.h"
#include "platform/report_sink.h"
#include "platform/fault_injection.h"

namespace zor::model::test {
namespace {

// The person's picks: each a status and the entities picked.
struct Picks {
  // Each call of the hook takes one entry from the front: 1 hands over a group, −5 takes the last
  // group back, 0 and −1 end the command. A script that has run out answers 0, so the command
  // can't loop for ever.
  static inline std::deque<std::pair<int, std::vector<Obj3D*>>> script;
  static void install() {
    PersonEntries hooks;
    hooks.select_group = [](int prompt, int mask, int elements, EntListNode** group) {
      EXPECT_EQ(prompt, 461);
      EXPECT_EQ(mask, 0xFFFF);
      EXPECT_EQ(elements, 0xFFFF);
      if (script.empty()) return 0;
      auto [status, entities] = script.front();
      script.pop_front();
      for (Obj3D* e : entities) EntList_Prepend(group, e);
      return status;
    };
    set_person_entries(hooks);
  }
};

class DeleteCommandTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Picks::install();
    for (int i = 0; i < 4; ++i) e[i] = Obj3D_CreatePointCommitted(i, 0, 0);
    // Committing marks the model changed; clearing the mark lets a test see the command's own
    // effect.
    SetModelChanged(0);
  }
  Obj3D* e[4] = {};
};

std::vector<Obj3D*> model_entities() {
  std::vector<Obj3D*> v;
  for (Obj3D* x = model_list().head; x; x = x->next) v.push_back(x);
  return v;
}

TEST_F(DeleteCommandTest, GroupsBecomeOneStepAndTakeBackReturnsTheLastGroup) {
  Picks::script = {{1, {e[0]}}, {1, {e[1], e[2]}}, {-5, {}}, {0, {}}};
  EXPECT_EQ(DeleteEntitiesCommand(), 0);
  // The hook prepends, so the second group is listed as e[2], e[1]; committing appends them behind
  // e[3] in that order.
  EXPECT_EQ(model_entities(), (std::vector<Obj3D*>{e[3], e[2], e[1]}));  // taken back: committed again
  ASSERT_EQ(Undo_Current(), 1);
  ASSERT_NE(Undo_Step(0)->removed, nullptr);
  EXPECT_EQ(Undo_Step(0)->removed->entity, e[0]);
  EXPECT_EQ(EntList_Count(Undo_Step(0)->removed), 1);
  EXPECT_EQ(GetModelChanged(), 1);
  EXPECT_EQ(undo_enabled(), 1);
  Undo_Undo();
  EXPECT_EQ(list_size(model_list()), 4);
}

TEST_F(DeleteCommandTest, EndingWithoutAGroupLeavesNoStep) {
  // The only group is taken back before the end, so there is nothing left to record.
  Picks::script = {{1, {e[0]}}, {-5, {}}, {-1, {}}};
  DeleteEntitiesCommand();
  EXPECT_EQ(Undo_Current(), 0);
  EXPECT_EQ(list_size(model_list()), 4);
  EXPECT_EQ(undo_enabled(), 0);
}

TEST_F(DeleteCommandTest, EntitiesWithTextTwinsStay) {
  FakeLib2D lib;
  Obj3D* plane = Obj3D_CreatePlane();
  Obj3D_Commit(plane);
  // Twin kind 6 protects e[0] from deletion, and the command only drops its selection; kind 1 does
  // not protect e[1].
  lib.make_twin(e[0], plane, 6);
  lib.make_twin(e[1], plane, 1);
  e[0]->state |= kStateSelected;
  Picks::script = {{1, {e[0], e[1]}}};
  DeleteEntitiesCommand();
  EXPECT_EQ(model_entities(), (std::vector<Obj3D*>{e[0], e[2], e[3], plane}));
  EXPECT_FALSE(e[0]->state & kStateSelected);
  EXPECT_EQ(EntList_Count(Undo_Step(0)->removed), 1);
}

TEST_F(DeleteCommandTest, WithoutAStepTheGroupsAreStillDeleted) {
  // These commits fill 256 steps, so the command's own step needs the journal to grow.
  for (int i = 0; i < 256; ++i) Undo_CommitEntity(Obj3D_CreatePoint(0, 0, 0), 1);
  const int live = Obj3D_LiveIdCount();
  Picks::script = {{1, {e[0], e[1]}}};
  // The group array is made, then the journal cannot grow.
  Picks::script.push_back({0, {}});
  plat::fault::fail_after(plat::fault::Point::allocation, 3);  // two nodes of the pick, the group array, then the step
  DeleteEntitiesCommand();
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(last_error(), 201);
  // Without a step to hold them, the two entities are freed at once and can't be undone.
  EXPECT_EQ(Obj3D_LiveIdCount(), live - 2);
  EXPECT_EQ(Undo_Current(), 256);
}

TEST_F(DeleteCommandTest, UnansweredPickEndsTheCommand) {
  // With no hook installed the pick gets no answer, which must give one report and leave the model
  // alone.
  set_person_entries(PersonEntries{});
  plat::take_reports();
  EXPECT_EQ(DeleteEntitiesCommand(), 0);
  EXPECT_EQ(plat::take_reports().size(), 1u);
  EXPECT_EQ(list_size(model_list()), 4);
}

}  // namespace
}  // namespace zor::model::test
