/*
 * Edits a prepared list of six operations through the row-based entry points and checks the stored
 * blocks, names and flags. A row counts the insertion row as well, so from that row on it is one
 * higher than the operation's index. The cases run in order on the same list: later expectations
 * build on earlier edits, and the last ones depend on where the insertion point was moved before.
 */
#include <cstring>
#include <string>

#include "dialog_answers.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_editing.h"
#include "operation_values_fixture.h"

namespace {

using namespace uvpost;
using namespace uvpost_test;

class OperationEditing : public OperationValuesTest {
 protected:
  void SetUp() override {
    OperationValuesTest::SetUp();
    // Rows: 2D (tool 4), command text, macro, stop, subroutine, 3D, then
    // the insertion row.
    for (int16_t type : {OP_2D, OP_CMD, OP_MACRO, OP_STOP, OP_PROC, OP_3D}) {
      operation_values()[kToolNumber] = 4;
      // A command's block holds text instead of numbers, so it starts zeroed and not as a
      // snapshot.
      ProgOperation& op = AddOperation(type == OP_CMD ? ParamBlock{} : SnapshotParams());
      op.type = type, op.number = 7, op.name = "op" + std::to_string(type);
      // Ten bytes: the nine characters of COOLNT/ON and the closing zero.
      if (type == OP_CMD) std::memcpy(op.params.data(), "COOLNT/ON", 10);
    }
    // Cleared after the setup, so that a true value later comes from the edits under test.
    program().modified = false;
  }
};

TEST_F(OperationEditing, EditingByTypeAndMode) {
  const struct {
    const char* what;
    int row, mode;
    const char* dialog;
    FieldValue field;
    int button;
    int result;
  } cases[] = {
      {"2D technology", 0, 1, "APTPARAMS", text(3146, "77"), 1, 1},
      {"2D shown", 0, 2, nullptr, {}, 0, -1},
      {"3D shown", 5, 2, nullptr, {}, 0, -1},
      {"macro shown", 2, 2, nullptr, {}, 0, -1},
      {"command text", 1, 1, "EDITSTR_BOX", text(1003, "COOLNT/OFF"), 1, 1},
      {"command text cancelled", 1, 1, "EDITSTR_BOX", text(1003, "X"), 2, 0},
      {"stop", 3, 1, "TCOM", check(1258, 1), 1, 1},
      {"insertion row", 6, 1, nullptr, {}, 0, 0},
  };
  for (const auto& c : cases) {
    plat::ui::reset();
    composition().shown_operation = -1;
    // Cases without a dialog name queue no answer, because no dialog is expected to open.
    if (c.dialog) answer(c.dialog, {c.field}, c.button);
    EXPECT_EQ(EditOperation(nullptr, c.row, c.mode), c.result) << c.what;
  }
  EXPECT_EQ(program().operations[0].params[kFeedWork], 77);
  // The cancelled "X" ran after the confirmed text and must not have replaced it; the name and the
  // block change together.
  EXPECT_EQ(program().operations[1].name, "COOLNT/OFF");
  EXPECT_STREQ(reinterpret_cast<const char*>(program().operations[1].params.data()), "COOLNT/OFF");
  EXPECT_EQ(program().operations[3].params[kCycleCode], 1);
  EXPECT_TRUE(program().modified);
}

TEST_F(OperationEditing, NameToolEnabledMarkAndInsertionPoint) {
  answer("EDITSTR_BOX", {text(1003, "roughing")});
  EXPECT_EQ(RenameOperation(0), 1);
  EXPECT_EQ(program().operations[0].name, "roughing");
  // Tools 1..999 are taken; a command has no tool.
  const struct {
    int row;
    const char* typed;
    int result, tool;
  } tools[] = {{0, "12", 1, 12}, {0, "1000", 0, 12}, {1, "5", 0, 0}};
  for (const auto& t : tools) {
    plat::ui::reset();
    // The command row is refused before any question, so no answer is queued for it.
    if (t.result || t.row == 0) answer("EDITSTR_BOX", {text(1003, t.typed)});
    EXPECT_EQ(EditOperationTool(t.row), t.result) << t.typed;
    // The refused 1000 leaves the 12 of the case before.
    if (t.row == 0) { EXPECT_EQ(program().operations[0].params[kToolNumber], t.tool); }
  }
  EXPECT_EQ(ToggleOperationEnabled(2), 1);
  EXPECT_EQ(program().operations[2].flag, 0);
  EXPECT_EQ(ToggleOperationEnabled(2), 1);
  EXPECT_EQ(program().operations[2].flag, 1);
  // The insertion row takes the clicked row's place, past a subroutine.
  EXPECT_EQ(MoveInsertionPoint(1), 1);
  EXPECT_EQ(InsertionIndex(), 1);
  EXPECT_EQ(MoveInsertionPoint(1), 0);
  // The insertion row now sits at row 1, so row 4 is the stop. Its place would put the point at
  // index 4, just before the subroutine, and so the point moves on to 5.
  EXPECT_EQ(MoveInsertionPoint(4), 1);
  EXPECT_EQ(InsertionIndex(), 5);
  EXPECT_EQ(MoveInsertionPoint(9), 0);
}

}  // namespace
