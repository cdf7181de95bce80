// Completion, call tips, indentation, tab conversion and go to line.
#include <gtest/gtest.h>

#include "editing_aids.h"
#include "test_component.h"

using namespace zsledit;

namespace {

// API names come first in list order, then the script's names in order of first appearance.
// PROFILE$ occurs twice but is offered once, "proj" is already there as the API name PROJ, and PR
// equals the prefix.
TEST(EditingAids, CompletionOffersApiNamesThenTheScriptsOwn) {
  ApiWordList api;
  api.parse("PROJ project a curve\nPRINTPOS print at\nLINE a line\n");
  const std::string text = "PRO# = 1\nPROFILE$ = \"a\"\nproj(1)\nPROFILE$ = \"b\"\nPR = 2\nPROBE@ = 0\n";
  EXPECT_EQ(CollectCompletions("PR", api, text),
            (std::vector<std::string>{"PROJ", "PRINTPOS", "PRO#", "PROFILE$", "PROBE@"}));
  // A script name spelled like the prefix is not offered.
  EXPECT_EQ(CollectCompletions("pr", api, "pr = 1\n"), (std::vector<std::string>{"PROJ", "PRINTPOS"}));

  TestComponent t;
  t.buffer.insert(0, text + "PROF");
  // The caret stands right after "PROF", so the prefix is 4 characters long and PROFILE$ alone
  // continues it.
  t.buffer.goto_pos(t.buffer.length());
  CompleteWord(t.sci, api);
  EXPECT_EQ(t.buffer.completion_list(), "PROFILE$");
  EXPECT_EQ(t.buffer.completion_prefix(), 4);
}

TEST(EditingAids, CallTipsForCalledApiFunctions) {
  ApiWordList api;
  api.parse("PROJ PROJ(curve, surface) projects a curve\n");
  const struct {
    const char* line;
    // A tip needs CALL before a known name; letter case and extra blanks do not matter, and a
    // commented call gets none.
    bool shown;
  } cases[] = {{"CALL PROJ(", true}, {"  call  proj (", true}, {"X = PROJ(", false}, {"' CALL PROJ(", false},
               {"CALL OTHER(", false}};
  for (const auto& c : cases) {
    TestComponent t;
    // Switched on before typing, so that the buffer's style requests are answered while the line
    // is entered.
    t.styling = true;
    for (const char* p = c.line; *p; ++p) t.buffer.type(*p);
    ShowCallTip(t.sci, api, t.buffer.caret());
    EXPECT_EQ(t.buffer.call_tip_active(), c.shown) << c.line;
    if (c.shown) {
      // The first word of the API line is the name to look up; the tip is the rest of the line.
      EXPECT_EQ(t.buffer.call_tip(), "PROJ(curve, surface) projects a curve");
    }
  }
}

// The lead is copied as it stands, a tab and two blanks in the first case, not converted to a
// width. Without a previous line, or with one that has no lead, nothing is inserted.
TEST(EditingAids, AutoIndentTakesThePreviousLinesLead) {
  const struct {
    const char* before;  // caret at "|"
    const char* after;
  } cases[] = {{"\t  IF X THEN\n|", "\t  IF X THEN\n\t  |"},
               {"  A\n|PRINT", "  A\n|PRINT"},  // the new line holds more than two characters
               {"|", "|"},
               {"B\n|", "B\n|"}};
  for (const auto& c : cases) {
    TestComponent t;
    std::string s = c.before;
    // The "|" only marks the caret: it is taken out before the text goes in and put back into the
    // result for comparison.
    const long caret = long(s.find('|'));
    s.erase(size_t(caret), 1);
    t.buffer.insert(0, s);
    t.buffer.goto_pos(caret);
    AutoIndent(t.sci);
    std::string got = t.buffer.text();
    got.insert(size_t(t.buffer.caret()), "|");
    EXPECT_EQ(got, c.after) << c.before;
  }
}

TEST(EditingAids, IndentAndUnindentLineBlocks) {
  TestComponent t;
  t.buffer.insert(0, "a\n b\nc\nd\n");
  t.buffer.set_selection(1, 6);  // from inside line 0 to one character into line 2: lines 0 and 1
  IndentLines(t.sci);
  EXPECT_EQ(t.buffer.text(), "\ta\n\t b\nc\nd\n");
  // The selection grows to whole lines: "\ta\n" has 3 characters and "\t b\n" has 4, hence 0 to 7.
  EXPECT_EQ(t.buffer.selection_start(), 0);
  EXPECT_EQ(t.buffer.selection_end(), 7);
  t.buffer.undo();  // one step
  EXPECT_EQ(t.buffer.text(), "a\n b\nc\nd\n");
  // All four lines are selected, but only the second has a lead to lose.
  t.buffer.set_selection(0, 8);
  UnindentLines(t.sci);
  EXPECT_EQ(t.buffer.text(), "a\nb\nc\nd\n");
}

TEST(EditingAids, TabConversion) {
  TabOptions to_tabs{1, true, 4};
  // Eleven blanks are 4 + 4 + 3: two tabs, and three blanks left over.
  EXPECT_EQ(ConvertTabsText(std::string(11, ' ') + "x", to_tabs), "\t\t   x");
  // Groups of four count from the start of the run of blanks, not from the column, so the 8 blanks
  // after "a" give exactly two tabs.
  EXPECT_EQ(ConvertTabsText("a        b", to_tabs), "a\t\tb");
  // Each tab becomes three blanks whatever its column.
  EXPECT_EQ(ConvertTabsText("\ta\t", TabOptions{0, true, 3}), "   a   ");
  EXPECT_EQ(ConvertTabsText("\t", TabOptions{0, true, 0}), "    ");  // a width below 1 is 4
  TestComponent t;
  t.buffer.insert(0, std::string(11, ' ') + "X\n");
  ConvertTabs(t.sci, to_tabs);
  EXPECT_EQ(t.buffer.text(), "\t\t   X\n");
  EXPECT_EQ(t.buffer.tab_width(), 8);
  EXPECT_TRUE(t.buffer.use_tabs());
}

TEST(EditingAids, GoToLineAndContextWord) {
  TestComponent t;
  t.buffer.insert(0, "a\nCALL PROJ(X)\nc\n");
  GoToLine(t.sci, 0);
  EXPECT_EQ(t.buffer.caret(), 0);
  GoToLine(t.sci, 2);
  EXPECT_EQ(t.buffer.caret(), 2);
  // Position 9 is inside PROJ, which covers 7 to 10; the parenthesis is not part of the word.
  t.buffer.goto_pos(9);
  EXPECT_EQ(ContextWord(t.sci), "PROJ");
}

}  // namespace
