/*
 * Checks the order of the program's operations and the insertion point that decides where new ones
 * go. Operations are added through AddOperation, which inserts before program().current, and the
 * list is then compared by name. BuildOperationRows gives the displayed form, with one extra row
 * for the insertion point. The command tests follow a command from its values through its name to
 * the stored block, first directly and then through the dialogs.
 */
#include <cstring>

#include "dialog_answers.h"
#include "uvpost/command_operations.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_list.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;

// The tool has to be in the operation values before SnapshotParams copies them into the new block.
// The name becomes "type/tool", so 2/5 is a 3D operation with tool 5.
ProgOperation& add(int16_t type, int tool, int16_t number = 1) {
  operation_values()[kToolNumber] = tool;
  ProgOperation& op = AddOperation(SnapshotParams());
  op.type = type;
  op.number = number;
  op.name = std::to_string(type) + "/" + std::to_string(tool);
  return op;
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const ProgOperation& op : program().operations) out.push_back(op.name);
  return out;
}

TEST_F(UvpostTest, SortingByToolGathersEachToolBehindItsFirstOperation) {
  add(OP_2D, 1);
  add(OP_3D, 2);
  ProgOperation& cmd = AddOperation(ParamBlock{});
  cmd.type = OP_CMD;
  cmd.name = "cmd";
  add(OP_2D, 1, 2);
  SortOperationsByTool();
  EXPECT_EQ(names(), (std::vector<std::string>{"1/1", "1/1", "2/2", "cmd"}));
  // Both tool 1 operations are named 1/1, so the number is what shows that the one added later
  // stayed second.
  EXPECT_EQ(program().operations[1].number, 2);
  EXPECT_TRUE(program().modified);
}

TEST_F(UvpostTest, InsertionPointAndRows) {
  // An empty list shows the insertion row alone.
  std::vector<OperationRow> rows = BuildOperationRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, 1);
  add(OP_2D, 3, 7);
  add(OP_PUNCH, 4, 8);
  // New operations go before the insertion point, which stays at the end.
  program().current = 1;
  add(OP_3D, 5, 9);
  EXPECT_EQ(names(), (std::vector<std::string>{"1/3", "2/5", "21/4"}));
  // The new operation took index 1 and pushed the point from 1 to 2, so it still stands before the
  // punching operation.
  EXPECT_EQ(InsertionIndex(), 2);
  rows = BuildOperationRows();
  ASSERT_EQ(rows.size(), 4u);
  // Three operations and the insertion row make four rows. The insertion row sits at index 2,
  // which moves the punching operation from index 2 to row 3.
  EXPECT_EQ(rows[2].kind, 1);
  EXPECT_EQ(rows[3].kind, 30);  // OP_PUNCH
  EXPECT_EQ(rows[0].kind, 11);
  EXPECT_EQ(rows[0].tool, 3);
  // Deleting the insertion-point operation moves the point to its successor.
  EXPECT_EQ(DeleteOperation(2), 1);
  // The removed operation was the last one, so index 2 is now the end of the list.
  EXPECT_EQ(InsertionIndex(), 2);
  EXPECT_EQ(CountOperations(), 2);
  EXPECT_EQ(DeleteOperation(5), 0);
}

TEST_F(UvpostTest, NextSubroutineIndexFillsTheFirstGap) {
  // The number packs two values, the upper one times 256 plus the index: 5 * 256 + 1 = 1281, then
  // 1282 and 1284, which leaves index 3 free.
  for (int index : {1, 2, 4}) add(OP_PROC, 1, static_cast<int16_t>(5 * 256 + index));
  add(OP_2D, 1);
  EXPECT_EQ(NextProcIndex(), 3);
  // Asking for the index also moves the insertion point, so the subroutine added next lands in
  // index order.
  EXPECT_EQ(InsertionIndex(), 2);  // before the subroutine with index 4
  // The row of a call shows the index, not the packed number.
  EXPECT_EQ(BuildOperationRows()[0].number, 1);
}

TEST_F(UvpostTest, CommandNamesAndBlocks) {
  struct Rotation {
    double a, b, c;
    int number;
    const char* name;
  };
  // Angles of zero are left out, and 1e-8 counts as zero. Each angle is followed by a blank, and
  // the number appears between slashes only when it is not 0, which is why "B-30 " keeps its
  // trailing blank.
  for (const Rotation& r : {Rotation{90, 0, 45, 2, "A90 C45 /2/"}, Rotation{0, 0, 0, 0, ""},
                            Rotation{1e-8, -30, 0, 0, "B-30 "}})
    EXPECT_EQ(RotationName(r.a, r.b, r.c, r.number), r.name);
  EXPECT_EQ(InclusionName(6, "x.cl"), "PRO/E NCL x.cl");
  EXPECT_EQ(InclusionName(2, "x.cl"), "PRO/E NCL x.cl");
  EXPECT_EQ(InclusionName(0, "a.apt"), "Zorva-3D APT a.apt");
  EXPECT_EQ(InclusionName(8, "a.apt"), "");

  CommandValues v;
  v.kind = 4;
  v.dialect = 6;
  v.file = "other.cl";
  ASSERT_EQ(MakeCommandOperation(v, InclusionName(v.dialect, v.file)), 1);
  const ProgOperation& inc = program().operations.back();
  EXPECT_EQ(inc.type, OP_INC);
  int16_t dialect;
  // An inclusion's block starts with the dialect as a two-byte integer, followed at once by the
  // file name. The block is an array of doubles, so the bytes are copied out rather than read
  // through a cast.
  std::memcpy(&dialect, inc.params.data(), 2);
  EXPECT_EQ(dialect, 6);
  EXPECT_STREQ(reinterpret_cast<const char*>(inc.params.data()) + 2, "other.cl");
  v.kind = 1;
  v.a = 90, v.c = 45, v.number = 2;
  operation_values()[kCommandPoint] = 11;
  ASSERT_EQ(MakeCommandOperation(v, RotationName(v.a, v.b, v.c, v.number)), 1);
  const ProgOperation& rot = program().operations.back();
  EXPECT_EQ(rot.type, OP_ROT);
  EXPECT_EQ(rot.name, "A90 C45 /2/");
  // A rotation stores its number in the cycle code element and its C angle in element 29.
  EXPECT_EQ(rot.params[kCycleCode], 2);
  EXPECT_EQ(rot.params[29], 45);
  // The point is not part of CommandValues; it is taken from the operation values set before the
  // call.
  EXPECT_EQ(rot.params[kCommandPoint], 11);
}

}  // namespace

namespace {

TEST_F(UvpostTest, OperationsMoveAndCopyToTheInsertionPoint) {
  // Operations a b c d with the insertion point before c: rows a b <-> c d.
  const struct {
    const char* what;
    int row;
    bool copy;
    int result;
    const char* names;  // the list after, "|" the insertion point
    bool modified;
  } cases[] = {
      {"move a", 0, false, 1, "b a | c d", true},
      {"move d", 4, false, 1, "a b d | c", true},
      {"move c: the point passes it", 3, false, 1, "a b c | d", false},
      {"move the insertion row", 2, false, 0, "a b | c d", false},
      {"copy a", 0, true, 1, "a b a | c d", true},
      {"copy c: the point passes it", 3, true, 1, "a b c | d", false},
      {"copy past the rows", 9, true, 0, "a b | c d", false},
  };
  for (const auto& c : cases) {
    reset_program();
    for (const char* n : {"a", "b", "c", "d"}) {
      ProgOperation& op = AddOperation(ParamBlock{});
      op.type = OP_2D, op.name = n;
    }
    // AddOperation inserts at the point, so the point is put before c only when all four are in
    // the list.
    program().current = 2;
    program().modified = false;
    // For c, the operation right behind the point, both move and copy only let the point pass: the
    // order stays a b c d, nothing is duplicated and the program does not count as modified.
    EXPECT_EQ(c.copy ? CopyOperation(c.row) : MoveOperation(c.row), c.result) << c.what;
    std::string names;
    // Runs one step past the last operation, so that a point at the end of the list would be
    // written too.
    for (int i = 0; i <= CountOperations(); ++i) {
      if (i == InsertionIndex()) names += "| ";
      if (i < CountOperations()) names += program().operations[static_cast<size_t>(i)].name + " ";
    }
    EXPECT_EQ(names, std::string(c.names) + " ") << c.what;
    EXPECT_EQ(program().modified, c.modified) << c.what;
  }
}

TEST_F(UvpostTest, NewCommandsAreNamedAndRotationsRemembered) {
  using uvpost_test::answer;
  using uvpost_test::check;
  using uvpost_test::text;
  // No rotation is remembered at the start; after the rotation is added this holds its index, 0.
  composition().command_operation = -1;
  // A rotation by A 90 and C 45, number 2: its name offered and kept.
  answer("TCOM", {check(1266, 1), text(1259, "90"), text(1260, "0"), text(1261, "45"), text(1262, "2")});
  // An answer without fields accepts the name that the dialog offers. The command dialog comes
  // first and the name question second, so the answers are queued in that order.
  answer("EDITSTR_BOX", {});
  EXPECT_EQ(AddCommandOperation(nullptr), 1);
  ASSERT_EQ(CountOperations(), 1);
  EXPECT_EQ(program().operations[0].type, OP_ROT);
  EXPECT_EQ(program().operations[0].name, "A90 C45 /2/");
  EXPECT_EQ(composition().command_operation, 0);
  // A stop whose name question is cancelled adds nothing.
  answer("TCOM", {check(1267, 1)});
  answer("EDITSTR_BOX", {}, 2);
  EXPECT_EQ(AddCommandOperation(nullptr), 0);
  EXPECT_EQ(CountOperations(), 1);
  // An APT text is named by its text.
  answer("TCOM", {check(1264, 1), text(1263, "COOLNT/ON")});
  answer("EDITSTR_BOX", {});
  EXPECT_EQ(AddCommandOperation(nullptr), 1);
  EXPECT_EQ(program().operations[1].type, OP_CMD);
  EXPECT_EQ(program().operations[1].name, "COOLNT/ON");
}

}  // namespace
