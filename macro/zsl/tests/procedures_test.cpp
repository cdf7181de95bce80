// SUB and FUNCTION, and preprocessing with #include and #uses.
#include <gtest/gtest.h>

#include "script_host.h"

using namespace zsltest;

namespace {

TEST(Procedures, SubCopiesPlainVariablesBack) {
  const char* script =
      "X# = 1\nS$ = \"a\"\nCALL BUMP(X#, S$)\nPRINT X#; S$\n"
      "CALL BUMP(X# + 0, S$)\nPRINT X#; S$\n"
      "CALL BUMP((X#), \"lit\")\nPRINT X#\nEND\n"
      "SUB BUMP(N#, T$)\nN# = N# + 10\nT$ = T$ + \"b\"\nENDSUB\n";
  EXPECT_EQ(output_of(script), "11      ab\n11      abb\n11\n");
}

TEST(Procedures, ArraysAreCopiedInAndOutOfSubsOnly) {
  const char* script =
      "DIM A[3]\nA[1] = 5\nCALL SETA(A)\nPRINT A[1]\nX = F(A)\nPRINT A[1]; X\nEND\n"
      "SUB SETA(B[])\nB[1] = B[1] * 2\nENDSUB\n"
      "FUNCTION F(C[])\nC[1] = 99\nF = C[1] + 1\nENDFUNCTION\n";
  EXPECT_EQ(output_of(script), "10\n10      100\n");
}

TEST(Procedures, RecursiveFunctionKeepsEachLevel) {
  const char* script =
      "PRINT FACT#(10)\nPRINT DEPTH#(3)\nEND\n"
      "FUNCTION FACT#(N#)\nIF N# <= 1 THEN\nFACT# = 1\nELSE\nFACT# = N# * FACT#(N# - 1)\nENDIF\nENDFUNCTION\n"
      "FUNCTION DEPTH#(N#)\nDEPTH# = N#\nIF N# > 0 THEN DEPTH# = DEPTH#(N# - 1) + N#\nEND FUNCTION\n";
  EXPECT_EQ(output_of(script), "3628800\n6\n");
}

TEST(Procedures, ExitLeavesLoopsAndReturns) {
  const char* script =
      "CALL S(3)\nPRINT \"back\"\nPRINT G$(1)\nEND\n"
      "SUB S(N#)\nFOR I# = 1 TO 10\nIF I# = N# THEN EXIT SUB\nPRINT I#\nNEXT\nENDSUB\n"
      "FUNCTION G$(K#)\nG$ = \"early\"\nIF K# THEN EXIT FUNCTION\nG$ = \"late\"\nENDFUNCTION\n";
  EXPECT_EQ(output_of(script), "1\n2\nback\nearly\n");
}

TEST(Procedures, LocalVariablesAndLabels) {
  const char* script =
      "X# = 7\nCALL S()\nPRINT X#\nGOTO 10\n10 PRINT \"main\"\nEND\n"
      "SUB S()\nX# = 1\nGOTO 10\nPRINT \"skipped\"\n10 PRINT X#\nENDSUB\n";
  EXPECT_EQ(output_of(script), "1\n7\nmain\n");
}

TEST(Procedures, DeepFunctionRecursionStopsCleanly) {
  ScriptHost h;
  RunResult r = h.run("PRINT F#(100000)\nEND\nFUNCTION F#(N#)\nF# = 0\nIF N# > 0 THEN F# = F#(N# - 1)\nENDFUNCTION\n");
  EXPECT_EQ(r.code(), 400);
  // as are parentheses nested beyond any sensible depth
  r = h.run("X = " + std::string(20000, '(') + "1" + std::string(20000, ')') + "\n");
  EXPECT_EQ(r.code(), 400);
  EXPECT_EQ(output_of("PRINT " + std::string(200, '(') + "1" + std::string(200, ')') + "\n"), "1\n");
  // and arrays cannot grow past the 32-bit range
  EXPECT_EQ(h.run("DIM A[1]\nA[2147483647] = 1\n").code(), 400);
  EXPECT_EQ(h.run("DIM A[1]\nA[2000000000] = 1\n").code(), 400);
  EXPECT_EQ(h.run("X$ = SPACE$(2000000000)\n").code(), 400);
  EXPECT_EQ(h.run("X$ = \"ab\"\nDO\nX$ = X$ + X$\nLOOP\n").code(), 400);
}

TEST(Procedures, DeepSubRecursionStopsLikeFunctionRecursion) {
  // Each SUB call pushes a scope of its own; without a limit the calls
  // below would go 5000 deep (and an endless recursion would take all the
  // memory there is) instead of stopping at the FUNCTION's depth.
  ScriptHost h;
  RunResult r = h.run(
      "CALL S(1)\nPRINT \"back\"\nEND\n"
      "SUB S(N#)\nIF N# = 5000 THEN PRINT \"deep\"\nIF N# < 5000 THEN CALL S(N# + 1)\nENDSUB\n");
  EXPECT_EQ(r.code(), 400);
  EXPECT_EQ(r.out, "");
  // an endless one stops there too (the case above keeps a regression
  // from running this one into all the memory there is)
  if (r.code() == 400) {
    EXPECT_EQ(h.run("CALL S()\nEND\nSUB S()\nCALL S()\nENDSUB\n").code(), 400);
  }
  // calls well within the limit still work, SUB and FUNCTION mixed
  EXPECT_EQ(output_of("CALL S(1)\nEND\nSUB S(N#)\nIF N# < 600 THEN CALL S(N# + 1)\n"
                      "IF N# = 600 THEN PRINT F#(100)\nENDSUB\n"
                      "FUNCTION F#(K#)\nF# = 0\nIF K# > 0 THEN F# = F#(K# - 1) + 1\nENDFUNCTION\n"),
            "100\n");
}

TEST(Procedures, UndefinedProcedureIsReportedWhereItIsCalled) {
  ScriptHost h;
  RunResult r = h.run("X = 1\nY# = NOSUCH#(2)\nPRINT Y#\nEND\n");
  ASSERT_EQ(r.code(), 614);
  EXPECT_EQ(r.errors[0].text, "Line 2: Y# = NOSUCH#(2)");
  EXPECT_EQ(r.errors[0].message, "Procedure NOSUCH# is not defined or not closed");
  r = h.run("X = 1\nCALL NOSUB(X)\nEND\n");
  ASSERT_EQ(r.code(), 614);
  EXPECT_EQ(r.errors[0].text, "Line 2: CALL NOSUB(X)");
  // a procedure that is declared but never closed: at the last line read
  r = h.run("CALL S()\nEND\nSUB S()\nPRINT 1\n");
  ASSERT_EQ(r.code(), 614);
  EXPECT_EQ(r.errors[0].text, "Line 4: PRINT 1");
}

std::string params(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += (i > 1 ? ", P" : "P") + std::to_string(i);
  return s;
}

TEST(Procedures, DeclarationErrors) {
  struct Case {
    std::string script;
    int code;
    const char* message;
  } cases[] = {
      {"END\nSUB S(" + params(63) + ")\nENDSUB\n", -1, ""},
      {"END\nSUB S(" + params(64) + ")\nENDSUB\n", 314, "Too many parameters (64)"},
      {"CALL NOSUCH(1)\n", 614, "Procedure NOSUCH is not defined or not closed"},
      {"END\nSUB S()\nENDSUB\nSUB S()\nENDSUB\n", 612, "Procedure S is defined twice"},
      {"END\nSUB S()\nSUB T()\nENDSUB\n", 117, "Keyword ENDSUB expected"},
      {"ENDSUB\n", 117, "Keyword SUB expected"},
      {"END\nFUNCTION SIN(X)\nENDFUNCTION\n", 612, ""},
      {"END\nSUB S(PI)\nENDSUB\n", 313, "Parameter PI is a constant"},
      {"END\nFUNCTION F(F)\nENDFUNCTION\n", 316, ""},
      {"END\nSUB S(A B)\nENDSUB\n", 315, ""},
      {"END\nSUB S()\nENDFUNCTION\n", 100, ""},
      {"CALL S(1.5)\nEND\nSUB S(N#)\nENDSUB\n", 106, ""},
      {"CALL S(1)\nEND\nSUB S(N)\nENDSUB\n", 106, ""},
      {"CALL F(1)\nEND\nFUNCTION F(N#)\nENDFUNCTION\n", 100, ""},
      {"X = S(1)\nEND\nSUB S(N#)\nENDSUB\n", 100, ""},
  };
  ScriptHost h;
  for (const Case& c : cases) {
    RunResult r = h.run(c.script);
    EXPECT_EQ(r.code(), c.code) << c.script;
    if (*c.message && !r.errors.empty()) {
      EXPECT_EQ(r.errors[0].message, c.message);
    }
  }
}

TEST(Preprocess, IncludeUsesAndErrors) {
  ScriptHost h;
  h.write("lib.zsl", "SUB HELLO()\nPRINT \"hello\"\nENDSUB\n#uses <more.zsl>\n");
  h.write("more.zsl", "#uses <lib.zsl>\nFUNCTION TWICE#(N#)\nTWICE# = 2 * N#\nENDFUNCTION\n");
  h.write("part.zsl", "PRINT \"part\"\n");
  RunResult r = h.run("#include <part.zsl>\n  #uses <lib.zsl>\n#uses <LIB.ZSL>\nCALL HELLO()\nPRINT TWICE#(4)\nEND\n");
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0].text + r.errors[0].message);
  EXPECT_EQ(r.out, "part\nhello\n8\n");

  // line numbers count the expanded text: part.zsl's line and its added line end
  r = h.run("#include <part.zsl>\nX = 1 / 0\n");
  ASSERT_EQ(r.code(), 301);
  EXPECT_EQ(r.errors[0].text, "Line 3: X = 1 / 0");

  h.write("a.zsl", "#include <b.zsl>\n");
  h.write("b.zsl", "#include <a.zsl>\n");
  r = h.run("#include <a.zsl>\nPRINT \"ran\"\n");
  EXPECT_EQ(r.code(), 100);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(h.run("#include <missing.zsl>\n").code(), 605);
  EXPECT_EQ(h.run("#include missing.zsl\n").code(), 100);
  // the same file included twice clashes on its procedures
  EXPECT_EQ(h.run("#include <lib.zsl>\n#include <lib.zsl>\n").code(), 612);
  // a capitalised directive is no directive
  EXPECT_EQ(h.run("#INCLUDE <part.zsl>\n").code(), 100);
}

TEST(Preprocess, ScriptsThatCannotBeRead) {
  ScriptHost h;
  RunResult r = h.run_file((h.dir() / "nothing.zsl").string());
  EXPECT_EQ(r.code(), 605);
  r = h.run_file("/" + std::string(320, 'x'));
  EXPECT_EQ(r.code(), 605);
}

// A zero byte is no script text: the script is refused before any of it
// runs. (Read as text, it ended its line early and joined the next line to
// it, so that a procedure's body could run in the main program.)
TEST(Preprocess, AZeroByteRefusesTheScript) {
  ScriptHost h;
  std::string text = "PRINT \"a\"\nX = 1";
  text += '\0';
  text += " ' note\nFUNCTION TWICE#(K#)\nTWICE# = K# * 2\nENDFUNCTION\nPRINT \"b\"\n";
  const RunResult r = h.run(text);
  EXPECT_EQ(r.code(), 100);
  EXPECT_EQ(r.out, "");
}

TEST(Preprocess, NameWithoutFolderNamesAScriptOfTheWorkingFolder) {
  ScriptHost h;
  h.write("bare-name.zsl", "#include <part.zsl>\nPRINT \"bare\"\n");
  h.write("part.zsl", "PRINT \"part\"\n");
  const std::filesystem::path before = std::filesystem::current_path();
  struct Back {
    std::filesystem::path to;
    ~Back() { std::filesystem::current_path(to); }
  } back{before};
  std::filesystem::current_path(h.dir());
  RunResult r = h.run_file("bare-name.zsl");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.out, "part\nbare\n");
  // one that is not there is reported, not passed over in silence
  r = h.run_file("no-such-script.zsl");
  ASSERT_EQ(r.code(), 605);
  EXPECT_EQ(r.errors[0].message, "Cannot open file no-such-script.zsl");
}

}  // namespace
