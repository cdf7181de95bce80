#include <algorithm>
#include <cstring>

#include "agen/agen.h"
#include "shown_errors.h"
#include "square_toolpath.h"
#include "toolpath/program_lines.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;

class AgenTest : public UvpostTest {
 protected:
  // Program 1 of part.det: the square toolpath 7 and the given commands.
  void make_program(const std::vector<ProgOperation>& extra) {
    ASSERT_TRUE(agentest::write_square_toolpath(path("part.7")));
    program().title = "7 square";
    ProgOperation op;
    op.name = "square";
    op.type = OP_2D;
    op.number = 7;
    op.params[2] = 150;   // plunge feed
    op.params[4] = 250;   // working feed
    op.params[5] = 20;    // safe height
    op.params[7] = -2;    // working height
    op.params[9] = 1200;  // spindle
    op.params[17] = 3;    // tool
    program().operations = {op};
    for (const ProgOperation& e : extra) program().operations.push_back(e);
    ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
  }
};

ProgOperation text_command(const char* text) {
  ProgOperation op;
  op.type = OP_CMD;
  op.name = "cmd";
  std::memcpy(op.params.data(), text, std::strlen(text) + 1);
  return op;
}

TEST_F(AgenTest, WritesTheStatementsAndReadsBackToTheToolpathsPoints) {
  ProgOperation stop;
  stop.type = OP_STOP;
  make_program({text_command("COOLNT/ MIST"), stop});
  program().title = "changed by the composition";
  ASSERT_EQ(agen_main(path("part.p01").c_str(), nullptr), 1);
  EXPECT_EQ(program().title, "changed by the composition");  // the caller's state is kept
  const std::string apt = slurp(path("part.A01"));
  EXPECT_EQ(apt.find("\r"), std::string::npos);
  EXPECT_EQ(apt.rfind("PARTNO/ 7 square\nREMARK/ square\nTOOLNO/ 3\nSPINDL/ 1200, CLW\nCOOLNT/ OFF\n", 0), 0u) << apt;
  // The plunge at the plunge feed, the square at the working feed.
  EXPECT_NE(apt.find("CUTTER/ 10, 0\nRAPID\nGOTO/ 0, 0, 20\nFEDRAT/ 150\nGOTO/ 0, 0, -2\nFEDRAT/ 250\nGOTO/ 40, 0, -2\n"),
            std::string::npos)
      << apt;
  EXPECT_NE(apt.find("REMARK/ cmd\nCOOLNT/ MIST\nSTOP\nFINI\n"), std::string::npos) << apt;

  zor::toolpath::AptProgram p;
  ASSERT_EQ(zor::toolpath::LoadProgramText(p, apt, zor::toolpath::ProgramKind::Apt), 1);
  ASSERT_EQ(zor::toolpath::InterpretUpTo(p, nullptr), 1);
  std::vector<zor::toolpath::Point3> points;
  for (zor::toolpath::PathRun* r = p.firstRun; r; r = r->next)
    for (const auto& pt : r->entity.points)
      if (points.empty() || pt.x != points.back().x || pt.y != points.back().y || pt.z != points.back().z)
        points.push_back(pt);
  ASSERT_GE(points.size(), std::size(agentest::kSquare));
  const size_t skip = points.size() - std::size(agentest::kSquare);  // the interpreter's start point
  for (size_t i = 0; i < std::size(agentest::kSquare); ++i) {
    const auto& want = agentest::kSquare[i];
    EXPECT_DOUBLE_EQ(points[skip + i].x, want.x) << i;
    EXPECT_DOUBLE_EQ(points[skip + i].y, want.y) << i;
    EXPECT_DOUBLE_EQ(points[skip + i].z, want.z >= 1000 ? 20.0 : -2.0) << i;
  }
}

TEST_F(AgenTest, AFailureReportsAndLeavesNoAptFile) {
  make_program({});
  spit(path("part.A01"), "stale");
  std::filesystem::remove(path("part.7"));
  EXPECT_EQ(agen_main(path("part.p01").c_str(), nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(path("part.A01")));
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("905"), std::string::npos);
  // A program file that is not there.
  plat::ui::reset();
  EXPECT_EQ(agen_main(path("part.p02").c_str(), nullptr), 0);
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("906"), std::string::npos);
}

// A toolpath the generator cannot use is named with what is wrong with it.
TEST_F(AgenTest, AToolpathThatCannotBeUsedIsReportedWithWhatIsWrong) {
  const struct {
    std::string bytes;
    const char* why;
  } cases[] = {
      {"", "пуста"},
      {std::string("\x01\x00\x00\x00\x02", 5), "двоичная траектория"},
      {"C only a comment\n", "нет строки инструмента"},
  };
  for (const auto& c : cases) {
    make_program({});
    spit(path("part.7"), c.bytes);
    plat::ui::reset();
    EXPECT_EQ(agen_main(path("part.p01").c_str(), nullptr), 0) << c.why;
    ASSERT_EQ(errors_shown().size(), 1u) << c.why;
    EXPECT_NE(errors_shown()[0].title.find("905"), std::string::npos) << c.why;
    EXPECT_NE(errors_shown()[0].text.find(c.why), std::string::npos) << errors_shown()[0].text;
  }
}

// No APT program from technology a machine cannot run: the generator says
// why and leaves no APT file.
TEST_F(AgenTest, InvalidTechnologyMakesNoAptFile) {
  const struct {
    const char* what;
    std::string settings;  // the folder's mode.stg ("" keeps the one written)
    double feed_work;
    const char* message;
  } cases[] = {
      {"a working feed of 0", "", 0, "943"},
      {"a spindle speed that is not a number", "0 0\nnan \n-1 -1 150 100 300\n20 5 -2 0 \n", 250, "943"},
      {"a safe height at the work height", "0 0\n1200 \n-1 -1 150 100 300\n0 0 0 0 \n", 250, "943"},
  };
  for (const auto& c : cases) {
    reset_settings();
    current_detail_path() = path("part.det");
    make_program({});
    program().operations[0].params[4] = c.feed_work;
    ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
    if (!c.settings.empty()) spit(path("mode.stg"), c.settings);
    spit(path("part.A01"), "stale");
    plat::ui::reset();
    EXPECT_EQ(agen_main(path("part.p01").c_str(), nullptr), 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path("part.A01"))) << c.what;
    auto last = last_error_shown();
    ASSERT_TRUE(last.has_value()) << c.what;
    EXPECT_NE(last->title.find(c.message), std::string::npos) << c.what << ": " << last->title;
  }
}

// A toolpath whose moves need a feed of 0, or with a point or an arc
// centre that is not finite or out of range, is refused rather than written
// with the feed before it or with numbers no machine reads.
TEST_F(AgenTest, AToolpathNeedingAFeedOfZeroOrHoldingNoNumbersIsRefused) {
  const struct {
    const char* what;
    double plunge_feed;
    const char* records;  // after the tool line
    const char* message;
  } cases[] = {
      {"a plunge feed of 0", 0, "0\n0 0 1000 2\n0\n0 0 -2 3\n0\n40 0 -2 0\n900\n", "подача 0"},
      {"a point beyond the length limit", 150, "0\n0 0 1000 2\n0\n1e300 0 -2 1\n900\n", "точка"},
      {"an arc centre that is no number", 150, "0\n10 0 -2 1\n1020\n1020 10 nan 0 1\n0\n-10 0 -2 1\n900\n",
       "центр"},
  };
  for (const auto& c : cases) {
    make_program({});
    program().operations[0].params[2] = c.plunge_feed;  // the feed of moves of feed index 0
    ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
    spit(path("part.7"), std::string("C square\n10 0 0 1\n") + c.records);
    plat::ui::reset();
    EXPECT_EQ(agen_main(path("part.p01").c_str(), nullptr), 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path("part.A01"))) << c.what;
    auto last = last_error_shown();
    ASSERT_TRUE(last.has_value()) << c.what;
    EXPECT_NE(last->text.find(c.message), std::string::npos) << c.what << ": " << last->text;
  }
}

}  // namespace

namespace {

// A drilling operation's toolpath: its holes after the 900 (rapid points
// at the working level), one given twice.
TEST_F(AgenTest, ADrillingOperationDrillsEachHoleInOneCycle) {
  {
    std::FILE* f = std::fopen(path("part.4").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("C\r\n8 0 20 5\r\n1005\r\n1005 9\r\n900\r\n", f);
    for (const char* p : {"10 10 0 2", "110 10 0 2", "60 40 0 2"}) std::fprintf(f, "0\r\n%s\r\n", p);
    std::fputs("999\r\n", f);
    std::fclose(f);
  }
  program().title = "holes";
  ProgOperation op;
  op.name = "holes";
  op.type = OP_CYCL;
  op.number = 4;
  op.params[2] = 150;   // plunge feed
  op.params[4] = 300;   // working feed
  op.params[5] = 20;    // safe height
  op.params[6] = 5;     // beginning height: the cycle's start level
  op.params[7] = -2;    // working height: the holes' bottom
  op.params[17] = 2;    // tool
  op.params[26] = 81;
  op.params[27] = -1000001.0;
  program().operations = {op};
  ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
  ASSERT_EQ(agen_main(path("part.p01").c_str(), nullptr), 1);
  const std::string apt = slurp(path("part.A01"));
  EXPECT_NE(apt.find("CUTTER/ 8, 0\nRAPID\nGOTO/ 10, 10, 20\nCYCLE/ 81, -2, 5, 150\nGOTO/ 10, 10, 5\n"
                     "GOTO/ 110, 10, 5\nGOTO/ 60, 40, 5\nCYCLE/ OFF\nRAPID\nGOTO/ 60, 40, 20\nFINI\n"),
            std::string::npos)
      << apt;

  // The operation list takes a drilling toolpath for a 2D one: its holes
  // are drilled all the same.
  program().operations[0].type = OP_2D;
  ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
  ASSERT_EQ(agen_main(path("part.p01").c_str(), nullptr), 1);
  EXPECT_NE(slurp(path("part.A01")).find("CYCLE/ 81, -2, 5, 150\nGOTO/ 10, 10, 5\n"), std::string::npos);

  // Values of its own go into the cycle as given.
  program().operations[0].type = OP_CYCL;
  for (int k = 27; k <= 34; ++k) program().operations[0].params[static_cast<size_t>(k)] = k - 26;
  ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
  ASSERT_EQ(agen_main(path("part.p01").c_str(), nullptr), 1);
  EXPECT_NE(slurp(path("part.A01")).find("CYCLE/ 81, 1, 2, 3, 4, 5, 6, 7, 8\nGOTO/ 10, 10, 5\n"), std::string::npos);
}

}  // namespace

namespace {

// The cutter compensation marks of a cut (the cutting command writes 707
// after its entry) are no drilling cycle: the program cuts the path and
// tells the side, it drills nothing.
TEST_F(AgenTest, CompensationMarksOfACutAreNoDrillingCycle) {
  spit(path("part.7"), "C\n10 0 10 1\n1005\n1005 1\n0\n-5 60 500 2\n0\n-5 60 0 0\n707\n0\n-5 120 0 1\n0\n"
                       "200 120 0 1\n700\n999\n");
  program().title = "cut";
  ProgOperation op;
  op.type = OP_2D;
  op.number = 7;
  op.params[2] = 150, op.params[4] = 300;
  op.params[5] = 20, op.params[6] = 5, op.params[7] = -2;
  op.params[17] = 1;
  program().operations = {op};
  ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
  ASSERT_EQ(agen_main(path("part.p01").c_str(), nullptr), 1);
  const std::string apt = slurp(path("part.A01"));
  EXPECT_EQ(apt.find("CYCLE/"), std::string::npos) << apt;
  EXPECT_NE(apt.find("GOTO/ -5, 60, -2\nCUTCOM/ LEFT\nFEDRAT/ 300\nGOTO/ -5, 120, -2\n"), std::string::npos) << apt;
  EXPECT_NE(apt.find("GOTO/ 200, 120, -2\nCUTCOM/ OFF\n"), std::string::npos) << apt;
}

// The points the APT interpreter draws from an APT text, repeats dropped.
std::vector<zor::toolpath::Point3> drawn_points(const std::string& apt) {
  zor::toolpath::AptProgram p;
  std::vector<zor::toolpath::Point3> points;
  if (zor::toolpath::LoadProgramText(p, apt, zor::toolpath::ProgramKind::Apt) != 1) return points;
  if (zor::toolpath::InterpretUpTo(p, nullptr) != 1) return points;
  for (zor::toolpath::PathRun* r = p.firstRun; r; r = r->next)
    for (const auto& pt : r->entity.points)
      if (points.empty() || pt.x != points.back().x || pt.y != points.back().y || pt.z != points.back().z)
        points.push_back(pt);
  return points;
}

}  // namespace

// A subroutine is cut only where it is called: its moves shifted by the
// call point less its reference point.
TEST_F(AgenTest, SubroutineCallsCutTheSubroutineAtEachCallPoint) {
  const struct {
    const char* what;
    double ref_x, ref_y;
    int no_reference;  // cycle_code of the subroutine
    double call_x[2], call_y[2];
    double shift_x[2], shift_y[2];
  } cases[] = {
      {"reference (0,0), calls at (20,0) and (40,0)", 0, 0, 0, {20, 40}, {0, 0}, {20, 40}, {0, 0}},
      {"reference (5,5), calls at (20,0) and (40,10)", 5, 5, 0, {20, 40}, {0, 10}, {15, 35}, {-5, 5}},
      {"no reference point: the origin", 7, 7, 1, {20, 40}, {0, 0}, {20, 40}, {0, 0}},
  };
  for (const auto& c : cases) {
    make_program({});
    ProgOperation proc = program().operations[0];
    proc.type = OP_PROC;
    proc.number = 7 * 256 + 1;
    proc.params[23] = c.ref_x, proc.params[24] = c.ref_y, proc.params[26] = c.no_reference;
    program().operations = {proc};
    for (int k = 0; k < 2; ++k) {
      ProgOperation call = proc;
      call.type = OP_CALL;
      call.name = "call";
      call.params[23] = c.call_x[k], call.params[24] = c.call_y[k];
      program().operations.push_back(call);
    }
    ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
    ASSERT_EQ(agen_main(path("part.p01").c_str(), nullptr), 1) << c.what;
    const std::string apt = slurp(path("part.A01"));
    // Two cuts of the square: the subroutine's own place makes none.
    size_t cutters = 0;
    for (size_t at = apt.find("CUTTER/"); at != std::string::npos; at = apt.find("CUTTER/", at + 1)) ++cutters;
    EXPECT_EQ(cutters, 2u) << c.what << "\n" << apt;
    const auto points = drawn_points(apt);
    for (int k = 0; k < 2; ++k) {
      // Each square corner, moved by the call's shift, is drawn.
      for (const auto& want : agentest::kSquare) {
        const double x = want.x + c.shift_x[k], y = want.y + c.shift_y[k];
        const bool found = std::any_of(points.begin(), points.end(),
                                       [&](const auto& p) { return p.x == x && p.y == y; });
        EXPECT_TRUE(found) << c.what << ": call " << k << " misses (" << x << ", " << y << ")\n" << apt;
      }
    }
  }
}
