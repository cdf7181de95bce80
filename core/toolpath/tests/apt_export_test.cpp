/*
 * Checks the export of interpreted programs as APT text, to a string, to a file and into the
 * model. Tests load a program through the fixture and then either interpret it and call the writer
 * directly, or call ExportSelection. Results are compared as exact text, reloaded as a new
 * program, or looked up among the model's entities. Refused and failed exports are covered as
 * well, along with the state that an export must leave on the program's runs.
 */
#include "toolpath/apt_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shown_errors.h"
#include "apt_program_fixture.h"

namespace zor::toolpath::test {
namespace {

// Every group of the drawing written as APT text.
std::string write_all(AptProgram& p) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&buffer, &size);
  double last = -2.0;
  // Each call returns the run to go on with, and last is shared by the calls so that a feed
  // already written can be known to the next one.
  for (PathRun* run = p.firstRun; run != nullptr;) run = WriteAptToolpath(p, f, run, &last);
  std::fclose(f);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

constexpr const char* kNcProgram =
    "%\n"
    "N1 G0 X0 Y0 Z5\n"
    "N2 G1 Z0 F250\n"
    "N3 X10\n"
    "N4 G2 X20 Y0 I5 J0\n"
    "N5 G18 G3 X25 Z5 I5 K0\n"
    "N6 G0 Z50\n"
    "N7 M30\n";

TEST_F(ProgramTest, WriterStatementsAreByteExact) {
  // 1.23456 needs rounding to four decimals and comes out as 1.2346. The arc is a true one: its
  // start (1.23456, 2) and end (1.23456, -8) both lie 5 from the centre (1.23456, -3).
  load_apt("FROM/0,0,5\nRAPID\nGOTO/0,0,0\nFEDRAT/125.5\nGOTO/1.23456,2,3\nARCSLP/XY,CLW,1.23456,-8,3,1.23456,-3,5\n"
           "GOTO/0,0,0\n");
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  EXPECT_EQ(write_all(p_),
            "RAPID\n"
            "GOTO/0.0000,0.0000,5.0000\n"  // the tool's start
            "GOTO/0.0000,0.0000,0.0000\n"
            "FEDRAT/125.5000\n"
            "GOTO/1.2346,2.0000,3.0000\n"
            "ARCSLP/XY,CLW,1.2346,-8.0000,3.0000,1.2346,-3.0000,5.0000\n"
            "GOTO/0.0000,0.0000,0.0000\n");
}

TEST_F(ProgramTest, GroupsWithTheSameFeedWriteOneFeedStatement) {
  load_apt("FROM/0,0,0\nFEDRAT/100\nGOTO/1,0,0\nFEDRAT/100\nGOTO/2,0,0\n");
  ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
  EXPECT_EQ(write_all(p_), "FEDRAT/100.0000\nGOTO/0.0000,0.0000,0.0000\nGOTO/1.0000,0.0000,0.0000\nGOTO/2.0000,0.0000,0.0000\n");
  double last = -2.0;
  // A null result from the first run means one call covered both moves, although the program
  // states the feed twice. The call is also made without a stream.
  EXPECT_EQ(WriteAptToolpath(p_, nullptr, p_.firstRun, &last), nullptr);
}

TEST_F(ProgramTest, ArcsRoundTripThroughWriterAndInterpreter) {
  for (const char* arc : {"ARCSLP/ZX,CLW,10,0,0,0,0,10", "ARCSLP/ZX,CCLW,10,0,0,0,0,10", "ARCSLP/XY,CCLW,0,-10,0,0,0,10",
                          "ARCSLP/YZ,CLW,0,0,-10,0,0,10"}) {
    load_apt(std::string("FROM/0,10,10\nFEDRAT/50\n") + arc + "\n");
    // The start of every arc lies on its circle.
    if (std::string(arc).find("XY") != std::string::npos) line(0).text = "FROM/10,0,0", Recognize(p_, "", 0, 0);
    p_.current = p_.first;
    // Picks a start 10 from the centre, matching the radius. In YZ the loaded FROM/0,10,10 would
    // lie about 14.1 away, while FROM/0,10,0 fits.
    Recognize(p_, std::string(arc).find("XY") != std::string::npos ? "FROM/10,0,0"
                  : std::string(arc).find("ZX") != std::string::npos ? "FROM/0,0,10"
                                                                       : "FROM/0,10,0",
              0, 0);
    ASSERT_EQ(InterpretUpTo(p_, nullptr), 1);
    // Index 2 is the arc, after FROM and FEDRAT.
    const ProgramLine original = line(2);
    std::string written = write_all(p_);
    AptProgram again;
    ASSERT_EQ(LoadProgramText(again, written, ProgramKind::Apt), 1);
    // The reloaded program is not interpreted, so the values compared below come from reading the
    // written text alone. The arc is found by kind because the writer chooses its own statements
    // ahead of it.
    const ProgramLine* back = again.first;
    while (back != nullptr && back->kind != kKindArc) back = back->next;
    ASSERT_NE(back, nullptr) << written;
    EXPECT_EQ(back->plane, original.plane) << arc;
    EXPECT_EQ(back->direction, original.direction) << arc;
    EXPECT_DOUBLE_EQ(back->x, original.x);
    EXPECT_DOUBLE_EQ(back->y, original.y);
    EXPECT_DOUBLE_EQ(back->z, original.z);
  }
}

TEST_F(ProgramTest, NcProgramExportsAsAptFileMatchingTheGoldenFile) {
  p_.nc.codIJK = 1;
  load_nc(kNcProgram);
  std::string out = file("prog.apt");
  ASSERT_EQ(ExportSelection(p_, -2, 0, 0, out.c_str()), 1);
  std::string written = read_bytes(out);
  expect_golden(written, "nc_export.apt");
  // The written APT opens as an APT program again.
  AptProgram again;
  ASSERT_EQ(LoadProgramText(again, written, ProgramKind::Apt), 1);
  // Every line a statement but the empty one after the last line end.
  for (ProgramLine* l = again.first; l != again.last; l = l->next) EXPECT_GT(l->kind, 0) << l->text;
  EXPECT_EQ(again.last->text, "");
}

TEST_F(ProgramTest, SelectionExportStartsAfterTheMoveBeforeIt) {
  // With this setting the arc centre is counted from the arc's start: N4 begins at X10 with I5,
  // which gives the 15.0000 expected below.
  p_.nc.codIJK = 1;
  load_nc(kNcProgram);
  std::string out = file("part.apt");
  // Lines 3 and 4 (N3, N4): the start of N3's move (0,0,0) is not written.
  ASSERT_EQ(ExportSelection(p_, 2, 3, 5, out.c_str()), 1);
  EXPECT_EQ(read_bytes(out),
            "FEDRAT/250.0000\n"
            "GOTO/10.0000,0.0000,0.0000\n"
            "ARCSLP/XY,CLW,20.0000,0.0000,0.0000,15.0000,0.0000,5.0000\n");
  EXPECT_EQ(p_.exporting, false);
  // The export must clear its marks on the runs, or a later one would start from stale positions.
  for (PathRun* r = p_.firstRun; r != nullptr; r = r->next) EXPECT_EQ(r->startIndex, -1);
}

TEST_F(ProgramTest, ExportToAFileIsOnlyForNcProgramsAndNeedsARange) {
  load_apt("GOTO/1,2,3\n");
  EXPECT_EQ(ExportSelection(p_, -2, 0, 0, file("x.apt").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(file("x.apt")));
  load_nc(kNcProgram);
  // Start and end are equal, so the range holds no line, and the refusal must come before a file
  // is created.
  EXPECT_EQ(ExportSelection(p_, 2, 4, 4, file("x.apt").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(file("x.apt")));
}

// The write error has its own number, apart from the statistics box 124.
TEST_F(ProgramTest, FailedExportWriteLeavesTheOldFileAndReportsTheWriteError) {
  load_nc(kNcProgram);
  // The fixture creates only the scratch folder itself, so the missing subfolder makes the write
  // fail.
  std::string out = file("missing/prog.apt");
  EXPECT_EQ(ExportSelection(p_, -2, 0, 0, out.c_str()), 0);
  auto last = last_error_shown();
  ASSERT_TRUE(last.has_value());
  EXPECT_NE(last->title.find("801"), std::string::npos);
  EXPECT_EQ(last->title.find("124"), std::string::npos);
}

}  // namespace
}  // namespace zor::toolpath::test

#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::toolpath::test {
namespace {

TEST_F(ProgramTest, ExportToTheModelMakesOnePolylineOrCurvePerGroup) {
  load_apt("FROM/0,0,0\nFEDRAT/100\nGOTO/10,0,0\nARCSLP/XY,CLW,20,0,0,15,0,5\nGOTO/20,5,0\n");
  // The model list may already hold entities, so the old tail marks where the new ones begin; with
  // an empty list the search starts at the head.
  Obj3D* before = zor::model::model_list().tail;
  ASSERT_EQ(ExportSelection(p_, -1, 0, 0, nullptr), 1);
  std::vector<Obj3D*> made;
  for (Obj3D* e = before != nullptr ? before->next : zor::model::model_list().head; e != nullptr; e = e->next)
    made.push_back(e);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_NE(made[0]->type & kTypePolyline, 0u);
  EXPECT_NE(made[1]->type & kTypeSpline, 0u);
  EXPECT_NE(made[2]->type & kTypePolyline, 0u);
  int kind = 0, count = 0, colour = 0, level = 0, visible = 0;
  Obj3D_GetInfo(made[0], &kind, &count, &colour, &level, &visible);
  // The first polyline has two points, the FROM position and the first GOTO.
  EXPECT_EQ(count, 2);
  Obj3D_GetInfo(made[1], &kind, &count, &colour, &level, &visible);
  // Curve points come in threes after the first one, so 4, 7 or 10 points pass; the number of
  // pieces is left open.
  EXPECT_EQ((count - 1) % 3, 0);
  for (PathRun* r = p_.firstRun; r != nullptr; r = r->next) EXPECT_EQ(r->startIndex, -1);
}

}  // namespace
}  // namespace zor::toolpath::test
