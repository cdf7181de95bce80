// Statements and control flow: IF forms, loops, EXIT, GOTO, ON, CONST,
// RANDOMIZE, SHELL, and the structure errors found while loading.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/crt_random.h"
#include "script_host.h"

using namespace zsltest;

namespace {

struct FlowCase {
  const char* name;
  const char* script;
  const char* printed;
};

// Shows the case's short name in GoogleTest output, since the scripts are too long to identify a
// case by.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class Flow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(Flow, PrintsExpectedLines) { EXPECT_EQ(output_of(GetParam().script), GetParam().printed) << GetParam().name; }

// A finished FOR leaves its counter one step past the limit, so K# is 3 after 1 TO 2, while EXIT
// FOR and GOTO leave it where it was. ON K# GOTO only picks the entry point: with K# = 2 the lines
// at 20 and 30 both run. The GOSUB case never executes its GOSUB, because that statement loads but
// gives error 201 when it is reached.
INSTANTIATE_TEST_SUITE_P(
    Statements, Flow,
    ::testing::Values(
        FlowCase{"block if else", "X# = 2\nIF X# > 1 THEN\nPRINT \"big\"\nELSE\nPRINT \"small\"\nENDIF\nPRINT \"end\"\n",
                 "big\nend\n"},
        FlowCase{"elseif chain", "X# = 2\nIF X# = 1 THEN\nPRINT 1\nELSEIF X# = 2 THEN\nPRINT 2\nELSE IF X# = 3 THEN\nPRINT 3\nELSE\nPRINT 4\nEND IF\n",
                 "2\n"},
        FlowCase{"else branch", "X# = 9\nIF X# = 1 THEN\nPRINT 1\nELSEIF X# = 2 THEN\nPRINT 2\nELSE\nPRINT 4\nENDIF\n", "4\n"},
        FlowCase{"nested if", "A# = 1\nB# = 0\nIF A# THEN\nIF B# THEN\nPRINT \"ab\"\nELSE\nPRINT \"a\"\nENDIF\nELSE\nPRINT \"none\"\nENDIF\n",
                 "a\n"},
        FlowCase{"single-line if with else line", "IF 0 THEN PRINT \"yes\"\nELSE PRINT \"no\"\nIF 1 THEN PRINT \"yes\"\nELSE PRINT \"no\"\n",
                 "no\nyes\n"},
        FlowCase{"condition over lines", "A# = 1\nIF A# = 1 AND\n A# < 5 THEN PRINT \"ok\"\n", "ok\n"},
        FlowCase{"if case-insensitive", "if 1 then print \"x\"\n", "x\n"},
        FlowCase{"then label", "A# = 1\nIF A# THEN 100\nPRINT \"skipped\"\n100 PRINT \"jumped\"\n", "jumped\n"},
        FlowCase{"for", "FOR I# = 1 TO 3\nPRINT I#\nNEXT I#\n", "1\n2\n3\n"},
        FlowCase{"for down", "FOR I# = 5 TO 1 STEP -2\nPRINT I#\nNEXT\n", "5\n3\n1\n"},
        FlowCase{"for skipped", "FOR I# = 5 TO 1\nPRINT I#\nNEXT\nPRINT \"after\"\n", "after\n"},
        FlowCase{"for real", "FOR X = 0.5 TO 1.5 STEP 0.5\nPRINT X\nNEXT\n", "0.5\n1\n1.5\n"},
        FlowCase{"for const limit", "CONST N# = 2\nFOR I# = 1 TO N#\nPRINT I#\nNEXT\n", "1\n2\n"},
        FlowCase{"while", "I# = 0\nWHILE I# < 3\nI# = I# + 1\nPRINT I#\nWEND\n", "1\n2\n3\n"},
        FlowCase{"do until at loop runs once", "DO\nPRINT \"once\"\nLOOP UNTIL 1\n", "once\n"},
        FlowCase{"do while false runs nothing", "DO WHILE 0\nPRINT \"never\"\nLOOP\nPRINT \"after\"\n", "after\n"},
        FlowCase{"do while counts", "I# = 0\nDO WHILE I# < 2\nI# = I# + 1\nLOOP\nPRINT I#\n", "2\n"},
        FlowCase{"exit for", "FOR I# = 1 TO 10\nIF I# = 3 THEN EXIT FOR\nNEXT\nPRINT I#\n", "3\n"},
        FlowCase{"exit do", "I# = 0\nDO\nI# = I# + 1\nIF I# = 4 THEN EXIT DO\nLOOP\nPRINT I#\n", "4\n"},
        FlowCase{"goto out of nested loops", "FOR I# = 1 TO 3\nFOR J# = 1 TO 3\nIF J# = 2 THEN GOTO 10\nNEXT\nNEXT\n10 PRINT I#; J#\nFOR K# = 1 TO 2\nNEXT\nPRINT K#\n",
                 "1       2\n3\n"},
        FlowCase{"label on its own line", "GOTO 5\nPRINT \"no\"\n5\nPRINT \"yes\"\n", "yes\n"},
        FlowCase{"on goto", "K# = 2\nON K# GOTO 10, 20, 30\n10 PRINT 10\n20 PRINT 20\n30 PRINT 30\n", "20\n30\n"},
        FlowCase{"const in loop", "FOR I# = 1 TO 2\nCONST C# = I# * 10\nPRINT C#\nNEXT\n", "10\n20\n"},
        FlowCase{"rem and comments", "REM nothing here\nPRINT 1 ' comment\n' whole line\nPRINT 2\n", "1\n2\n"},
        FlowCase{"end stops", "PRINT 1\nEND\nPRINT 2\n", "1\n"},
        FlowCase{"gosub loads", "IF 0 THEN GOSUB 10\nPRINT \"ok\"\n10 PRINT \"x\"\n", "ok\nx\n"},
        // Found by fuzzing: an element read beyond its array grows the array,
        // which moved its elements under the read.
        FlowCase{"element read beyond the array", "DIM A#[2]\nA#[1] = 7\nB# = A#[100000] + A#[1]\nPRINT B#\n", "7\n"}));

class StructureError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(StructureError, ReportsCode) { expect_single_error(GetParam()); }

// ON counts its labels from 1, so with three labels both 0 and 4 are out of range. An integer
// counter does not accept the real limit 2.0. EXIT FOR must belong to the innermost loop: inside a
// WHILE it is an error even though a FOR surrounds both. Some of these are found while loading and
// others only when the statement runs, but each must be reported exactly once.
INSTANTIATE_TEST_SUITE_P(
    Statements, StructureError,
    ::testing::Values(ErrorCase{"IF 1 THEN\nPRINT 1\n", 117, "Keyword ENDIF expected"},
                      ErrorCase{"FOR I# = 1 TO 3 STEP 0\nNEXT\n", 309, ""},
                      ErrorCase{"K# = 0\nON K# GOTO 10, 20, 30\n10 PRINT 1\n20\n30\n", 116, "ON index 0 out of range"},
                      ErrorCase{"K# = 4\nON K# GOTO 10, 20, 30\n10 PRINT 1\n20\n30\n", 116, "ON index 4 out of range"},
                      ErrorCase{"FOR I# = 1 TO 2.0\nNEXT\n", 304, ""},
                      ErrorCase{"FOR S$ = 1 TO 2\nNEXT\n", 306, ""},
                      ErrorCase{"FOR I# = 1, 2\nNEXT\n", 307, ""},
                      ErrorCase{"GOTO 77\n", 104, "Label 77 does not exist"},
                      ErrorCase{"10 PRINT 1\n10 PRINT 2\n", 102, "Label 10 is defined twice"},
                      ErrorCase{"IF 1 PRINT 2\n", 110, ""},
                      ErrorCase{"FOR I# = 1 TO 2\nWHILE 1\nEXIT FOR\nWEND\nNEXT\n", 100, ""},
                      ErrorCase{"NEXT\n", 100, ""},
                      ErrorCase{"GOSUB 10\n10 PRINT 1\n", 201, ""},
                      ErrorCase{"RANDOMIZE 1.5\n", 308, ""},
                      ErrorCase{"X = 1 #\n", 100, ""}));

TEST(Statements, RandomizeFeedsTheCrtSequence) {
  // RND is the runtime's generator divided by 32767: after RANDOMIZE 1 it
  // gives 41, 18467, 6334 over 32767.
  ScriptHost h;
  // Multiplying by 32767 undoes the division inside RND and recovers the generator's integers.
  // STR_FP$ drops the zeros after the point but keeps the point itself, hence "41." in the
  // expected text.
  std::string out = output_of("RANDOMIZE 1\nA = RND\nB = RND\nC = RND\nPRINT STR_FP$(A * 32767.0, 3)\nPRINT STR_FP$(B * 32767.0, 3)\nPRINT STR_FP$(C * 32767.0, 3)\n");
  EXPECT_EQ(out, "41.\n18467.\n6334.\n");
  plat::CrtRandom g(12345);
  // The two initialisers run from left to right, so a holds the first number of the sequence and b
  // the second, matching the order of the two PRINT lines.
  const int a = g.next(), b = g.next();
  // Adding 0.5 before INT, which cuts toward zero, rounds to the nearest integer. Without it a
  // product that came out just below a whole number would print one too low.
  out = output_of("RANDOMIZE 12345\nPRINT INT(RND * 32767.0 + 0.5)\nPRINT INT(RND * 32767.0 + 0.5)\n");
  EXPECT_EQ(out, std::to_string(a) + "\n" + std::to_string(b) + "\n");
}

TEST(Statements, ShellRunsTheProgramWithoutAShell) {
  ScriptHost h;
  // The first SHELL creates this file, which proves that programs do run. The second passes a text
  // that would create the same name with a 2 added if a shell split it at the semicolon.
  const std::string marker = (h.dir() / "out.txt").string();
  // The argument's ";" and ">" would redirect under a shell; here they stay text.
  RunResult r = h.run("SHELL \"/usr/bin/touch\", \"" + marker + "\"\nSHELL \"/bin/echo\", \"a; touch " + marker +
                      "2 > x\"\nPRINT \"done\"\n");
  EXPECT_TRUE(r.errors.empty());
  // The text echoed by the second program does not appear here, as only PRINT output is collected.
  EXPECT_EQ(r.out, "done\n");
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists(marker + "2"));
}

TEST(Statements, ShellReportsAProgramThatCannotStart) {
  ScriptHost h;
  RunResult r = h.run("SHELL \"/no/such/program\"\nPRINT \"after\"\n");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.code(), 605);
  // The message names the program as the script gave it.
  EXPECT_EQ(r.errors[0].message, "Cannot open file /no/such/program");
  EXPECT_EQ(h.run("SHELL 5\n").code(), 100);
  // The name of 250 characters and the argument of 262 make 512 together, which is more than a
  // command may hold, so the statement fails with 200 before the question of whether the program
  // exists.
  EXPECT_EQ(h.run("SHELL \"" + std::string(250, 'a') + "\", \"" + std::string(262, 'b') + "\"\n").code(), 200);
}

TEST(Statements, BreakCallbackStopsTheRun) {
  // Static so that the callback, which cannot capture, can count in it; set to 0 again in case the
  // test is repeated.
  static int polls = 0;
  polls = 0;
  ScriptHost h;
  h.prepare = [] {
    // The first 50 polls let the run go on and the 51st asks it to stop. The script's loop has no
    // exit of its own, so without this callback the test would not end.
    ZSL_SetBreakFxn([]() -> int { return ++polls > 50; });
  };
  RunResult r = h.run("I# = 0\nDO\nI# = I# + 1\nLOOP\n");
  // The callback would otherwise stay installed and, with the count already past 50, stop the
  // scripts of later tests.
  ZSL_SetBreakFxn(nullptr);
  // A stop requested by the callback ends the run without counting as an error.
  EXPECT_TRUE(r.errors.empty());
  EXPECT_GT(polls, 50);
}

}  // namespace
