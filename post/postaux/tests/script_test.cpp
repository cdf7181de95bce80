// The formatter as postprocessor scripts use it, through the interpreter.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "block.h"
#include "program.h"
#include "postaux/postaux.h"
#include "script_host.h"

using namespace zsltest;

namespace {

// Kept at file scope because record_message is passed as a plain function and has no fixture to
// write to. A forked child appends to its own copy, so the parent can't see those messages.
std::vector<std::pair<std::string, int>> g_messages;

// A null text is recorded as an empty string, since a std::string cannot be built from a null
// pointer.
int record_message(const char* text, int code) {
  g_messages.emplace_back(text ? text : "", code);
  return 0;
}

class PostScript : public ::testing::Test {
 protected:
  void SetUp() override {
    postaux::reset_block_layout();
    postaux::reset_fixed_kinds();
    // The writer outlives a single test, so the sequence kind goes back to the letter N with an
    // empty format. Otherwise a format such as the "03" one test sets could carry over.
    postaux::writer().seq_kind = postaux::smvSequence(postaux::kSeq, "N", "", "seq");
    g_messages.clear();
    // The lambda is stored here, not run. It passes record_message as the message callback when
    // the host calls it.
    host.prepare = [] { InitMacroDopTab(record_message); };
    nc = (host.dir() / "prog.msh").string();
  }
  void TearDown() override {
    // a program left open by a failing test must not leak into the next one
    host.run("CALL MASH_FINISH()\n");
    // The reset comes after the finish, because finishing still writes pending blocks and these
    // follow the current layout.
    postaux::reset_block_layout();
  }
  // Runs a script after the lines that name the NC file.
  RunResult run(const std::string& body) {
    // A test may assign nc before calling this. A test that calls host.run directly relies on the
    // name given in an earlier run.
    return host.run("zna_msh_file$ = \"" + nc + "\"\n" + body);
  }
  std::string nc_text() {
    // Binary mode keeps CR LF as it is in the file. A missing file reads as an empty string, just
    // like an empty one, so tests for absence use exists().
    std::ifstream in(nc, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Waits for a child process that must end with status 0, leaving neither
  // the NC file nor a work file of it.
  void expect_no_nc_file_after(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // WEXITSTATUS has a meaning for a normal exit alone, so a child ended by a signal stops the
  // helper here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(nc));
  // rfind with position 0 is a prefix test: it also catches work files whose names begin with
  // prog.msh and go on with something else.
  for (const auto& e : std::filesystem::directory_iterator(host.dir()))
    EXPECT_EQ(e.path().filename().string().rfind("prog.msh", 0), std::string::npos) << e.path();
  }
  void expect_clean(const RunResult& r) {
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0].text + " / " + r.errors[0].message);
  }

  ScriptHost host;
  std::string nc;
};

TEST_F(PostScript, NamesAfterInit) {
  // Unset reals print as inf and unset integers as 2147483647, the largest 32-bit int. Inside
  // PRINT the equals sign compares and gives 1 for true.
  RunResult r = run("PRINT zna_x; zna_tool#; zna_buffer#; zna_autoseq#\nPRINT LEN(zna_comment$); zna_comment$ = NULL$\n"
                    "PRINT zna_incorrect$ = \"\"; zna_incorrect# = zna_tool#\n");
  expect_clean(r);
  EXPECT_EQ(r.out, "inf     2147483647      0       0\n0       1\n1       1\n");
}

TEST_F(PostScript, CreateAndFinishWriteStartAndFinishLines) {
  RunResult r = run("zna_start_block$ = \"%\"\nzna_fini_block$ = \"M30\"\nCALL MASH_CREATE()\nCALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(nc_text(), "%\r\nM30\r\n");
  // Neither text of the first program carries over, and the old file content is replaced by
  // nothing.
  r = run("CALL MASH_CREATE()\nCALL MASH_FINISH()\n");
  EXPECT_EQ(nc_text(), "");
  // line feeds inside texts reach the file as CR LF as well
  r = run("zna_start_block$ = \"%\" + NL$ + \"O1\"\nCALL MASH_CREATE()\nCALL MASH_FINISH()\n");
  EXPECT_EQ(nc_text(), "%\r\nO1\r\n");
}

TEST_F(PostScript, AutomaticNumberingSkipsUnnumberedBlocks) {
  // Numbers start at 10 and step by 5. The block with zna_seq = -1 gets no number and uses none
  // up, so the next is N15, not N20. G_FUNC(2) replaces G_FUNC(1) within group 0, leaving G2 alone
  // in the last block. X and Y are not repeated there because a new block starts unset.
  RunResult r = run(
      "zna_autoseq# = 1\nzna_num_start# = 10\nzna_step# = 5\nzna_cdr_frm$ = \"|seq|g-group0|axisX|axisY|\"\n"
      "zna_x_fmt$ = \"4.3\"\nCALL MASH_CREATE()\n"
      "zna_gcode# = 0\nzna_x = 1.5\nCALL CDR_CREATE()\n"
      "zna_seq = -1\nzna_comment$ = \"TOOL CHANGE\"\nCALL CDR_CREATE()\n"
      "zna_x = 2\nzna_y = 3\nCALL CDR_CREATE()\n"
      "CALL G_FUNC(1)\nCALL G_FUNC(2)\nCALL CDR_UPDATE()\nCALL CDR_CREATE()\n"
      "CALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(nc_text(), "N10G0X1.5\r\n(TOOL CHANGE)\r\nN15X2.Y3000000\r\nN20G2\r\n");
}

TEST_F(PostScript, FieldOrderFollowsTheLayout) {
  // The values are set as feed, X, sequence, G, Y, but come out in layout order. 7.9 is cut to 7
  // and padded by "03" to 007. The $ in a format puts a blank before the field, and axisZ leaves
  // no trace because it has no value.
  RunResult r = run(
      "zna_cdr_frm$ = \"|seq|g-group0|axisX|axisY|axisZ|feed|\"\nzna_x_fmt$ = \"$4.3\"\nzna_y_fmt$ = \"$4.3\"\n"
      "zna_feed_fmt$ = \"$4.1\"\nzna_seq_fmt$ = \"03\"\nCALL MASH_CREATE()\n"
      "zna_feed = 150.5\nzna_x = 12.5\nzna_seq = 7.9\nCALL G_FUNC(1)\nzna_y = -0.5\nCALL CDR_CREATE()\n"
      "CALL CDR_REWARD()\nPRINT zna_seq; zna_x\nCALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(r.out, "7       12.5\n");
  EXPECT_EQ(nc_text(), "N007G1 X12.5 Y-0.5 F150.5\r\n");
}

TEST_F(PostScript, RealsPassThroughSinglePrecision) {
  // 1.1 has no exact float; the nearest one is 1.10000002384185791016 to 20 decimals. Stepping
  // back with CDR_REWARD makes the script read the stored value.
  RunResult r = run("CALL MASH_CREATE()\nzna_x = 1.1\nCALL CDR_CREATE()\nCALL CDR_REWARD()\n"
                    "PRINT STR_FP$(zna_x, 20)\nPRINT zna_tool#\nCALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(r.out, "1.10000002384185791016\n2147483647\n");
}

TEST_F(PostScript, NumFmt) {
  // With "04.30" the zeros ask for padding on both sides: 12.5 becomes 0012.500. For 100.0, "4!3"
  // drops the point and "4.3" keeps it. Extra decimals are cut, not rounded: 1.2345678 gives
  // 1.234. Without a format the digits are filled with zeros to seven and no point is written, so
  // 12.5 gives 1250000.
  struct Case {
    const char* value;
    const char* format;
    const char* text;
  } cases[] = {{"12.5", "04.30", "0012.500"}, {"100.0", "4!3", "100"},   {"100.0", "4.3", "100."},
               {"1.2345678", "3.3", "1.234"}, {"12.5", "", "1250000"},  {"12.5", "$", " 1250000"},
               {"12.5", "$4.3", " 12.5"},     {"-0.5", "+.3", "-0.5"}};
  for (const Case& c : cases) {
    // R$ starts as "old" so that a call that leaves it alone would show. The brackets make a
    // leading blank visible.
    RunResult r = host.run(std::string("R$ = \"old\"\nCALL NUM_FMT(") + c.value + ", \"" + c.format +
                           "\", R$)\nPRINT \"[\" + R$ + \"]\"\n");
    expect_clean(r);
    EXPECT_EQ(r.out, std::string("[") + c.text + "]\n") << c.value << " " << c.format;
  }
}

TEST_F(PostScript, FunctionResultsReachTheNames) {
  // The calls write their results straight into zna_ names. The group of code 5 is 0, which
  // replaces the 3. Zero is a set value, so T0 is written.
  RunResult r = run("CALL MASH_CREATE()\nCALL NUM_FMT(12.5, \"4.3\", zna_comment$)\nzna_tool# = 3\n"
                    "CALL GET_G_FUNC_GROUP(5, zna_tool#)\nPRINT zna_tool#\nCALL CDR_CREATE()\nCALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(r.out, "0\n");
  EXPECT_EQ(nc_text(), "T0(12.5)\r\n");
}

TEST_F(PostScript, CorrectionsAndTheInitialBlock) {
  RunResult r = run("zna_step# = 0\nCALL MASH_CREATE()\nCALL CDR_REWARD()\nPRINT zna_seq; zna_x\n"
                    "zna_x = 99\nCALL CDR_FORWARD()\nCALL CDR_INIT()\nzna_d = 5\nzna_h# = 2\nCALL CDR_CREATE()\nCALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(r.out, "3       inf\n");  // the initial block is empty; what is stored there is never written
  EXPECT_EQ(nc_text(), "H5000000D2000000\r\n");
  r = run("zna_autoseq# = 1\nzna_step# = 0\nzna_num_start# = 7\nCALL MASH_CREATE()\nzna_x = 1\nCALL CDR_CREATE()\n"
          "zna_x = 2\nCALL CDR_CREATE()\nCALL MASH_FINISH()\n");
  EXPECT_EQ(nc_text(), "X1000000N7\r\nX2000000N8\r\n");  // step 0 counts as 1; no layout names seq
}

TEST_F(PostScript, CodeGroupsAndTheirGetters) {
  // C# must come back unchanged, while G# is overwritten, even by 0 for code 17, which has no
  // group assigned. G0 and G1 share group 0, so the later one wins; G90 is in group 2 and stands
  // beside it.
  RunResult r = run(
      "CALL SET_G_FUNC_GROUP(90, 2)\nCALL SET_M_FUNC_GROUP(7, 3)\n"
      "C# = 90\nG# = -5\nCALL GET_G_FUNC_GROUP(C#, G#)\nPRINT C#; G#\n"
      "C# = 7\nCALL GET_M_FUNC_GROUP(C#, G#)\nPRINT C#; G#\n"
      "C# = 17\nCALL GET_G_FUNC_GROUP(C#, G#)\nPRINT G#\n"
      "zna_cdr_frm$ = \"\"\nCALL G_FUNC(0)\nCALL G_FUNC(1)\nCALL G_FUNC(90)\nCALL M_FUNC(7)\nCALL CDR_CREATE()\n"
      "CALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(r.out, "90      2\n7       3\n0\n");
  EXPECT_EQ(nc_text(), "G1G90M7\r\n");
}

TEST_F(PostScript, EraseDeleteAndInit) {
  // Erasing leaves the current X readable and the next create writes it. Deleting and initialising
  // both unset the values, so the last CDR_CREATE has nothing to write and adds no line.
  RunResult r = run(
      "CALL MASH_CREATE()\nzna_x = 5\nCALL CDR_UPDATE()\nCALL CDR_ERASE()\nPRINT zna_x\nCALL CDR_CREATE()\n"
      "zna_y = 6\nCALL CDR_UPDATE()\nCALL CDR_DELETE()\nPRINT zna_y\nzna_z = 1\nCALL CDR_INIT()\nPRINT zna_z\n"
      "CALL CDR_CREATE()\nCALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(r.out, "5\ninf\ninf\n");
  EXPECT_EQ(nc_text(), "X5000000\r\n");
}

TEST_F(PostScript, SmallRingWritesEveryBlockInOrder) {
  std::string script = "zna_buffer# = 4\nzna_autoseq# = 1\nzna_cdr_frm$ = \"|seq|axisX|\"\nCALL MASH_CREATE()\n";
  for (int i = 1; i <= 12; ++i) script += "zna_x = " + std::to_string(i) + "\nCALL CDR_CREATE()\n";
  // After twelve creates the open position is the thirteenth, so moving back 3 lands on block 10,
  // still within the ring of 4. Z is not in the layout and follows the laid-out fields.
  script += "CALL CDR_MOVE(-3)\nzna_z = 9\nCALL CDR_UPDATE()\nCALL MASH_FINISH()\n";
  RunResult r = run(script);
  expect_clean(r);
  std::string expected;
  for (int i = 1; i <= 12; ++i)
  {
    std::string digits = std::to_string(i);
    // Unformatted values fill up to seven digits from the left, so 1 and 10 both read 1000000.
    digits.resize(7, '0');
    expected += "N" + std::to_string(i) + "X" + digits + (i == 10 ? "Z9000000" : "") + "\r\n";
  }
  EXPECT_EQ(nc_text(), expected);
}

TEST_F(PostScript, AWriteErrorIsReportedAndNoFileIsPresentedAsDone) {
  // The parent folder does not exist, so the file cannot be created there. The script itself ends
  // without errors; the failure arrives through the message callback.
  nc = (host.dir() / "missing" / "prog.msh").string();
  RunResult r = run("CALL MASH_CREATE()\nzna_x = 1\nCALL CDR_CREATE()\nCALL MASH_FINISH()\n");
  expect_clean(r);
  ASSERT_FALSE(g_messages.empty());
  EXPECT_EQ(g_messages[0].second, 801);
  EXPECT_FALSE(std::filesystem::exists(nc));
  // the next program writes normally again
  g_messages.clear();
  nc = (host.dir() / "ok.msh").string();
  r = run("CALL MASH_CREATE()\nzna_x = 1\nCALL CDR_CREATE()\nCALL MASH_FINISH()\n");
  EXPECT_TRUE(g_messages.empty());
  EXPECT_EQ(nc_text(), "X1000000\r\n");
}

TEST_F(PostScript, TheNcFileGetsTheUsualModeAndKeepsAnExistingOne) {
  // The mask belongs to the whole process. Fixing it at 022 makes a new file 0644 (0666 without
  // 022) in any environment. The checks below are non-fatal, so the restore at the end is reached.
  const mode_t old_mask = ::umask(022);
  RunResult r = run("CALL MASH_CREATE()\nzna_x = 1\nCALL CDR_CREATE()\nCALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(std::filesystem::status(nc).permissions(), std::filesystem::perms(0644));
  // 0640 differs from what a new file would get under this mask, so finding it again shows that
  // the mode was kept.
  std::filesystem::permissions(nc, std::filesystem::perms(0640));
  r = run("CALL MASH_CREATE()\nzna_x = 2\nCALL CDR_CREATE()\nCALL MASH_FINISH()\n");
  EXPECT_EQ(std::filesystem::status(nc).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(nc_text(), "X2000000\r\n");
  ::umask(old_mask);
}

TEST_F(PostScript, AFileThatCannotBeWrittenWholeIsNotLeftBehind) {
  // A child process with a file size limit: the writes fail part way.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal would kill the child; ignored, the write returns an error the code
    // can report.
    signal(SIGXFSZ, SIG_IGN);
    // Each block takes 10 bytes (X, seven digits, CR LF), so 3000 blocks need 30000 bytes and pass
    // the limit of 4096.
    rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    run("CALL MASH_CREATE()\nFOR I# = 1 TO 3000\nzna_x = I#\nCALL CDR_CREATE()\nNEXT\nCALL MASH_FINISH()\n");
    const bool reported = !g_messages.empty() && g_messages.back().second == 801;
    // The exit status carries the result to the parent. _exit skips the exit handlers and buffers
    // copied from the parent by fork.
    _exit(reported && !std::filesystem::exists(nc) ? 0 : 1);
  }
  expect_no_nc_file_after(pid);
}

TEST_F(PostScript, AnUnfinishedProgramContinuesInTheNextRun) {
  // values set before the program exists are reset by its creation
  RunResult r = run("zna_x = 5\nCALL CDR_INIT()\nCALL MASH_CREATE()\nzna_x = 1\nCALL CDR_CREATE()\n");
  expect_clean(r);
  EXPECT_FALSE(std::filesystem::exists(nc));
  // Run without the line that names the file: the open program still knows its name from the first
  // run.
  r = host.run("zna_x = 2\nCALL CDR_CREATE()\nCALL MASH_FINISH()\n");
  expect_clean(r);
  EXPECT_EQ(nc_text(), "X1000000\r\nX2000000\r\n");
}

TEST_F(PostScript, AProgramUnfinishedWhenTheProcessEndsIsNotPresentedAsDone) {
  // A child process ends while its program is still open: the blocks the
  // ring still holds go nowhere and no NC file, not even a partial one, is left.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    run("zna_fini_block$ = \"M30\"\nCALL MASH_CREATE()\nFOR I# = 1 TO 300\nzna_x = I#\nCALL CDR_CREATE()\nNEXT\n");
    // std::exit runs exit handlers and static destructors, as a normal process end does, but not
    // TearDown, whose MASH_FINISH would complete the program.
    std::exit(0);
  }
  expect_no_nc_file_after(pid);
}

}  // namespace
