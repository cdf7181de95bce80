/*
 * Checks the splitting of single statements against a table, and the reader against a small
 * temporary file. The parser cases need no file, so a failure there points to the splitting alone.
 */
#include "apt_statement.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using post::AptStatement;

struct Case {
  const char* source;
  bool ok;
  const char* word;
  const char* text;
  std::vector<double> numbers;
  std::vector<std::string> words;
};

TEST(AptStatement, SplitsWordTextNumbersAndWords) {
  const Case cases[] = {
      {"GOTO/ 1.5, -2, 3e1", true, "GOTO", "1.5, -2, 3e1", {1.5, -2, 30}, {}},
      {"rapid", true, "RAPID", "", {}, {}},
      {"ARCSLP/XY,CLW,10,0,-1,5,0,5", true, "ARCSLP", "XY,CLW,10,0,-1,5,0,5", {10, 0, -1, 5, 0, 5}, {"XY", "CLW"}},
      {"PARTNO/ part 7", true, "PARTNO", "part 7", {}, {"PART 7"}},
      {"COOLNT/ON", true, "COOLNT", "ON", {}, {"ON"}},
      {"/ 1, 2", false, "", "1, 2", {}, {}},
      {"GO TO/1", false, "GO TO", "1", {}, {}},
  };
  for (const Case& c : cases) {
    AptStatement st;
    EXPECT_EQ(post::ParseAptStatement(c.source, &st), c.ok) << c.source;
    // For a refused source the return value is all that is compared; the other columns of that row
    // are not checked.
    if (!c.ok) continue;
    EXPECT_EQ(st.word, c.word) << c.source;
    EXPECT_EQ(st.text, c.text) << c.source;
    EXPECT_EQ(st.numbers, c.numbers) << c.source;
    EXPECT_EQ(st.words, c.words) << c.source;
  }
}

TEST(AptStatement, ReaderJoinsContinuationsAndSkipsEmptyLines) {
  std::FILE* f = std::tmpfile();
  // Mixes both line ends, a blank line, a continued line and a last line without LF. The expected
  // line numbers 1, 3 and 5 show that blank and continued lines are counted.
  std::fputs("PARTNO/ A\r\n\r\nGOTO/ 1, $\r\n 2, 3\nFINI", f);
  std::rewind(f);
  post::AptReader reader(f);
  std::string text;
  int line = 0;
  ASSERT_TRUE(reader.next(&text, &line));
  EXPECT_EQ(text, "PARTNO/ A");
  EXPECT_EQ(line, 1);
  ASSERT_TRUE(reader.next(&text, &line));
  EXPECT_EQ(text, "GOTO/ 1,  2, 3");
  EXPECT_EQ(line, 3);
  ASSERT_TRUE(reader.next(&text, &line));
  EXPECT_EQ(text, "FINI");
  EXPECT_EQ(line, 5);
  EXPECT_FALSE(reader.next(&text, &line));
  std::fclose(f);
}

}  // namespace
