// Find and replace, plain and with regular expressions.
#include <gtest/gtest.h>

#include "find_replace.h"
#include "test_component.h"

using namespace zsledit;

namespace {

// One search from a given caret with the selection it should leave; sel_start of -1 also makes the
// test expect a false result.
struct Case {
  const char* name;
  SearchState state;
  long caret;
  long sel_start, sel_end;  // -1: nothing found
};

TEST(FindReplace, FindsInBothDirections) {
  const std::string text = "alpha beta ALPHA gamma alpha";
  auto make = [](const char* find, bool up, bool regex, bool match_case, bool whole = false) {
    SearchState s;
    s.find_text = find;
    s.up = up;
    s.regex = regex;
    s.match_case = match_case;
    s.whole_word = whole;
    return s;
  };
  // The words start at 0, 6, 11, 17 and 23. With case matched, the search from 12 skips ALPHA in
  // both directions. Upwards from 22 the pattern a\w+ ends on "amma" at 18 to 22, the last match
  // before the caret. A pattern with an unclosed group counts as nothing found.
  const Case cases[] = {
      {"plain down", make("alpha", false, false, true), 12, 23, 28},
      {"plain up", make("alpha", true, false, true), 12, 0, 5},
      {"plain caseless up", make("alpha", true, false, false), 20, 11, 16},
      {"plain whole word", make("alph", false, false, false, true), 0, -1, -1},
      {"regex caseless", make("al+pha", false, true, false), 7, 11, 16},
      {"regex case", make("al+pha", false, true, true), 7, 23, 28},
      {"regex up takes the last", make("a\\w+", true, true, true), 22, 18, 22},
      {"invalid pattern", make("(alpha", false, true, false), 0, -1, -1},
      {"regex none", make("delta", false, true, false), 0, -1, -1},
  };
  for (const Case& c : cases) {
    TestComponent t;
    t.buffer.insert(0, text);
    t.buffer.goto_pos(c.caret);
    // A copy, because FindNext records its result in the state it is given.
    SearchState s = c.state;
    const bool found = FindNext(t.sci, s);
    EXPECT_EQ(found, c.sel_start >= 0) << c.name;
    EXPECT_EQ(s.found, found) << c.name;
    if (found) {
      EXPECT_EQ(t.buffer.selection_start(), c.sel_start) << c.name;
      EXPECT_EQ(t.buffer.selection_end(), c.sel_end) << c.name;
    }
  }
}

// The replacement contains the search text twice, so a pass that searched its own output again
// would not end at two replacements.
TEST(FindReplace, ReplaceAllMakesOnePass) {
  TestComponent t;
  t.buffer.insert(0, "cat cat");
  SearchState s;
  s.find_text = "cat";
  EXPECT_EQ(ReplaceAll(t.sci, s, "catcat"), 2);
  EXPECT_EQ(t.buffer.text(), "catcat catcat");
  t.buffer.undo();  // one step
  EXPECT_EQ(t.buffer.text(), "cat cat");
}

// x* matches the empty string anywhere in "abc", so the search has to step on by itself after each
// match. Both directions are run, each from its own end of the text.
TEST(FindReplace, EmptyMatchesMoveOnAndEnd) {
  for (bool up : {false, true})
    for (const char* with : {"", "-"}) {
      TestComponent t;
      t.buffer.insert(0, "abc");
      t.buffer.goto_pos(up ? 3 : 0);
      SearchState s;
      s.find_text = "x*";
      s.regex = true;
      s.up = up;
      const int n = ReplaceAll(t.sci, s, with);
      EXPECT_GT(n, 0);
      // "abc" has four places for an empty match, 0 to 3, which limits the count even when
      // inserted text makes the buffer longer.
      EXPECT_LE(n, 4) << (up ? "up " : "down ") << with << " -> " << t.buffer.text();
    }
}

TEST(FindReplace, ReplaceNeedsAMatchFirst) {
  TestComponent t;
  t.buffer.insert(0, "one two one");
  SearchState s;
  s.find_text = "one";
  // No search has been made yet, so this call must leave the text alone.
  Replace(t.sci, s, "1");
  EXPECT_EQ(t.buffer.text(), "one two one");
  FindNext(t.sci, s);
  Replace(t.sci, s, "1");
  EXPECT_EQ(t.buffer.text(), "1 two one");
  EXPECT_TRUE(s.found);  // the next match is selected
  // The second "one" moves from 8 to 6, because replacing "one" by "1" shortens the text by two.
  EXPECT_EQ(t.buffer.selection_start(), 6);
}

}  // namespace
