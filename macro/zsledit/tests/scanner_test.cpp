// The script scanner, styling and folding.
#include <gtest/gtest.h>

#include "script_scanner.h"
#include "styling.h"
#include "test_component.h"

using namespace zsledit;

namespace {

// Writes the tokens as "style:text " in one line, with "|" for a line feed, so that a case can be
// compared as a single string.
std::string scan(std::string_view text) {
  ScriptScanner s;
  s.set_range(text);
  std::string out;
  for (int k = s.next(); k != kEnd; k = s.next()) {
    std::string t(s.token());
    for (char& c : t)
      if (c == '\n') c = '|';
    // Adding 32 for the error mark makes an unmatched ")" 43 and an unclosed string 42.
    out += std::to_string(k + (s.take_error() ? kErrorStyle : 0)) + ":" + t + " ";
  }
  return out;
}

// Shows how length and rule order decide. FORMAT is a name although FOR matches its start, and "10
// " is a label including its space, while the digits in "X = 10" come out singly. In ")(" the
// first token alone is marked, since the depth returns to 0. The two bytes of a non-ASCII letter
// become two kOther tokens.
TEST(ScriptScanner, TokensByLongestMatch) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"FORMAT REMARK", "7:FORMAT 12:  7:REMARK "},
      {"10 PRINT A#", "14:10  1:PRINT 12:  4:A# "},
      {"X = 10", "7:X 12:  2:= 12:  16:1 16:0 "},
      {"PRINT$ print", "6:PRINT$ 12:  1:print "},
      {"  #include <a>\nX", "15:  # 15:include <a> 15:| 7:X "},
      {"a # b", "7:a 12:  16:# 12:  7:b "},
      {"REM x\nY", "3:REM x 13:| 7:Y "},
      {"REM\nnext line\nZ", "3:REM|next line 13:| 7:Z "},
      {"EXIT \tFOR", "1:EXIT \tFOR "},
      {"END  IF ENDIFX ENDFUNCTION", "1:END  IF 12:  7:ENDIFX 12:  1:ENDFUNCTION "},
      {"FOR INPUT AS F#", "1:FOR INPUT 12:  1:AS 12:  4:F# "},
      {"CHR$(65) <= <> AND ANDY", "9:CHR$ 11:( 16:6 16:5 11:) 12:  2:<= 12:  2:<> 12:  2:AND 12:  7:ANDY "},
      {"' note\n", "3:' note 13:| "},
      {"h@ s$", "5:h@ 12:  6:s$ "},
      {")(", "43:) 11:( "},
      {"\"ab\" \"cd\n", "10:\"ab\" 12:  42:\"cd| "},
      {"Ж", "16:\xD0 16:\x96 "},
  };
  for (const auto& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << c.text;
}

TEST(ScriptScanner, DirectiveConditionCarriesOverRanges) {
  ScriptScanner s;
  // The range ends without a line feed, so the directive is still open when the next one is set;
  // "rest" then belongs to it, and X is a name again after the line feed.
  s.set_range("#define");
  EXPECT_EQ(s.next(), kDirective);
  EXPECT_EQ(s.next(), kDirective);
  EXPECT_EQ(s.next(), kEnd);
  EXPECT_TRUE(s.in_directive());
  s.set_range("rest\nX");
  EXPECT_EQ(s.next(), kDirective);
  EXPECT_EQ(s.next(), kDirective);
  EXPECT_EQ(s.next(), kName);
}

TEST(Styling, FunctionBlocksFold) {
  TestComponent t;
  ApiWordList api;
  ScriptScanner scanner;
  t.buffer.insert(0, "FUNCTION F#(X#)\nF# = X#\nPRINT 1\nENDFUNCTION\nPRINT 2\n");
  UpdateFolding(t.sci, scanner, api, 0, t.buffer.length());
  const int base = utils::kFoldLevelBase;
  EXPECT_EQ(t.buffer.fold_level(0), base | utils::kFoldLevelHeaderFlag);
  EXPECT_EQ(t.buffer.fold_level(1), base + 1);
  EXPECT_EQ(t.buffer.fold_level(2), base + 1);
  // ENDFUNCTION keeps the inner level, because the drop takes effect on the following line.
  EXPECT_EQ(t.buffer.fold_level(3), base + 1);
  EXPECT_EQ(t.buffer.fold_level(4), base);
  EXPECT_EQ(t.buffer.style_at(0), kKeyword);
  EXPECT_EQ(t.buffer.style_at(9), kIntegerName);
}

TEST(Styling, LoopKeywordsAndPairs) {
  TestComponent t;
  ApiWordList api;
  // The list has the name in capitals and the script in small letters, so this also covers the
  // lookup without regard to case.
  api.parse("DRAWLINE draws a line\n");
  ScriptScanner scanner;
  t.buffer.insert(0, "OPEN \"a\" FOR INPUT AS F#\nEXIT FOR\nfor I# = 1 TO 2\nCALL drawline(1)\nNEXT\nX = (1))\n");
  UpdateFolding(t.sci, scanner, api, 0, t.buffer.length());
  const int base = utils::kFoldLevelBase;
  EXPECT_EQ(t.buffer.fold_level(0), base);
  EXPECT_EQ(t.buffer.fold_level(1), base);
  EXPECT_EQ(t.buffer.fold_level(2), base | utils::kFoldLevelHeaderFlag);
  EXPECT_EQ(t.buffer.fold_level(3), base + 1);
  EXPECT_EQ(t.buffer.fold_level(5), base);
  const long call = long(t.buffer.text().find("drawline"));
  EXPECT_EQ(t.buffer.style_at(call), kBuiltin);
  // In "(1))" the first ")" closes the pair and the last one is extra, so only the last gets the
  // error style.
  const long bad = long(t.buffer.text().rfind(')'));
  EXPECT_EQ(t.buffer.style_at(bad), kParenthesis + kErrorStyle);
  EXPECT_EQ(t.buffer.style_at(bad - 1), kParenthesis);
}

TEST(Styling, RangesFollowTheComponentsRequests) {
  TestComponent t;
  t.styling = true;  // the editor's handler styles what the component asks for
  // Typing one character at a time restyles each unfinished line from its start, so levels must
  // come out right from many short ranges and not add up twice.
  for (char c : std::string("SUB S()\n  PRINT 1\nENDSUB\n")) t.buffer.type(c);
  EXPECT_EQ(t.buffer.end_styled(), t.buffer.length());
  EXPECT_EQ(t.buffer.fold_level(0), utils::kFoldLevelBase | utils::kFoldLevelHeaderFlag);
  EXPECT_EQ(t.buffer.fold_level(1), utils::kFoldLevelBase + 1);
  EXPECT_EQ(t.buffer.fold_level(3), utils::kFoldLevelBase);
}

TEST(ApiWords, ReadsNamesAndDescriptions) {
  ApiWordList api;
  api.parse("LINE(x1, y1, x2, y2) a line\r\nPOINT\nthe description of POINT\n  ARC  an arc\nLAST");
  // LAST has no description on its line or after it and is not listed, which leaves three entries.
  // POINT takes the next line as its description.
  ASSERT_EQ(api.entries().size(), 3u);
  // The name runs to the first blank, even inside an argument list, so the description starts at
  // "y1".
  EXPECT_EQ(api.entries()[0].name, "LINE(x1,");
  EXPECT_EQ(api.entries()[0].description, "y1, x2, y2) a line");
  EXPECT_EQ(api.entries()[1].description, "the description of POINT");
  EXPECT_NE(api.find("arc"), nullptr);
  // With the second argument true the lookup respects case, and "arc" no longer finds ARC.
  EXPECT_EQ(api.find("arc", true), nullptr);
  api.load("");
  EXPECT_TRUE(api.entries().empty());
  api.load("no-such-file.api");
  EXPECT_TRUE(api.entries().empty());
}

}  // namespace
