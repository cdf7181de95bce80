#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "shown_errors.h"
#include "apt_program_fixture.h"

namespace zor::toolpath::test {
namespace {

TEST(FeedColourTable, LeadingDigitAndSpecialFeeds) {
  struct Case {
    double feed;
    int colour;
  };
  const Case cases[] = {{-1.0, 14}, {0.0, 3},   {250.0, 4},  {100.0, 12},  {1000.0, 12}, {5.0, 7},
                        {1.0, 12},   {0.5, 7},   {0.05, 7},   {0.002, 4},   {3e7, 5},    {0.00002, 3},
                        {1e-6, 1},  {-5.0, 1},  {99.0, 11},  {12345.0, 3}, {1.5e15, 150000002}};
  for (const Case& c : cases) EXPECT_EQ(FeedColour(c.feed), c.colour) << c.feed;
}

// Feeds beyond the integers (FEDRAT/ 1e20, a 300-digit number, infinity)
// get the largest colour instead of an undefined conversion.
TEST(FeedColourTable, FeedsBeyondTheIntegersGetTheLargestColour) {
  const double huge[] = {1e20, 1e300, std::numeric_limits<double>::infinity()};
  for (double feed : huge) EXPECT_EQ(FeedColour(feed), std::numeric_limits<int>::max()) << feed;
  EXPECT_EQ(FeedColour(std::numeric_limits<double>::quiet_NaN()), 1);
  EXPECT_EQ(FeedColour(9e12), 2 + 900000);
}

TEST(EffectiveFeedTable, RapidAndZero) {
  EXPECT_DOUBLE_EQ(EffectiveFeed(-1.0), 5000.0);
  EXPECT_DOUBLE_EQ(EffectiveFeed(0.0), 0.1);
  EXPECT_DOUBLE_EQ(EffectiveFeed(250.0), 250.0);
}

std::string gotos(int from, int to) {
  std::string text;
  for (int n = from; n < to; ++n) text += "GOTO/" + std::to_string(n) + ",0,0\n";
  return text;
}

TEST_F(ProgramTest, RunReaching63PointsClosesAndContinuesWithThatPoint) {
  load_apt("FROM/0,0,0\nFEDRAT/100\n" + gotos(1, 64) + "GOTO/100,0,0\n");
  // Up to the 62nd GOTO: one run of 63 points (the first from FROM).
  ASSERT_EQ(InterpretUpTo(p_, &line(64)), 1);
  PathRun* first = p_.firstRun;
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->entity.points.size(), 63u);
  EXPECT_EQ(first->entity.form, EntityForm::Polyline);
  PathRun* cont = first->next;
  ASSERT_NE(cont, nullptr);
  EXPECT_EQ(cont->flags & kRunContinues, kRunContinues);
  ASSERT_EQ(cont->entity.points.size(), 1u);
  EXPECT_DOUBLE_EQ(cont->entity.points[0].x, 62.0);
  EXPECT_DOUBLE_EQ(cont->feed, 100.0);
  EXPECT_DOUBLE_EQ(cont->time, first->time);
  // The next GOTO adds the second point of the continuation.
  p_.current = &line(64);
  InterpretLine(p_);
  ASSERT_EQ(cont->entity.points.size(), 2u);
  EXPECT_DOUBLE_EQ(cont->entity.points[1].x, 63.0);
  // Times run on across the split: 100 mm at 100 mm/min.
  p_.current = &line(65);
  InterpretLine(p_);
  EXPECT_NEAR(p_.run->time, 100.0 / 100.0, 1e-12);
}

TEST_F(ProgramTest, FromPointStartsTheFirstFeedRunAndRapidIsTimedAt5000) {
  load_apt("FROM/0,0,100\nRAPID\nGOTO/0,0,0\nFEDRAT/0\nGOTO/1,0,0\n");
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  PathRun* rapid = p_.firstRun;
  ASSERT_EQ(rapid->entity.points.size(), 2u);
  EXPECT_DOUBLE_EQ(rapid->entity.points[0].z, 100.0);
  EXPECT_EQ(rapid->entity.colour, 14);
  EXPECT_NEAR(rapid->time, 100.0 / 5000.0, 1e-12);
  PathRun* slow = rapid->next;
  EXPECT_EQ(slow->entity.colour, 3);
  EXPECT_NEAR(slow->time, 100.0 / 5000.0 + 1.0 / 0.1, 1e-9);
}

TEST_F(ProgramTest, OriginReplacesAndUndoGoesBackToZero) {
  load_apt("ORIGIN/10,0,0\nORIGIN/0,5,0\nGOTO/1,1,1\n");
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  const Point3& q = p_.run->entity.points.back();
  EXPECT_DOUBLE_EQ(q.x, 1.0);
  EXPECT_DOUBLE_EQ(q.y, 6.0);
  p_.current = &line(1);
  UndoLine(p_);
  EXPECT_DOUBLE_EQ(p_.origin.x, 0.0);
  EXPECT_DOUBLE_EQ(p_.origin.y, 0.0);
}

TEST_F(ProgramTest, SynctrSlotsRememberToolPositions) {
  load_apt("FEDRAT/100\nGOTO/1,0,0\nSYNCTR/DOWN\nGOTO/5,5,0\nSYNCTR/UP\nGOTO/9,9,0\nSYNCTR/DOWN\n");
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  EXPECT_EQ(p_.slot, 0);
  EXPECT_DOUBLE_EQ(line(2).y, -1.0);  // no slot current before the first SYNCTR
  EXPECT_DOUBLE_EQ(line(4).y, 0.0);
  // Slot 0 was left at (5,5); the drawing continues from there.
  const Point3& q = p_.run->entity.points.front();
  EXPECT_DOUBLE_EQ(q.x, 5.0);
  EXPECT_DOUBLE_EQ(q.y, 5.0);
  // UP started from its slot, set at the first SYNCTR to (1,0).
  const PathRun* up = p_.firstRun->next->next;
  EXPECT_DOUBLE_EQ(up->entity.points.front().x, 1.0);
  EXPECT_DOUBLE_EQ(up->feed, 100.0);
}

TEST_F(ProgramTest, CallDrawsTheBodyAndReturnDropsOnlyTheDefinition) {
  load_apt(
      "FEDRAT/100\nGOTO/1,0,0\nGOTO/2,0,0\n"
      "PROCEDURE/5\nGOTO/2,5,0\nGOTO/2,6,0\nRETURN\n"
      "GOTO/3,0,0\nCALL/5\nGOTO/4,0,0\n");
  ASSERT_EQ(InterpretUpTo(p_, &line(7)), 1);
  // The drawing before the procedure stays; its body is gone after RETURN.
  ASSERT_NE(p_.firstRun, nullptr);
  EXPECT_EQ(p_.run, p_.firstRun);
  EXPECT_EQ(p_.run->entity.points.size(), 2u);
  EXPECT_EQ(p_.run->entity.form, EntityForm::Chain);
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  // The call drew the body again after (3,0,0).
  bool body_drawn = false;
  for (PathRun* r = p_.firstRun; r != nullptr; r = r->next)
    for (const Point3& q : r->entity.points) body_drawn |= q.y == 6.0;
  EXPECT_TRUE(body_drawn);
  EXPECT_DOUBLE_EQ(p_.run->entity.points.back().x, 4.0);
  EXPECT_EQ(p_.current, nullptr);
}

TEST_F(ProgramTest, CallOfUnknownOrRecursiveProcedureFails) {
  load_apt("CALL/9\n");
  p_.current = p_.first;
  EXPECT_EQ(InterpretLine(p_), 0);
  EXPECT_EQ(p_.current, p_.first);
  load_apt("PROCEDURE/1\nGOTO/1,0,0\nCALL/1\nRETURN\nCALL/1\n");
  p_.current = &line(4);
  EXPECT_EQ(InterpretLine(p_), 0);
  EXPECT_EQ(p_.current, &line(4));
  EXPECT_EQ(p_.callDepth, 0);
  // Undoing it ends at the same limit.
  EXPECT_EQ(UndoLine(p_), 0);
  EXPECT_EQ(p_.current, &line(4));
  EXPECT_EQ(p_.callDepth, 0);
}

// Procedures that call the next one twice, 25 deep, stay within the depth
// limit but would carry out 2^25 lines; a procedure that calls itself
// twice makes undoing its CALL double the work at every level. The work
// of a CALL is bounded and reported.
TEST_F(ProgramTest, CallWorkIsBoundedAndReported) {
  std::string text;
  for (int k = 1; k <= 25; ++k)
    text += "PROCEDURE/" + std::to_string(k) + "\nCALL/" + std::to_string(k + 1) + "\nCALL/" + std::to_string(k + 1) +
            "\nRETURN\n";
  text += "PROCEDURE/26\nGOTO/1,0,0\nRETURN\nCALL/1";
  load_apt(text);
  EXPECT_EQ(InterpretUpTo(p_, nullptr), 0);
  EXPECT_EQ(p_.callDepth, 0);
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("941"), std::string::npos) << errors_shown()[0].title;

  plat::ui::reset();
  load_apt("PROCEDURE/1\nCALL/1\nCALL/1\nRETURN\nCALL/1");
  p_.current = &line(4);
  EXPECT_EQ(UndoLine(p_), 0);
  EXPECT_EQ(p_.callDepth, 0);
  // Said once, not once for every level the calls unwind through.
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("941"), std::string::npos) << errors_shown()[0].title;
  // A program that calls a procedure a few times is drawn whole.
  plat::ui::reset();
  load_apt("PROCEDURE/2\nGOTO/1,0,0\nRETURN\nCALL/2\nCALL/2\nCALL/2");
  EXPECT_EQ(InterpretUpTo(p_, nullptr), 1);
  EXPECT_FALSE(last_error_shown().has_value());
}

TEST_F(ProgramTest, SixValueGotoDrawsANormalisedAxisMark) {
  p_.nc.aptNormLen = 10.0;
  load_apt("GOTO/1,2,3,0,0,2\nGOTO/1,2,3,0,0,0\n");
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  ASSERT_EQ(p_.run->axisMarks.size(), 2u);
  EXPECT_DOUBLE_EQ(p_.run->axisMarks[0].to.z, 13.0);
  EXPECT_DOUBLE_EQ(p_.run->axisMarks[1].to.z, 3.0);
  p_.current = &line(1);
  UndoLine(p_);
  EXPECT_EQ(p_.run->axisMarks.size(), 1u);
  EXPECT_EQ(p_.run->entity.points.size(), 1u);
}

TEST_F(ProgramTest, UndoOfGotoReopensThePreviousRunAtTheSplit) {
  load_apt("FROM/0,0,0\nFEDRAT/100\n" + gotos(1, 63));
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  ASSERT_NE(p_.run->prev, nullptr);
  p_.current = p_.last->prev;  // the last GOTO: the text's last line after it is empty
  UndoLine(p_);
  EXPECT_EQ(p_.run, p_.firstRun);
  EXPECT_EQ(p_.run->entity.form, EntityForm::Chain);
  EXPECT_EQ(p_.run->entity.points.size(), 62u);
  EXPECT_NEAR(p_.run->time, 61.0 / 100.0, 1e-12);
}

TEST_F(ProgramTest, UndoOfFeedChangeRemovesItsRun) {
  load_apt("FROM/0,0,9\nFEDRAT/100\nGOTO/1,0,0\nRAPID\nGOTO/2,0,0\n");
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  ASSERT_EQ(run_count(), 2);
  p_.current = &line(4);
  UndoLine(p_);
  p_.current = &line(3);
  UndoLine(p_);
  EXPECT_EQ(run_count(), 1);
  EXPECT_EQ(p_.run->entity.form, EntityForm::Chain);
  p_.current = &line(2);
  UndoLine(p_);
  p_.current = &line(1);
  UndoLine(p_);
  EXPECT_EQ(run_count(), 0);
  EXPECT_TRUE(p_.fromPending);  // the FROM point is pending again
  EXPECT_DOUBLE_EQ(p_.from.z, 9.0);
}

struct SweepCase {
  const char* arc;
  double start_x, start_y, start_z;
  double sweep;
};

class ArcSweepTable : public ProgramTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ArcSweepTable, SweepAndLength) {
  const SweepCase& c = GetParam();
  load_apt(c.arc);
  RunEntity curve;
  ArcResult r = ArcSweep(p_, line(0), {c.start_x, c.start_y, c.start_z}, &curve);
  EXPECT_NEAR(r.sweep, c.sweep, 1e-9) << c.arc;
  double radius = 10.0;
  EXPECT_NEAR(r.length, std::fabs(c.sweep) * radius, 1e-9);
  ASSERT_GE(curve.points.size(), 2u);
  EXPECT_EQ(curve.form, EntityForm::Curve);
  EXPECT_EQ((curve.points.size() - 1) % 3 == 0 || curve.points.size() == 2, true);
  // The curve ends exactly at the end point; every segment end lies on the circle.
  EXPECT_DOUBLE_EQ(curve.points.back().x, line(0).x);
  EXPECT_DOUBLE_EQ(curve.points.back().y, line(0).y);
  EXPECT_DOUBLE_EQ(curve.points.back().z, line(0).z);
}

constexpr double kPi = std::numbers::pi;
INSTANTIATE_TEST_SUITE_P(
    Table, ArcSweepTable,
    ::testing::Values(
        // XY CLW from (10,0) to (0,-10) about the origin: a quarter clockwise.
        SweepCase{"ARCSLP/XY,CLW,0,-10,0,0,0,10", 10, 0, 0, kPi / 2},
        // The same end counter-clockwise: three quarters.
        SweepCase{"ARCSLP/XY,CCLW,0,-10,0,0,0,10", 10, 0, 0, -3 * kPi / 2},
        // ZX CLW is clockwise in (z, x): from z=10 to x=10 the long way round.
        SweepCase{"ARCSLP/ZX,CLW,10,0,0,0,0,10", 0, 0, 10, -3 * kPi / 2},
        SweepCase{"ARCSLP/ZX,CCLW,10,0,0,0,0,10", 0, 0, 10, kPi / 2},
        SweepCase{"ARCSLP/YZ,CLW,0,0,-10,0,0,10", 0, 10, 0, kPi / 2},
        // A full circle whose start equals its end sweeps 0.
        SweepCase{"ARCSLP/XY,CLW,10,0,0,0,0,10", 10, 0, 0, 0.0}));

TEST_F(ProgramTest, ArcCurvePointsLieOnTheCircle) {
  load_apt("ARCSLP/XY,CCLW,-10,0,5,0,0,10\n");
  RunEntity curve;
  ArcResult r = ArcSweep(p_, line(0), {10, 0, 0}, &curve);
  EXPECT_NEAR(r.sweep, -kPi, 1e-9);
  ASSERT_EQ(curve.points.size(), 3u * 7 + 1);  // n = min(12, trunc(pi*6/pi)+1)
  for (size_t n = 0; n < curve.points.size(); n += 3)
    EXPECT_NEAR(std::hypot(curve.points[n].x, curve.points[n].y), 10.0, 1e-9) << n;
  // Counter-clockwise from (10,0): the first segment end has y > 0.
  EXPECT_GT(curve.points[3].y, 0.0);
  // The out-of-plane coordinate runs linearly.
  EXPECT_NEAR(curve.points[3].z, 5.0 * 3 / 21, 1e-12);
  // Handles at the Bezier distance for the part angle.
  double phi = kPi / 7;
  double k = (std::sqrt(std::sin(phi) * std::sin(phi) + 6.0 * (1.0 - std::cos(phi))) - std::sin(phi)) / 3.0;
  EXPECT_NEAR(std::hypot(curve.points[1].x - 10.0, curve.points[1].y), 10.0 * k, 1e-6);
  RunEntity tiny;
  ArcSweep(p_, line(0), {-10, 0, 5}, &tiny);
  EXPECT_EQ(tiny.points.size(), 2u);
}

TEST_F(ProgramTest, ArcRunIsFollowedByARunFromItsEnd) {
  load_apt("FROM/0,0,0\nFEDRAT/200\nGOTO/10,0,0\nARCSLP/XY,CLW,0,-10,0,0,0,10\nGOTO/0,-20,0\n");
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  ASSERT_EQ(run_count(), 3);
  PathRun* arc = p_.firstRun->next;
  EXPECT_EQ(arc->entity.form, EntityForm::Curve);
  EXPECT_EQ(arc->entity.colour, FeedColour(200.0));
  EXPECT_NEAR(arc->time, 10.0 / 200.0 + kPi / 2 * 10.0 / 200.0, 1e-12);
  EXPECT_EQ(p_.run->entity.points.size(), 2u);
  EXPECT_DOUBLE_EQ(p_.run->entity.points[0].y, -10.0);
  p_.current = &line(4);
  UndoLine(p_);
  p_.current = &line(3);
  UndoLine(p_);
  EXPECT_EQ(run_count(), 1);
  EXPECT_EQ(p_.run->entity.form, EntityForm::Chain);
}

TEST_F(ProgramTest, StatisticsOfTimesFeedsAndExtents) {
  load_apt("FROM/0,0,50\nRAPID\nGOTO/0,0,0\nFEDRAT/200\nGOTO/10,0,0\nARCSLP/XY,CLW,0,-10,0,0,0,10\nORIGIN/100,0,0\nGOTO/0,0,0\n");
  ComputeProgramStats(p_);
  const ProgramStats& s = p_.stats;
  EXPECT_EQ(s.gotoMoves, 3);
  EXPECT_EQ(s.arcMoves, 1);
  EXPECT_EQ(s.moves, 4);
  EXPECT_DOUBLE_EQ(s.minFeed, 200.0);
  EXPECT_DOUBLE_EQ(s.maxFeed, 5000.0);
  double expected = 50.0 / 5000.0 + 10.0 / 200.0 + kPi / 2 * 10.0 / 200.0 + std::hypot(100.0, 10.0) / 200.0;
  EXPECT_NEAR(s.time, expected, 1e-9);
  EXPECT_DOUBLE_EQ(s.min.y, -10.0);
  EXPECT_DOUBLE_EQ(s.max.x, 100.0);
  EXPECT_DOUBLE_EQ(s.max.z, 0.0);  // the first GOTO set the extents afresh
  ComputeProgramStats(p_);
  EXPECT_EQ(p_.stats.moves, 4);
}

TEST_F(ProgramTest, ResetProgramFreesEverything) {
  load_apt("FEDRAT/1\nGOTO/1,1,1\nPROCEDURE/1\n");
  InterpretUpTo(p_, nullptr);
  ResetProgram(p_);
  EXPECT_EQ(p_.first, nullptr);
  EXPECT_EQ(p_.firstRun, nullptr);
  EXPECT_EQ(p_.lineCount, 0);
  EXPECT_EQ(FindProcedure(p_, 1), nullptr);
  EXPECT_DOUBLE_EQ(p_.stats.minFeed, -2.0);
  EXPECT_EQ(p_.slot, -1);
}

}  // namespace
}  // namespace zor::toolpath::test

namespace zor::toolpath::test {
namespace {

// Every drawn point in order, runs flattened, with each run's form.
std::string drawing(const AptProgram& p) {
  std::string out;
  char buf[96];
  for (const PathRun* r = p.firstRun; r != nullptr; r = r->next) {
    if (r->entity.points.empty()) continue;
    out += r->entity.form == EntityForm::Curve ? "C" : "L";
    for (const Point3& q : r->entity.points) {
      std::snprintf(buf, sizeof buf, " %.6g,%.6g,%.6g", q.x, q.y, q.z);
      out += buf;
    }
    out += "\n";
  }
  return out;
}

class UndoRetrace : public ProgramTest {
 protected:
  // Undoes the whole drawing line by line from the end; after each step the
  // drawing must match interpreting the lines before that line afresh.
  void retrace(const std::string& program, ProgramKind kind) {
    ASSERT_EQ(LoadProgramText(p_, program, kind), 1);
    ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
    for (int n = p_.lineCount - 1; n >= 0; --n) {
      p_.current = &line(n);
      ASSERT_EQ(UndoLine(p_), 1) << line(n).text;
      AptProgram fresh;
      fresh.nc = p_.nc;
      ASSERT_EQ(LoadProgramText(fresh, program, kind), 1);
      ProgramLine* stop = fresh.first;
      for (int k = 0; k < n; ++k) stop = stop->next;
      ASSERT_EQ(InterpretUpTo(fresh, stop), 1);
      EXPECT_EQ(drawing(p_), drawing(fresh)) << "after undoing line " << n << ": " << line(n).text;
    }
    EXPECT_EQ(p_.firstRun, nullptr);
  }
};

TEST_F(UndoRetrace, AptProgram) {
  retrace(
      "FROM/0,0,10\nRAPID\nGOTO/0,0,0\nFEDRAT/100\nGOTO/10,0,0\nARCSLP/XY,CLW,20,0,0,15,0,5\nGOTO/20,5,0\n"
      "ORIGIN/0,0,1\nGOTO/25,5,0\nSYNCTR/DOWN\nGOTO/30,5,0\nSYNCTR/UP\nGOTO/30,9,0\nFEDRAT/50\nGOTO/31,9,0\n"
      "ORIGIN/0,0,0\nPROCEDURE/4\nGOTO/40,0,0\nRETURN\nGOTO/32,9,0\nCALL/4\nGOTO/33,9,0\n",
      ProgramKind::Apt);
}

TEST_F(UndoRetrace, NcProgram) {
  p_.nc.codIJK = 1;
  retrace("%\nG0 X0 Y0 Z5\nG1 Z0 F250\nX10\nG2 X20 Y0 I5 J0\nG1 Y5 F100\nG0 Z50\nM30\n", ProgramKind::Nc);
}

}  // namespace
}  // namespace zor::toolpath::test
