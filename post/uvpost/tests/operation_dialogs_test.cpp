/*
 * Runs the dialogs that edit one operation's corrections, drilling cycle or command, with answers
 * queued in the order in which the dialogs consume them. The dialogs work on variables passed by
 * pointer, and some also write to the shared operation values, which the fixture restores after
 * each test. A refused field shows an error and keeps the dialog open, so such a case queues a
 * second answer. Closing with button 2 must leave the caller's variables as they were.
 */
#include <functional>
#include <string>

#include "dialog_answers.h"
#include "shown_errors.h"
#include "uvpost/operation_dialogs.h"
#include "uvpost/operation_list.h"
#include "operation_values_fixture.h"

namespace {

using namespace uvpost;
using namespace uvpost_test;

class OperationDialogs : public OperationValuesTest {};

TEST_F(OperationDialogs, RegisterOutsideItsRangeKeepsTheDialogOnTheField) {
  // Numbers outside the range are clamped and reported: 2000 becomes 1000 with message 767, and -4
  // becomes 0 with 766. A text that is no number gives 763 and has nothing to clamp to, so the
  // second answer types 5.
  const struct {
    const char* typed;
    int stored;
    const char* message;
  } cases[] = {{"2000", 1000, "767"}, {"-4", 0, "766"}, {"abc", 5, "763"}, {"17", 17, nullptr}};
  for (const auto& c : cases) {
    // Clears what the previous case showed, because the checks below look at the first error and
    // expect none for 17.
    plat::ui::reset();
    int reg = 5, side = 2;
    answer("CORRECTR", {text(1124, c.typed), check(1121, 1)});
    // OK again on the clamped value (a text that is no number is typed over).
    if (c.message) answer("CORRECTR", std::string(c.typed) == "abc" ? std::vector{text(1124, "5")} : std::vector<FieldValue>{});
    EXPECT_EQ(RadiusCorrectionDialog(nullptr, &reg, &side), 1) << c.typed;
    EXPECT_EQ(reg, c.stored) << c.typed;
    EXPECT_EQ(side, 0) << c.typed;
    if (c.message) {
      EXPECT_NE(errors_shown().at(0).title.find(c.message), std::string::npos) << c.typed;
    } else {
      EXPECT_TRUE(errors_shown().empty());
    }
  }
  int reg = 3, mode = 1;
  // Button 2 discards both the typed 9 and the changed mode.
  answer("CORRECTL", {text(1128, "9"), check(1127, 1)}, 2);
  EXPECT_EQ(LengthCorrectionDialog(nullptr, &reg, &mode), 0);
  EXPECT_EQ(reg, 3);
  EXPECT_EQ(mode, 1);
}

TEST_F(OperationDialogs, CombinedCorrectionsByMode) {
  int rr = 5, lr = 6, rs = 2, lm = 2;
  // The 2000 is refused and clamped to 1000 in the field. The second answer only sets the mode and
  // so confirms the 1000. In this call the radius register keeps its 5.
  answer("CORRECT", {text(1128, "2000")});
  answer("CORRECT", {check(1125, 1)});
  EXPECT_EQ(CorrectionDialog(nullptr, 2, &rr, &lr, &rs, &lm), 1);
  EXPECT_EQ(lr, 1000);
  EXPECT_EQ(lm, 0);
  EXPECT_EQ(rr, 5);
  // Three fields change, but button 2 closes the dialog: the values stay as the confirmed call
  // before left them, with lm at 0 rather than its initial 2.
  answer("CORRECT", {check(1121, 1), check(1126, 1), text(1124, "8")}, 2);
  EXPECT_EQ(CorrectionDialog(nullptr, 2, &rr, &lr, &rs, &lm), 0);
  EXPECT_EQ(rs, 2);
  EXPECT_EQ(lm, 0);
  EXPECT_EQ(rr, 5);
}

TEST_F(OperationDialogs, DrillChoiceStoresTheCycle) {
  const struct {
    int index;
    int level_button;  // 1247 or 1248
    double code, first_value, level;
    bool asks_values;
  } cases[] = {{3, 1247, 83, -1000001.0, 98, false}, {0, 1248, 1, 7, 99, false}, {10, 1247, 2, 0, 98, true}};
  for (const auto& c : cases) {
    int index = 0, level = 98;
    // The cycle buttons are numbered from 1101 in index order, so index 3 is button 1104. Button
    // 1247 stands for level 98 and 1248 for 99.
    answer("DRILL", {check(1101 + c.index, 1), check(c.level_button, 1)});
    EXPECT_EQ(DrillCycleDialog(nullptr, &index, &level), 1);
    EXPECT_EQ(index, c.index);
    ParamBlock block{};
    // The preset 7 shows what StoreDrillChoice does to the first cycle value: index 0 leaves it,
    // index 3 replaces it with -1000001 and index 10 clears it to 0. Index 10 is also the one case
    // here that returns true, to ask for values.
    block[kCycleValues] = 7;
    EXPECT_EQ(StoreDrillChoice(block.data(), index, level), c.asks_values);
    EXPECT_EQ(block[kCycleCode], c.code) << c.index;
    EXPECT_EQ(block[kCycleValues], c.first_value) << c.index;
    EXPECT_EQ(block[34], c.level) << c.index;
  }
  // The entry for calls at picked points starts a missing cycle at 1.
  int index = 0, level = 98;
  answer("DRILL", {});
  EXPECT_EQ(DrillCycleDialogForCalls(nullptr, &index, &level), 1);
  EXPECT_EQ(index, 1);
}

TEST_F(OperationDialogs, UserCycleValuesAreReadInOrder) {
  int number = 2;
  double values[8] = {};
  // The number 1 is refused with message 766 and the dialog stays open. The 4 typed with it stays
  // in its field, so the second answer needs to add only the 8, and both arrive in values.
  answer("DCICLE", {text(1108, "1"), text(1109, "4")});
  answer("DCICLE", {text(1117, "8")});
  EXPECT_EQ(CycleValuesDialog(nullptr, &number, values), 1);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(values[0], 4);
  EXPECT_EQ(values[7], 8);
  EXPECT_NE(errors_shown().at(0).title.find("766"), std::string::npos);
}

TEST_F(OperationDialogs, LatheDrillKeepsTheStandardCycle) {
  int flag = 0, code = -1;
  double slice = 1, values[8] = {};
  answer("DRILL1", {});
  EXPECT_EQ(LatheDrillDialog(nullptr, &flag, &slice, &code, values), 1);
  EXPECT_EQ(code, -1);
  // With 1223 cleared, the number typed in 1108 becomes the code; the untouched dialog before left
  // it at -1.
  answer("DRILL1", {check(1223, 0), text(1108, "12")});
  EXPECT_EQ(LatheDrillDialog(nullptr, &flag, &slice, &code, values), 1);
  EXPECT_EQ(code, 12);
}

TEST_F(OperationDialogs, DrillParametersWriteBackIndexAndLevel) {
  int index = 0, level = 98;
  // Button 1105 is 1101 + 4, hence index 4. Confirming also puts the tool into the operation
  // values and writes mode.stg.
  answer("DRILLPARAMS", {text(3143, "rapid"), text(3078, "4"), check(1105, 1), check(1248, 1)});
  EXPECT_EQ(DrillParamsDialog(nullptr, 1, &index, &level), 1);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(level, 99);
  EXPECT_EQ(operation_values()[kToolNumber], 4);
  EXPECT_TRUE(std::filesystem::exists(path("mode.stg")));
}

TEST_F(OperationDialogs, CommandDialogEditsTheKindsFields) {
  CommandValues v;
  v.kind = 1;
  answer("TCOM", {text(1259, "90"), text(1262, "3"), text(3079, "5")});
  EXPECT_EQ(CommandDialog(nullptr, &v, true), 1);
  EXPECT_EQ(v.a, 90);
  EXPECT_EQ(v.number, 3);
  // The command point does not travel in CommandValues: the dialog puts it into the shared
  // operation values.
  EXPECT_EQ(operation_values()[kCommandPoint], 5);
  // A refused number keeps the dialog open; Cancel then keeps the values.
  answer("TCOM", {text(1262, "20000")});
  answer("TCOM", {}, 2);
  EXPECT_EQ(CommandDialog(nullptr, &v, true), 0);
  EXPECT_EQ(v.number, 3);
  const double from[3] = {1, 2, 3};
  CommandValues n;
  n.kind = 3;
  answer("TCOM", {text(1263, "COOLNT/ON")});
  EXPECT_EQ(NewCommandDialog(nullptr, &n, from), 1);
  EXPECT_EQ(n.text, "COOLNT/ON");
  // Closing with 1273 returns 2 instead of 1, and button 1265 turns the kind from 3 to 2. The
  // point passed in "from" lands in the operation values from kCommandPoint on, so its third
  // coordinate 3 is found at kCommandPoint + 2.
  answer("TCOM", {check(1265, 1)}, 1273);
  EXPECT_EQ(NewCommandDialog(nullptr, &n, from), 2);
  EXPECT_EQ(n.kind, 2);
  EXPECT_EQ(operation_values()[kCommandPoint + 2], 3);
  EXPECT_EQ(InclusionFilterMessage(6), 776);
  EXPECT_EQ(InclusionFilterMessage(3), 751);
}

}  // namespace

namespace {

using namespace uvpost;
using namespace uvpost_test;

// Controls that the enabling rules switch off cannot be reached by a person:
// the driver refuses an answer for them.
TEST_F(OperationDialogs, DisabledControlsCannotBeAnswered) {
  // Each case pairs a control with a way of opening its dialog in a state where that control is
  // off. The lambdas keep the edited variables local, so they live exactly as long as the call
  // that receives their addresses.
  const struct {
    const char* dialog;
    FieldValue field;
    std::function<int()> open;
  } cases[] = {
      {"TCOM", check(1267, 1), [] { CommandValues v; v.kind = 1; return CommandDialog(nullptr, &v, true); }},
      {"TCOM", text(1263, "X"), [] { CommandValues v; v.kind = 1; return CommandDialog(nullptr, &v, false); }},
      {"CORRECT", text(1124, "3"), [] { int a = 0, b = 0, c = 0, d = 0; return CorrectionDialog(nullptr, 1, &a, &b, &c, &d); }},
      {"DRILL", check(1101, 1), [] { int i = 0, l = 98; return DrillCycleDialogForCalls(nullptr, &i, &l); }},
  };
  for (const auto& c : cases) {
    plat::ui::reset();
    answer(c.dialog, {c.field});
    EXPECT_THROW(c.open(), plat::ui::AnswerMismatch) << c.dialog << " " << c.field.id;
  }
}

}  // namespace
