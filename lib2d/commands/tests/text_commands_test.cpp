// The text commands: lines written straight and along an arc, numbered
// texts, and text files with tables.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_commands2d.h"
#include "lib2d/undo2d.h"
#include "shown_errors.h"

namespace {

using FV = plat::ui::FieldValue;

// Works like a person at the keyboard: clicks, statuses and dialog answers are queued first, then
// the command consumes them. The text settings are shared by all commands, so SetUp gives them
// known values on which the expected positions rest.
class TextCommands : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    zor2d::reset_text_commands2d();
    TextParams2D& tp = settings2d().text;
    // Height 10 and a gap of 0.2 give the line distance of 10.2 used below. Layout 1 writes
    // straight and 2 along an arc.
    tp.layout = 1, tp.height = 10, tp.width = 10, tp.spacing1 = 0.2, tp.spacing2 = 0.1, tp.angle = 0;
    tp.alignment = 0;
  }
  void TearDown() override {
    // The journal can still hold deleted objects, so it is emptied before the base fixture takes
    // down its own state.
    Undo_freeJournal();
    SelectionTest::TearDown();
  }
  // An empty string closes the dialog with 2 instead of 1, which ends a run of lines. To accept an
  // empty text, queue the dialog directly with 1.
  static void push_string(const std::string& s) {
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, FV::Kind::Text, s}}, s.empty() ? 2 : 1});
  }
  // Fetch the list again after a command or an undo, as these change which texts are live.
  static std::vector<const Text2D*> texts() {
    std::vector<const Text2D*> out;
    for (const Text2D* t = current_detail()->first_text; t; t = t->next)
      if (t->level > 0) out.push_back(t);  // taken-back texts stay on a negative level
    return out;
  }
  // Unlike texts(), this counts lines on every level, so undone ones may be included.
  static int lines() {
    int n = 0;
    for (const Element2D* e = current_detail()->first_element; e; e = e->next) n += e->type == kElemLine;
    return n;
  }
};

TEST_F(TextCommands, LinesGoDownByHeightAndGapInOneUndoStep) {
  push_click(20, 100);
  push_string("first");
  push_string("second");
  push_string("");
  push_status(0);  // no new position: the command ends
  zor2d::WriteTextCommand(0);
  const auto t = texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_STREQ(t[0]->string, "first");
  EXPECT_NEAR(t[0]->y - t[1]->y, 10.2, 1e-9);
  EXPECT_NEAR(t[0]->x, t[1]->x, 1e-9);
  Undo_undo();
  EXPECT_TRUE(texts().empty()) << "both lines are one undo step";
}

TEST_F(TextCommands, ArcRunShrinksTheRadiusAndStopsWhenItRunsOut) {
  settings2d().text.layout = 2;
  push_click(100, 70);  // the centre (no arc in the detail)
  // The answer is an angle and a radius: 90 degrees and 15.
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, FV::Kind::Text, "90 15"}}, 1});
  push_string("outer");
  // No empty string follows: a third line would need the radius 4.8 - 10.2, which is below zero,
  // so the run stops by itself.
  push_string("inner");
  push_status(0);
  zor2d::WriteTextCommand(0);
  const auto t = texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0]->arc_r, 15, 1e-9);
  // 15 - 10.2 = 4.8, and at 90 degrees the text sits straight above the centre, at y = 70 + 4.8.
  EXPECT_NEAR(t[1]->arc_r, 4.8, 1e-9);
  EXPECT_NEAR(t[1]->x, 100, 1e-6);
  EXPECT_NEAR(t[1]->y, 74.8, 1e-6);
  EXPECT_EQ(t[1]->layout, 2);
}

TEST_F(TextCommands, NumberedTextsCountOnByTheStep) {
  push_click(20, 100);
  plat::ui::push_dialog({"ENUMERATION", {{1366, FV::Kind::Text, "7"}, {1367, FV::Kind::Text, "2"},
                                          {1062, FV::Kind::Text, "#%d  "}}, 1});
  // Accepted without changes, this dialog must already offer 7 + 2 = 9.
  plat::ui::push_dialog({"ENUMERATION", {}, 1});
  plat::ui::push_dialog({"ENUMERATION", {}, 2});
  push_status(0);
  zor2d::WriteTextCommand(1);
  const auto t = texts();
  ASSERT_EQ(t.size(), 2u);
  // The blanks at the end of the format are gone from the text.
  EXPECT_STREQ(t[0]->string, "#7");
  EXPECT_STREQ(t[1]->string, "#9");
  ASSERT_NE(t[0]->record, nullptr);
  ASSERT_NE(t[1]->record, nullptr);
  EXPECT_EQ(t[0]->record->p1, 7);
  EXPECT_EQ(t[1]->record->p1, 9);
  // The next number is ready as 9 + 2 = 11 even though the third dialog was cancelled.
  EXPECT_EQ(zor2d::text_commands_state2d().serialStart, 11);
}

TEST_F(TextCommands, SerialFormatsTakeOneNumberOnly) {
  struct Case {
    const char* format;
    int n;
    // Only the first whole-number conversion is filled in, with its flags and width; a second one,
    // other conversions and an excessive width stay as typed. A doubled percent sign becomes one.
    const char* text;
  } cases[] = {{"#%d", 7, "#7"}, {"%03d-%d", 5, "005-%d"}, {"%s%n%x", 1, "%s%n%x"},
               {"100%%", 3, "100%"}, {"No. %-4i|", 12, "No. 12  |"}, {"%999999d", 1, "%999999d"}};
  for (const Case& c : cases) EXPECT_EQ(zor2d::FormatSerialNumber(c.format, c.n), c.text) << c.format;
}

TEST_F(TextCommands, TextFileWritesLinesAndTables) {
  struct Case {
    std::string file;
    int result;
    std::vector<std::string> strings;
    int lines;
  } cases[] = {
      {"one\ntwo\n\n   \nthree\n", 0, {"one", "two", "three"}, 0},
      {"one\ntw\to\nthree\n", 103, {"one"}, 0},
      {std::string(21, '-') + "\n|ab|cd|\n", 0, {" ab", "cd"}, 4},
      {"a\n" + std::string(30, 'x') + "\r\n", 0, {std::string(30, 'x')}, 0},
  };
  // The cases cover skipped blank lines, a tab that stops the file with 103 but keeps the line
  // already written, a table, and a line ending in CR LF. The table's 4 lines are its dashed rule
  // and the three bars of its row.
  for (const Case& c : cases) {
    const std::string file = path("table.txt");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(file, std::ios::binary) << c.file;
    EXPECT_EQ(zor2d::WriteTextFile(file.c_str(), 10, 100, nullptr), c.result);
    if (c.result == 103) {
      ASSERT_FALSE(error_numbers_shown().empty());
      EXPECT_EQ(error_numbers_shown().back(), 103);
    }
    std::vector<std::string> got;
    for (const Text2D* t : texts()) got.push_back(t->string);
    EXPECT_EQ(got, c.strings);
    EXPECT_EQ(lines(), c.lines);
    // Table cells get alignment 2 in place of the 0 set in SetUp.
    if (c.strings.size() == 2 && c.lines) {
      EXPECT_EQ(texts()[0]->alignment, 2);
      EXPECT_EQ(texts()[1]->alignment, 2);
    }
    while (current_detail()->first_text) delete_text(current_detail()->first_text);
    while (current_detail()->first_element) delete_element(current_detail()->first_element);
  }
  EXPECT_EQ(zor2d::WriteTextFile(path("missing.txt").c_str(), 0, 0, nullptr), 110);
  EXPECT_EQ(error_numbers_shown().back(), 110);
}

}  // namespace

namespace {

// Places texts directly, without the write command, so that the edit commands start from a known
// string and anchor.
class TextEdits : public TextCommands {
 protected:
  Text2D* Write(const char* s, double x, double y) {
    Text2D* t = zor2d::CreateTextFromParams(s, x, y, 0, nullptr);
    EXPECT_NE(t, nullptr);
    return t;
  }
  // A pick of the text and the answer that accepts it.
  static void push_pick_of(const Text2D* t) {
    // One unit up and right of the anchor falls within a text of height 10 at alignment 0.
    push_click(t->x + 1, t->y + 1);
    push_status(1);
  }
};

TEST_F(TextEdits, EditReplacesTheTextEmptyDeletesIt) {
  Text2D* t = Write("old", 20, 50);
  push_pick_of(t);
  push_string("new");
  push_status(0);
  zor2d::EditTextStringCommand();
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_STREQ(texts()[0]->string, "new");
  Undo_undo();
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_STREQ(texts()[0]->string, "old") << "the edit is one undo step";
  // The text is fetched anew, because the edit and its undo may have left the first pointer stale.
  push_pick_of(texts()[0]);
  // Accepted with 1 while empty, which deletes the text; push_string would have cancelled instead.
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, FV::Kind::Text, ""}}, 1});
  push_status(0);
  zor2d::EditTextStringCommand();
  EXPECT_TRUE(texts().empty());
}

TEST_F(TextEdits, MoveTakesTheTextToTheNewPlace) {
  Text2D* t = Write("move", 20, 50);
  push_pick_of(t);
  push_click(60, 80);
  zor2d::MoveTextCommand();
  ASSERT_EQ(texts().size(), 1u);
  // The anchor lands exactly on the click, with no shift for the pick having been one unit beside
  // it.
  EXPECT_NEAR(texts()[0]->x, 60, 1e-9);
  EXPECT_NEAR(texts()[0]->y, 80, 1e-9);
  EXPECT_STREQ(texts()[0]->string, "move");
}

}  // namespace
