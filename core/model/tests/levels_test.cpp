// The level table, the level dialogs and moving entities between levels.
#include <functional>
#include <vector>

#include "model/level_dialog.h"
#include "model_fixture.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/ui_driver.h"
#include "platform/fault_injection.h"

namespace zor::model::test {
namespace {

using LevelsTest = ModelTest;

// The table has an entry for level 0 besides the numbered ones, so a maximum of 16 means the valid
// indexes run from 0 to 16 and the loop includes both ends.
TEST_F(LevelsTest, FreshTableHas16LevelsWithLevels0And1OnAndWorkingLevel1) {
  EXPECT_EQ(GetMaxLevel(), 16);
  EXPECT_EQ(GetWorkingLevel(), 1);
  for (int level = 0; level <= 16; ++level) EXPECT_EQ(GetLevelState(level), level <= 1 ? 1 : 0) << level;
  EXPECT_EQ(GetLevelComment(1), nullptr);
  EXPECT_EQ(GetLevelEntityNumber(16), 0);
}

TEST_F(LevelsTest, RegistryValueSetsTheNumberAtTheNextInit) {
  SetDefLevelsNumber(40);
  // Storing the number leaves the live table alone; only the InitLevel call below reads it and
  // rebuilds the table with 40 levels.
  EXPECT_EQ(GetMaxLevel(), 16);
  ASSERT_EQ(InitLevel(), 1);
  EXPECT_EQ(GetMaxLevel(), 40);
  EXPECT_EQ(GetDefLevelsNumber(), 40);
}

TEST_F(LevelsTest, NumberOfLevelsIsABinaryValueUnderTheSystemKey) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zorva Team\\Zorva-3D\\Version 7.0\\System", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The value goes in as the raw bytes of an int, past SetDefLevelsNumber, so the test pins the
  // key path, the value name and the binary form that InitLevel reads.
  const int n = 24;
  RegSetValueExA(key, "DefLevelsNumber", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&n), sizeof n);
  RegCloseKey(key);
  InitLevel();
  EXPECT_EQ(GetMaxLevel(), 24);
}

TEST_F(LevelsTest, OutOfRangeLevelsGiveNeutralAnswersAndAreNotSet) {
  // These are the nearest numbers outside 0..16 on each side. An entity count of -1 tells a level
  // that does not exist from an empty one, which gives 0.
  for (int level : {-1, 17}) {
    EXPECT_EQ(GetLevelState(level), 0);
    EXPECT_EQ(GetLevelEntityNumber(level), -1);
    EXPECT_EQ(GetLevelComment(level), nullptr);
    EXPECT_EQ(SetLevelComment(level, "x"), 0);
    SetLevelState(level, 1);
  }
  SetWorkingLevel(17);
  EXPECT_EQ(GetWorkingLevel(), 1);
  // Level 0 is in range as a working level, although the table's dialog lists levels from 1.
  SetWorkingLevel(0);
  EXPECT_EQ(GetWorkingLevel(), 0);
}

TEST_F(LevelsTest, AddLevelGrowsTheTableAndKeepsCommentedEntries) {
  // Growing from 16 to 20 also creates levels 17 to 19, which must come out switched off and
  // without a comment.
  ASSERT_EQ(AddLevel(20, 1, "top"), 1);
  EXPECT_EQ(GetMaxLevel(), 20);
  for (int level = 17; level <= 19; ++level) {
    EXPECT_EQ(GetLevelState(level), 0);
    EXPECT_EQ(GetLevelComment(level), nullptr);
  }
  EXPECT_STREQ(GetLevelComment(20), "top");
  // Level 20 already has a comment, so this call reports success but changes neither the state nor
  // the text.
  EXPECT_EQ(AddLevel(20, 0, "other"), 1);
  EXPECT_EQ(GetLevelState(20), 1);
  EXPECT_STREQ(GetLevelComment(20), "top");
  EXPECT_EQ(AddLevel(3, 1, nullptr), 1);
  EXPECT_EQ(GetLevelState(3), 1);
  EXPECT_EQ(AddLevel(3, 0, nullptr), 1);  // no comment yet: the state is set
  EXPECT_EQ(GetLevelState(3), 0);
}

TEST_F(LevelsTest, AddLevelWithoutMemoryKeepsTheTable) {
  SetLevelComment(2, "kept");
  // The count is how many allocations still succeed, so with 0 the very next one fails. The
  // injected count checked below shows that the failure was really reached, and reached once.
  plat::fault::fail_after(plat::fault::Point::allocation, 0);
  EXPECT_EQ(AddLevel(30, 1, nullptr), 0);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(last_error(), 201);
  EXPECT_EQ(GetMaxLevel(), 16);
  EXPECT_STREQ(GetLevelComment(2), "kept");
}

TEST_F(LevelsTest, CommentsAreCopiesAndAFailedCopyKeepsTheOldOne) {
  // A writable array lets the test alter the text after the call. If the table kept the pointer
  // instead of a copy, the comment would read "First".
  char text[] = "first";
  ASSERT_EQ(SetLevelComment(4, text), 1);
  text[0] = 'F';
  EXPECT_STREQ(GetLevelComment(4), "first");
  plat::fault::fail_after(plat::fault::Point::allocation, 0);
  EXPECT_EQ(SetLevelComment(4, "second"), 0);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_STREQ(GetLevelComment(4), "first");
}

TEST_F(LevelsTest, CountingTakesModelEntitiesOfLevels1ToNAndLeavesLevel0) {
  SetWorkingLevel(3);
  Obj3D_CreatePointCommitted(0, 0, 0);
  Obj3D_CreatePointCommitted(0, 0, 0);
  // A level set before the commit is kept: this point stays on 16 although the working level is 3,
  // while the two points above had none and take level 3.
  Obj3D* other = Obj3D_CreatePoint(0, 0, 0);
  other->level = 16;
  Obj3D_Commit(other);
  Obj3D_CreatePoint(0, 0, 0);  // pending: not counted
  ASSERT_EQ(CalcLevelsEntNumber(), 1);
  EXPECT_EQ(GetLevelEntityNumber(3), 2);
  EXPECT_EQ(GetLevelEntityNumber(16), 1);
  EXPECT_EQ(GetLevelEntityNumber(0), 0);
}

TEST_F(LevelsTest, NewEntitiesTakeTheWorkingLevelOnCommit) {
  SetWorkingLevel(7);
  Obj3D* line = make_polyline({{0, 0, 0}, {1, 0, 0}});
  // Level 0 on a new entity means that none has been assigned yet; the commit replaces it with the
  // working level.
  EXPECT_EQ(line->level, 0);
  Undo_CommitEntity(line, 1);
  EXPECT_EQ(line->level, 7);
}

// ---- Dialogs ----

// The person at the dialogs: a script run on the dialog when it opens.
struct Person {
  // The hooks capture nothing and reach the script through these static members. Installing resets
  // only the question counter, so a test must set the script or answer it relies on before the
  // dialog opens; calling an empty std::function throws.
  static inline std::function<void(LevelDialog&)> at_dialog;
  static inline std::function<int(char*, int)> at_comment;
  static inline int confirm_answer = 1;
  static inline int confirm_asked = 0;
  static void install() {
    PersonEntries hooks;
    // The script has to end the dialog itself, by a button or a double click, because the result
    // is read as soon as it returns.
    hooks.level_dialog = [](LevelDialog& d) {
      at_dialog(d);
      return d.result();
    };
    hooks.edit_text = [](int message, char* buffer, int size) {
      EXPECT_EQ(message, 68);
      return at_comment(buffer, size);
    };
    hooks.confirm = [](int title) {
      EXPECT_EQ(title, 733);
      ++confirm_asked;
      return confirm_answer;
    };
    set_person_entries(hooks);
    confirm_asked = 0;
  }
};

// Routes the dialogs to Person's scripts. Tests on plain LevelsTest skip this step and queue their
// answers in plat::ui instead.
class LevelDialogTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Person::install();
  }
};

// Gives the level numbers in row order, so a test can compare both which levels are listed and
// their sequence.
std::vector<int> listed(const LevelDialog& d) {
  std::vector<int> levels;
  for (const auto& r : d.rows()) levels.push_back(r.level);
  return levels;
}

TEST_F(LevelDialogTest, RowsShowNumberWorkingStateCountAndComment) {
  SetLevelComment(2, "holes");
  SetLevelState(2, 1);
  Obj3D_CreatePointCommitted(0, 0, 0);
  CalcLevelsEntNumber();
  LevelDialog d(LevelDialog::kTable);
  // Level 0 has no row, so the row index is the level minus 1: rows()[0] is level 1 and rows()[15]
  // is level 16.
  ASSERT_EQ(d.rows().size(), 16u);
  const auto& r1 = d.rows()[0];
  // The number is padded to six characters. The cells after it are the working mark, the state,
  // the entity count and the comment.
  EXPECT_EQ(r1.cells[0], "     1");
  EXPECT_EQ(r1.cells[1], "<P>");
  EXPECT_EQ(r1.cells[2], "X");
  EXPECT_EQ(r1.cells[3], "1");
  const auto& r2 = d.rows()[1];
  EXPECT_EQ(r2.cells[1], "");
  EXPECT_EQ(r2.cells[3], "0");
  EXPECT_EQ(r2.cells[4], "holes");
  EXPECT_EQ(d.rows()[2].cells[2], "");
  EXPECT_EQ(d.selected(), 1);
}

TEST_F(LevelDialogTest, UsedOnlyListsLevelsWithEntitiesAndTheWorkingLevel) {
  SetWorkingLevel(5);
  Obj3D* p = Obj3D_CreatePoint(0, 0, 0);
  p->level = 9;
  Obj3D_Commit(p);
  CalcLevelsEntNumber();
  LevelDialog d(LevelDialog::kTable);
  d.select(9);
  d.press(LevelDialog::kUsedOnly);
  // Level 5 holds nothing and is listed only as the working level; level 9 is listed for its one
  // point and keeps the selection made before the filter.
  EXPECT_EQ(listed(d), (std::vector<int>{5, 9}));
  EXPECT_EQ(d.selected(), 9);
  // Cancel drops edits of the table, but not the filter flag and the current level, which the next
  // dialog takes over.
  d.press(LevelDialog::kCancel);
  LevelDialog again(LevelDialog::kTable);  // the flag and current level are remembered
  EXPECT_TRUE(again.used_only());
  EXPECT_EQ(again.selected(), 9);
}

TEST_F(LevelDialogTest, TableEditsCopiesAndWritesThemBackOnOk) {
  Person::at_comment = [](char* buffer, int size) {
    // Level 6 has no comment yet, so the editor starts with an empty buffer rather than a null
    // one.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(size, 256);
    snprintf(buffer, size, "fixtures");
    return 1;
  };
  Person::at_dialog = [](LevelDialog& d) {
    // The column decides what a click does: column 1 makes the level the working one, column 2
    // flips its state, and a double click on column 4 edits the comment.
    d.click(4, 1);  // working level 4, switched on with it
    EXPECT_EQ(d.rows()[3].cells[1], "<P>");
    EXPECT_EQ(d.rows()[3].cells[2], "X");
    EXPECT_EQ(d.rows()[0].cells[1], "");
    d.click(6, 2);  // level 6 on
    d.double_click(6, 4);
    EXPECT_EQ(d.rows()[5].cells[4], "fixtures");
    EXPECT_EQ(GetLevelComment(6), nullptr);  // only a copy so far
    d.press(LevelDialog::kOk);
  };
  EXPECT_EQ(LevelTable(), 1);
  EXPECT_EQ(GetWorkingLevel(), 4);
  EXPECT_EQ(GetLevelState(4), 1);
  EXPECT_EQ(GetLevelState(6), 1);
  EXPECT_STREQ(GetLevelComment(6), "fixtures");
  EXPECT_EQ(GetModelChanged(), 1);
}

TEST_F(LevelDialogTest, CancelLeavesTheTable) {
  Person::at_dialog = [](LevelDialog& d) {
    // Level 5 is off in a fresh table, so it would read 1 below if the dialog's copy leaked out on
    // cancel.
    d.press(LevelDialog::kAllOn);
    d.press(LevelDialog::kCancel);
  };
  EXPECT_EQ(LevelTable(), 0);
  EXPECT_EQ(GetLevelState(5), 0);
  EXPECT_EQ(GetModelChanged(), 0);
}

TEST_F(LevelDialogTest, AllButtonsSwitchTheListedLevels) {
  LevelDialog d(LevelDialog::kTable);
  // Toggle flips each level by its own state: level 1 was on and goes off, level 2 was off and
  // goes on.
  d.press(LevelDialog::kAllToggle);
  EXPECT_EQ(d.state(1), 0);
  EXPECT_EQ(d.state(2), 1);
  d.press(LevelDialog::kAllOff);
  EXPECT_EQ(d.state(2), 0);
  d.press(LevelDialog::kAllOn);
  EXPECT_EQ(d.state(16), 1);
  EXPECT_EQ(d.rows()[15].cells[2], "X");
}

TEST_F(LevelDialogTest, OkWithTheWorkingLevelOffAsks) {
  struct Case {
    int answer;
    int closes;
    int working_state;
  };
  // Answer 1 switches the working level back on and closes, 0 closes with it left off, and -1
  // returns to the dialog, which stays open with the level still off.
  for (const Case& c : {Case{1, 1, 1}, Case{0, 1, 0}, Case{-1, 0, 0}}) {
    LevelDialog d(LevelDialog::kTable);
    d.click(1, 2);  // the working level off
    Person::confirm_answer = c.answer;
    Person::confirm_asked = 0;
    d.press(LevelDialog::kOk);
    EXPECT_EQ(Person::confirm_asked, 1);
    EXPECT_EQ(!d.open(), c.closes == 1) << c.answer;
    EXPECT_EQ(d.state(1), c.working_state) << c.answer;
  }
}

TEST_F(LevelDialogTest, WithoutASelectionTheRowButtonsDoNothing) {
  // Setting the working level here does not switch it on, unlike the click in the dialog, so level
  // 3 starts off and a stray kSwitch would show as state 1.
  SetWorkingLevel(3);
  Obj3D* p = Obj3D_CreatePoint(0, 0, 0);
  p->level = 3;
  Obj3D_Commit(p);
  CalcLevelsEntNumber();
  LevelDialog d(LevelDialog::kTable);
  d.press(LevelDialog::kUsedOnly);  // level 1, the current one, is not listed
  ASSERT_FALSE(d.selected());
  d.press(LevelDialog::kSwitch);
  d.press(LevelDialog::kMakeWorking);
  EXPECT_EQ(d.working(), 3);
  EXPECT_EQ(d.state(3), 0);
}

TEST_F(LevelDialogTest, ChoiceGivesTheChosenLevel) {
  Person::at_dialog = [](LevelDialog& d) {
    EXPECT_EQ(d.field(), 1);
    d.select(12);
    EXPECT_EQ(d.field(), 12);
    d.press(LevelDialog::kOk);
  };
  EXPECT_EQ(GetLevel(), 12);
  // In the choice dialog a double click both selects the level and closes with it, without OK.
  Person::at_dialog = [](LevelDialog& d) { d.double_click(7, 0); };
  EXPECT_EQ(GetLevel(), 7);
  Person::at_dialog = [](LevelDialog& d) { d.press(LevelDialog::kCancel); };
  // A cancelled choice gives 0, which cannot be mistaken for a listed level because the rows start
  // at 1.
  EXPECT_EQ(GetLevel(), 0);
}

// ---- The same dialogs answered through the UI driver ----

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

// The meaning of number depends on the kind: for Select and Activate it is the zero-based row, for
// CheckRow it is the new state and row says where. Row 3 is therefore level 4 in the full list.
FieldValue row_field(FieldValue::Kind kind, int number, int row = 0) {
  FieldValue f;
  f.id = LevelDialog::kList;
  f.kind = kind;
  f.number = number;
  f.row = row;
  return f;
}

TEST_F(LevelsTest, UnansweredDialogFailsAtOnce) {
  EXPECT_THROW(LevelTable(), plat::ui::UnansweredPrompt);
  EXPECT_THROW(GetLevel(), plat::ui::UnansweredPrompt);
  // Each unanswered prompt is recorded as well as thrown, so two calls leave two errors.
  EXPECT_EQ(plat::ui::errors().size(), 2u);
}

TEST_F(LevelsTest, DriverAnswersTheTableRoundByRound) {
  // Select row 3 (level 4), make it the working level; switch level 9 on and
  // comment it; then OK.
  plat::ui::push_dialog(DialogAnswer{"LEVELS", {row_field(FieldValue::Kind::Select, 3)}, LevelDialog::kMakeWorking});
  // One answer covers one round of the dialog. Button 0 presses nothing, so the dialog stays open
  // for the next answer, and activating row 8 opens the comment prompt that takes the queued text.
  plat::ui::push_dialog(DialogAnswer{"LEVELS",
                                     {row_field(FieldValue::Kind::CheckRow, 1, 8), row_field(FieldValue::Kind::Activate, 8)},
                                     0});
  plat::ui::push_text("bores");
  plat::ui::push_dialog(DialogAnswer{"LEVELS", {}, LevelDialog::kOk});
  EXPECT_EQ(LevelTable(), 1);
  EXPECT_EQ(GetWorkingLevel(), 4);
  EXPECT_EQ(GetLevelState(4), 1);
  EXPECT_EQ(GetLevelState(9), 1);
  EXPECT_STREQ(GetLevelComment(9), "bores");
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(LevelsTest, DriverConfirmsTheWorkingLevelOffWithAMessageBox) {
  plat::ui::push_dialog(DialogAnswer{"LEVELS", {row_field(FieldValue::Kind::CheckRow, 0, 0)}, LevelDialog::kOk});
  // IDNO corresponds to answer 0 of the confirm hook: the dialog closes with the working level
  // off.
  plat::ui::push_message_box(IDNO);
  EXPECT_EQ(LevelTable(), 1);
  EXPECT_EQ(GetLevelState(1), 0);
  EXPECT_TRUE(plat::ui::was_shown("Рабочий слой выключен"));
}

TEST_F(LevelsTest, DriverChoosesALevelByItsNumber) {
  // The row is found by its text, so the number passed here plays no part.
  FieldValue by_text = row_field(FieldValue::Kind::SelectText, 0);
  by_text.text = "13";
  plat::ui::push_dialog(DialogAnswer{"LEVELGET", {by_text}, LevelDialog::kOk});
  EXPECT_EQ(GetLevel(), 13);
  FieldValue used_only;
  used_only.id = LevelDialog::kUsedOnly;
  used_only.kind = FieldValue::Kind::Check;
  used_only.number = 1;
  // The fields apply in order: the filter first cuts the list to level 1 alone, and row 5 then no
  // longer exists.
  plat::ui::push_dialog(DialogAnswer{"LEVELGET", {used_only, row_field(FieldValue::Kind::Select, 5)}, LevelDialog::kOk});
  EXPECT_THROW(GetLevel(), plat::ui::AnswerMismatch);  // only the working level is listed
}

TEST_F(LevelDialogTest, PickedEntitiesAreMovedOrCopiedToTheChosenLevel) {
  Obj3D* a = Obj3D_CreatePointCommitted(1, 0, 0);
  Obj3D* b = Obj3D_CreatePointCommitted(2, 0, 0);
  // Static because the hook below captures nothing and still has to reach the array.
  static Obj3D* picked[2];
  picked[0] = a;
  picked[1] = b;
  // Starting from the installed hooks keeps the scripted level dialog; only the group selection is
  // replaced.
  PersonEntries hooks = person();
  hooks.select_group = [](int prompt, int, int, EntListNode** group) {
    EXPECT_EQ(prompt, 470);
    for (Obj3D* e : picked) EntList_Prepend(group, e);
    return 1;
  };
  set_person_entries(hooks);
  Person::at_dialog = [](LevelDialog& d) { d.double_click(9, 0); };
  // With 3 the picked entities themselves change level and the list keeps its size; with 4 below,
  // copies are added and the originals stay on level 9.
  MoveEntitiesToLevel(3);
  EXPECT_EQ(a->level, 9);
  EXPECT_EQ(b->level, 9);
  EXPECT_EQ(list_size(model_list()), 2);
  Person::at_dialog = [](LevelDialog& d) { d.double_click(11, 0); };
  MoveEntitiesToLevel(4);
  ASSERT_EQ(list_size(model_list()), 4);
  Obj3D* copy = model_list().tail;
  EXPECT_EQ(copy->level, 11);
  EXPECT_EQ(a->level, 9);
  // Prepending reverses the group, so the test accepts a copy of either point at the tail. The
  // comparison gives 0 although the levels differ, 11 against 9.
  EXPECT_EQ(Obj3D_Compare(copy, a) == 0 || Obj3D_Compare(copy, b) == 0, true);
  EXPECT_EQ(GetModelChanged(), 1);
}

}  // namespace
}  // namespace zor::model::test
