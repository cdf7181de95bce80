// The undo journal: steps, undo and redo, deletion under the journal.
#include <optional>
#include <vector>

#include "fake_lib2d.h"
#include "model_fixture.h"
#include "platform/fault_injection.h"

namespace zor::model::test {
namespace {

using UndoJournalTest = ModelTest;

// Lists the model's entities in list order, so comparing the result checks the order as well as
// the membership.
std::vector<Obj3D*> model_entities() {
  std::vector<Obj3D*> v;
  for (Obj3D* e = model_list().head; e; e = e->next) v.push_back(e);
  return v;
}

Obj3D* make_line() {
  double a[3] = {0, 0, 0}, b[3] = {1, 1, 0};
  return Obj3D_CreateLine(a, b);
}

TEST_F(UndoJournalTest, CommitUndoRedoKeepIdAndLevel) {
  SetWorkingLevel(3);
  Obj3D* first = Obj3D_CreatePointCommitted(0, 0, 0);
  Obj3D* line = make_line();
  // The 1 makes the commit open a step of its own. The points committed directly on either side of
  // it record none, which is why the current step is 1 afterwards.
  Undo_CommitEntity(line, 1);
  const int id = line->id;
  EXPECT_EQ(line->level, 3);
  EXPECT_TRUE(line->state & kStateUndoAdded);
  EXPECT_TRUE(line->state & kStateVisible);
  EXPECT_EQ(Undo_Current(), 1);
  EXPECT_EQ(undo_enabled(), 0);  // buttons follow only when asked
  Obj3D* second = Obj3D_CreatePointCommitted(0, 0, 0);

  EXPECT_EQ(Undo_Undo(), 0);
  EXPECT_EQ(model_entities(), (std::vector<Obj3D*>{first, second}));
  EXPECT_FALSE(line->state & kStateVisible);
  EXPECT_EQ(undo_enabled(), 0);
  EXPECT_EQ(redo_enabled(), 1);

  // The working level and the selection are changed while the line is out of the model, to show
  // that redo keeps the recorded level 3 and drops the selection. The line returns at the end of
  // the list, behind the second point.
  SetWorkingLevel(5);
  line->state |= kStateSelected;
  EXPECT_EQ(Undo_Redo(), 0);
  EXPECT_EQ(model_entities(), (std::vector<Obj3D*>{first, second, line}));
  EXPECT_EQ(line->id, id);
  EXPECT_EQ(line->level, 3);
  EXPECT_FALSE(line->state & kStateSelected);
  EXPECT_EQ(undo_enabled(), 1);
  EXPECT_EQ(redo_enabled(), 0);
  EXPECT_EQ(Undo_Redo(), 0);  // nothing to redo
  EXPECT_EQ(Undo_Current(), 1);
}

TEST_F(UndoJournalTest, UndoOfARemovalPutsTheEntityBackMarkedUntilANewStep) {
  Obj3D* e = Obj3D_CreatePointCommitted(0, 0, 0);
  // Without an open step there is nowhere to record the removal, so the call returns 0 and the
  // entity stays in the model.
  ASSERT_EQ(Undo_RemoveEntity(e), 0);  // no step yet
  ASSERT_EQ(Undo_NewStep(), 1);
  ASSERT_EQ(Undo_RemoveEntity(e), 1);
  EXPECT_TRUE(model_entities().empty());
  Undo_Undo();
  EXPECT_EQ(model_entities(), std::vector<Obj3D*>{e});
  EXPECT_TRUE(e->state & kStateUndoRestored);
  Undo_Redo();
  EXPECT_TRUE(model_entities().empty());
  EXPECT_FALSE(e->state & kStateUndoRestored);
  Undo_Undo();
  ASSERT_EQ(Undo_NewStep(), 1);  // discards the undone removal
  EXPECT_FALSE(e->state & kStateUndoRestored);
  // The undone step is gone and the new one has taken its place, so the top is 1 again and not 2.
  EXPECT_EQ(Undo_Top(), 1);
  EXPECT_EQ(model_entities(), std::vector<Obj3D*>{e});
}

TEST_F(UndoJournalTest, DeletingAnEntityRecordedAsAddedRecordsItsRemoval) {
  Obj3D* line = make_line();
  Undo_CommitEntity(line, 1);
  SetModelChanged(0);
  // The line belongs to step 1, so deleting it does not free it. It becomes the removal recorded
  // in a new step 2, which has index 1 because steps are counted from 0.
  Obj3D_Delete(line);
  EXPECT_EQ(Obj3D_LiveIdCount(), 1);  // kept by the journal
  EXPECT_EQ(Undo_Current(), 2);
  EXPECT_EQ(Undo_Step(1)->removed->entity, line);
  EXPECT_TRUE(model_entities().empty());
  EXPECT_EQ(GetModelChanged(), 1);
  // The first undo takes back the deletion and the second the original commit, after which the
  // line is held by the journal alone.
  Undo_Undo();
  EXPECT_EQ(model_entities(), std::vector<Obj3D*>{line});
  Undo_Undo();
  EXPECT_TRUE(model_entities().empty());
  Undo_Clear();  // the line was out of the model in an undone step: freed
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
}

TEST_F(UndoJournalTest, ClearingDoneStepsFreesWhatTheyRemovedOnce) {
  Obj3D* line = make_line();
  Undo_CommitEntity(line, 1);
  Obj3D_Delete(line);  // step 2 removes what step 1 added
  Obj3D* kept = make_line();
  Undo_CommitEntity(kept, 1);
  // Two steps name the line, one as added and one as removed, yet it may be freed only once. The
  // kept line is in the model, so it survives and loses its mark of having been added by a step.
  Undo_Clear();
  EXPECT_EQ(Obj3D_LiveIdCount(), 1);
  EXPECT_EQ(model_entities(), std::vector<Obj3D*>{kept});
  EXPECT_FALSE(kept->state & kStateUndoAdded);
}

TEST_F(UndoJournalTest, DeletingAnEntityPutBackByUndoForgetsItInTheUndoneStep) {
  Obj3D* e = Obj3D_CreatePointCommitted(0, 0, 0);
  Undo_NewStep();
  Undo_RemoveEntity(e);
  Undo_Undo();
  Obj3D_Delete(e);  // not added by any step: freed
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
  // The step stays in the journal but its pointer is cleared; otherwise the redo below would reach
  // for a freed entity.
  EXPECT_EQ(Undo_Step(0)->removed->entity, nullptr);
  Undo_Redo();  // the step names nothing any more
  EXPECT_TRUE(model_entities().empty());
}

TEST_F(UndoJournalTest, DeletingAnEntityAnUndoTookOutOnlyLeavesTheJournal) {
  Obj3D* line = make_line();
  Undo_CommitEntity(line, 1);
  Undo_Undo();
  // The line is already outside the model, so there is no removal to record. It is freed at once,
  // and the journal keeps its single step with an empty entry.
  Obj3D_Delete(line);
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
  EXPECT_EQ(Undo_Step(0)->added->entity, nullptr);
  EXPECT_EQ(Undo_Top(), 1);
  Undo_Redo();  // nothing to put back
  EXPECT_TRUE(model_entities().empty());
}

TEST_F(UndoJournalTest, JournalGrowsBy256StepsKeepingEarlierSteps) {
  std::vector<Obj3D*> points;
  for (int i = 0; i < 257; ++i) {
    Obj3D* p = Obj3D_CreatePoint(i, 0, 0);
    Undo_CommitEntity(p, 1);
    points.push_back(p);
    // The first 256 steps fill the initial room exactly; only the commit with i = 256 makes it
    // grow to 512.
    EXPECT_EQ(Undo_Capacity(), i < 256 ? 256 : 512);
  }
  EXPECT_EQ(Undo_Current(), 257);
  // Going back from the newest step checks that each entry was carried over by the growth, and
  // that undo works across the old limit at 256.
  for (int i = 256; i >= 0; --i) {
    ASSERT_EQ(Undo_Step(i)->added->entity, points[i]);
    Undo_Undo();
  }
  EXPECT_TRUE(model_entities().empty());
  for (int i = 0; i < 257; ++i) Undo_Redo();
  EXPECT_EQ(model_entities(), points);
}

TEST_F(UndoJournalTest, FailedGrowthKeepsTheJournal) {
  for (int i = 0; i < 256; ++i) Undo_CommitEntity(Obj3D_CreatePoint(i, 0, 0), 1);
  Obj3D* last = model_list().tail;
  // With a count of 0 the very next allocation fails. The journal is full at 256 steps, so that
  // allocation is the one for its growth.
  plat::fault::fail_after(plat::fault::Point::allocation, 0);
  EXPECT_EQ(Undo_NewStep(), 0);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(last_error(), 201);
  EXPECT_EQ(Undo_Current(), 256);
  EXPECT_EQ(Undo_Top(), 256);
  EXPECT_EQ(Undo_Capacity(), 256);
  Undo_Undo();
  EXPECT_EQ(list_size(model_list()), 255);
  Undo_Redo();
  // The journal must still work after the failure: the last step can be undone and redone, and the
  // same entity comes back at the end of the list.
  EXPECT_EQ(model_list().tail, last);
  EXPECT_EQ(Obj3D_LiveIdCount(), 256);
}

TEST_F(UndoJournalTest, DeletionWithoutRoomForItsStepFreesTheEntityCleanly) {
  for (int i = 0; i < 256; ++i) Undo_CommitEntity(Obj3D_CreatePoint(i, 0, 0), 1);
  Obj3D* last = model_list().tail;
  plat::fault::fail_after(plat::fault::Point::allocation, 0);
  // Recording this deletion would take a 257th step, and the growth for it fails. The entity is
  // then freed instead of kept, and step 255, which added it, has to forget it.
  Obj3D_Delete(last);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(Obj3D_LiveIdCount(), 255);
  EXPECT_EQ(Undo_Step(255)->added->entity, nullptr);
  Undo_Undo();  // the step names nothing any more
  EXPECT_EQ(list_size(model_list()), 255);
}

TEST_F(UndoJournalTest, EmptyStepsAreDropped) {
  Undo_NewStep();
  Undo_DropEmptyStep();
  EXPECT_EQ(Undo_Current(), 0);
  Undo_CommitEntity(make_line(), 1);
  // The step now holds an addition, so the same call must leave it in place.
  Undo_DropEmptyStep();
  EXPECT_EQ(Undo_Current(), 1);
}

TEST_F(UndoJournalTest, DiscardingAnUndoneStepFreesWhatItAdded) {
  Undo_CommitEntity(make_line(), 1);
  Undo_CommitEntity(make_line(), 1);
  Undo_Undo();
  Undo_Undo();
  EXPECT_EQ(Obj3D_LiveIdCount(), 2);
  // A new step discards both undone steps. Their lines were out of the model, so nothing else
  // holds them and they are freed with the steps.
  Undo_NewStep();
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
  EXPECT_EQ(Undo_Top(), 1);
}

TEST_F(UndoJournalTest, ShellStepsFreeOnlyShellsAndNeverTheirMembers) {
  Obj3D* shell = Obj3D_CreateShell();
  Obj3D* face = Obj3D_CreateSurface();
  Obj3D* kept = Obj3D_CreateSurface();
  Obj3D_ShellAddSurface(shell, face, 0);
  Obj3D_ShellAddSurface(shell, kept, 0);
  Obj3D_Commit(shell);
  // Removing a face: the old shell is removed, a shallow copy sharing the
  // other surface and the freed face are added.
  ASSERT_EQ(Undo_NewShellStep(), 1);
  // The copy has its own member list but points at the same surfaces. It is cut down by hand to
  // the one surface that stays.
  Obj3D* smaller = Obj3D_CopyShellShallow(shell);
  ShellOf(smaller)->count = 1;
  ShellOf(smaller)->members[0] = kept;
  Undo_RemoveEntity(shell);
  // The 0 puts this commit into the shell step opened above, as it does for the face, so that the
  // removal and both additions form one step.
  Undo_CommitEntity(smaller, 0);
  Obj3D_AddPending(face);
  Undo_CommitEntity(face, 0);
  Undo_Clear();  // the old shell goes, its members stay
  EXPECT_EQ(model_entities(), (std::vector<Obj3D*>{smaller, face}));
  // The three left are the smaller shell, the freed face and the kept surface. The kept surface is
  // not in the model list itself; it lives on as a member of the smaller shell.
  EXPECT_EQ(Obj3D_LiveIdCount(), 3);
  EXPECT_EQ(ShellOf(smaller)->members[0], kept);
  EXPECT_EQ(SurfaceOf(kept)->kind, 0);
}

TEST_F(UndoJournalTest, ClearEmptiesTheJournalAndDisablesTheButtons) {
  Undo_CommitEntity(make_line(), 1);
  Undo_UpdateButtons();
  // The button has to be on first, or finding it off after the model is cleared would show
  // nothing.
  EXPECT_EQ(undo_enabled(), 1);
  ClearModel();
  EXPECT_EQ(Undo_Current(), 0);
  EXPECT_EQ(Undo_Top(), 0);
  EXPECT_EQ(Undo_Capacity(), 256);
  EXPECT_EQ(undo_enabled(), 0);
  EXPECT_EQ(Undo_Undo(), 0);
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
}

// ---- The 2D twin of an entity the journal holds ----

class UndoTwinTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The fake library is set up before the plane is created, because the plane's detail is taken
    // from it and cast to FakeDetail below. The plane is committed without a step, so the journal
    // does not know it.
    lib.emplace();
    plane = Obj3D_CreatePlane();
    Obj3D_Commit(plane);
    detail = static_cast<FakeDetail*>(PlaneOf(plane)->detail);
  }
  // Built in SetUp rather than with the fixture. It is destroyed only with the fixture, so it is
  // still there while the base TearDown runs.
  std::optional<FakeLib2D> lib;
  Obj3D* plane = nullptr;
  FakeDetail* detail = nullptr;
};

TEST_F(UndoTwinTest, DeletedEntityKeepsItsTwinAndUndoRestoresBoth) {
  Obj3D* line = make_line();
  FakeObject2D* twin = lib->make_twin(line, plane, 1);
  Undo_CommitEntity(line, 1);
  Obj3D_Delete(line);
  // The twin leaves the detail's objects but is neither freed nor unlinked, so undo can put the
  // same object back.
  EXPECT_FALSE(detail->objects.count(twin));
  EXPECT_FALSE(lib->is_freed(twin));
  EXPECT_EQ(line->twin, twin);
  Undo_Undo();
  EXPECT_TRUE(detail->objects.count(twin));
  EXPECT_EQ(line->twin, twin);
  EXPECT_TRUE(line->type & kTypeHasTwin);
  Undo_Redo();
  EXPECT_FALSE(detail->objects.count(twin));
  Undo_Clear();  // the removal is final: the twin goes with the entity
  EXPECT_TRUE(lib->is_freed(twin));
}

TEST_F(UndoTwinTest, RemovalByACommandKeepsTheTwinToo) {
  Obj3D* p = Obj3D_CreatePointCommitted(0, 0, 0);
  FakeObject2D* twin = lib->make_twin(p, plane, 1);
  Undo_NewStep();
  // The same must hold when a command records the removal itself, without going through
  // Obj3D_Delete.
  Undo_RemoveEntity(p);
  EXPECT_FALSE(detail->objects.count(twin));
  Undo_Undo();
  EXPECT_TRUE(detail->objects.count(twin));
  EXPECT_EQ(p->twin, twin);
}

TEST_F(UndoTwinTest, TextTwinsStayInTheDetailAndStayLinked) {
  Obj3D* p = make_line();
  FakeObject2D* text = lib->make_twin(p, plane, 5);
  Undo_CommitEntity(p, 1);
  Obj3D_Delete(p);
  // A text twin is treated differently from the kind 1 twins above: it stays in the detail while
  // its entity is held by the journal.
  EXPECT_TRUE(detail->objects.count(text));
  Undo_Undo();
  EXPECT_EQ(p->twin, text);
}

TEST_F(UndoTwinTest, DeletedPlaneTakesTheHeldTwinsWithIt) {
  Obj3D* line = make_line();
  FakeObject2D* twin = lib->make_twin(line, plane, 1);
  Undo_CommitEntity(line, 1);
  Obj3D_Delete(line);
  Obj3D_Delete(plane);  // the base plane was never recorded: freed
  EXPECT_TRUE(lib->is_freed(twin));
  // The line is out of the model but still held by the journal, so its link and its twin flag must
  // be cleared when the plane frees the twin. Undo then brings the line back without one.
  EXPECT_EQ(line->twin, nullptr);
  EXPECT_FALSE(line->type & kTypeHasTwin);
  Undo_Undo();
  EXPECT_EQ(model_entities(), std::vector<Obj3D*>{line});
}

TEST_F(UndoTwinTest, WithoutTheDetachEntryTheTwinIsDeletedAsBefore) {
  // A copy of the entries is changed and installed after SetUp has put the fake's own in place.
  // With no way to detach the twin it cannot be kept, so it is freed and unlinked while the line
  // itself stays with the journal.
  Lib2DEntries entries = lib2d();
  entries.detach_object = nullptr;
  set_lib2d_entries(entries);
  Obj3D* line = make_line();
  FakeObject2D* twin = lib->make_twin(line, plane, 1);
  Undo_CommitEntity(line, 1);
  Obj3D_Delete(line);
  EXPECT_TRUE(lib->is_freed(twin));
  EXPECT_EQ(line->twin, nullptr);
}

}  // namespace
}  // namespace zor::model::test
