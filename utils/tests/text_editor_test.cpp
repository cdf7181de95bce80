/*
 * Drives a plain text editor through its commands, with message boxes and file choices answered
 * from prepared lists. A test queues the answers, calls a command and then checks text, caption,
 * boxes shown and the files in the scratch folder. Much of it guards against lost text: unsaved
 * changes lead to a question, a failed or cancelled save keeps the editor open, and a file that
 * could not be read whole is not overwritten.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "test_support.h"
#include "utils/text_editor.h"

using utils_test::fake_ui;
using ::testing::ElementsAre;

namespace {

// The Win32 results of a message box: IDYES, IDNO and IDCANCEL.
constexpr int kYes = 6, kNo = 7, kCancel = 2;

class TextEditorTest : public utils_test::UtilsTest {
 protected:
  // The callback takes the place of a file dialog and gives out choices_ in order, with nullopt
  // for a cancelled one. A request without a prepared choice throws. It captures the fixture, so
  // the editor must not outlive the test.
  utils::TextEditor editor() {
    return utils::TextEditor(nullptr, [this](bool save) -> std::optional<std::string> {
      if (choices_.empty()) throw std::logic_error("no file chosen");
      auto c = choices_.front();
      choices_.pop_front();
      return c;
    });
  }
  std::deque<std::optional<std::string>> choices_;
};

TEST_F(TextEditorTest, OpeningAMissingPathGivesAnEmptyTextWithoutMakingTheFile) {
  auto ed = editor();
  const std::string p = path("new.zsl");
  ed.open(p);
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_EQ(ed.text(), "");
  EXPECT_EQ(ed.caption(), "Editor - new.zsl");
  EXPECT_FALSE(ed.changed());
  // The first save makes it.
  ed.set_text("x");
  ed.cmd_save();
  EXPECT_EQ(read_file(p), "x");
  ed.open("");
  EXPECT_EQ(ed.caption(), "Editor - (untitled)");
  // A path in a missing folder is treated like any missing file: no box is shown and no folder is
  // made.
  ed.open(path("no/folder/x.txt"));
  EXPECT_FALSE(std::filesystem::exists(path("no")));
  EXPECT_TRUE(fake_ui().boxes.empty());
  // A folder is no text file.
  std::filesystem::create_directories(path("sub.txt"));
  ed.open(path("sub.txt"));
  EXPECT_THAT(fake_ui().boxes, ElementsAre("File sub.txt cannot be read!"));
}

TEST_F(TextEditorTest, AFileNotReadWholeIsNeverOverwritten) {
  // Ten characters over the limit, so the editor cannot take in the whole file.
  const std::string big(utils::TextEditor::kTextLimit + 10, 'a');
  write_file(path("big.txt"), big);
  std::filesystem::create_directories(path("dir.txt"));
  const struct {
    const char* name;
    const char* first_box;
  } cases[] = {{"big.txt", "Edit control out of space."}, {"dir.txt", "File dir.txt cannot be read!"}};
  for (const auto& c : cases) {
    auto ed = editor();
    fake_ui().boxes.clear();
    ed.open(path(c.name));
    // The text now holds less than the file, so saving it under the same name would destroy the
    // rest.
    EXPECT_TRUE(ed.incomplete()) << c.name;
    ed.set_text("short");
    ed.cmd_save();
    // Save as under the same name is refused as well; another name is fine.
    choices_.push_back(path(c.name));
    ed.cmd_save_as();
    EXPECT_TRUE(ed.changed()) << c.name;
    // One box comes from opening, one from the refused save and one from the refused save as.
    ASSERT_EQ(fake_ui().boxes.size(), 3u) << c.name;
    EXPECT_EQ(fake_ui().boxes[0], c.first_box);
    EXPECT_NE(fake_ui().boxes[1].find("not read whole"), std::string::npos);
    choices_.push_back(path(std::string("copy_") + c.name));
    // Under another name the original stays as it is, so the save goes through and clears both
    // flags.
    ed.cmd_save_as();
    EXPECT_FALSE(ed.changed()) << c.name;
    EXPECT_FALSE(ed.incomplete()) << c.name;
  }
  EXPECT_EQ(read_file(path("big.txt")), big);
  EXPECT_EQ(read_file(path("copy_big.txt")), "short");
}

TEST_F(TextEditorTest, SaveWritesTheFileAndUntitledSaveDoesNothing) {
  auto ed = editor();
  write_file(path("a.txt"), "old\r\n");
  ed.open(path("a.txt"));
  EXPECT_EQ(ed.text(), "old\r\n");
  ed.set_text("new text");
  EXPECT_TRUE(ed.changed());
  ed.cmd_save();
  EXPECT_FALSE(ed.changed());
  EXPECT_EQ(read_file(path("a.txt")), "new text");

  ed.cmd_new();  // not changed: no question
  ed.set_text("draft");
  // The result is true although nothing was written, so success has to be read from changed() and
  // not from here.
  EXPECT_TRUE(ed.cmd_save());
  EXPECT_TRUE(ed.changed());  // nothing happened without a name
  choices_.push_back(path("b.txt"));
  EXPECT_TRUE(ed.cmd_save_as());
  EXPECT_EQ(ed.caption(), "Editor - b.txt");
  EXPECT_EQ(read_file(path("b.txt")), "draft");
  EXPECT_TRUE(fake_ui().boxes.empty());
}

TEST_F(TextEditorTest, UnsavedChangesAreAskedForAndNeverLost) {
  auto ed = editor();
  ed.open(path("c.txt"));
  ed.set_text("one");
  fake_ui().box_answers = {kCancel};
  EXPECT_FALSE(ed.exit());
  EXPECT_EQ(ed.text(), "one");
  fake_ui().box_answers = {kNo};
  EXPECT_TRUE(ed.cmd_new());
  EXPECT_EQ(ed.text(), "");
  // Answering no drops the text without writing it. The file was never made, and read_file gives
  // an empty string for that.
  EXPECT_EQ(read_file(path("c.txt")), "");

  // Yes on an untitled text asks for a name; cancelling that keeps it.
  ed.set_text("two");
  fake_ui().box_answers = {kYes};
  // The question is answered with yes, but no name is chosen, so the text is still unsaved and
  // exit has to refuse.
  choices_.push_back(std::nullopt);
  EXPECT_FALSE(ed.exit());
  EXPECT_EQ(ed.text(), "two");
  fake_ui().box_answers = {kYes};
  choices_.push_back(path("d.txt"));
  EXPECT_TRUE(ed.exit());
  EXPECT_EQ(read_file(path("d.txt")), "two");

  // A save that fails shows its message and keeps the editor open.
  ed.set_text("three");
  // With its folder gone the file can no longer be written, which makes the save fail.
  std::filesystem::remove_all(dir());
  fake_ui().boxes.clear();
  fake_ui().box_answers = {kYes};
  EXPECT_FALSE(ed.exit());
  EXPECT_THAT(fake_ui().boxes, ElementsAre("Save current changes in d.txt?", "Could not write file d.txt"));
  std::filesystem::create_directories(dir());
}

TEST_F(TextEditorTest, OpenLoadsTheChosenFileOrSaysItCannot) {
  auto ed = editor();
  write_file(path("e.txt"), "eee");
  ed.open("");
  choices_.push_back(path("e.txt"));
  EXPECT_TRUE(ed.cmd_open());
  EXPECT_EQ(ed.text(), "eee");
  EXPECT_EQ(ed.caption(), "Editor - e.txt");
  // Unlike open() with a missing path, the open command reports a chosen file that does not exist,
  // and the editor ends up untitled.
  choices_.push_back(path("missing.txt"));
  ed.cmd_open();
  EXPECT_THAT(fake_ui().boxes, ElementsAre("Could not read file missing.txt!"));
  EXPECT_EQ(ed.caption(), "Editor - (untitled)");
}

TEST_F(TextEditorTest, SearchRunsForwardExactlyAndReplaceAllStartsAtTheSelection) {
  auto ed = editor();
  ed.open("");
  ed.set_text("abcabc");
  ed.select(0, 0);
  // The selection moves to each match and the next search goes on behind it, so the matches are
  // found at 1 and then 4. There is no wrap to the start, and the third search fails.
  EXPECT_TRUE(ed.find_next("bc"));
  EXPECT_EQ(ed.selection_begin(), 1u);
  EXPECT_TRUE(ed.find_next("bc"));
  EXPECT_EQ(ed.selection_begin(), 4u);
  EXPECT_FALSE(ed.find_next("bc"));
  ed.select(0, 0);
  // The search is case-sensitive, so "ABC" does not match "abcabc".
  EXPECT_FALSE(ed.find_next("ABC"));
  EXPECT_THAT(fake_ui().boxes, ElementsAre("Text not found!", "Text not found!"));

  ed.set_text("x.x.x.x");
  // The letters stand at 0, 2, 4 and 6. From position 3 only the last two are replaced, which
  // gives the count of 2.
  ed.select(3, 3);
  EXPECT_EQ(ed.replace_all("x", "yy"), 2);
  EXPECT_EQ(ed.text(), "x.x.yy.yy");
  ed.select(0, 0);
  // A single replace changes just the first match from the selection on, here the one at 0.
  EXPECT_TRUE(ed.replace("x", "z"));
  EXPECT_EQ(ed.text(), "z.x.yy.yy");
}

}  // namespace
