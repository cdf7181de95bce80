/*
 * Checks how macro variables and cycle files turn into text, moves, constants and settings.
 * FillMacroVariables copies the current settings into a shared table, and ExpandMacroVariables
 * puts that table's values into source text. ReadCycleFile also expands variables, so a test that
 * uses them sets its settings first, fills the table next and reads the file last.
 * ReadCycleFileHeader works the other way round and writes the machine kind and retract distances
 * into the settings.
 */
#include <string>

#include "uvpost/macro_cycles.h"
#include "uvpost/operation_list.h"
#include "operation_values_fixture.h"

namespace {

using namespace uvpost;

class MacroCycles : public OperationValuesTest {
 protected:
  void SetUp() override {
    OperationValuesTest::SetUp();
    // The variable table is shared, so its values are emptied before each test; a test that needs
    // them has to call FillMacroVariables itself.
    for (MacroVariable& v : MacroVariables()) v.value.clear();
  }
  // Each call overwrites the same cycle.5, so a test can read several texts in turn; the returned
  // CycleFile does not carry over anything from the previous text.
  CycleFile read(const std::string& text) {
    spit(path("cycle.5"), text);
    CycleFile c;
    EXPECT_TRUE(ReadCycleFile(path("cycle.5").c_str(), &c));
    return c;
  }
};

TEST_F(MacroCycles, VariablesExpandWithAndWithoutTheirLead) {
  // The slice has to be set before the fill. After "=" the value takes a leading blank in place of
  // the "$", giving "DEPTH= 2.5", while inside braces it has none, giving "{2.5}". Lower-case
  // source comes out in upper case.
  settings().height_slice = 2.5;
  FillMacroVariables();
  const struct {
    const char* source;
    const char* expanded;
  } cases[] = {
      {"DEPTH=$SLICE", "DEPTH= 2.5"},
      {"{$SLICE}", "{2.5}"},
      {"depth=$slice", "DEPTH= 2.5"},
      // No variable of that name: the "$" and what follows stay.
      {"A=$NOPE,B", "A=$NOPE,B"},
      {"$", "$"},
      {"$FMAX/$SLICE", " 0/ 2.5"},
  };
  for (const auto& c : cases) {
    std::string source = c.source;
    EXPECT_EQ(ExpandMacroVariables(source), c.expanded) << c.source;
  }
}

TEST_F(MacroCycles, WorkFeedVariablesFollowTheMachineKind) {
  settings().feed_work = 300, settings().feed_reduced = 120;
  const struct {
    int kind;
    const char* fwrk;
    const char* frdc;
    const char* ffst;
  } cases[] = {{0, "300", "120", "300"}, {1, "120", "120", "300"}, {2, "300", "120", "300"},
               // Punching and cutting keep the last values.
               {3, "300", "120", "300"}, {4, "300", "120", "300"}};
  for (const auto& c : cases) {
    // The preset "old" tells a kind that writes the feeds from one that skips them.
    for (MacroVariable& v : MacroVariables()) v.value = "old";
    if (c.kind < 3) {
      settings().machine_kind = c.kind;
      FillMacroVariables();
      // Entry 9 is the one that depends on the kind: kind 1 gets the reduced feed 120, kinds 0 and
      // 2 the work feed 300.
      EXPECT_EQ(MacroVariables()[9].value, c.fwrk) << c.kind;
      EXPECT_EQ(MacroVariables()[10].value, c.frdc) << c.kind;
      EXPECT_EQ(MacroVariables()[13].value, c.ffst) << c.kind;
    } else {
      settings().machine_kind = c.kind;
      FillMacroVariables();
      EXPECT_EQ(MacroVariables()[9].value, "old") << c.kind;
      EXPECT_EQ(MacroVariables()[10].value, "old") << c.kind;
      EXPECT_EQ(MacroVariables()[13].value, "old") << c.kind;
      // Entry 6 is still written for kinds 3 and 4, so the fill skips the feeds and does not stop
      // altogether.
      EXPECT_EQ(MacroVariables()[6].value, "0") << c.kind;
    }
  }
}

TEST_F(MacroCycles, CycleFileGivesMacroMovesAndConstants) {
  settings().height_slice = 2.5;
  FillMacroVariables();
  // The first CYCLE line gives the cycle text and the second is passed over. The first GOTO
  // becomes a move of code 9 and also the first point, the next GOTO has code 1 and the arc code
  // 3. The carriage return after the remark is dropped.
  CycleFile c = read("REMARK/ pocket\r\nCYCLE/ DEPTH=$SLICE\nCYCLE/ ignored\nGOTO/10,20,5\nGOTO/1,2,3,0,0,1\n"
                     "ARCSLP/XY,CCLW, 1,2,3,4,5,6\nSTEP = 1.5\nN# = 4\nT$ = text  \nBAD = x\n");
  EXPECT_EQ(c.macro, "CYCL4");
  EXPECT_EQ(c.cycle_text, " DEPTH= 2.5");
  EXPECT_EQ(c.first_point, "10,20,5");
  ASSERT_EQ(c.moves.size(), 3u);
  EXPECT_EQ(c.moves[0].code, 9);
  EXPECT_EQ(c.moves[0].v[0], 10);
  EXPECT_EQ(c.moves[0].v[2], 5);
  // The first GOTO gives three numbers, so the remaining values of its move read 0.
  EXPECT_EQ(c.moves[0].v[3], 0);
  EXPECT_EQ(c.moves[1].code, 1);
  EXPECT_EQ(c.moves[1].v[5], 1);
  EXPECT_EQ(c.moves[2].code, 3);
  EXPECT_EQ(c.moves[2].v[5], 6);
  // The remark, the three readable constants, and the cycle line's own
  // "CYCLE/ DEPTH" whose value reads as no number is none.
  ASSERT_EQ(c.constants.size(), 4u);
  EXPECT_EQ(c.constants[0].name, "REMARK$");
  EXPECT_EQ(c.constants[0].text, " pocket");
  EXPECT_EQ(c.constants[1].name, "STEP");
  EXPECT_EQ(c.constants[1].real, 1.5);
  // The name's ending picks the member that is read: "#" the whole number, "$" the text, otherwise
  // the real number. Text keeps its leading blank and loses the trailing ones; "BAD = x" defines
  // nothing.
  EXPECT_EQ(c.constants[2].whole, 4);
  EXPECT_EQ(c.constants[3].text, " text");
  // A keyword line with "=" defines its constant too.
  c = read("GOTO/ 1,2,3\nCYCLE/ LEVEL = 4\n");
  ASSERT_EQ(c.constants.size(), 1u);
  EXPECT_EQ(c.constants[0].name, "CYCLE/ LEVEL");
  EXPECT_EQ(c.constants[0].real, 4);
  // Macro names: after the slash up to a blank; a blank first names none.
  EXPECT_EQ(read("MACRO/DRL2 X\n").macro, "DRL2");
  EXPECT_EQ(read("MACRO/ X\n").macro, "");
  // A long line is read whole.
  EXPECT_EQ(read("CYCLE/ " + std::string(100, 'A') + "B\n").cycle_text, " " + std::string(100, 'A') + "B");
  CycleFile none;
  EXPECT_FALSE(ReadCycleFile(path("missing.5").c_str(), &none));
}

TEST_F(MacroCycles, HeaderSetsKindAndRetractDistances) {
  const struct {
    const char* text;
    int kind_before;
    int kind;
  } modes[] = {{"MODE/LATHE\n", 0, 1}, {"MODE/MILL\n", 1, 0}, {"MODE/EDM\n", 0, 2},
               {"MODE/PUNCH\n", 0, 3}, {"MODE/SAW\n", 2, 2}, {"MODE/ MILL\n", 3, 0}};
  for (const auto& m : modes) {
    // The kind before differs from the expected one, so a change is visible; only SAW, an unknown
    // word, has to leave the 2 alone.
    settings().machine_kind = m.kind_before;
    spit(path("h.1"), m.text);
    ReadCycleFileHeader(path("h.1").c_str());
    EXPECT_EQ(settings().machine_kind, m.kind) << m.text;
  }
  settings().machine_kind = kTurning;
  spit(path("h.1"), "RETRACT/UP, 15\nRETRACT/ RIGHT, 3\nRETRACT/LEFT,4\nRETRACT/DOWN, x\n");
  ReadCycleFileHeader(path("h.1").c_str());
  // UP sets both the safe height and the first lathe height. "DOWN, x" carries no number, so entry
  // 1 reads 0.
  EXPECT_EQ(settings().height_safe, 15);
  EXPECT_EQ(settings().lathe_heights[0], 15);
  EXPECT_EQ(settings().lathe_heights[2], 3);
  EXPECT_EQ(settings().lathe_heights[3], 4);
  EXPECT_EQ(settings().lathe_heights[1], 0);
  EXPECT_EQ(operation_values()[kRadiusSide], 3);
  ReadCycleFileHeader(path("missing.1").c_str());
  // A missing header file leaves the 15 from the previous read in place.
  EXPECT_EQ(settings().height_safe, 15);
}

}  // namespace
