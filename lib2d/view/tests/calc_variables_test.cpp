// The calculator's named variables and their editor dialog.
#include "lib2d/calc_variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/fault_injection.h"
#include "platform/ui_driver.h"

namespace {

// The variable list outlives a single test, so it is emptied on both sides of each one: a failed
// assertion can leave a test early and must not hand its variables to the next.
class CalcVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeCalcVariables();
    plat::ui::reset();
  }
  void TearDown() override {
    FreeCalcVariables();
    plat::ui::reset();
  }
};

TEST_F(CalcVariables, PositionsFollowTheOrderOfAdding) {
  CalcVariable* a = AddCalcVariable("alpha");
  CalcVariable* b = AddCalcVariable("beta");
  // The name ends at the line break, so "gamma" is stored without the rest of the text.
  CalcVariable* c = AddCalcVariable("gamma\nrest of the line");
  ASSERT_TRUE(a && b && c);
  c->value = 7.5;
  EXPECT_STREQ(c->name, "gamma");
  EXPECT_EQ(CountCalcVariables(), 3);
  EXPECT_EQ(GetCalcVariableAt(1), a);
  EXPECT_EQ(GetCalcVariableAt(3), c);
  // Removing position 2 closes the gap: gamma moves from 3 to 2, and position 3 then reads as null
  // with the value 0.0. Positions count from 1, so 0 is out of range too.
  EXPECT_EQ(RemoveCalcVariable(b), 1);
  EXPECT_EQ(GetCalcVariableAt(2), c);
  EXPECT_EQ(GetCalcVariableValueAt(2), 7.5);
  EXPECT_EQ(GetCalcVariableValueAt(3), 0.0);
  EXPECT_EQ(GetCalcVariableAt(3), nullptr);
  EXPECT_EQ(GetCalcVariableAt(0), nullptr);
  EXPECT_EQ(RemoveCalcVariable(c), 1);
  EXPECT_EQ(RemoveCalcVariable(nullptr), 0);
  EXPECT_EQ(CountCalcVariables(), 1);
}

TEST_F(CalcVariables, RemovingTwiceGivesZero) {
  CalcVariable* a = AddCalcVariable("a");
  AddCalcVariable("b");
  ASSERT_EQ(RemoveCalcVariable(a), 1);
  // a is freed: a pointer that no longer names a listed variable.
  CalcVariable stranger{};
  EXPECT_EQ(RemoveCalcVariable(&stranger), 0);
  EXPECT_EQ(CountCalcVariables(), 1);
}

TEST_F(CalcVariables, NamesMatchWhole) {
  AddCalcVariable("radius");
  const struct {
    const char* name;
    int exists;
  } cases[] = {{"radius", 1}, {"rad", 0}, {"radius2", 0}, {"Radius", 0}, {"", 0}, {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(CalcVariableExists(c.name), c.exists) << (c.name ? c.name : "null");
}

TEST_F(CalcVariables, IdentifiersAtTheStartOfAText) {
  CalcVariable* v = AddCalcVariable("$a1");
  char name[32];
  const char* text = "$a1+2";
  // The result points at the first character after the identifier, here the '+'. Failure gives
  // null and leaves an empty name.
  EXPECT_EQ(ScanCalcIdentifier(text, name), text + 3);
  EXPECT_STREQ(name, "$a1");
  EXPECT_EQ(FindCalcVariable(text), v);
  EXPECT_EQ(FindCalcVariable("1a"), nullptr);
  EXPECT_EQ(ScanCalcIdentifier("1a", name), nullptr);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(ScanCalcIdentifier(nullptr, name), nullptr);
  // A long identifier is read whole and kept to 31 characters.
  const std::string longer(40, 'x');
  // The pointer moves past all 40 characters although the buffer of 32 holds 31 and the
  // terminator.
  EXPECT_EQ(ScanCalcIdentifier(longer.c_str(), name), longer.c_str() + 40);
  EXPECT_EQ(std::strlen(name), 31u);
}

TEST_F(CalcVariables, SetAddsOrChanges) {
  EXPECT_EQ(SetCalcVariable("h", 2.5)->value, 2.5);
  EXPECT_EQ(SetCalcVariable("h", 4.0)->value, 4.0);
  EXPECT_EQ(CountCalcVariables(), 1);
  const std::string too_long(35, 'n');
  SetCalcVariable(too_long.c_str(), 1);
  // The 35 characters are compared with a stored name of 30, so the second call adds another
  // variable: 1 + 2 makes 3.
  SetCalcVariable(too_long.c_str(), 2);
  EXPECT_EQ(CountCalcVariables(), 3) << "a name over 30 characters never matches its stored form";
  EXPECT_EQ(std::strlen(GetCalcVariableAt(2)->name), 30u);
  // The name must be a new one, because changing an existing variable would not show that a failed
  // allocation leaves the list as it was.
  plat::fault::Injection no_memory(plat::fault::Point::allocation, 0);
  EXPECT_EQ(SetCalcVariable("new", 1), nullptr);
  EXPECT_EQ(no_memory.injected(), 1);
  EXPECT_EQ(CountCalcVariables(), 3);
}

TEST_F(CalcVariables, TheEditorDialog) {
  char name[50] = "x";
  char value[50] = "1";
  plat::ui::push_dialog({"CALCVAL",
                         {{1350, plat::ui::FieldValue::Kind::Text, "depth"},
                          {1351, plat::ui::FieldValue::Kind::Text, "2*3"}},
                         1});
  EXPECT_EQ(EditCalcVariableText(nullptr, name, value, 1), 1);
  EXPECT_STREQ(name, "depth");
  EXPECT_STREQ(value, "2*3");
  // The last number is the button that closes the dialog. With 2 the typed "other" is dropped and
  // the name keeps "depth".
  plat::ui::push_dialog({"CALCVAL", {{1350, plat::ui::FieldValue::Kind::Text, "other"}}, 2});
  EXPECT_EQ(EditCalcVariableText(nullptr, name, value, 0), 0);
  EXPECT_STREQ(name, "depth");
  EXPECT_TRUE(plat::ui::errors().empty());
}

}  // namespace
