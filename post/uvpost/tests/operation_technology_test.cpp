/*
 * Covers what happens to the other operations when one operation's technology changes, and how
 * subroutine calls and picked points enter the program. An edit is found by comparing a block
 * saved before it with the current values, and is then written to the enabled operations it
 * applies to. Calls are inserted at the insertion point, one for each accepted point, and take
 * their name from a dialog. Answers and picks must be prepared before the call, because the
 * functions under test consume them while they run.
 */
#include <string>

#include "dialog_answers.h"
#include "drawing_picks.h"
#include "shown_errors.h"
#include "uvpost/composition_requests.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_list.h"
#include "uvpost/operation_technology.h"
#include "operation_values_fixture.h"

namespace {

using namespace uvpost;
using namespace uvpost_test;

class OperationTechnology : public OperationValuesTest {
 protected:
  // SnapshotParams builds the block from the current values, so the tool and feed are set first.
  // They stay set afterwards, and the next snapshot would pick them up.
  ProgOperation& add(int16_t type, int tool, double work_feed, int16_t flag = 1, int16_t number = 1) {
    operation_values()[kToolNumber] = tool;
    settings().feed_work = work_feed;
    ProgOperation& op = AddOperation(SnapshotParams());
    op.type = type, op.flag = flag, op.number = number;
    return op;
  }
};

// The program of the propagation cases: the edited 2D operation (tool 5,
// work feed 100), a 3D one of tool 2, a command, a disabled operation of
// tool 5 and an enabled one of tool 5.
TEST_F(OperationTechnology, ChangedValuesReachTheEnabledOperations) {
  struct Case {
    const char* what;
    void (*edit)();
    int element;
    double expected[5];  // element per operation after the edit (the command's block is raw)
  };
  // A changed feed or height goes to the enabled operations of other tools too, while a changed
  // tool goes only to those that had the old one: 5 -> 7 leaves the 3D operation at 2. A change of
  // 0.005 is too small to spread, so 250 and 70 stay. The disabled operation keeps its values
  // throughout.
  const Case cases[] = {
      {"work feed 100 -> 120", [] { settings().feed_work = 120; }, kFeedWork, {120, 120, 0, 100, 120}},
      {"work feed by 0.005", [] { settings().feed_work = 100.005; }, kFeedWork, {100, 250, 0, 100, 70}},
      {"tool 5 -> 7", [] { operation_values()[kToolNumber] = 7; }, kToolNumber, {7, 2, 0, 5, 7}},
      {"feed_6 alone", [] { settings().feed_6 = 33; }, 40, {33, 33, 0, 100, 33}},
      {"feed_6 leaves feed_7", [] { settings().feed_6 = 33; }, 39, {100, 100, 0, 100, 100}},
      {"safe height", [] { settings().height_safe = 80; }, 5, {80, 80, 0, 50, 80}},
  };
  for (const Case& c : cases) {
    reset_program();
    reset_settings();
    add(OP_2D, 5, 100);
    add(OP_3D, 2, 250);
    ProgOperation& cmd = AddOperation(ParamBlock{});
    cmd.type = OP_CMD;
    add(OP_2D, 5, 100, 0);
    add(OP_2D, 5, 70);
    // A copy taken before the edit, since the propagation finds the changed elements by comparing
    // with it.
    const ParamBlock old = program().operations[0].params;
    // The last add left a work feed of 70 in the settings. Loading operation 0 brings back its
    // 100, so that the edit is the only difference from the saved block.
    LoadOperationParams(program().operations[0]);
    c.edit();
    PropagateChangedTechnology(old);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(program().operations[static_cast<size_t>(i)].params[static_cast<size_t>(c.element)], c.expected[i])
          << c.what << ", operation " << i;
    EXPECT_TRUE(program().modified);
  }
}

TEST_F(OperationTechnology, TheTechnologyDialogEditsTheLastOperationWithoutInsertionPoint) {
  add(OP_2D, 5, 100);
  add(OP_3D, 2, 250);
  ASSERT_EQ(InsertionIndex(), 2);
  answer("APTPARAMS", {text(3146, "120")});
  EditCurrentTechnology(nullptr);
  // The point stood behind the last operation, where there is nothing to edit, so the dialog moved
  // it onto the last one, index 1.
  EXPECT_EQ(InsertionIndex(), 1);
  // The last operation had 250: the other one had the same value only by
  // coincidence, and takes the new value all the same.
  EXPECT_EQ(program().operations[0].params[kFeedWork], 120);
  EXPECT_EQ(program().operations[1].params[kFeedWork], 120);
  // Cancelled: nothing changes.
  answer("APTPARAMS", {text(3146, "500")}, 2);
  EditCurrentTechnology(nullptr);
  EXPECT_EQ(program().operations[0].params[kFeedWork], 120);
}

TEST_F(OperationTechnology, SubroutineWithoutReferencePointIsCalledOnceAtTheOrigin) {
  spit(path("part.3"), "Csquare\n2 0 40 2 0 0 0\n0\n0 0 1000 0\n0\n0 0 0 0\n0\n10 0 0 0\n");
  // The upper part of the number, 3, matches the ending of part.3, and the lower part is the
  // subroutine's index. The call below carries the same number.
  ProgOperation& sub = add(OP_PROC, 2, 100, 1, 3 * 256 + 1);
  // A 1 here marks the subroutine as having no reference point. The test with picked points sets 0
  // and gives the point in elements 23 and 24.
  sub.params[kCycleCode] = 1;
  // Puts the point behind the subroutine, so the call becomes operation 1.
  program().current = CountOperations();
  answer("EDITSTR_BOX", {text(1003, "first call")});
  EXPECT_EQ(InsertSubroutineCalls(0), 1);
  ASSERT_EQ(CountOperations(), 2);
  const ProgOperation& call = program().operations[1];
  EXPECT_EQ(call.type, OP_CALL);
  EXPECT_EQ(call.number, 3 * 256 + 1);
  EXPECT_EQ(call.name, "first call");
  EXPECT_EQ(call.params[23], 0);
  EXPECT_EQ(call.params[24], 0);
  EXPECT_EQ(call.params[kLengthMode], 2);
  EXPECT_EQ(call.params[kLengthRegister], -1);
}

TEST_F(OperationTechnology, DrillingSubroutineCallsCarryTheChosenCycle) {
  spit(path("part.4"), "6 3 40 2 0.5 0 0\n900\n");
  ProgOperation& sub = add(OP_PROC, 6, 100, 1, 4 * 256 + 1);
  sub.params[kCycleCode] = 1;
  program().current = CountOperations();
  // This subroutine asks for the cycle before the name. Button 1101 + 3 is cycle index 3, which is
  // stored as code 83 with a first value of -1000001.
  answer("DRILL", {check(1101 + 3, 1)});
  answer("EDITSTR_BOX", {});
  EXPECT_EQ(InsertSubroutineCalls(0), 1);
  ASSERT_EQ(CountOperations(), 2);
  const ProgOperation& call = program().operations[1];
  EXPECT_EQ(call.type, OP_CALL_CYCL);
  EXPECT_EQ(call.params[kCycleCode], 83);
  EXPECT_EQ(call.params[kCycleValues], -1000001.0);
}

TEST_F(OperationTechnology, CallsAtPickedPointsEachShownMovedFromTheReferencePoint) {
  spit(path("part.3"), "Csquare\n2 0 40 2 0 0 0\n0\n0 0 1000 0\n0\n0 0 0 0\n0\n10 0 0 0\n");
  add(OP_2D, 5, 100);
  ProgOperation& sub = add(OP_PROC, 2, 100, 1, 3 * 256 + 1);
  sub.params[kCycleCode] = 0;
  sub.params[23] = 5, sub.params[24] = 5;
  program().current = 1;  // calls go between the operation and the subroutine
  DrawingPicks picks({{20, 0}, {40, 10}});
  answer("EDITSTR_BOX", {text(1003, "a")});
  answer("EDITSTR_BOX", {text(1003, "b")});
  // The argument is a row: the insertion row is row 1, so the subroutine at index 1 is row 2.
  // After two calls have gone in before it, it is row 4.
  EXPECT_EQ(InsertSubroutineCalls(2), 1);
  ASSERT_EQ(CountOperations(), 4);
  const auto& ops = program().operations;
  EXPECT_EQ(ops[1].name, "a");
  EXPECT_EQ(ops[2].name, "b");
  EXPECT_EQ(ops[1].params[23], 20);
  EXPECT_EQ(ops[2].params[23], 40);
  EXPECT_EQ(ops[2].params[24], 10);
  EXPECT_EQ(ops[3].type, OP_PROC);
  ASSERT_EQ(picks.shifts.size(), 2u);
  // Each shift is the picked point minus the reference point (5, 5): (20, 0) gives (15, -5) and
  // (40, 10) gives (35, 5).
  EXPECT_EQ(picks.shifts[0], (std::pair<double, double>{15, -5}));
  EXPECT_EQ(picks.shifts[1], (std::pair<double, double>{35, 5}));
  // A call the user refuses on the drawing ends the picking, adding none.
  DrawingPicks refused({{60, 0}});
  refused.accept = 0;
  // Refusing the point still returns 1, unlike a cancelled name, which returns 0; the unchanged
  // count is what shows that no call was added.
  EXPECT_EQ(InsertSubroutineCalls(4), 1);
  EXPECT_EQ(CountOperations(), 4);
}

TEST_F(OperationTechnology, CallsAreRefusedForRowsThatAreNoSubroutine) {
  add(OP_2D, 5, 100);
  program().current = CountOperations();
  const struct {
    int row;
    // Only a real operation of the wrong type is reported. Row 1 is the insertion row, and 7 and
    // -1 lie outside the list, so these are refused without a message.
    const char* error;
  } cases[] = {{0, "822"}, {1, nullptr}, {7, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    // Errors add up over the cases, so each case is measured against the count before it.
    const size_t before = errors_shown().size();
    EXPECT_EQ(InsertSubroutineCalls(c.row), 0) << c.row;
    EXPECT_EQ(CountOperations(), 1);
    const auto shown = errors_shown();
    ASSERT_EQ(shown.size(), before + (c.error ? 1 : 0)) << c.row;
    if (c.error) {
      EXPECT_NE(shown.back().title.find(c.error), std::string::npos);
      EXPECT_NE(shown.back().text.find("PROC"), std::string::npos);
    }
  }
}

TEST_F(OperationTechnology, CancelledCallNameAddsNothing) {
  spit(path("part.3"), "Csquare\n2 0 40 2 0 0 0\n0\n0 0 1000 0\n");
  ProgOperation& sub = add(OP_PROC, 2, 100, 1, 3 * 256 + 1);
  sub.params[kCycleCode] = 1;
  program().current = CountOperations();
  answer("EDITSTR_BOX", {}, 2);
  EXPECT_EQ(InsertSubroutineCalls(0), 0);
  EXPECT_EQ(CountOperations(), 1);
}

}  // namespace

namespace {

// Gives the block's limits in X and Y. The sizes follow as differences, 95 - (-5) = 100 and 60 -
// 10 = 50, and the origin is the lower corner, here -5 in X.
int stock_block(double* x0, double* x1, double* y0, double* y1) {
  *x0 = -5, *x1 = 95, *y0 = 10, *y1 = 60;
  return 1;
}

// The picks between two showings of the composition dialog, in the 2D
// mode: the start point (z kept), the stock block from the drawing and the
// point of the rotation just added, which takes it with its name asked
// again.
TEST_F(OperationTechnology, CompositionRequestsTakeTheirPoints) {
  DrawingPicks picks({{12, 34}, {7, 8}});
  // The entry is found by name and passed as an untyped pointer, so the function's signature must
  // match what the caller expects. It is taken out again at the end of the test, so that later
  // tests do not reach it.
  ZorRegisterEntry("Get_2D_Block", reinterpret_cast<void*>(&stock_block));
  settings().start_point[2] = 9;
  // Consumes the first pick. Only X and Y come from the drawing, so the 9 set before stays as Z,
  // and all three are written to mode.stg.
  EXPECT_EQ(RunCompositionRequest(5), 1);
  EXPECT_EQ(settings().start_point[0], 12);
  EXPECT_EQ(settings().start_point[1], 34);
  EXPECT_EQ(settings().start_point[2], 9);
  EXPECT_NE(slurp(path("mode.stg")).find("12 34 9"), std::string::npos) << slurp(path("mode.stg"));
  EXPECT_EQ(RunCompositionRequest(9), 1);
  EXPECT_EQ(settings().block_size[0], 100);
  EXPECT_EQ(settings().block_size[1], 50);
  EXPECT_EQ(settings().block_origin[0], -5);
  EXPECT_EQ(settings().block_origin_mode, 0);
  ProgOperation& rot = add(OP_ROT, 0, 100);
  rot.name = "A90";
  composition().command_operation = 0;
  answer("EDITSTR_BOX", {text(1003, "A90 here")});
  // Consumes the second pick for the operation that command_operation names. Once the rotation has
  // its point and name it is forgotten, so the index goes back to -1.
  EXPECT_EQ(RunCompositionRequest(4), 1);
  EXPECT_EQ(program().operations[0].params[kCommandPoint], 7);
  EXPECT_EQ(program().operations[0].params[kCommandPoint + 1], 8);
  EXPECT_EQ(program().operations[0].name, "A90 here");
  EXPECT_EQ(composition().command_operation, -1);
  ZorRegisterEntry("Get_2D_Block", nullptr);
}

}  // namespace
