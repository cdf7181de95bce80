#include <gtest/gtest.h>

#include <string>

#include "apt_program_fixture.h"
#include "toolpath/apt_editor_text.h"

namespace zor::toolpath::test {
namespace {

// The program's first line is the start at the home position.
constexpr const char* kStart = "%\n";

TEST_F(ProgramTest, RapidThenFeedMove) {
  load_nc(std::string(kStart) + "G0 X5 Y5\nG1 X10 Y10 F200\n");
  EXPECT_EQ(line(0).kind, kKindNone);
  EXPECT_EQ(line(0).ncCode, 12);
  EXPECT_EQ(line(1).kind, kKindGoto | kFeedChange);
  EXPECT_DOUBLE_EQ(line(1).feed, -1.0);
  EXPECT_EQ(line(2).kind, kKindGoto | kFeedChange);
  EXPECT_DOUBLE_EQ(line(2).feed, 200.0);
  EXPECT_DOUBLE_EQ(line(2).x, 10.0);
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  EXPECT_EQ(p_.firstRun->entity.colour, 14);
}

TEST_F(ProgramTest, ArcCentreIncrementalInCentreMode1) {
  p_.nc.codIJK = 1;
  load_nc(std::string(kStart) + "G1 X0 Y0 F100\nG2 X10 Y0 I5 J0\n");
  const ProgramLine& arc = line(2);
  EXPECT_EQ(arc.kind, kKindArc);
  EXPECT_EQ(arc.plane, kPlaneXY);
  EXPECT_EQ(arc.direction, 1);
  EXPECT_DOUBLE_EQ(arc.i, 5.0);
  EXPECT_DOUBLE_EQ(arc.j, 0.0);
}

struct RadiusCase {
  const char* block;
  int kind;
  double i, j;
};

class RadiusArcs : public ProgramTest, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(RadiusArcs, CentreFromTheRadiusWord) {
  const RadiusCase& c = GetParam();
  load_nc(std::string(kStart) + "G1 X0 Y0 F100\n" + c.block + "\n");
  const ProgramLine& l = line(2);
  EXPECT_EQ(l.kind & kKindMask, c.kind) << c.block;
  if (c.kind == kKindArc) {
    EXPECT_NEAR(l.i, c.i, 1e-12) << c.block;
    EXPECT_NEAR(l.j, c.j, 1e-12) << c.block;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RadiusArcs,
                         ::testing::Values(
                             // Chord longer than 2R: the midpoint.
                             RadiusCase{"G2 X10 Y0 R3", kKindArc, 5.0, 0.0},
                             // Clockwise: centre right of the chord; counter-clockwise: left.
                             RadiusCase{"G2 X10 Y0 R5", kKindArc, 5.0, 0.0},
                             RadiusCase{"G2 X0 Y10 R10", kKindArc, 8.660254037844386, 5.0},
                             RadiusCase{"G3 X0 Y10 R10", kKindArc, -8.660254037844386, 5.0},
                             RadiusCase{"G2 X0 Y10 R-10", kKindArc, -8.660254037844386, 5.0},
                             // No chord: a straight move, never a centre at (0, 0).
                             RadiusCase{"G2 X0.0001 Y0 R5", kKindGoto, 0.0, 0.0}));

TEST_F(ProgramTest, CodedFeedWord) {
  p_.nc.codF = 1;
  load_nc(std::string(kStart) + "G1 X1 F1725\nG1 X2 F1700\nG1 X3 F4525\n");
  EXPECT_DOUBLE_EQ(line(1).feed, 2500.0);
  EXPECT_DOUBLE_EQ(line(2).feed, 2500.0);  // n = 0 keeps the feed
  EXPECT_DOUBLE_EQ(line(3).feed, 25.0);
  EXPECT_NE(line(3).ncFlags & 0x8, 0);
  EXPECT_EQ(line(3).kind, kKindGoto | kFeedChange);
}

TEST_F(ProgramTest, ProgramEndReturnsHome) {
  p_.nc.home = {100, 200, 300};
  load_nc(std::string(kStart) + "G1 X1 Y2 Z3 F100\nM30\nG1 Z0\n");
  EXPECT_NE(line(2).ncFlags & 0x80, 0);
  EXPECT_EQ(line(2).kind, kKindNone);
  EXPECT_DOUBLE_EQ(line(3).x, 100.0);
  EXPECT_DOUBLE_EQ(line(3).y, 200.0);
  EXPECT_DOUBLE_EQ(line(3).z, 0.0);
  EXPECT_DOUBLE_EQ(line(0).x, 100.0);
}

TEST_F(ProgramTest, ModalWordsIncrementalModeAndComments) {
  load_nc(std::string(kStart) +
          "G1 X10 Y10 F100 (comment X99)\n"
          "G91 X5\n"
          "Y-2\n"
          "G90 X0\n"
          "/ X77 / Z4\n"
          "N10 C45 X1\n"
          "T1\n"
          "G4 X9\n");
  EXPECT_DOUBLE_EQ(line(1).x, 10.0);
  EXPECT_DOUBLE_EQ(line(2).x, 15.0);
  EXPECT_DOUBLE_EQ(line(2).y, 10.0);
  EXPECT_DOUBLE_EQ(line(3).x, 15.0);
  EXPECT_DOUBLE_EQ(line(3).y, 8.0);
  EXPECT_DOUBLE_EQ(line(4).x, 0.0);
  EXPECT_DOUBLE_EQ(line(4).y, 8.0);
  EXPECT_DOUBLE_EQ(line(5).x, 0.0);  // skipped between slashes
  EXPECT_DOUBLE_EQ(line(5).z, 4.0);
  EXPECT_DOUBLE_EQ(line(6).c, 45.0);  // a C word after a block number is an axis
  EXPECT_EQ(line(6).kind, kKindGoto);
  EXPECT_EQ(line(7).kind, kKindNone);  // tool word in number code 0: no move
  EXPECT_EQ(line(8).kind, kKindNone);  // dwell
}

TEST_F(ProgramTest, RepeatedPointIsNothingWhenReRecognised) {
  load_nc(std::string(kStart) + "G1 X1 F100\nX1\n");
  EXPECT_EQ(line(2).kind, kKindGoto);  // on loading: a move of length zero
  p_.current = &line(2);
  Recognize(p_, "X1", 2, 0);
  EXPECT_EQ(line(2).kind, kKindNone);
}

// An empty or blank line is no block: it draws nothing, and the next
// block still starts from the modal values before it.
TEST_F(ProgramTest, EmptyAndBlankLinesAreNoMoves) {
  load_nc(std::string(kStart) + "G1 X1 F100\n\n   \nX2\n");
  EXPECT_EQ(line(2).kind, kKindNone);
  EXPECT_EQ(line(3).kind, kKindNone);
  EXPECT_EQ(line(4).kind, kKindGoto);
  EXPECT_DOUBLE_EQ(line(4).feed, 100.0);
}

// Loading a text gives the lines the editor holds: a text ending with a
// line end has an empty last line.
TEST_F(ProgramTest, LoadingAndTheEditorReadTheSameLines) {
  for (const char* text : {"G1 X1\nX2\n", "G1 X1\r\nX2\r\n", "G1 X1\nX2", "\n", ""}) {
    load_nc(text);
    AptProgram edited;
    edited.lineEnd = p_.lineEnd;
    RecognizeText(edited, text, false, ProgramKind::Nc);
    EXPECT_EQ(p_.lineCount, edited.lineCount) << text;
  }
  load_nc("G1 X1\nX2\n");
  EXPECT_EQ(p_.lineCount, 3);
}

TEST_F(ProgramTest, PlaneFromCentreWordsAndToolAxisWords) {
  load_nc(std::string(kStart) + "G1 X10 Y0 Z0 F100\nG3 X0 Z10 I-10 K0\nG1 X1 Y2 Z3 DX0 DY0 DZ1\n");
  EXPECT_EQ(line(2).plane, kPlaneZX);
  EXPECT_EQ(line(2).direction, 1);
  EXPECT_EQ(line(3).ncCode, 9);
  EXPECT_DOUBLE_EQ(line(3).count, 6.0);
  EXPECT_DOUBLE_EQ(line(3).k, 1.0);
}

TEST_F(ProgramTest, ConversationalBlocks) {
  load_nc(std::string(kStart) + "L X10 Y0 FMAX\nCC X5 Y0\nC X0 Y0 DR-\nL X20 Y0 F300\n");
  EXPECT_EQ(line(1).kind, kKindNone);  // "L" first with number code 0: no move
  EXPECT_EQ(line(2).ncCode & 0xF, 0);
  EXPECT_DOUBLE_EQ(line(2).i, 5.0);
  const ProgramLine& circle = line(3);
  EXPECT_EQ(circle.kind & kKindMask, kKindArc);
  EXPECT_EQ(circle.direction, 1);  // DR- is clockwise
  EXPECT_DOUBLE_EQ(circle.i, 5.0);
  EXPECT_DOUBLE_EQ(line(4).feed, 300.0);
}

TEST_F(ProgramTest, LatheModeDrawsZAlongXAndDoublesZ) {
  p_.nc.millType = 1;
  load_nc(std::string(kStart) + "G1 X10 Z5 F100\n");
  EXPECT_DOUBLE_EQ(line(1).z, 10.0);
  Point3 q = DrawnPoint(p_, line(1));
  EXPECT_DOUBLE_EQ(q.x, 10.0);
  EXPECT_DOUBLE_EQ(q.y, 10.0);
  EXPECT_DOUBLE_EQ(q.z, 0.0);
  p_.nc.coor = 1;
  EXPECT_DOUBLE_EQ(DrawnPoint(p_, line(1)).y, -10.0);
}

TEST_F(ProgramTest, LatheDialect2IncrementalWordsAndTaper) {
  p_.nc.millType = 1;
  p_.nc.codFLathe = 2;
  load_nc(std::string(kStart) + "G1 X10 Z0 F100\nU5\nW2\nX20 >\n");
  EXPECT_DOUBLE_EQ(line(2).x, 15.0);
  EXPECT_DOUBLE_EQ(line(3).z, 4.0);
  // Taper ">" with X given: z = previous z + |x - previous x|.
  EXPECT_DOUBLE_EQ(line(4).z, 4.0 + 5.0);
}

TEST_F(ProgramTest, ScaleAppliesToDrawnPoints) {
  p_.nc.scale = 2.0;
  load_nc(std::string(kStart) + "G1 X1 Y2 Z3 F10\n");
  Point3 q = DrawnPoint(p_, line(1));
  EXPECT_DOUBLE_EQ(q.x, 2.0);
  EXPECT_DOUBLE_EQ(q.z, 6.0);
}

}  // namespace
}  // namespace zor::toolpath::test

#include "utils/param_store.h"

namespace zor::toolpath::test {
namespace {

TEST(NcSettingsStore, ReadFromTheParameterStoreWithDefaults) {
  ZPRM_reset();
  NcSettings d = LoadNcSettings();
  EXPECT_DOUBLE_EQ(d.scale, 1.0);
  EXPECT_DOUBLE_EQ(d.acArc, 1.0);
  EXPECT_DOUBLE_EQ(d.normLen, 10.0);
  ZPRM_Set("Sys/Mill/EditApt/MillType", ZPRM_INT, 1);
  ZPRM_Set("Sys/Mill/EditApt/CodFLathe", ZPRM_INT, 2);
  ZPRM_Set("Sys/Mill/EditApt/FirstPntZ", ZPRM_DOUBLE, 75.5);
  ZPRM_Set("Sys/Mill/EditApt/Scale", ZPRM_DOUBLE, 0.5);
  NcSettings s = LoadNcSettings();
  EXPECT_TRUE(s.lathe());
  EXPECT_TRUE(s.latheDialect2());
  EXPECT_EQ(s.numberCode(), 2);
  EXPECT_DOUBLE_EQ(s.home.z, 75.5);
  EXPECT_DOUBLE_EQ(s.scale, 0.5);
  ZPRM_reset();
}

TEST_F(ProgramTest, LatheArcIsDrawnInXyWithItsDirectionReversed) {
  p_.nc.millType = 1;
  p_.nc.codIJK = 1;
  // From x=0 z=0 to x=10 z=10 (z doubled on reading) about centre x=10 z=0.
  load_nc(std::string(kStart) + "G1 X0 Z0 F100\nG3 X10 Z5 I10 K0\n");
  const ProgramLine& arc = line(2);
  ASSERT_EQ(arc.kind & kKindMask, kKindArc);
  EXPECT_EQ(arc.plane, kPlaneZX);
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  const PathRun* drawn = p_.firstRun->next;
  ASSERT_EQ(drawn->entity.form, EntityForm::Curve);
  // Drawn as (z, x, 0): ends at (10, 10, 0); the curve stays in z = 0.
  EXPECT_DOUBLE_EQ(drawn->entity.points.back().x, 10.0);
  EXPECT_DOUBLE_EQ(drawn->entity.points.back().y, 10.0);
  for (const Point3& q : drawn->entity.points) EXPECT_DOUBLE_EQ(q.z, 0.0);
  // Counter-clockwise in (z, x): a quarter circle of radius 10 about (0, 10) in the drawing.
  EXPECT_NEAR(ArcSweep(p_, arc, {0, 0, 0}, nullptr).length, 10.0 * 3.141592653589793 / 2, 1e-9);
}

}  // namespace
}  // namespace zor::toolpath::test

#include "platform/crt_random.h"

namespace zor::toolpath::test {
namespace {

// Lines of random words and bytes: the readers never refuse a line, never
// read past its end, and the drawing, statistics and export stay sound.
TEST_F(ProgramTest, RandomLinesAreReadWithoutFault) {
  static const char* kPieces[] = {"G0", "G1", "G2", "G3", "G12", "G13", "G17", "G18", "G19", "G40", "G41", "G91",
                                  "G90", "G92", "X", "Y", "Z", "I", "J", "K", "R", "F", "F4", "P", "U", "W", "C",
                                  "CC", "CR", "DR-", "DR+", "DX", "NX", "L", "M30", "N", "T", "(", ")", "/", "*",
                                  "<", ">", "#", "FMAX", "CYCL", "-", "+", "=", ".", "1", "25", "0.5", " ",
                                  "GOTO/", "ARCSLP/", "ZX,", "CLW,", ",", "SYNCTR/", "DOWN", "CALL/", "PROCEDURE/",
                                  "RETURN", "FROM/", "ORIGIN/", "FEDRAT/", "RAPID", "\x01", "\xff"};
  plat::CrtRandom random(7);
  for (int round = 0; round < 24; ++round) {
    std::string text;
    for (int n = 0; n < 60; ++n) {
      int words = random.next() % 8;
      for (int w = 0; w < words; ++w) text += kPieces[random.next() % (sizeof kPieces / sizeof *kPieces)];
      text += "\n";
    }
    p_.nc.millType = round % 2;
    p_.nc.codFLathe = round % 3;
    p_.nc.codF = round % 3;
    p_.nc.codIJK = round % 3;
    for (ProgramKind kind : {ProgramKind::Apt, ProgramKind::Nc}) {
      ASSERT_EQ(LoadProgramText(p_, text, kind), 1);
      InterpretUpTo(p_, nullptr);
      ComputeProgramStats(p_);
      for (ProgramLine* l = p_.last; l != nullptr; l = l->prev) {
        p_.current = l;
        UndoLine(p_);
      }
    }
  }
}

}  // namespace
}  // namespace zor::toolpath::test
