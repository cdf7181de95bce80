// Built-in functions, PRINT layout, INPUT, files and arrays.
#include <gtest/gtest.h>

#include <fstream>
#include <cstring>
#include <sstream>

#include "script_host.h"

using namespace zsltest;

namespace {

struct FnCase {
  const char* expr;
  const char* printed;  // PRINT output between brackets
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the expression for a
// parameter instead of its raw bytes.
void PrintTo(const FnCase& c, std::ostream* os) { *os << c.expr; }

class Builtin : public ::testing::TestWithParam<FnCase> {};

// The brackets make empty results and outer spaces visible: SPACE$(3) must print as "[   ]" and
// LEFT$("ABC",-1) as "[]". The commas in PRINT join the items without padding.
TEST_P(Builtin, Result) {
  const FnCase& c = GetParam();
  EXPECT_EQ(output_of(std::string("PRINT \"[\", ") + c.expr + ", \"]\"\n"), std::string("[") + c.printed + "]\n") << c.expr;
}

// String positions count from 0, so MID$("ABCDEF",2,3) is "CDE", and a start of -3 acts like 0.
// STR_OVR$ and STR_INS$ fill a gap with spaces when the position lies past the end: "AB"
// overwritten at 3 with "XY" becomes "AB XY". Characters are signed, so ASC(CHR$(192)) is 192 -
// 256 = -64. INT cuts toward zero while FLOOR goes down, so -2.7 and -1.5 both give -2.
INSTANTIATE_TEST_SUITE_P(
    Library, Builtin,
    ::testing::Values(
        FnCase{"CHR$(65)", "A"}, FnCase{"MID$(\"ABCDEF\",2,3)", "CDE"}, FnCase{"MID$(\"ABC\",5,1)", ""},
        FnCase{"MID$(\"ABC\",-3,2)", "AB"}, FnCase{"STR_OVR$(\"ABCDE\",1,\"XY\")", "AXYDE"},
        FnCase{"STR_OVR$(\"AB\",3,\"XY\")", "AB XY"}, FnCase{"STR_INS$(\"AB\",4,\"X\")", "AB  X"},
        FnCase{"STR_INS$(\"ABC\",1,\"-\")", "A-BC"}, FnCase{"ROUND(-2.5)", "-2"}, FnCase{"INT(-2.7)", "-2"},
        FnCase{"ABS(-3)", "3"}, FnCase{"ABS(-2.5)", "2.5"}, FnCase{"ASC(\"A\")", "65"}, FnCase{"ASC(NULL$)", "0"},
        FnCase{"ASC(CHR$(192))", "-64"}, FnCase{"LEN(CHR$(255))", "1"}, FnCase{"ASC(CHR$(255))", "-1"},
        FnCase{"HEX$(255)", "ff"}, FnCase{"OCT$(8)", "10"}, FnCase{"LEFT$(\"ABC\",2)", "AB"},
        FnCase{"RIGHT$(\"ABC\",2)", "BC"}, FnCase{"RIGHT$(\"ABC\",9)", "ABC"}, FnCase{"LEFT$(\"ABC\",-1)", ""},
        FnCase{"LCASE$(\"AbC\")", "abc"}, FnCase{"UCASE$(\"aBc\")", "ABC"}, FnCase{"LEN(NULL$)", "0"},
        FnCase{"SPACE$(3)", "   "}, FnCase{"STRING$(3,\"xy\")", "xxx"}, FnCase{"STRING$(2,66)", "BB"},
        FnCase{"STR$(12)", "12"}, FnCase{"STR$(2.5)", "2.5"}, FnCase{"STR_FP$(2.5,3)", "2.5"},
        FnCase{"STR_FP$(2,2)", "2."}, FnCase{"STR_NZ$(0.25,2)", ".25"}, FnCase{"STR_NZ$(-0.25,2)", "-0.25"},
        FnCase{"VAL(\"12.5abc\")", "12.5"}, FnCase{"VAL(NULL$)", "0"}, FnCase{"SGN(-4.0)", "-1"},
        FnCase{"MAX(1, 2.5)", "2.5"}, FnCase{"MIN(3, 2.5)", "2.5"}, FnCase{"MAX(2, 1)", "2"},
        FnCase{"SQRT(16)", "4"}, FnCase{"RADGRAD(PI)", "180"}, FnCase{"GRADRAD(180)", "3.14159"},
        FnCase{"FLOOR(-1.5)", "-2"}, FnCase{"CEIL(1.2)", "2"}, FnCase{"ATAN2(1, 1) * 4", "3.14159"},
        FnCase{"HYPOT(3, 4)", "5"}, FnCase{"LG(1000)", "3"}, FnCase{"LN(EXP(2))", "2"},
        FnCase{"REAL(3) / 2", "1.5"}, FnCase{"Mid$(\"abc\", 1, 1)", "b"}, FnCase{"NULL@", "<NULL>"}));

class BuiltinError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(BuiltinError, Code) { expect_single_error(GetParam()); }

// A wrong argument type gives 111, a value outside a function's domain mostly 312, and a wrong
// number of arguments 100. PI / 2 in floating point is not exactly the pole of the tangent, yet
// TAN must report 312 there instead of returning a huge number.
INSTANTIATE_TEST_SUITE_P(
    Library, BuiltinError,
    ::testing::Values(ErrorCase{"X = SQRT(-1)\n", 300}, ErrorCase{"X = ACOS(2)\n", 312}, ErrorCase{"X = LN(0)\n", 312},
                      ErrorCase{"X$ = MID$(\"ABC\", 0, 0)\n", 312}, ErrorCase{"X = LEN(5)\n", 111},
                      ErrorCase{"X$ = CHR$(1.5)\n", 111}, ErrorCase{"X$ = STR_INS$(\"A\", -1, \"B\")\n", 310},
                      ErrorCase{"X# = ETYPE(NULL@)\n", 311}, ErrorCase{"X# = EOF(3)\n", 606},
                      ErrorCase{"X = TAN(PI / 2)\n", 312}, ErrorCase{"X = ABS(1, 2)\n", 100}));

// A semicolon moves to the next column of eight: "AB" is followed by six spaces, and 0.1 by five.
// A comma adds nothing, and at the end of a statement it keeps the line open for the next PRINT.
TEST(Print, LayoutOfItems) {
  EXPECT_EQ(output_of("PRINT \"AB\"; \"C\"\n"), "AB      C\n");
  EXPECT_EQ(output_of("PRINT \"A\",\nPRINT \"B\"\nPRINT \"C\"\n"), "AB\nC\n");
  EXPECT_EQ(output_of("PRINT 0.1; 2; \"x\"\n"), "0.1     2       x\n");
}

TEST(Print, RowsAndColumnsAndAFullScreen) {
  // Static so that the captureless callback below can reach it, and cleared for repeated runs of
  // the test.
  static std::vector<std::string> calls;
  calls.clear();
  ScriptHost h;
  h.prepare = [] {
    ZSL_SetPrintString([](int row, int col, const char* text) -> int {
      calls.push_back(std::to_string(row) + "," + std::to_string(col) + ":" + text);
      return std::string(text) == "full";
    });
  };
  // The text starts at row 2, column 2. After "a" the trailing comma keeps row 2 and "bc" goes to
  // column 3; "full" then lands on row 3. The callback answers 1 for it, meaning the screen is
  // full, so "d" starts again at 2,2.
  h.run("PRINT \"a\",\nPRINT \"bc\"\nPRINT \"full\"\nPRINT \"d\"\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"2,2:a", "2,3:bc", "3,2:full", "2,2:d"}));
}

TEST(Input, FromTheUserAndFromFiles) {
  ScriptHost h;
  h.prepare = [] {
    ZSL_SetStringEditor([](const char* prompt, char* answer) -> int {
      // The first two words go to N# and X, and the string variable at the end takes the whole
      // rest of the line, spaces included.
      std::strcpy(answer, std::string(prompt) == "Size?" ? "7 2.5 rest of it" : "");
      return 1;
    });
  };
  RunResult r = h.run("INPUT \"Size?\", N#, X, S$\nPRINT N#; X; S$\n");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.out, "7       2.5     rest of it\n");
  // An answer of 0 from the editor ends the run quietly: nothing more is printed and no error is
  // reported.
  h.prepare = [] { ZSL_SetStringEditor([](const char*, char*) -> int { return 0; }); };
  r = h.run("INPUT \"Size?\", N#\nPRINT \"not reached\"\n");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.out, "");
  h.prepare = nullptr;
  // The editor stays installed across runs, so it is removed before the file part of the test.
  ZSL_SetStringEditor(nullptr);

  const std::string data = h.write("in.txt", "0x10 010\n1.5\n");
  // Integers follow the C prefixes, so 0x10 reads as 16 and 010 as 8. The third INPUT finds no
  // line left, which is no error but leaves EOF at 1. Asking one line for more values than it
  // holds is an error, as the 607 below shows.
  r = h.run("OPEN \"" + data + "\" FOR INPUT AS F#\nINPUT F#, A#, B#\nINPUT F#, X\nINPUT F#, Y\nPRINT A#; B#; X; EOF(F#)\nCLOSE F#\n");
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0].text);
  EXPECT_EQ(r.out, "16      8       1.5     1\n");
  EXPECT_EQ(h.run("OPEN \"" + data + "\" FOR INPUT AS F#\nINPUT F#, A#, B#, C#\n").code(), 607);
}

// Reads in binary so that the bytes compare exactly as written; a file that cannot be opened gives
// an empty string.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Files, WriteAndWriteUsing) {
  ScriptHost h;
  const std::string out = (h.dir() / "out.txt").string();
  // WRITE puts one space between items and ends the line only when told to with NL$. In the USING
  // format %5.2f pads 3.0 to " 3.00", and %c takes just the first character of "Zed".
  RunResult r = h.run("OPEN \"" + out + "\" FOR OUTPUT AS F#\nWRITE F#, 1, 2.5, \"X\"\nWRITE F#, NL$\n" +
                      "WRITE F# USING \"%d%% of %5.2f is %s|%c\", 50, 3.0, \"half\", \"Zed\"\nCLOSE F#\n");
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0].text);
  EXPECT_EQ(read_file(out), "1 2.5 X\n50% of  3.00 is half|Z");
  // 610 is a value that does not match its conversion, while 609 is a format that is refused as
  // such. %n and %*d are among these because they would take arguments that the statement does not
  // supply in that form.
  struct Case {
    const char* stmt;
    int code;
  } cases[] = {{"WRITE F# USING \"%d\", 2.5", 610}, {"WRITE F# USING 5, 1", 608}, {"WRITE F# USING \"\", 1", 609},
               {"WRITE F# USING \"%n\", 1", 609},   {"WRITE F# USING \"%*d\", 1", 609}, {"WRITE F# USING NULL$", 311},
               {"WRITE F#, NULL@", 308},            {"WRITE F#", 100}};
  for (const Case& c : cases)
    EXPECT_EQ(h.run("OPEN \"" + out + "\" FOR OUTPUT AS F#\n" + c.stmt + "\n").code(), c.code) << c.stmt;
}

// An OUTPUT file takes its new contents whole at the CLOSE, and no
// temporary stays beside it; APPEND keeps what the file held before.
TEST(Files, OutputAndAppendReplaceTheFileWhenClosed) {
  ScriptHost h;
  const std::string out = h.write("kept.txt", "old\n");
  RunResult r = h.run("OPEN \"" + out + "\" FOR APPEND AS F#\nWRITE F#, \"more\"\nCLOSE F#\n");
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0].text);
  EXPECT_EQ(read_file(out), "old\nmore");
  r = h.run("OPEN \"" + out + "\" FOR OUTPUT AS F#\nWRITE F#, \"new\"\nCLOSE F#\nOPEN \"" + out +
            "\" FOR INPUT AS G#\nINPUT G#, A$\nPRINT A$\n");
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0].text);
  EXPECT_EQ(r.out, "new\n");
  EXPECT_EQ(read_file(out), "new");
  // Any file whose name contains kept.txt is counted, so a temporary named after it would raise
  // the count above the one expected.
  int beside = 0;
  for (const auto& e : std::filesystem::directory_iterator(h.dir()))
    if (e.path().filename().string().find("kept.txt") != std::string::npos) ++beside;
  EXPECT_EQ(beside, 1);
}

TEST(Files, OpenErrorsAndSlotLimit) {
  ScriptHost h;
  const std::string f = (h.dir() / "f.txt").string();
  // The loop runs from 0 to 20 and so asks for 21 files open at once, more than a run may hold.
  std::string script = "DIM F#[20]\nFOR I# = 0 TO 20\nOPEN \"" + f + "\" FOR APPEND AS F#[I#]\nNEXT\n";
  RunResult r = h.run(script);
  EXPECT_EQ(r.code(), 604);
  EXPECT_EQ(h.run("OPEN 5 FOR INPUT AS F#\n").code(), 600);
  EXPECT_EQ(h.run("OPEN \"" + f + "\" AS F#\n").code(), 117);
  EXPECT_EQ(h.run("OPEN \"" + f + "\" FOR TEXT AS F#\n").code(), 602);
  EXPECT_EQ(h.run("OPEN \"" + f + "\" FOR INPUT AS 5\n").code(), 603);
  EXPECT_EQ(h.run("OPEN \"/no/such/dir/x\" FOR INPUT AS F#\n").code(), 605);
  EXPECT_EQ(h.run("CLOSE F#\n").code(), 606);
  // every file the script opened is closed when the run ends, even on an error
  for (int i = 0; i < 3; ++i) EXPECT_EQ(h.run(script).code(), 604);
}

TEST(Arrays, DimGrowCopyAndErrors) {
  // DIM A[0] is enough to declare the array, since writing to index 100 grows it. Elements that
  // were never set read as 0 or as an empty string.
  EXPECT_EQ(output_of("DIM A[0], S$[2]\nA[100] = 5\nS$[1] = \"x\"\nPRINT A[100]; A[99]; S$[1]; LEN(S$[0])\n"),
            "5       0       x       0\n");
  ScriptHost h;
  // In turn: a second DIM of one name, a negative index, an index that is not an integer, and an
  // array that was never declared.
  EXPECT_EQ(h.run("DIM A[3]\nDIM A[4]\n").code(), 113);
  EXPECT_EQ(h.run("DIM A[3]\nA[-1] = 2\n").code(), 310);
  EXPECT_EQ(h.run("DIM A[3]\nA[1.5] = 2\n").code(), 308);
  EXPECT_EQ(h.run("B[1] = 2\n").code(), 112);
}

}  // namespace
