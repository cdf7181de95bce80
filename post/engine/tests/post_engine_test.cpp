/*
 * Runs Post end to end on small APT files and scripts in a temporary folder, then checks the
 * return code, the NC text and the reported messages. The callbacks installed by SetUp append to
 * g_shown and g_progress, and SetUp empties both, so a test sees the output of its own runs. Tests
 * that call Post in a loop clear g_shown themselves before each call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "post/post.h"

namespace {

struct Shown {
  std::string text;
  int code;
  std::string args;  // the first argument, as the code's message takes it
};
std::vector<Shown> g_shown;
std::vector<double> g_progress;

int record_message(const char* text, int code, va_list args) {
  std::string first;
  // The type given to va_arg must match what the code's message was called with: an int for these
  // two, a string for the range below. The range test relies on the numeric order of the codes.
  // For other codes no argument is read, since a wrong type would be undefined behaviour.
  if (code == kPostBadStatement || code == kPostBadNumber) {
    first = std::to_string(va_arg(args, int));
  } else if (code >= kPostAptUnreadable && code <= kPostNcNotWritten) {
    first = va_arg(args, const char*);
  }
  g_shown.push_back({text ? text : "", code, first});
  return 1;
}
int record_progress(double f) {
  g_progress.push_back(f);
  return 1;  // a caller that always answers 1 still gets the whole file
}

class PostEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes that run side by side out of each other's
    // files. A folder left by an earlier run under the same name is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("post_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    g_shown.clear();
    g_progress.clear();
    SetOutMessProc(record_message);
    SetProgressProc(record_progress);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& n) const { return (dir_ / n).string(); }
  // Binary mode keeps LF and CR LF as written. The temporary stream closes at the end of the
  // statement, so the file is complete before Post opens it.
  static void spit(const std::string& p, const std::string& t) { std::ofstream(p, std::ios::binary) << t; }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir_;
};

// The arc runs from 40,0 to 40,20 about the centre 40,10. Its centre relative to the start is
// 40-40 and 10-0, hence the I0. J10. expected below.
const char* kSquare =
    "PARTNO/ SQUARE\n"
    "TOOLNO/ 3\n"
    "FEDRAT/ 300\n"
    "RAPID\n"
    "GOTO/ 0, 0, 5\n"
    "GOTO/ 0, 0, -2\n"
    "GOTO/ 40, 0, -2\n"
    "ARCSLP/XY,CCLW,40,20,-2,40,10,10\n"
    "GOTO/ 0, 20, -2\n"
    "FINI\n";

TEST_F(PostEngineTest, SampleScriptWritesNumberedCrLfBlocks) {
  spit(path("a.apt"), kSquare);
  ASSERT_EQ(Post(path("a.apt").c_str(), path("a.m01").c_str(), SAMPLE_PSS), kPostDone);
  // The streamed text is evaluated on failure, when g_shown has at least one entry, so the index
  // does not run on an empty vector.
  EXPECT_TRUE(g_shown.empty()) << g_shown[0].text;
  const std::string nc = slurp(path("a.m01"));
  EXPECT_EQ(nc.substr(0, 3), "%\r\n");
  // Block numbers are expected in steps of 5: N10, N15, N20.
  EXPECT_NE(nc.find("N10"), std::string::npos);
  EXPECT_NE(nc.find("\r\nN15"), std::string::npos);
  EXPECT_NE(nc.find("\r\nN20"), std::string::npos);
  EXPECT_NE(nc.find("T3"), std::string::npos);
  EXPECT_NE(nc.find("G00 X0. Y0. Z5."), std::string::npos) << nc;
  // RAPID holds for one GOTO/: the first move is G00 and the next is G01, which brings in the feed
  // from FEDRAT/.
  EXPECT_NE(nc.find("G01 X0. Y0. Z-2. F300."), std::string::npos) << nc;
  // The arc starts at the last GOTO: I and J relative to it.
  EXPECT_NE(nc.find("G03 X40. Y20. Z-2. I0. J10."), std::string::npos) << nc;
  // A known state before the first move; spindle and coolant off before
  // the end.
  const size_t start = nc.find("G17G21G40G80G90"), move = nc.find("G00 X0. Y0. Z5.");
  EXPECT_LT(start, move) << nc;
  // The searches begin at the first move, so an M5 or M9 in the opening blocks would not count.
  const size_t spindle = nc.find("M5\r\n", move), coolant = nc.find("M9\r\n", move), end = nc.find("M30");
  EXPECT_LT(spindle, coolant) << nc;
  EXPECT_LT(coolant, end) << nc;
  // npos is the largest size_t, so the comparison before this one would also pass if M30 were
  // missing.
  EXPECT_NE(end, std::string::npos);
  EXPECT_EQ(nc.find("\n\n"), std::string::npos);
  for (size_t i = nc.find('\n'); i != std::string::npos; i = nc.find('\n', i + 1)) EXPECT_EQ(nc[i - 1], '\r');
  ASSERT_FALSE(g_progress.empty());
  EXPECT_EQ(g_progress.back(), 1.0);
  // The temporary output, named after the NC file plus ".post~", must be gone after a good run.
  EXPECT_FALSE(std::filesystem::exists(path("a.m01.post~")));
}

// A canned drilling cycle: every GOTO/ while it is on is a hole, drilled
// from the start level to the bottom the CYCLE/ gives; CYCLE/ OFF cancels
// it and the moves after it are plain moves again.
TEST_F(PostEngineTest, SampleScriptDrillsTheHolesOfACannedCycle) {
  // CYCLE/ 81, -2, 5, 150 is expected as G81 with Z-2., R5. and F150. The holes take X and Y from
  // their GOTO/, but their depth from the cycle.
  spit(path("a.apt"),
       "PARTNO/ HOLES\nTOOLNO/ 2\nRAPID\nGOTO/ 10, 10, 20\nCYCLE/ 81, -2, 5, 150\nGOTO/ 10, 10, 5\n"
       "GOTO/ 30, 10, 5\nCYCLE/ OFF\nRAPID\nGOTO/ 30, 10, 20\nFINI\n");
  ASSERT_EQ(Post(path("a.apt").c_str(), path("a.m01").c_str(), SAMPLE_PSS), kPostDone);
  EXPECT_TRUE(g_shown.empty()) << g_shown[0].text;
  const std::string nc = slurp(path("a.m01"));
  const size_t first = nc.find("G81 X10. Y10. Z-2. R5. F150."), second = nc.find("X30. Y10. Z-2. R5.");
  // G80 is searched from the second hole onwards because the sample script's opening block
  // contains a G80 as well.
  const size_t off = nc.find("G80", second), back = nc.find("G00 X30. Y10. Z20.");
  // Each hole takes the tool back up to where the cycle started.
  EXPECT_NE(nc.find("G98G81 X10. Y10. Z-2. R5. F150."), std::string::npos) << nc;
  // Without these checks a missing block, being npos, could pass as the larger side of an order
  // comparison below.
  EXPECT_NE(first, std::string::npos) << nc;
  EXPECT_NE(second, std::string::npos) << nc;
  EXPECT_NE(off, std::string::npos) << nc;
  EXPECT_NE(back, std::string::npos) << nc;
  EXPECT_LT(nc.find("G00 X10. Y10. Z20."), first);
  EXPECT_LT(first, second);
  EXPECT_LT(second, off);
  EXPECT_LT(off, back);
}

TEST_F(PostEngineTest, StatementsWithoutProcedureGoToAptAnyAndNamesAreModal) {
  spit(path("a.apt"), "FEDRAT/ 120\nSPINDL/ 900, CLW\nRAPID\nGOTO/ 1, 2, 3\nCOOLNT/ ON\nGOTO/ 4, 5, 6\n");
  // The "|comment|" frame makes each CDR_CREATE write zna_comment$ in parentheses, which exposes
  // the script's variables in the NC text. There is no procedure for FEDRAT, SPINDL, RAPID or
  // COOLNT, so those reach APT_ANY.
  spit(path("t.pss"),
       "SUB POST_BEGIN()\nzna_cdr_frm$ = \"|comment|\"\nzna_comment$ = \"begin\"\nCALL MASH_CREATE()\nCALL CDR_CREATE()\nENDSUB\n"
       "SUB POST_END()\nCALL MASH_FINISH()\nENDSUB\n"
       "SUB APT_GOTO()\nzna_comment$ = STR$(APT_LINE#) + \" \" + STR$(APT_RAPID#) + \" \" + STR$(APT_X + APT_Z) + \" \" + STR$(APT_FEED) + \" \" + STR$(APT_SPINDLE)\nCALL CDR_CREATE()\nENDSUB\n"
       "SUB APT_ANY()\nzna_comment$ = APT_WORD$ + \":\" + APT_W1$ + \":\" + STR$(APT_NUM#)\nCALL CDR_CREATE()\nENDSUB\n");
  ASSERT_EQ(Post(path("a.apt").c_str(), path("a.nc").c_str(), path("t.pss").c_str()), kPostDone)
      << (g_shown.empty() ? "" : g_shown[0].text);
  const std::string nc = slurp(path("a.nc"));
  EXPECT_NE(nc.find("(FEDRAT::1)"), std::string::npos) << nc;
  EXPECT_NE(nc.find("(SPINDL:CLW:1)"), std::string::npos) << nc;
  EXPECT_NE(nc.find("(RAPID::0)"), std::string::npos) << nc;
  EXPECT_NE(nc.find("(4 1 4 120 900)"), std::string::npos) << nc;
  EXPECT_NE(nc.find("(6 0 10 120 900)"), std::string::npos) << nc;
}

TEST_F(PostEngineTest, FailuresStopWithACodeAndKeepTheNcFile) {
  spit(path("a.apt"), kSquare);
  spit(path("old.nc"), "old program");
  // The division has no right operand, so the script stops after MASH_CREATE has run. silent.pss
  // instead runs to its end without creating an NC program.
  spit(path("bad.pss"), "SUB POST_BEGIN()\nCALL MASH_CREATE()\nENDSUB\nSUB APT_GOTO()\nX = 1 / \nENDSUB\nSUB POST_END()\nCALL MASH_FINISH()\nENDSUB\n");
  spit(path("silent.pss"), "SUB APT_GOTO()\nENDSUB\n");
  spit(path("badline.apt"), "GOTO/ 1, 2, 3\n/ 4\nFINI\n");
  struct Case {
    std::string apt, script;
    int code;
    std::string arg;
  };
  const Case cases[] = {
      {path("a.apt"), path("none.pss"), kPostScriptMissing, path("none.pss")},
      {path("none.apt"), SAMPLE_PSS, kPostAptUnreadable, path("none.apt")},
      {path("a.apt"), path("bad.pss"), kPostScriptStopped, path("bad.pss")},
      {path("a.apt"), path("silent.pss"), kPostNcNotWritten, path("old.nc")},
      {path("badline.apt"), SAMPLE_PSS, kPostBadStatement, "2"},
  };
  for (const Case& c : cases) {
    g_shown.clear();
    EXPECT_EQ(Post(c.apt.c_str(), path("old.nc").c_str(), c.script.c_str()), c.code) << c.script;
    // An assertion, because the lines after it read g_shown[0]. The argument names the file at
    // fault, or the line number for a bad statement.
    ASSERT_EQ(g_shown.size(), 1u) << c.script;
    EXPECT_EQ(g_shown[0].code, c.code);
    EXPECT_EQ(g_shown[0].args, c.arg);
    EXPECT_EQ(slurp(path("old.nc")), "old program") << c.script;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().string().find("post~"), std::string::npos) << e.path();
  }
}

// Numbers no machine can take never reach an NC program: the run stops
// at their line and the NC file stays as it was.
TEST_F(PostEngineTest, NumbersOutOfRangeStopTheRunAtTheirLine) {
  spit(path("old.nc"), "old program");
  // 300 nines read as a finite double near 1e300, so a test for infinity alone would let this feed
  // through.
  const std::string huge(300, '9');
  const std::string statements[] = {"SPINDL/ inf, CLW", "GOTO/ 0, 0, nan", "FEDRAT/ 0", "FEDRAT/ 1e20",
                                    "FEDRAT/ " + huge, "SPINDL/ -2147484, CLW", "GOTO/ 1e300, 0, 0"};
  for (const std::string& st : statements) {
    spit(path("bad.apt"), "PARTNO/ X\nRAPID\n" + st + "\nGOTO/ 1, 2, 3\nFINI\n");
    g_shown.clear();
    EXPECT_EQ(Post(path("bad.apt").c_str(), path("old.nc").c_str(), SAMPLE_PSS), kPostBadNumber) << st;
    ASSERT_EQ(g_shown.size(), 1u) << st;
    EXPECT_EQ(g_shown[0].args, "3") << st;
    EXPECT_EQ(slurp(path("old.nc")), "old program") << st;
  }
}

TEST_F(PostEngineTest, EditProcedureAnswersTheScriptsInput) {
  // With FINI as the sole statement, APT_FINI does all the work: it asks for the input, then
  // creates and finishes the NC program.
  spit(path("a.apt"), "FINI\n");
  spit(path("e.pss"),
       "SUB APT_FINI()\nINPUT \"Program number\", N$\nzna_cdr_frm$ = \"|comment|\"\nCALL MASH_CREATE()\n"
       "zna_comment$ = N$\nCALL CDR_CREATE()\nCALL MASH_FINISH()\nENDSUB\n");
  SetEditStrProc([](const char* prompt, char* buffer) {
    // Any prompt other than the script's own is answered "?", so a wrong prompt makes the search
    // for (O123) fail.
    std::snprintf(buffer, 256, "%s", std::string(prompt).find("Program") != std::string::npos ? "O123" : "?");
    return 1;
  });
  ASSERT_EQ(Post(path("a.apt").c_str(), path("e.nc").c_str(), path("e.pss").c_str()), kPostDone)
      << (g_shown.empty() ? "" : g_shown[0].text);
  EXPECT_NE(slurp(path("e.nc")).find("(O123)"), std::string::npos) << slurp(path("e.nc"));
  // SetUp does not reset this procedure, so it is cleared here to keep it out of later tests.
  SetEditStrProc(nullptr);
}

}  // namespace
