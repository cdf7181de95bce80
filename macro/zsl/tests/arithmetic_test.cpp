// Expressions: operators, types, conversions, and their errors.
#include <gtest/gtest.h>

#include "script_host.h"

using namespace zsltest;

namespace {

// The expression is put after PRINT; the expected text leaves out the line end, which the test
// adds.
struct ExprCase {
  const char* expr;
  const char* printed;
};

// Found by the test framework through argument lookup, so a failing case shows its expression
// instead of raw bytes.
void PrintTo(const ExprCase& c, std::ostream* os) { *os << c.expr; }

class ExpressionValue : public ::testing::TestWithParam<ExprCase> {};

TEST_P(ExpressionValue, PrintsExpectedText) {
  const ExprCase& c = GetParam();
  EXPECT_EQ(output_of(std::string("PRINT ") + c.expr + "\n"), std::string(c.printed) + "\n") << c.expr;
}

// Several cases fix precedence and grouping. Unary minus binds tighter than the power, so -2^2 is
// 4; powers group from the right, so 2^3^2 is 2^9; comparisons group from the left, so 1 < 2 < 3
// compares 1 with 3. Integer division cuts toward zero, and integer overflow wraps.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ExpressionValue,
    ::testing::Values(ExprCase{"7/2", "3"}, ExprCase{"7.0/2", "3.5"}, ExprCase{"-7/2", "-3"},
                      ExprCase{"-7%2", "-1"}, ExprCase{"-2^2", "4"}, ExprCase{"2.0^-1", "0.5"},
                      ExprCase{"1E5", "100000"}, ExprCase{"1E5/3", "33333.3"}, ExprCase{"2^0", "1"}, ExprCase{"2^10", "1024"},
                      // integer powers with a negative exponent stay integer arithmetic
                      ExprCase{"2^-1", "0"}, ExprCase{"1^-3", "1"}, ExprCase{"(-1)^-3", "-1"},
                      ExprCase{"2^3^2", "512"}, ExprCase{"1+2*3", "7"}, ExprCase{"(1+2)*3", "9"},
                      ExprCase{"2147483647+1", "-2147483648"}, ExprCase{"6 & 3", "2"}, ExprCase{"6 | 3", "7"},
                      ExprCase{"~0", "-1"}, ExprCase{"1 < 2", "1"}, ExprCase{"2 <= 1", "0"},
                      ExprCase{"1 <> 1.0", "0"}, ExprCase{"1 AND 0", "0"}, ExprCase{"1 OR 0", "1"},
                      ExprCase{"\"AB\" + \"C\"", "ABC"}, ExprCase{"(\"a\" < \"b\")", "1"},
                      ExprCase{"NULL$ < \"\"", "1"}, ExprCase{"NULL$ = \"\"", "0"},
                      ExprCase{"NULL@ = NULL@", "1"}, ExprCase{"0.1", "0.1"}, ExprCase{"PI", "3.14159"},
                      ExprCase{"1 < 2 < 3", "1"}, ExprCase{"(\"x\" AND 1)", "0"}));

class ExpressionError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ExpressionError, ReportsCode) { expect_single_error(GetParam()); }

// Each case is a whole script that must give exactly one error. 0^-1 shares its code with 1 / 0,
// because a negative power of zero is a division by zero. The last case shows that a colon does
// not separate statements.
INSTANTIATE_TEST_SUITE_P(
    Errors, ExpressionError,
    ::testing::Values(ErrorCase{"X# = 1 / 0\n", 301}, ErrorCase{"X# = 1 % 0\n", 301},
                      ErrorCase{"X = 1.5 % 2\n", 302}, ErrorCase{"X = 1.5 & 1\n", 308},
                      ErrorCase{"X = ~1.5\n", 308}, ErrorCase{"X# = \"a\"\n", 304},
                      ErrorCase{"X$ = 1\n", 304}, ErrorCase{"X = 1 < \"a\"\n", 305},
                      ErrorCase{"X = NULL@ < NULL@\n", 100}, ErrorCase{"X = \"a\" - \"b\"\n", 100},
                      ErrorCase{"X = (1 + 2\n", 101}, ErrorCase{"X = 1 +\n", 100},
                      ErrorCase{"PI = 3\n", 303}, ErrorCase{"X = 0^-1\n", 301},
                      ErrorCase{"X = \"abc\n", 105}, ErrorCase{"X = 1 ! 2\n", 100},
                      ErrorCase{"X = 1\nY = 2 : Z = 3\n", 100}));

TEST(Expression, RealDivisionByTinyDivisorReportsTheLine) {
  ScriptHost h;
  RunResult r = h.run("A = 1.0\nB = 1.0E-8\nC = A / B\nPRINT C\n");
  // Stops the test here if the count is wrong, since errors[0] is read below.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.code(), 301);
  EXPECT_EQ(r.errors[0].text, "Line 3: C = A / B");
  // The divisor is not zero, yet the division fails and the PRINT after it never runs.
  EXPECT_EQ(r.out, "");
}

TEST(Expression, NamesAndNumbersAreCutAtTheRightPlaces) {
  // a point and a digit belong to a name; a lower-case e ends a number
  EXPECT_EQ(output_of("A1.B# = 5\nPRINT A1.B#\n"), "5\n");
  // Reading the e as an exponent would print 300000.
  EXPECT_EQ(output_of("e5 = 2\nX = 3e5\nPRINT X\n"), "3\n");
  // Keywords are upper case, so a lower-case and is an ordinary variable.
  EXPECT_EQ(output_of("and = 2\nPRINT and * 3\n"), "6\n");
  // long names never overrun anything; they are cut to 63 characters
  const std::string a(70, 'a'), b(63, 'a');
  // Both names share their first 63 letters and so reach the same variable; the type mark after
  // them survives the cut.
  EXPECT_EQ(output_of(a + "# = 4\nPRINT " + b + "x#\n"), "4\n");
}

TEST(Expression, QuotedStringLimits) {
  const std::string s255(255, 'x');
  EXPECT_EQ(output_of("PRINT \"" + s255 + "\"\n"), s255 + "\n");
  ScriptHost h;
  // One character more than the longest literal accepted above.
  EXPECT_EQ(h.run("PRINT \"" + std::string(256, 'x') + "\"\n").code(), 200);
  // An apostrophe inside quotes is text, one outside starts a comment, and a backslash keeps a
  // quote from ending the literal.
  EXPECT_EQ(output_of("PRINT \"it's \\\"q\\\"\" ' comment\n"), "it's \"q\"\n");
}

// S$ = S$ + ... builds the text in the variable itself; every shape gives
// what the copy would.
TEST(Expression, AppendingToAStringVariable) {
  EXPECT_EQ(output_of("S$ = \"x\"\nFOR I# = 1 TO 3\nS$ = S$ + STR$(I#) + \",\"\nNEXT\nPRINT S$\n"), "x1,2,3,\n");
  // a later operand reads the variable as it was
  EXPECT_EQ(output_of("S$ = \"ab\"\nS$ = S$ + S$ + \"c\"\nPRINT S$\n"), "ababc\n");
  // Both later operands must see the old "ab": "ab", then "a", then "ab!" give "abaab!". Reading
  // the half-built text would give a longer result.
  EXPECT_EQ(output_of("S$ = \"ab\"\nS$ = S$ + LEFT$(S$, 1) + (S$ + \"!\")\nPRINT S$\n"), "abaab!\n");
  // null and empty texts stay what they were
  EXPECT_EQ(output_of("S$ = NULL$\nS$ = S$ + \"\"\nT$ = \"\"\nT$ = T$ + NULL$\nPRINT S$ = NULL$; T$ = NULL$; LEN(T$)\n"),
            "1       0       0\n");
  // other targets and operators are untouched
  EXPECT_EQ(output_of("DIM A$[2]\nA$[1] = \"p\"\nA$[1] = A$[1] + \"q\"\nT$ = \"t\"\nS$ = T$ + \"u\"\nPRINT A$[1]; S$; T$\n"),
            "pq      tu      t\n");
  // A number cannot be appended to a string, and a minus must not be taken for an append.
  ScriptHost h;
  EXPECT_EQ(h.run("S$ = \"a\"\nS$ = S$ + 1\n").code(), 100);
  EXPECT_EQ(h.run("S$ = \"a\"\nS$ = S$ - \"b\"\n").code(), 100);
  // The loop has no condition, so only the error raised by the growing string ends this run.
  EXPECT_EQ(h.run("S$ = \"ab\"\nDO\nS$ = S$ + SPACE$(1000000)\nLOOP\n").code(), 400);
}

TEST(Expression, AssignmentConvertsNumbers) {
  // Conversion to integer drops the fraction toward zero; rounding down would give -3 for the
  // second value. Semicolons pad each item to a column of eight.
  EXPECT_EQ(output_of("I# = 2.9\nJ# = -2.9\nR = 3\nPRINT I#; J#; R\n"), "2       -2      3\n");
}

}  // namespace
