/*
 * Checks the text toolpath writers byte for byte, and the readers against text written by hand.
 * Both work on one toolpath kept by the module, not on a handle, so a test creates or opens it,
 * makes its calls in file order and closes it before looking at the bytes. An environment of
 * callbacks, the last point and a tool comment also live in the module between calls. The fixture
 * swaps the environment out before a test and back after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui_driver.h"
#include "shown_errors.h"
#include "test_files.h"
#include "lib2d/machining/text_toolpath.h"

namespace zor2d {
namespace {

using testing::ReadAll;
using testing::ScratchDir;
using testing::WriteAll;

// The comment line of a toolpath without a comment: C and 39 blanks, then CR LF, 42 bytes in all.
// The width is fixed, so a set comment is padded or cut to 39 characters.
const std::string kBlankComment = "C" + std::string(39, ' ') + "\r\n";

// Runs a test with an empty environment, so that no callback set elsewhere adds header lines or
// receives its errors.
class TextToolpathTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = SetToolpathEnvironment({}); }
  // Closes before the old environment returns, because closing can report an error through the
  // environment in force. Tests that end with Finish() have closed already, so this is then a
  // second close with nothing open.
  void TearDown() override {
    CloseTextToolpath();
    SetToolpathEnvironment(saved_);
  }
  std::string path() const { return dir_.file("path.tmp"); }
  // err starts at -1, so the 0 expected after the call must have been stored by it. A failed
  // ASSERT leaves this helper but not the test that called it.
  void Create() {
    int err = -1;
    ASSERT_NE(CreateTextToolpath(path().c_str(), &err), nullptr);
    ASSERT_EQ(err, 0);
  }
  // The close has to come before the read: writes are buffered, and until then the file may hold
  // just a part of them.
  std::string Finish() {
    EXPECT_EQ(CloseTextToolpath(), 0);
    return ReadAll(path());
  }
  // Rewrites path.tmp from scratch, so a test with several texts closes the previous one first.
  // The readers that follow share one position, which starts at the first line.
  void Open(const std::string& content) {
    WriteAll(path(), content);
    int err = -1;
    ASSERT_NE(OpenTextToolpath(path().c_str(), &err), nullptr);
  }

  ScratchDir dir_;
  ToolpathEnvironment saved_;
};

// The spacing counts as well as the numbers: the seven-value line ends in a blank before CR LF,
// the four-value line does not.
TEST_F(TextToolpathTest, StartLinesAreByteExact) {
  Create();
  ASSERT_EQ(WriteToolpathStart(10.0, 1.0, 25.0, 3), 0);
  EXPECT_EQ(Finish(), kBlankComment + "  1.0000000e+01   1.0000000e+00   2.5000000e+01 3\r\n");

  Create();
  ASSERT_EQ(WriteToolpathStart7(6.0, 0.0, 20.0, 1, 50.0, 30.0, 0.3), 0);
  EXPECT_EQ(Finish(), kBlankComment +
                          "  6.0000000e+00   0.0000000e+00   2.0000000e+01 1   5.0000000e+01   3.0000000e+01"
                          "   3.0000000e-01 \r\n");
}

// The level itself belongs to the upper class: z = 500 gives class 2 and z = 499.999 gives class
// 1. Coded points carry nine decimals, the points of a move seven.
TEST_F(TextToolpathTest, CodedPointClassFollowsTheApproachLevel) {
  Create();
  WriteCodedPoint(1.0, 2.0, 500.0, 0);
  WriteCodedPoint(1.0, 2.0, 499.999, -1);
  EXPECT_EQ(Finish(),
            "0\r\n  1.000000000e+00   2.000000000e+00   5.000000000e+02 2\r\n"
            "-1\r\n  1.000000000e+00   2.000000000e+00   4.999990000e+02 1\r\n");
}

TEST_F(TextToolpathTest, MoveThroughSafeHeights) {
  Create();
  WritePathMoveXY(3.0, 4.0, 0);  // first move: approach and work level only
  WriteCodedPoint(3.0, 4.0, 0.0, 0);
  WritePathMoveXY(3.01, 4.01, 0);  // exactly twice the tolerance: nothing
  WritePathMoveXY(3.005, 4.0, 1);  // within: nothing
  WritePathMoveXY(5.0, 4.0, 1);    // a real move through the second safe level
  const std::string first =
      "0\r\n  3.0000000e+00   4.0000000e+00   5.0000000e+02 2\r\n"
      "0\r\n  3.0000000e+00   4.0000000e+00   0.0000000e+00 1\r\n"
      "0\r\n  3.000000000e+00   4.000000000e+00   0.000000000e+00 1\r\n";
  // The XY change happens at z = 600 alone: up at (3, 4), across to (5, 4), then down by way of
  // 500 to 0. Changing this order would take the tool across at working depth.
  const std::string move =
      "0\r\n  3.0000000e+00   4.0000000e+00   6.0000000e+02 2\r\n"
      "0\r\n  5.0000000e+00   4.0000000e+00   6.0000000e+02 2\r\n"
      "0\r\n  5.0000000e+00   4.0000000e+00   5.0000000e+02 2\r\n"
      "0\r\n  5.0000000e+00   4.0000000e+00   0.0000000e+00 1\r\n";
  EXPECT_EQ(Finish(), first + move);
}

TEST_F(TextToolpathTest, MoveComparesWithTheLastCodedPointWhichItKeeps) {
  Create();
  WritePathMoveXY(0.0, 0.0, 0);
  // A move does not store its target as the last coded point, so the test sets the point that the
  // next two moves are compared with.
  SetLastCodedXY(0.0, 0.0);
  WritePathMoveXY(10.0, 0.0, 0);  // writes four records, last coded point stays (0, 0)
  WritePathMoveXY(10.0, 0.0, 0);  // compares with (0, 0) again: writes again
  std::string text = Finish();
  size_t records = 0;
  for (size_t p = text.find("0\r\n "); p != std::string::npos; p = text.find("0\r\n ", p + 1)) ++records;
  EXPECT_EQ(records, 2u + 4u + 4u);
}

TEST_F(TextToolpathTest, HeaderWithAndWithoutTechnologySettings) {
  Create();
  // With no callbacks for heights and feedrates the header is the frame alone; the 1003 and 1008
  // records are left out, not filled with zeros.
  WriteToolpathHeader();
  const std::string frame =
      "1000\r\n1000   0.0000000e+00   0.0000000e+00   0.0000000e+00\r\n"
      "1001\r\n1001   0.0000000e+00   0.0000000e+00   1.0000000e+00\r\n"
      "1002\r\n1002   1.0000000e+00   0.0000000e+00   0.0000000e+00\r\n";
  EXPECT_EQ(Finish(), frame);

  ToolpathEnvironment env;
  env.get_heights = [](double* a, double* b, double* c, double* d) {
    *a = 50, *b = 5, *c = 2, *d = -1;
    return 1;
  };
  // f[0] does not reach the file: the 1008 record has seven values, from f[1] = 100 to f[7] = 700.
  env.get_feedrates = [](double f[8]) {
    for (int i = 0; i < 8; ++i) f[i] = 100.0 * i;
    return 1;
  };
  SetToolpathEnvironment(env);
  Create();
  WriteToolpathHeader();
  WriteToolpathToolName("Mill 6");
  WriteToolpathKind(1);
  WriteToolpathValue1006(0.25);
  WriteToolpathValue1007(1.5);
  EXPECT_EQ(Finish(), frame +
                          "1003 \r\n1003   5.0000000e+01   5.0000000e+00   2.0000000e+00  -1.0000000e+00\r\n"
                          "1008 \r\n1008   1.0000000e+02   2.0000000e+02   3.0000000e+02   4.0000000e+02"
                          "   5.0000000e+02   6.0000000e+02   7.0000000e+02\r\n"
                          "1004\r\n1004 Mill 6\r\n1005\r\n1005 1\r\n1006\r\n1006 0.25\r\n1007\r\n1007 1.5\r\n");
}

TEST_F(TextToolpathTest, WorkFileHeaderWritesHeightsAlwaysAndResetsItsSettings) {
  // This header goes to a FILE that the caller opens and closes, not to the module's current
  // toolpath. Binary mode keeps the CR LF pairs as they are written.
  std::FILE* f = std::fopen(path().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const double o[3] = {1, 2, 3}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
  SetPathHeaderFrame2(o, z, x);
  SetPathHeaderToolName("Engraver");
  SetPathHeaderKind(2);
  SetPathHeaderValue(0.5);
  ASSERT_EQ(WritePathTempHeader(f), 0);
  // The second header shows what is left once the settings are used up: the frame and the heights,
  // without 1090 to 1092 and 1004 to 1006.
  ASSERT_EQ(WritePathTempHeader(f), 0);  // settings are one-shot
  std::fclose(f);
  const std::string frame =
      "1000\r\n1000   0.0000000e+00   0.0000000e+00   0.0000000e+00\r\n"
      "1001\r\n1001   0.0000000e+00   0.0000000e+00   1.0000000e+00\r\n"
      "1002\r\n1002   1.0000000e+00   0.0000000e+00   0.0000000e+00\r\n";
  // Unlike WriteToolpathHeader, this header writes the 1003 record without a heights callback too,
  // with four zeros.
  const std::string heights = "1003 \r\n1003   0.0000000e+00   0.0000000e+00   0.0000000e+00   0.0000000e+00\r\n";
  EXPECT_EQ(ReadAll(path()), frame +
                                 "1090\r\n1090   1.0000000e+00   2.0000000e+00   3.0000000e+00\r\n"
                                 "1091\r\n1091   0.0000000e+00   0.0000000e+00   1.0000000e+00\r\n"
                                 "1092\r\n1092   1.0000000e+00   0.0000000e+00   0.0000000e+00\r\n" +
                                 heights + "1004\r\n1004 Engraver\r\n1005\r\n1005 2\r\n1006\r\n1006 0.5\r\n" + frame +
                                 heights);
}

TEST_F(TextToolpathTest, PunchStartKeepsABoundedOemComment) {
  // Of 100 characters 75 are kept, and the result is one more than that.
  EXPECT_EQ(SetToolpathComment(std::string(100, 'x').c_str()), 76);
  EXPECT_EQ(std::string(GetToolpathComment()).size(), 75u);
  SetToolpathComment("\xcf\xf3\xe0\xed\xf1\xee\xed 10");  // "Пуансон 10" in Windows-1251
  Create();
  WritePunchToolpathStart(3, 6, 10.0, 5.0, 1.0, 90.0);
  // The comment goes out in code page 866. A letter is one byte in both code pages, so the 10
  // characters and 29 blanks still fill the 39 columns.
  std::string expected = "C\x8f\xe3\xa0\xad\xe1\xae\xad 10" + std::string(29, ' ') + "\r\n0\r\n" +
                         "3 6   1.0000000e+01   5.0000000e+00   1.0000000e+00    9.0000000e+01\r\n";
  EXPECT_EQ(Finish(), expected);

  // 60 characters pass the setter's limit of 75 but not the line's 39, so the cut happens when the
  // line is written.
  SetToolpathComment(std::string(60, 'a').c_str());
  Create();
  WritePunchToolpathStart(1, 5, 4.0, 4.0, 0.0, 0.0);
  EXPECT_EQ(Finish().substr(0, 42), "C" + std::string(39, 'a') + "\r\n");
}

TEST_F(TextToolpathTest, PunchPointsSkipRepeatsWithoutHits) {
  Create();
  WritePunchToolpathStart(1, 5, 4.0, 4.0, 0.0, 0.0);
  // Starting a punch toolpath leaves this flag at 0; the first point sets it.
  EXPECT_EQ(PunchPointWritten(), 0);
  WritePathCodedPoint(1.0, 1.0, 0, 0);
  EXPECT_EQ(PunchPointWritten(), 1);
  WritePathCodedPoint(1.0, 1.0, 0, 0);  // same place, no hits: nothing
  WritePathCodedPoint(1.0, 1.0, 1, 0);  // a hit: written again
  std::string text = Finish();
  std::string rec = "0\r\n  1.0000000e+00   1.0000000e+00   0.0000000e+00 ";
  EXPECT_NE(text.find(rec + "0\r\n" + rec + "1\r\n"), std::string::npos);
}

TEST_F(TextToolpathTest, PointIfMovedForgetsTheLastPointOnClose) {
  Create();
  WritePathPointIfMoved(1.0, 1.0);
  WritePathPointIfMoved(1.005, 1.0);
  WritePathPointIfMovedZ(2.0, 1.0, 3.0);
  EXPECT_EQ(Finish(),
            "0\r\n  1.0000000e+00   1.0000000e+00   0.0000000e+00 2\r\n"
            "0\r\n  2.0000000e+00   1.0000000e+00   3.0000000e+00 2\r\n");
  // The new file begins with (2, 1), the very point the closed file ended with. Had the close kept
  // it, the call would count as no movement and write nothing.
  Create();
  WritePathPointIfMoved(2.0, 1.0);  // after close: always written
  EXPECT_EQ(Finish(), "0\r\n  2.0000000e+00   1.0000000e+00   0.0000000e+00 2\r\n");
}

TEST_F(TextToolpathTest, ApproachMarksAndEnd) {
  Create();
  WriteApproachPoints(1, 2, 3, 4);
  WriteToolpathMark700();
  WriteToolpathMark705();
  WriteToolpathMark706();
  WriteToolpathMark800();
  WriteToolpathMark900();
  // The line is passed with a bare line feed and comes out with CR LF.
  PutToolpathLine("2000\n");
  WriteToolpathEnd();
  EXPECT_EQ(Finish(),
            "0\r\n  1.0000000e+00   2.0000000e+00   5.0000000e+02 2\r\n"
            "0\r\n  3.0000000e+00   4.0000000e+00   0.0000000e+00 0\r\n"
            "700\r\n705\r\n706\r\n800\r\n900\r\n2000\r\n999\r\n");
}

// One start of a file and what ReadToolpathStart makes of it. The numbers are compared for
// kStartRead and kStartPunchForm; for the other statuses just the status counts.
struct StartCase {
  const char* name;
  std::string content;
  int status;
  double D, R, L, Konus, d;
  int k;
};

TEST_F(TextToolpathTest, ReadToolpathStartForms) {
  const std::vector<StartCase> cases = {
      {"apt", "REMARK/ part 7\r\nGOTO/1,2,3\r\n", kStartAptForm, -1, -1, -1, -1, -1, -1},
      {"punch", "C comment\r\n0\r\n3 6 10 5 1 90\r\n", kStartPunchForm, 10, 5, 1, 6, 90, 3},
      {"four", kBlankComment + "10 1 25 3\r\n", kStartRead, 10, 1, 25, -1, 8.0, 3},
      {"four_wide_radius", kBlankComment + "10 6 25 3\n", kStartRead, 10, 6, 25, -1, 0.0, 3},
      {"seven", kBlankComment + "6 0 20 1 50 30 0.3 \r\n", kStartRead, 6, 0, 20, 30, 0.3, 1},
      {"no_comment_line", "10 1 25 3\n", kStartRead, 10, 1, 25, -1, 8.0, 3},
      {"three_numbers", kBlankComment + "10 1 25\n", kStartNoToolLine, 10, 1, 25, -1, -1, -1},
      {"comment_only", kBlankComment, kStartNoToolLine, -1, -1, -1, -1, -1, -1},
      {"empty", "", kStartNoToolLine, -1, -1, -1, -1, -1, -1},
      {"punch_line_missing", "C\n0\n", kStartNoToolLine, 0, -1, -1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.content);
    // The -1 stays visible where the reader stores nothing, as for Konus in the four-number form.
    double D = -1, R = -1, L = -1, Konus = -1, d = -1, H = -1;
    int k = -1, status = -9;
    ReadToolpathStart(&D, &R, &L, &Konus, &d, &k, &H, &status);
    EXPECT_EQ(status, c.status);
    if (status == kStartRead || status == kStartPunchForm) {
      EXPECT_DOUBLE_EQ(D, c.D);
      EXPECT_DOUBLE_EQ(R, c.R);
      EXPECT_DOUBLE_EQ(L, c.L);
      EXPECT_DOUBLE_EQ(Konus, c.Konus);
      EXPECT_DOUBLE_EQ(d, c.d);
      EXPECT_EQ(k, c.k);
    }
    CloseTextToolpath();
  }
}

TEST_F(TextToolpathTest, WrittenRecordsReadBack) {
  Create();
  WriteToolpathStart(10, 1, 25, 3);
  WriteToolpathHeader();
  WriteToolpathKind(11);
  WriteCodedPoint(1, 2, 0, 0);
  WriteCodedPoint(3, 4, 0, -1);
  WriteToolpathMark705();
  WriteToolpathEnd();
  ASSERT_EQ(CloseTextToolpath(), 0);
  int err = 0;
  ASSERT_NE(OpenTextToolpath(path().c_str(), &err), nullptr);
  double D, R, L, K, d, H;
  int k, status;
  ReadToolpathStart(&D, &R, &L, &K, &d, &k, &H, &status);
  ASSERT_EQ(status, 0);
  std::vector<int> codes;
  std::vector<double> xs;
  // 999 comes back as an ordinary record; the loop ends on the status of the read after it. x is
  // stored for header codes too, so that codes and xs keep the same index.
  for (;;) {
    double x = 0, y = 0, z = 0;
    int f = 0, code = 0;
    ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
    if (status) break;
    codes.push_back(code);
    xs.push_back(x);
  }
  EXPECT_EQ(codes, (std::vector<int>{1000, 1001, 1002, 1005, 0, -1, 705, 999}));
  EXPECT_DOUBLE_EQ(xs[4], 1.0);
  EXPECT_DOUBLE_EQ(xs[5], 3.0);
}

TEST_F(TextToolpathTest, RecordReaderReportsShortAndGarbledRecords) {
  Open("5\n0\n1 2 3\n");  // code 5: no data line; then a point of three numbers
  double x, y, z;
  int f, code, status;
  ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(code, 5);
  ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
  EXPECT_EQ(status, 1);
  CloseTextToolpath();
  Open("garbage\n");
  ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
  EXPECT_EQ(status, 1);
  CloseTextToolpath();
  Open("1003\n");  // header code whose data line is missing
  ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
  EXPECT_EQ(status, 1);
}

TEST_F(TextToolpathTest, ToolAxisAndCodedPointLines) {
  // A tool axis takes a line of its own after the point of code 1, so ReadToolpathXYZ must follow
  // that record at once. The later lines carry code and point together.
  Open("1\n1 2 3 1\n0 0 1\n0 5 6 7 1\n0 5 6\n");
  double x, y, z;
  int f, code, status;
  ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
  ASSERT_EQ(code, 1);
  ReadToolpathXYZ(&x, &y, &z, &status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(z, 1.0);
  // The result is the count of numbers read, here 0 5 6 7 1; the next line has three and is
  // refused.
  EXPECT_EQ(ReadCodedPointLine(&x, &y, &z, &f, &status), 5);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(x, 5.0);
  EXPECT_EQ(f, 1);
  ReadCodedPointLine(&x, &y, &z, &f, &status);
  EXPECT_EQ(status, 1);
  ReadToolpathXYZ(&x, &y, &z, &status);
  EXPECT_EQ(status, 1);
}

TEST_F(TextToolpathTest, PunchShapeBlocksRoundTrip) {
  // An arc element takes two lines in the file: its kind and end point (10, 10), then direction,
  // centre (10, 5) and radius 5. The other elements take one.
  PathElementChain shape = {{0, 0, 0, 0, 0}, {1, 0, 0, 10, 0}, {2, 1, 0, 10, 10, 10, 5, 5}, {1, 0, 0, 0, 0}};
  Create();
  WritePunchShapeBlock(shape);
  WritePunchShapeOrigin(2.5, -1);
  WritePunchShapeList({shape, {}, shape});
  std::string text = Finish();
  EXPECT_EQ(text.substr(0, 48), "81\r\n0 0 0\r\n1 10 0\r\n2 10 10\r\n1 10 5 5\r\n1 0 0\r\n/\r\n");
  EXPECT_NE(text.find("82\r\n2.5 -1 \r\n80\r\n81\r\n"), std::string::npos);

  int err = 0;
  ASSERT_NE(OpenTextToolpath(path().c_str(), &err), nullptr);
  PathElementChain back;
  ASSERT_EQ(ReadPunchShapeBlock(&back), 1);
  EXPECT_EQ(back, shape);
  double x = 0, y = 0;
  EXPECT_EQ(ReadPunchShapeOrigin(&x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 2.5);
  EXPECT_DOUBLE_EQ(y, -1.0);
  ASSERT_EQ(ReadPunchShapeBlock(&back), 1);  // skips the 80 line
  EXPECT_EQ(back, shape);
  CloseTextToolpath();

  // The arc lacks its second line and is dropped, but the two complete elements before it are
  // still returned as a shape.
  Open("81\n0 0 0\n1 5 0\n2 5 5\n");  // cut short inside an arc element
  ASSERT_EQ(ReadPunchShapeBlock(&back), 1);
  EXPECT_EQ(back.size(), 2u);
  CloseTextToolpath();

  std::FILE* f = std::fopen(path().c_str(), "rb");
  ASSERT_EQ(ReadPunchShapeBlockFrom(f, &back), 1);
  std::fclose(f);
  WriteAll(path(), "0\n81\n");
  f = std::fopen(path().c_str(), "rb");
  EXPECT_EQ(ReadPunchShapeBlockFrom(f, &back), 0);  // must start at the next line
  EXPECT_EQ(ReadPunchShapeOriginFrom(f, &x, &y), 0);
  std::fclose(f);
}

TEST_F(TextToolpathTest, AptGotoStatements) {
  // Blanks inside the word GOTO do not matter, other statements are passed over, and numbers after
  // the third are ignored. The faulty GOTO is used up by its call, so the next call goes on behind
  // it.
  Open("REMARK/ x\r\nFEDRAT/ 100\r\n  G O TO / 1,2,3,0,0,1\r\nGOTO/7,8\r\nGOTO  /4.5,5,6\r\n");
  int status = 0;
  double x, y, z;
  EXPECT_EQ(ReadAptGoto(&status, &x, &y, &z), 1);
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(z, 3.0);
  EXPECT_EQ(ReadAptGoto(&status, &x, &y, &z), -1);  // two numbers only: reported
  EXPECT_EQ(ReadAptGoto(&status, &x, &y, &z), 1);
  EXPECT_DOUBLE_EQ(x, 4.5);
  EXPECT_EQ(ReadAptGoto(&status, &x, &y, &z), 0);
  EXPECT_EQ(status, 0);
}

// Files found by the fuzz target: "nan" and "inf" are no numbers to any of
// the readers, so that no NaN coordinate reaches a drawing.
TEST_F(TextToolpathTest, FuzzFindingsNaNAndInfinityAreNoNumbers) {
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"a point record", "0\r\n  5.0e+00 nan.0e+00   0.0e+00 1\r\n"},
      {"a header record", "1003\r\n1003 inf 2 3 4\r\n"},
      {"a tool axis", "1\r\n1 2 3 1\r\n0 -inf 1\r\n"},
      {"a punch shape element", "81\r\n0 0 0\r\n1 nan 0\r\n/\r\n"},
      {"a punch shape origin", "82\r\ninf 1\r\n"},
      {"a GOTO statement", "GOTO/1,nan,3\r\n"},
      {"a tool line", "C\r\n10 nan 25 3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.text);
    // The coordinates start finite and pass through several readers, so the isfinite check at the
    // end of the loop catches a NaN or infinity stored by one of them.
    double x = 7, y = 7, z = 7, D, R, L, K, d, H;
    int f = 0, code = 0, status = 0, k;
    ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
    // The tool axis case has a sound point record; its bad number is on the axis line, which needs
    // this second read.
    if (code == 1 && status == 0) ReadToolpathXYZ(&x, &y, &z, &status);
    if (code != 81 && code != 82) {
      EXPECT_TRUE(status != 0 || code > 1000) << code;
    }
    CloseTextToolpath();
    Open(c.text);
    EXPECT_EQ(ReadPunchShapeOrigin(&x, &y), 0);
    CloseTextToolpath();
    Open(c.text);
    PathElementChain chain;
    if (ReadPunchShapeBlock(&chain) == 1) {
      // The element before the bad number remains, the one holding it does not.
      EXPECT_EQ(chain.size(), 1u);
    }
    CloseTextToolpath();
    Open(c.text);
    EXPECT_NE(ReadAptGoto(&status, &x, &y, &z), 1);
    CloseTextToolpath();
    Open(c.text);
    ReadToolpathStart(&D, &R, &L, &K, &d, &k, &H, &status);
    EXPECT_NE(status, kStartRead);
    CloseTextToolpath();
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
  }
}

TEST_F(TextToolpathTest, FailedWritesAreReportedNeverTakenForAFinishedFile) {
  int shown = 0;
  ToolpathEnvironment env;
  env.show_error = [&](int n) { shown = n; };
  SetToolpathEnvironment(env);

  int err = 0;
  // /dev/full opens like a file, but writing to it fails for lack of space.
  ASSERT_NE(CreateTextToolpath("/dev/full", &err), nullptr);
  WriteToolpathStart(1, 0, 1, 1);
  int r = 0;
  // The first points just fill the buffer. At about 60 bytes a point, 2000 of them make some 120
  // KB, enough to force a real write and show the error.
  for (int i = 0; i < 2000 && r == 0; ++i) r = WriteCodedPoint(i, i, 0, 0);
  EXPECT_EQ(r, kToolpathWriteError);
  EXPECT_EQ(TextToolpathWriteFailed(), 1);
  EXPECT_EQ(WriteToolpathEnd(), kToolpathWriteError);  // no write after a failure
  EXPECT_EQ(CloseTextToolpath(), EOF);
  EXPECT_EQ(shown, kToolpathWriteError);

  shown = 0;
  ASSERT_NE(CreateTextToolpath("/dev/full", &err), nullptr);
  EXPECT_EQ(WriteToolpathEnd(), 0);  // buffered: the failure shows on closing
  EXPECT_EQ(CloseTextToolpath(), EOF);
  EXPECT_EQ(shown, kToolpathWriteError);

  SetToolpathEnvironment({});  // by default the core's error dialog shows the error
  plat::ui::reset();
  ASSERT_NE(CreateTextToolpath("/dev/full", &err), nullptr);
  WriteToolpathEnd();
  EXPECT_EQ(CloseTextToolpath(), EOF);
  EXPECT_EQ(error_numbers_shown(), std::vector<int>{kToolpathWriteError});

  EXPECT_EQ(WriteToolpathEnd(), kToolpathWriteError);  // nothing open
  // The parent folders are missing and are not created, so the call gives null and an error of 1.
  EXPECT_EQ(CreateTextToolpath(dir_.file("no/such/dir").c_str(), &err), nullptr);
  EXPECT_EQ(err, 1);
}

}  // namespace
}  // namespace zor2d
