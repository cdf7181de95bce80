/*
 * Runs the APT rewrites on small programs and checks what they write. The file tests share one
 * path: spit() stores the program, AptApproximate or Apt25DPostprocess rewrites it into apt.tmp,
 * and slurp() reads that back, to be compared as lines through lines_of() or as points through
 * gotos(). The cancelling test also sets a hook in the global rewrite_progress() and must put it
 * back.
 */
#include <cmath>
#include <sstream>
#include <vector>

#include "uvpost/apt_rewrite.h"
#include "uvpost/rewrite_progress.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;

// getline drops the \n but leaves a \r, and a final newline adds no empty entry, so the size is
// the number of lines written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

TEST(MatchAptStatement, KeywordsWithBlanksAndCase) {
  // kind is the matching entry's place counted from 1, so GOTO/ gives 2 and 0 is left for no
  // match; the returned text starts just past the keyword.
  const char* const table[] = {"FROM/", "GOTO/", "ARCSLP/XY,CLW,", "ARCSLP/XY,CCLW,"};
  int kind = 0;
  EXPECT_STREQ(MatchAptStatement(table, 4, " GOTO / 1,2,3", &kind), " 1,2,3");
  EXPECT_EQ(kind, 2);
  MatchAptStatement(table, 4, "ARCSLP/XY,CCLW,1", &kind);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(MatchAptStatement(table, 4, "goto/1", &kind), nullptr);
  EXPECT_EQ(kind, 0);
}

TEST_F(UvpostTest, StraightRunBecomesOneGoto) {
  std::string in;
  // Eleven points in a row, x from 0 to 10, come out as the first GOTO in its own digits and one
  // GOTO to the last with four decimals.
  for (int i = 0; i <= 10; ++i) in += "GOTO/" + std::to_string(i) + ",0,0\n";
  spit(path("a.A01"), in);
  ASSERT_EQ(AptApproximate(path("a.A01").c_str(), path("apt.tmp").c_str(), 4, 0.01, 0.1, 1000), kRewriteDone);
  const auto out = lines_of(slurp(path("apt.tmp")));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "REMARK/  Линейная аппроксимация  ");
  EXPECT_EQ(out[1], "REMARK/  Точность = 0.01 ");
  EXPECT_EQ(out[2], "GOTO/0,0,0");
  EXPECT_EQ(out[3], "GOTO/10.0000,0.0000,0.0000");
}

std::string quarter_circle(double r, int step_degrees) {
  std::string in;
  char buf[96];
  // The step must divide 90 for the last point to fall on the quarter's end; a step of 1 gives 91
  // points.
  for (int a = 0; a <= 90; a += step_degrees) {
    const double t = a * 3.14159265358979323846 / 180;
    std::snprintf(buf, sizeof buf, "GOTO/%.10f,%.10f,0\n", r * std::cos(t), r * std::sin(t));
    in += buf;
  }
  return in;
}

TEST_F(UvpostTest, QuarterCircleBecomesOneArc) {
  spit(path("a.A02"), quarter_circle(50, 1));
  ASSERT_EQ(AptApproximate(path("a.A02").c_str(), path("apt.tmp").c_str(), 0, 0.01, 0.1, 1000), kRewriteDone);
  const auto out = lines_of(slurp(path("apt.tmp")));
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0], "REMARK/  Винтовая(круговая) аппроксимация ");
  EXPECT_EQ(out[1], "REMARK/  Круговая (XY) ");
  EXPECT_EQ(out[3].rfind("GOTO/50.0000000000,0.0000000000,0", 0), 0u);
  EXPECT_EQ(out[4].rfind("ARCSLP/XY,CCLW,0.0000,50.0000,0.0000,", 0), 0u) << out[4];
  double v[6];
  // The six numbers are the end point (0,50,0), the centre (0,0) and the radius 50.
  ASSERT_EQ(std::sscanf(out[4].c_str(), "ARCSLP/XY,CCLW,%lg,%lg,%lg,%lg,%lg,%lg", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 6);
  EXPECT_NEAR(v[3], 0, 1e-7);
  EXPECT_NEAR(v[4], 0, 1e-7);
  EXPECT_EQ(out[4].substr(out[4].size() - 11), ",50.0000000");
}

TEST_F(UvpostTest, ArcsAtTheRadiusLimitAreWrittenAsLines) {
  spit(path("a.A03"), quarter_circle(50, 1));
  // The same points fit a radius of 50, which the limit of 40 excludes; the test before allowed
  // 1000.
  AptApproximate(path("a.A03").c_str(), path("apt.tmp").c_str(), 0, 0.01, 0.1, 40);
  EXPECT_EQ(slurp(path("apt.tmp")).find("ARCSLP"), std::string::npos);
}

TEST_F(UvpostTest, ThreePointArcIsTwoGotos) {
  // The points lie at 0, 45 and 90 degrees on a circle of radius 10, yet the two after the first
  // stay GOTOs.
  spit(path("a.A04"), "GOTO/10,0,0\nGOTO/7.0710678,7.0710678,0\nGOTO/0,10,0\nFEDRAT/100\n");
  AptApproximate(path("a.A04").c_str(), path("apt.tmp").c_str(), 0, 0.001, 0.1, 1000);
  const auto out = lines_of(slurp(path("apt.tmp")));
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[4], "GOTO/7.0711,7.0711,0.0000");
  EXPECT_EQ(out[5], "GOTO/0.0000,10.0000,0.0000");
  EXPECT_EQ(out[6], "FEDRAT/100");
}

TEST_F(UvpostTest, BadAccuracyOrStepIsRefused) {
  spit(path("a.A05"), "GOTO/1,2,3\n");
  EXPECT_EQ(AptApproximate(path("a.A05").c_str(), path("apt.tmp").c_str(), 0, 0, 0.1, 1000), kRewriteBadStep);
  EXPECT_EQ(Apt25DPostprocess(path("a.A05").c_str(), path("apt.tmp").c_str(), 0, -1), kRewriteBadStep);
  EXPECT_EQ(AptApproximate(path("none").c_str(), path("apt.tmp").c_str(), 0, 0.1, 0.1, 1000), kRewriteIoError);
}

// APT files found by fuzzing the grid rewrite: a point whose grid index
// would not be an int is refused, whatever the mode; a long move asks the
// progress bar within, so that cancelling stops it.
TEST_F(UvpostTest, GridRewriteRefusesPointsBeyondItsIndices) {
  // At step 1.0 a y of 9846310393 gives an index past 2147483647, the 32-bit limit; a step of
  // 1e-300 makes even x = 1 an index near 1e300.
  const struct {
    const char* what;
    const char* apt;
  } cases[] = {
      {"a GOTO 9.8e9 out", "GOTO/0,0,0\nGOTO/46,9846310393,17.1\n"},
      {"a FROM/ at -1e300", "FROM/-1e300,0,0\nGOTO/1,2,3\n"},
      {"a NaN coordinate", "GOTO/nan,0,0\n"},
      {"a grid step of 1e-300 set by RDISCR/", "RDISCR/1e-300\nGOTO/1,0,0\n"},
  };
  for (const auto& c : cases) {
    spit(path("a.A09"), c.apt);
    for (int mode = 0; mode <= 2; ++mode)
      EXPECT_EQ(Apt25DPostprocess(path("a.A09").c_str(), path("apt.tmp").c_str(), mode, 1.0), kRewriteOutOfRange)
          << c.what << ", mode " << mode;
  }
}

// Cancels at the first question asked within a move: a second question at
// the same place of the input.
double g_at = -1;
// Asked at 0.2, 0.5 and 0.5 it answers 0, 0 and 1.
int cancel_within_a_move(double at) {
  const bool within = at == g_at;
  g_at = at;
  return within;
}

TEST_F(UvpostTest, ALongGridMoveCanBeCancelled) {
  spit(path("a.A10"), "GOTO/0,0,0\nGOTO/100000,3,0\nGOTO/0,0,0\n");
  for (int mode = 0; mode <= 2; ++mode) {
    // A position left by the previous mode could pass for a repeat, so each run starts from -1.
    g_at = -1;
    rewrite_progress().step_fn = cancel_within_a_move;
    EXPECT_EQ(Apt25DPostprocess(path("a.A10").c_str(), path("apt.tmp").c_str(), mode, 1.0), kRewriteCancelled);
    // Taken down before the output is checked, so that the hook cannot cancel a later rewrite. The
    // limit of 10000 lines is a tenth of the 100000 steps in the first long move.
    rewrite_progress() = RewriteProgress{};
    EXPECT_LT(lines_of(slurp(path("apt.tmp"))).size(), 10000u) << "mode " << mode;
  }
}

struct Move {
  double x, y, z;
};

std::vector<Move> gotos(const std::string& text) {
  std::vector<Move> out;
  for (const std::string& l : lines_of(text)) {
    Move m;
    if (std::sscanf(l.c_str(), "GOTO/%lg,%lg,%lg", &m.x, &m.y, &m.z) == 3) out.push_back(m);
  }
  return out;
}

TEST_F(UvpostTest, TwoDModeNeverMovesZWithXOrY) {
  // RDISCR/ halves the step of 0.1 before the last move, so the rule is checked at two step sizes.
  spit(path("a.A06"), "FROM/0,0,0\nGOTO/1,0.5,0.2\nGOTO/-0.3,0.8,-0.4\nRDISCR/0.05\nGOTO/0.2,0.2,0.1\n");
  ASSERT_EQ(Apt25DPostprocess(path("a.A06").c_str(), path("apt.tmp").c_str(), 1, 0.1), kRewriteDone);
  const std::string text = slurp(path("apt.tmp"));
  EXPECT_EQ(lines_of(text)[0], "REMARK/  2D обработка (XY) ");
  const auto moves = gotos(text);
  ASSERT_GT(moves.size(), 3u);
  Move prev{0, 0, 0};
  for (const Move& m : moves) {
    const bool xy = std::fabs(m.x - prev.x) > 1e-9 || std::fabs(m.y - prev.y) > 1e-9;
    EXPECT_FALSE(xy && std::fabs(m.z - prev.z) > 1e-9) << m.x << " " << m.y << " " << m.z;
    prev = m;
  }
  EXPECT_NEAR(prev.x, 0.2, 1e-9);
  EXPECT_NEAR(prev.z, 0.1, 1e-9);
}

TEST_F(UvpostTest, TwoAndAHalfDModeStepsZAlone) {
  spit(path("a.A07"), "GOTO/1,0.5,0.2\n");
  ASSERT_EQ(Apt25DPostprocess(path("a.A07").c_str(), path("apt.tmp").c_str(), 0, 0.1), kRewriteDone);
  const auto moves = gotos(slurp(path("apt.tmp")));
  Move prev{0, 0, 0};
  for (const Move& m : moves) {
    if (std::fabs(m.z - prev.z) > 1e-9) {
      // Each change of z must be one step of 0.1 with x and y at rest, so reaching 0.2 takes at
      // least two.
      EXPECT_NEAR(std::fabs(m.z - prev.z), 0.1, 1e-9);
      EXPECT_NEAR(m.x, prev.x, 1e-9);
      EXPECT_NEAR(m.y, prev.y, 1e-9);
    }
    prev = m;
  }
  // The loop above passes when there are no points, and back() on an empty vector is undefined, so
  // the test must stop here first.
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(moves.back().x, 1, 1e-9);
  EXPECT_NEAR(moves.back().y, 0.5, 1e-9);
  EXPECT_NEAR(moves.back().z, 0.2, 1e-9);
}

TEST_F(UvpostTest, LongLinesAreCopiedWhole) {
  // With its keyword the remark has 207 characters; finding it with \r\n right behind shows it was
  // neither cut nor given another line ending.
  const std::string remark = "REMARK/" + std::string(200, 'x');
  spit(path("a.A08"), remark + "\r\nGOTO/1,0,0\r\n");
  AptApproximate(path("a.A08").c_str(), path("apt.tmp").c_str(), 4, 0.01, 0.1, 1000);
  const std::string out = slurp(path("apt.tmp"));
  EXPECT_NE(out.find(remark + "\r\n"), std::string::npos);
}

}  // namespace
