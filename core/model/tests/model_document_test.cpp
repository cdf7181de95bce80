/*
 * Drives the model's file commands with queued answers to their dialogs, then checks the files on
 * disk, the current path, the changed flag and the entity list. M3D_File takes 1 for new, 2 for
 * open, 3 for insert, 4 for save as and 5 for save. Answers must be queued before the call that
 * asks, in the order of the prompts. The changed flag decides whether the model is offered for
 * saving before it is replaced or closed, so tests set it or clear it by saving.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "model/model_document.h"
#include "model/model_file.h"
#include "model/views.h"
#include "model_fixture.h"
#include "platform/ui_driver.h"
#include "platform/win_types.h"
#include "base/shell_state.h"

namespace zor::model::test {
namespace {

namespace fs = std::filesystem;

// Counts planes on the committed list only, by type bit; a new model is expected to have three.
int planes() {
  int n = 0;
  for (Obj3D* e = model_list().head; e; e = e->next) n += (e->type & kTypePlane) ? 1 : 0;
  return n;
}

class ModelDocumentTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    reset_model_header();
    // The process id keeps test runs going on at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("zor_model_doc_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // A file name of UNTITLED.DSW marks the model as unnamed, which is what makes a plain save ask
    // for a name.
    ZorSetPath(path("UNTITLED.DSW").c_str());
  }
  void TearDown() override {
    // Drops answers a failed test left queued, so that they cannot answer a prompt of the next
    // one.
    plat::ui::reset();
    fs::remove_all(dir_);
    ModelTest::TearDown();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // A model with one committed point, changed since it was saved.
  void changed_model() {
    Obj3D_Commit(Obj3D_CreatePoint(1, 2, 3));
    SetModelChanged(1);
  }
  fs::path dir_;
};

TEST_F(ModelDocumentTest, SavingAnUntitledModelAsksForANameAndAddsTheExtension) {
  changed_model();
  plat::ui::push_file(path("part"));
  EXPECT_EQ(M3D_File(5), 1);
  EXPECT_TRUE(fs::exists(path("part.dsw")));
  EXPECT_EQ(std::string(ZorGetPath()), path("part.dsw"));
  EXPECT_EQ(GetModelChanged(), 0);
  // Now named: save writes without a dialog.
  changed_model();
  // No file name is queued this time, so a save that opened the dialog would have no answer.
  EXPECT_EQ(M3D_File(5), 1);
  EXPECT_TRUE(plat::ui::pending_answers().empty());
}

TEST_F(ModelDocumentTest, CancelledSaveAsWritesNothing) {
  ZorSetPath(path("untitled.dsw").c_str());  // any letter case is untitled
  changed_model();
  plat::ui::push_file_cancel();
  EXPECT_EQ(M3D_File(5), 0);
  EXPECT_EQ(GetModelChanged(), 1);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ModelDocumentTest, NewAsksToSaveAndCancelKeepsTheModel) {
  changed_model();
  plat::ui::push_message_box(IDCANCEL);
  // Cancel at the question gives -1 and keeps the point. Answering no, below, discards it and
  // leaves just the three base planes.
  EXPECT_EQ(M3D_File(1), -1);
  EXPECT_EQ(list_size(model_list()), 1);

  plat::ui::push_message_box(IDNO);
  EXPECT_EQ(M3D_File(1), 1);
  EXPECT_EQ(planes(), 3);
  EXPECT_EQ(list_size(model_list()), 3);
  EXPECT_EQ(GetModelChanged(), 0);
  EXPECT_EQ(fs::path(ZorGetPath()).filename().string(), "UNTITLED.DSW");
}

TEST_F(ModelDocumentTest, OpenReplacesTheModelAndRecentFileReopensIt) {
  changed_model();
  plat::ui::push_file(path("one.dsw"));
  ASSERT_EQ(M3D_File(4), 1);
  ASSERT_EQ(M3D_File(1), 1);  // saved: no question
  EXPECT_EQ(planes(), 3);

  plat::ui::push_file(path("one.dsw"));
  EXPECT_EQ(M3D_File(2), 1);
  // Base planes of the new model and the file's point: the file has no planes.
  EXPECT_EQ(list_size(model_list()), 4);
  EXPECT_EQ(GetModelChanged(), 0);

  // A missing file leaves the open model as it was, still with four entities.
  EXPECT_EQ(OpenRecentModel(path("gone.dsw").c_str()), 0);
  EXPECT_EQ(list_size(model_list()), 4);
  EXPECT_EQ(OpenRecentModel(path("one.dsw").c_str()), 1);
  // Reopening replaces the model: three base planes and the file's one point make four again,
  // where adding to the old model would give more.
  EXPECT_EQ(list_size(model_list()), 4);
}

// An opened model is shown whole, whatever window its file kept: the view
// that was far away when it was saved is fitted to it.
TEST_F(ModelDocumentTest, AnOpenedModelIsShownWhole) {
  Obj3D_Commit(Obj3D_CreatePoint(1, 2, 3));
  Obj3D_Commit(Obj3D_CreatePoint(101, 52, 3));
  SetView(0);
  // This window lies far from both points, whose x runs from 1 to 101 and y from 2 to 52, and it
  // is saved with the file.
  SetViewWindow(5000, 6000, 5000, 6000, 0);
  plat::ui::push_file(path("far.dsw"));
  ASSERT_EQ(M3D_File(4), 1);
  ASSERT_EQ(M3D_File(1), 1);
  plat::ui::push_file(path("far.dsw"));
  ASSERT_EQ(M3D_File(2), 1);
  ViewWindow w{};
  GetViewRecord(&w, GetCurrentView());
  EXPECT_LE(w.x1, 1);
  EXPECT_GE(w.x2, 101);
  EXPECT_LE(w.y1, 2);
  EXPECT_GE(w.y2, 52);
  // The saved window was 1000 wide, so this bound rules out a view that holds the points merely by
  // being huge.
  EXPECT_LT(w.x2 - w.x1, 1000);
}

TEST_F(ModelDocumentTest, AFileThatCannotBeReadIsNotKeptAsAnEmptyModelUnderItsName) {
  changed_model();
  plat::ui::push_file(path("good.dsw"));
  ASSERT_EQ(M3D_File(4), 1);
  std::string whole;
  {
    std::ifstream in(path("good.dsw"), std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::pair<const char*, std::string> cases[] = {
      {"empty.dsw", ""}, {"title-only.dsw", whole.substr(0, whole.find('\n') + 1)}, {"cut.dsw", whole.substr(0, 40)}};
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    std::ofstream(path(name), std::ios::binary) << text;
    // Clears the messages shown for the previous case, so the check below sees only this one's.
    plat::ui::reset();
    EXPECT_EQ(OpenRecentModel(path(name).c_str()), 0);
    EXPECT_FALSE(plat::ui::shown().empty()) << "no message";
    EXPECT_NE(ZorGetPath(), path(name)) << "the empty model took the file's name";
    // The next save asks for a name; cancelled, the file stays as it was.
    Obj3D_Commit(Obj3D_CreatePoint(1, 2, 3));
    plat::ui::push_file_cancel();
    M3D_File(4);
    std::ifstream in(path(name), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    // The added point is still unsaved; clearing the flag keeps the next case's open from asking
    // about it.
    SetModelChanged(0);
  }
}

TEST_F(ModelDocumentTest, InsertMergesIntoTheOpenModel) {
  changed_model();
  plat::ui::push_file(path("m.dsw"));
  ASSERT_EQ(M3D_File(4), 1);
  plat::ui::push_file(path("m.dsw"));
  EXPECT_EQ(M3D_File(3), 1);
  // Inserting adds the file's point to the same point already open, and no base planes come with
  // it.
  EXPECT_EQ(list_size(model_list()), 2);
}

TEST_F(ModelDocumentTest, CloseQuestionAndCrashSave) {
  EXPECT_EQ(SaveChangedModel(), 1);  // nothing changed: no question
  changed_model();
  plat::ui::push_message_box(IDCANCEL);
  // A result of 0 means that closing must not go on; 1 means it may, whether the model was saved
  // or had no changes.
  EXPECT_EQ(SaveChangedModel(), 0);
  plat::ui::push_message_box(IDYES);
  // The model is still untitled, so answering yes leads on to the file dialog and needs this
  // second answer.
  plat::ui::push_file(path("closing.dsw"));
  EXPECT_EQ(SaveChangedModel(), 1);
  EXPECT_TRUE(fs::exists(path("closing.dsw")));

  // The crash save asks for a name even though the model is already saved as closing.dsw, and it
  // adds the extension too.
  plat::ui::push_file(path("rescued"));
  EXPECT_EQ(SaveModelAfterCrash(), 1);
  EXPECT_TRUE(fs::exists(path("rescued.dsw")));
  EXPECT_EQ(LoadModel3D(path("rescued.dsw").c_str(), 1), 1);
}

}  // namespace
}  // namespace zor::model::test
