/*
 * Checks how statement texts become ProgramLine records, and how the list of lines keeps itself
 * consistent while it is edited. The table tests load one statement each and compare the fields of
 * line(0); lines are counted from 0. The editing tests first point p_.current at a line, because
 * Recognize and DeleteCurrentLine work on that line, and then look at the list, its count and the
 * procedure table. The last test covers the choice of line end and the line count that follows
 * from it.
 */
#include <gtest/gtest.h>

#include "apt_program_fixture.h"

namespace zor::toolpath::test {
namespace {

// Expected result for one statement. The fields serve more than coordinates: PROCEDURE/7 and
// CALL/7 put their number in x, and SYNCTR puts 0 for DOWN or 1 for UP there. count is how many
// values a point statement gave, so a GOTO with six values expects 6 although x, y and z show just
// three of them.
struct LineCase {
  const char* text;
  int kind;
  double x, y, z;
  double count;
};

class AptStatements : public ProgramTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(AptStatements, LineTextGivesKindAndValues) {
  const LineCase& c = GetParam();
  load_apt(c.text);
  const ProgramLine& l = line(0);
  EXPECT_EQ(l.kind, c.kind) << c.text;
  // For a kind of zero or below the fields are not compared, so the zeros in such a row claim
  // nothing about them.
  if (c.kind > 0) {
    EXPECT_DOUBLE_EQ(l.x, c.x) << c.text;
    EXPECT_DOUBLE_EQ(l.y, c.y) << c.text;
    EXPECT_DOUBLE_EQ(l.z, c.z) << c.text;
    EXPECT_DOUBLE_EQ(l.count, c.count) << c.text;
  }
}

// A known word with bad values is refused: GOTO needs at least three values, and a trailing comma
// refuses it too. A word not in the language, such as GOTOX, is no error and gives kKindNone. The
// leading word matches in either case and with blanks around it, but the argument of SYNCTR must
// be in capitals.
INSTANTIATE_TEST_SUITE_P(
    Table, AptStatements,
    ::testing::Values(LineCase{" goto / 1,2,3", kKindGoto, 1, 2, 3, 3}, LineCase{"GOTO/1,2", kKindRefused, 0, 0, 0, 0},
                      LineCase{"GOTO/1,2,3,", kKindRefused, 0, 0, 0, 0},
                      LineCase{"GOTO/1.5,-2,3e1,0,0,1", kKindGoto, 1.5, -2, 30, 6},
                      LineCase{"GOTO", kKindRefused, 0, 0, 0, 0}, LineCase{"FROM/0,0,50", kKindFrom, 0, 0, 50, 3},
                      LineCase{"origin/10,20,30", kKindOrigin, 10, 20, 30, 3},
                      LineCase{"PROCEDURE/7", kKindProcedure, 7, 0, 0, 0}, LineCase{"CALL/7", kKindCall, 7, 0, 0, 0},
                      LineCase{"RETURN", kKindReturn, 0, 0, 0, 0}, LineCase{"FINI", kKindFini, 0, 0, 0, 0},
                      LineCase{"SYNCTR/DOWN", kKindSynctr, 0, 0, 0, 0}, LineCase{"SYNCTR/UP", kKindSynctr, 1, 0, 0, 0},
                      LineCase{"SYNCTR/down", kKindRefused, 0, 0, 0, 0}, LineCase{"SPINDL/1000", kKindNone, 0, 0, 0, 0},
                      LineCase{"PARTNO TEST", kKindNone, 0, 0, 0, 0}, LineCase{"   ", kKindNone, 0, 0, 0, 0},
                      LineCase{"UNKNOWN/1", kKindNone, 0, 0, 0, 0}, LineCase{"GOTOX/1,2,3", kKindNone, 0, 0, 0, 0}));

// Statements found by the fuzz target: a value that is no finite number
// refuses the statement, so that no NaN reaches the drawing of an arc.
INSTANTIATE_TEST_SUITE_P(
    FuzzFindings, AptStatements,
    ::testing::Values(LineCase{"ARCSLP/XY,CLW,20,0,0,0,nan,5", kKindRefused, 0, 0, 0, 0},
                      LineCase{"GOTO/1,nan,3", kKindRefused, 0, 0, 0, 0},
                      LineCase{"FROM/inf,0,0", kKindRefused, 0, 0, 0, 0},
                      LineCase{"ORIGIN/0,0,1e999", kKindRefused, 0, 0, 0, 0},
                      LineCase{"CALL/-nan", kKindRefused, 0, 0, 0, 0},
                      LineCase{"FEDRAT/infinity", kKindRefused, 0, 0, 0, 0}));

TEST_F(ProgramTest, FeedStatementsCarryTheFeedChangeBit) {
  // A feed statement alone has the bare kFeedChange bit as its kind, with no motion kind beside
  // it. RAPID is stored as feed -1, so a negative feed means rapid and is no speed. FEDRAT without
  // a value is refused.
  load_apt("FEDRAT/250\nRAPID\nFEDRAT\n");
  EXPECT_EQ(line(0).kind, kFeedChange);
  EXPECT_DOUBLE_EQ(line(0).feed, 250.0);
  EXPECT_EQ(line(1).kind, kFeedChange);
  EXPECT_DOUBLE_EQ(line(1).feed, -1.0);
  EXPECT_EQ(line(2).kind, kKindRefused);
}

struct ArcCase {
  const char* text;
  int plane, direction;
  double i, j, k;
};

class ArcStatements : public ProgramTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ArcStatements, PlaneDirectionAndCentre) {
  const ArcCase& c = GetParam();
  load_apt(c.text);
  const ProgramLine& l = line(0);
  ASSERT_EQ(l.kind, kKindArc) << c.text;
  EXPECT_EQ(l.plane, c.plane) << c.text;
  EXPECT_EQ(l.direction, c.direction) << c.text;
  EXPECT_DOUBLE_EQ(l.i, c.i);
  EXPECT_DOUBLE_EQ(l.j, c.j);
  EXPECT_DOUBLE_EQ(l.k, c.k);
}

// The centre comes from the last three numbers, rotated by plane: 4,5,6 stays (4, 5, 6) in XY,
// becomes (5, 6, 4) in ZX and (6, 4, 5) in YZ. CLW gives 1 in XY and YZ but -1 in ZX, and CCLW the
// opposite in XY and ZX. Unknown words are not refused; they fall back to XY and 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcStatements,
    ::testing::Values(ArcCase{"ARCSLP/ZX,CLW,1,2,3,4,5,6", kPlaneZX, -1, 5, 6, 4},
                      ArcCase{"ARCSLP/XY,CCLW,1,2,3,4,5,6", kPlaneXY, -1, 4, 5, 6},
                      ArcCase{"ARCSLP/ xy , clw ,1,2,3,4,5,6", kPlaneXY, 1, 4, 5, 6},
                      ArcCase{"ARCSLP/ZX,CCLW,1,2,3,4,5,6", kPlaneZX, 1, 5, 6, 4},
                      ArcCase{"ARCSLP/YZ,CLW,1,2,3,4,5,6", kPlaneYZ, 1, 6, 4, 5},
                      ArcCase{"ARCSLP/QQ,XX,1,2,3,4,5,6", kPlaneXY, 1, 4, 5, 6}));

TEST_F(ProgramTest, ArcWithMissingFieldsIsRefused) {
  // Exactly six numbers must follow the two words: the third line has five and the fourth seven,
  // and both are refused.
  load_apt("ARCSLP/XY\nARCSLP/XY,CLW\nARCSLP/XY,CLW,1,2,3,4,5\nARCSLP/XY,CLW,1,2,3,4,5,6,7\n");
  for (int n = 0; n < 4; ++n) EXPECT_EQ(line(n).kind, kKindRefused) << n;
}

TEST_F(ProgramTest, ReRecognisingKeepsFieldsTheParserDoesNotSet) {
  load_apt("GOTO/1,2,3");
  p_.current = p_.first;
  // With 0 as the last argument the current line is rewritten in place, so the line count stays 1.
  ASSERT_EQ(Recognize(p_, "GOTO/4,5,6,0,0,1", 0, 0), 1);
  EXPECT_EQ(p_.lineCount, 1);
  EXPECT_DOUBLE_EQ(line(0).k, 1.0);
  ASSERT_EQ(Recognize(p_, "GOTO/7,8,9", 0, 0), 1);
  EXPECT_DOUBLE_EQ(line(0).k, 1.0);  // kept
  // count drops from 6 to 3 while k keeps its old 1.0, so count is what tells a given axis from a
  // leftover one.
  EXPECT_DOUBLE_EQ(line(0).count, 3.0);
  EXPECT_EQ(line(0).lineNumber, 1);
}

TEST_F(ProgramTest, ProcedureTableFollowsEditsAndDeletes) {
  load_apt("PROCEDURE/1\nGOTO/1,1,1\nRETURN\nPROCEDURE/2\nRETURN");
  EXPECT_EQ(FindProcedure(p_, 1), &line(0));
  EXPECT_EQ(FindProcedure(p_, 2), &line(3));
  // Re-recognised as something else: no longer a procedure.
  p_.current = &line(3);
  // The table holds pointers to lines, not copies, so each change of a line's kind has to update
  // it.
  Recognize(p_, "GOTO/0,0,0", 3, 0);
  EXPECT_EQ(FindProcedure(p_, 2), nullptr);
  // Re-recognised as a procedure twice: listed once, under its new number.
  Recognize(p_, "PROCEDURE/3", 3, 0);
  Recognize(p_, "PROCEDURE/3", 3, 0);
  // Counted in the table itself, because FindProcedure would return the same line even if it were
  // listed twice.
  EXPECT_EQ(std::count(p_.procedures.begin(), p_.procedures.end(), &line(3)), 1);
  // Deleted: the table never points at the freed line.
  p_.current = &line(0);
  DeleteCurrentLine(p_);
  EXPECT_EQ(FindProcedure(p_, 1), nullptr);
  // Deleting the first line moves first, current and start together to its successor; one left
  // behind would point at freed memory.
  EXPECT_EQ(p_.first, p_.current);
  EXPECT_EQ(p_.start, p_.first);
  EXPECT_EQ(p_.lineCount, 4);
}

TEST_F(ProgramTest, RecognizeInsertsBeforeTheCurrentLineAndNextLineAppends) {
  load_apt("GOTO/1,1,1\nGOTO/3,3,3");
  p_.current = &line(1);
  // The final 1 asks for a new line in front of the current one, where 0 would overwrite it. The
  // new line becomes current.
  Recognize(p_, "GOTO/2,2,2", 1, 1);
  EXPECT_DOUBLE_EQ(line(1).x, 2.0);
  EXPECT_EQ(p_.current, &line(1));
  p_.current = p_.last;
  // On the last line there is nothing to step to, so NextLine adds an empty line and the count
  // goes from 3 to 4.
  NextLine(p_);
  EXPECT_EQ(p_.lineCount, 4);
  EXPECT_EQ(p_.current, p_.last);
  EXPECT_EQ(p_.last->kind, kKindNone);
  PrevLine(p_);
  EXPECT_DOUBLE_EQ(p_.current->x, 3.0);
  RewindLines(p_);
  EXPECT_EQ(p_.current, p_.first);
}

TEST_F(ProgramTest, LineEndIsDetectedAndBothAreRead) {
  // The first line feed alone decides: 1 if a carriage return stands directly before it, otherwise
  // 0, whatever later lines use. Text without a line feed gives 0.
  EXPECT_EQ(DetectLineEnd("A\r\nB\r\n"), 1);
  EXPECT_EQ(DetectLineEnd("A\nB\r\n"), 0);
  EXPECT_EQ(DetectLineEnd("A\rB\n"), 0);
  EXPECT_EQ(DetectLineEnd("\rA\r\n"), 1);  // a carriage return inside the first line
  EXPECT_EQ(DetectLineEnd("A"), 0);
  load_apt("GOTO/1,2,3\r\nGOTO/4,5,6\r\n");
  EXPECT_EQ(p_.lineEnd, 1);
  EXPECT_EQ(p_.lineCount, 3);  // the text after the last line end is the last line, as the editor shows it
  EXPECT_EQ(line(2).text, "");
  EXPECT_EQ(line(2).kind, kKindNone);
  EXPECT_EQ(line(1).text, "GOTO/4,5,6");
  EXPECT_EQ(line(1).kind, kKindGoto);
  // Loading again replaces the former program: the count is 2, not 5, and lineEnd goes back to 0.
  load_apt("GOTO/1,2,3\nGOTO/4,5,6");
  EXPECT_EQ(p_.lineEnd, 0);
  EXPECT_EQ(p_.lineCount, 2);
}

}  // namespace
}  // namespace zor::toolpath::test
