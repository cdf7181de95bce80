// The copy engines of the toolpath transformations and the commands that
// drive them, answered as a user would: each result is read back and
// compared with the source transformed.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "base/shell_state.h"
#include "lib2d/alloc2d.h"
#include "lib2d/detail.h"
#include "lib2d/machining/record_library.h"
#include "lib2d/machining/standard_toolpaths.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_copier.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/machining/toolpath_transform.h"
#include "lib2d/transform2d.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

using namespace zor2d;
using FV = plat::ui::FieldValue;

// One record of a toolpath file: its code and, for points, its numbers.
struct Record {
  // Decides how the numbers are laid out. A code that is neither a point nor within 1000 to 1100,
  // such as 705 or 999, stands alone and leaves v empty.
  int code;
  // For a point: x, y, z and the feed in v[3]. For an arc record 1020 the line repeats the code,
  // so v[0] is 1020, v[1] the radius, v[2] and v[3] the centre and v[4] the sense.
  std::vector<double> v;
};

// The records after the tool line (comment and tool line left out; the
// tool line counted in `tool_lines`).
struct Parsed {
  // One entry per part of the file, so a joined toolpath that kept a single tool has exactly one.
  std::vector<std::string> tool_lines;
  std::vector<Record> records;
  // Points of all parts in file order, without markers and arc records. The filter repeats the
  // rule of is_point(), so a change to one has to go into the other.
  std::vector<Record> points() const {
    std::vector<Record> out;
    for (const Record& r : records)
      if (r.code < 699 || (r.code > 1100 && r.code != 999)) out.push_back(r);
    return out;
  }
  int count(int code) const {
    int n = 0;
    for (const Record& r : records) n += r.code == code;
    return n;
  }
};

// Codes 699 to 1100 are not points. Those from 1000 to 1100 still own a line of numbers, which is
// why parse() tests that range separately before it reads a second line.
bool is_point(int code) { return code < 699 || (code > 1100 && code != 999); }

// Walks the text line by line with one flag of state: a line starting with C opens a part, the
// next filled line is its tool line, and the rest are records until another C. Records of later
// parts go into the same list, separated only by a marker such as 999 if the text has one.
Parsed parse(const std::string& text) {
  std::istringstream in(text);
  Parsed p;
  std::string line;
  // Starts true, so a text without a leading comment line still gives its first line as the tool
  // line.
  bool want_tool = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == 'C') {
      want_tool = true;
      continue;
    }
    if (want_tool) {
      p.tool_lines.push_back(line);
      want_tool = false;
      continue;
    }
    // atoi yields 0 for a line that is no number, and 0 is a point code, so such a line would
    // swallow the one after it as its coordinates.
    Record r{std::atoi(line.c_str()), {}};
    if (is_point(r.code) || (r.code >= 1000 && r.code <= 1100)) {
      // The numbers stand on the line after the code. Its carriage return needs no stripping here,
      // because the extraction below skips it as white space.
      std::getline(in, line);
      std::istringstream values(line);
      double v;
      while (values >> v) r.v.push_back(v);
    }
    p.records.push_back(r);
  }
  return p;
}

// Writes a point as two lines, the code and then the numbers. %g keeps six significant digits, so
// coordinates used in the tests have to fit in that to compare exactly.
std::string point(double x, double y, double z, int feed, int code = 0) {
  char text[128];
  std::snprintf(text, sizeof text, "%d\r\n%g %g %g %d\r\n", code, x, y, z, feed);
  return text;
}

// Puts the comment line, a C and 39 blanks, and the tool line before the records. Calling it twice
// and joining the results gives a two-part file.
std::string toolpath(const std::string& tool_line, const std::string& records) {
  return "C" + std::string(39, ' ') + "\r\n" + tool_line + "\r\n" + records;
}

// A milling toolpath: down at (10,10), along the square side to (60,10).
const std::string kMilling = toolpath("6 1 20 3", point(10, 10, 500, 2) + point(10, 10, 0, 1) + point(60, 10, 0, 1));

class ToolpathCopy : public SelectionTest {
 protected:
  // The engines write "path.tmp" by a relative name, so the test moves into its own directory
  // first. The transform values and the matrix are shared by the whole program and are reset here,
  // or one test would see the transformation of the test before it.
  void SetUp() override {
    SelectionTest::SetUp();
    char cwd[4096];
    // Left empty when the directory can't be read; TearDown then skips the way back.
    old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "";
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ZorSetPath(path("part.mdl").c_str());
    std::snprintf(CurrentToolpathFile(), 260, "%s", path("part.7").c_str());
    TransformValues() = ToolpathTransformValues{};
    set_transform_none();
  }
  void TearDown() override {
    set_transform_none();
    // Has to come before the change of directory, since the name is relative.
    std::remove("path.tmp");
    if (!old_cwd_.empty()) { EXPECT_EQ(chdir(old_cwd_.c_str()), 0); }
    SelectionTest::TearDown();
  }
  // Copies `source` once into a new "path.tmp" at the copy state.
  Parsed copy_once(const std::string& source, int state, bool mirror = false, double scale = 0) {
    spit(path("src.1"), source);
    // Output first, then the flags, then the input, then the copy state, all in the one shared
    // ToolpathCopier(). The output is finished before it is read back.
    EXPECT_TRUE(CreateCopyOutput());
    ToolpathCopier().mirror = mirror;
    ToolpathCopier().scale = scale != 0, ToolpathCopier().factor = scale;
    EXPECT_TRUE(OpenCopyInput(path("src.1").c_str()));
    ToolpathCopier().copy_state = state;
    EXPECT_EQ(CopyToolpathTransformed(), 1);
    EXPECT_EQ(FinishToolpathCopy(true), 1);
    return parse(slurp("path.tmp"));
  }
  // The toolpath chosen from the list (row) and accepted.
  static void choose(int row) {
    plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", row}}, 1});
    push_status(1);
  }
  static void edit_line(const std::string& text) {
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, FV::Kind::Text, text}}, 1});
  }
  // The flag asks for the source itself to be written as well: a count of 3 gives four toolpaths
  // with it and three without. A count of 0 replaces the source.
  static void copies(int count, int flag) {
    plat::ui::push_dialog(
        {"NEWPATHNUM", {{3387, FV::Kind::Text, std::to_string(count)}, {3386, FV::Kind::Check, "", flag}}, 1});
  }

  std::string old_cwd_;

 public:
  using SelectionTest::slurp;
  using SelectionTest::spit;
};

// The axis runs through (0,0) and (0,1), so only x changes sign: 10 becomes -10 and the arc centre
// 30 becomes -30. Codes 705 and 706 change places, as the side of the path turns over with it.
TEST_F(ToolpathCopy, MirroringExchangesTheSidesAndTurnsTheArcs) {
  const std::string src =
      toolpath("6 1 20 3", "1020\r\n1020 5 30 40 1\r\n705\r\n" + point(10, 10, 0, 1) + "706\r\n" + point(20, 10, 0, 1));
  set_transform_mirror(0, 0, 0, 1);
  const Parsed p = copy_once(src, kCopySingle, true);
  ASSERT_EQ(p.records.size(), 5u);
  EXPECT_EQ(p.records[0].code, 1020);
  EXPECT_DOUBLE_EQ(p.records[0].v[2], -30) << "the centre mirrored";
  EXPECT_DOUBLE_EQ(p.records[0].v[4], -1) << "the sense negated";
  EXPECT_EQ(p.records[1].code, 706);
  EXPECT_EQ(p.records[3].code, 705);
  EXPECT_DOUBLE_EQ(p.records[2].v[0], -10);
  EXPECT_DOUBLE_EQ(p.records[4].v[0], -20);
}

// With factor 2 the first two tool numbers go from 6 and 1 to 12 and 2, while the third stays 20.
// The tool number becomes 999, since the scaled tool is no longer tool 3.
TEST_F(ToolpathCopy, ScalingDoublesTheToolAndTheArcs) {
  set_transform_scale(0, 0, 2);
  const Parsed p =
      copy_once(toolpath("6 1 20 3", "1020\r\n1020 5 30 40 1\r\n" + point(10, 10, 0, 1)), kCopySingle, false, 2);
  ASSERT_EQ(p.tool_lines.size(), 1u);
  std::istringstream tool(p.tool_lines[0]);
  double d, r, l;
  int number;
  tool >> d >> r >> l >> number;
  EXPECT_DOUBLE_EQ(d, 12);
  EXPECT_DOUBLE_EQ(r, 2);
  EXPECT_DOUBLE_EQ(l, 20);
  EXPECT_EQ(number, 999);
  EXPECT_DOUBLE_EQ(p.records[0].v[1], 10) << "the arc's radius scaled with its centre";
  EXPECT_DOUBLE_EQ(p.records[0].v[2], 60);
  EXPECT_DOUBLE_EQ(p.records[1].v[0], 20);
}

TEST_F(ToolpathCopy, TwoPartFilesKeepBothPartsAndTheSevenNumbers) {
  // The marker 999 ends the first part; the C line of the second makes parse() expect a tool line
  // again.
  const std::string two = toolpath("6 1 20 3", point(1, 1, 0, 1) + "999\r\n") + toolpath("8 0 30 3", point(2, 2, 0, 1));
  const Parsed p = copy_once(two, kCopySingle);
  ASSERT_EQ(p.tool_lines.size(), 2u);
  EXPECT_EQ(p.count(999), 1);
  EXPECT_EQ(p.points().size(), 2u);
  const Parsed seven = copy_once(toolpath("6 1 20 3 25 30 2", point(1, 1, 0, 1)), kCopySingle);
  ASSERT_EQ(seven.tool_lines.size(), 1u);
  std::istringstream tool(seven.tool_lines[0]);
  std::vector<double> values;
  for (double v; tool >> v;) values.push_back(v);
  EXPECT_EQ(values, (std::vector<double>{6, 1, 20, 3, 25, 30, 2})) << "the cone's smallest diameter kept";
}

// In the middle state the three source points get one more at height 1000 before them and one
// after. Both are moved by 100 too: 10 gives 110 and 60 gives 160.
TEST_F(ToolpathCopy, ALaterCopyIsLiftedInAndOut) {
  set_transform_move(100, 0);
  const Parsed p = copy_once(kMilling, kCopyMiddle);
  const std::vector<Record> pts = p.points();
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_DOUBLE_EQ(pts[0].v[2], 1000) << "lifted to the first point";
  EXPECT_DOUBLE_EQ(pts[0].v[0], 110);
  EXPECT_DOUBLE_EQ(pts[4].v[2], 1000) << "lifted off the last point";
  EXPECT_DOUBLE_EQ(pts[4].v[0], 160);
}

// Joining: the first toolpath, then the second appended with the link mode.
Parsed join_two(const std::string& dir, const std::string& a, const std::string& b, int mode, int* second) {
  ToolpathCopy::spit(dir + "/a.1", a);
  ToolpathCopy::spit(dir + "/b.1", b);
  EXPECT_TRUE(CreateCopyOutput());
  ToolpathCopyState& s = ToolpathCopier();
  EXPECT_TRUE(OpenCopyInput((dir + "/a.1").c_str()));
  s.copy_state = kCopyFirst, s.link_mode = mode;
  EXPECT_EQ(MergeToolpathFile(), 1);
  EXPECT_TRUE(OpenCopyInput((dir + "/b.1").c_str()));
  s.copy_state = kCopyMiddle;
  *second = MergeToolpathFile();
  FinishToolpathCopy(*second == 1);
  return parse(ToolpathCopy::slurp("path.tmp"));
}

TEST_F(ToolpathCopy, JoiningLinksThroughTheRetractLevelOnlyWhereNeeded) {
  int second = 0;
  // Starts above (60,10), where kMilling ends. Six points go in and five come out, none of them at
  // height 1000.
  const std::string onto = toolpath("6 1 20 3", point(60, 10, 500, 2) + point(60, 10, 0, 1) + point(60, 50, 0, 1));
  Parsed p = join_two(dir_, kMilling, onto, kLinkRetract, &second);
  ASSERT_EQ(second, 1);
  std::vector<Record> pts = p.points();
  ASSERT_EQ(pts.size(), 5u) << "approach, the first path, the second without a link";
  EXPECT_DOUBLE_EQ(pts[0].v[2], 500);
  for (const Record& r : pts) EXPECT_LT(r.v[2], 1000);
  const std::string away = toolpath("6 1 20 3", point(90, 90, 500, 2) + point(90, 90, 0, 1) + point(90, 120, 0, 1));
  p = join_two(dir_, kMilling, away, kLinkRetract, &second);
  pts = p.points();
  ASSERT_EQ(pts.size(), 8u);
  // The link goes up from the end of the first path at (60,10), across at 1000 to (90,90), and
  // then to the second path's own approach at 500. With three points before it, it begins at index
  // 3; two added points make 3 + 3 + 2 = 8.
  const double link[3][3] = {{60, 10, 1000}, {90, 90, 1000}, {90, 90, 500}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(pts[3 + i].v[k], link[i][k]) << i << " " << k;
  EXPECT_EQ(p.tool_lines.size(), 1u);
  // Continuity: every move starts where the one before ended.
  EXPECT_DOUBLE_EQ(pts[6].v[0], 90);
  EXPECT_DOUBLE_EQ(pts[6].v[2], 0);
}

// Two reasons for refusal: another tool number, 4 against 3, gives error 803, and a tool line of
// six numbers against four gives 821.
TEST_F(ToolpathCopy, RefusedJoinsLeaveNoOutput) {
  int second = 0;
  join_two(dir_, kMilling, toolpath("6 1 20 4", point(1, 1, 0, 1)), kLinkRetract, &second);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(error_was_shown(803));
  EXPECT_FALSE(std::filesystem::exists("path.tmp"));
  join_two(dir_, kMilling, toolpath("6 1 20 3 25 30", point(1, 1, 0, 1)), kLinkRetract, &second);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(error_was_shown(821));
  EXPECT_FALSE(std::filesystem::exists("path.tmp"));
}

// ---- The commands ----

TEST_F(ToolpathCopy, MovedCopiesFollowTheVector) {
  spit(path("part.1"), kMilling);
  choose(0);
  edit_line("10 0");
  copies(3, 1);
  char name[260] = {};
  ASSERT_EQ(MoveToolpathCommand(name), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
  const Parsed p = parse(slurp("path.tmp"));
  // Picks the start of each copy by its place. Height 0 and feed 1 leave out approaches and lifts,
  // and the limit of 45 leaves out the far ends, which lie at 60, 70, 80 and 90.
  std::vector<double> starts;
  for (const Record& r : p.points())
    if (r.v[2] == 0 && r.v[3] == 1 && std::fmod(r.v[0] - 10, 10) == 0 && r.v[1] == 10 && r.v[0] < 45)
      starts.push_back(r.v[0]);
  EXPECT_EQ(starts, (std::vector<double>{10, 20, 30, 40})) << "offsets 0, 10, 20, 30";
  EXPECT_EQ(p.tool_lines.size(), 1u);
  // With a count above 0 the command gives back the name of another file than the current one;
  // compare the count of 0 in the scaling test.
  EXPECT_NE(std::string(CurrentToolpathFile()), std::string(name)) << "a new toolpath";
}

TEST_F(ToolpathCopy, RotatedCopiesTurnStepByStep) {
  spit(path("part.1"), toolpath("6 1 20 3", point(10, 0, 0, 1)));
  choose(0);
  push_click(0, 0);
  edit_line("90");
  copies(4, 0);
  char name[260] = {};
  ASSERT_EQ(RotateToolpathCommand(name), 1);
  const Parsed p = parse(slurp("path.tmp"));
  // Rounded to six decimals, because the sine and cosine of right angles leave tiny remainders
  // that would break the exact comparison. The height test drops the lifts between copies.
  std::vector<std::pair<double, double>> at;
  for (const Record& r : p.points())
    if (r.v[2] == 0) at.emplace_back(std::round(r.v[0] * 1e6) / 1e6, std::round(r.v[1] * 1e6) / 1e6);
  const std::vector<std::pair<double, double>> expected = {{0, 10}, {-10, 0}, {0, -10}, {10, 0}};
  EXPECT_EQ(at, expected) << "90, 180, 270 and 360 degrees";
}

// Base (10,10) and target (30,10) give the vector (20,0). The flag is 0, so the source's own x of
// 0 is absent from the result.
TEST_F(ToolpathCopy, CopiesToPointsRepeatTheVector) {
  spit(path("part.1"), toolpath("6 1 20 3", point(0, 0, 0, 1)));
  choose(0);
  push_click(10, 10);  // base
  push_click(30, 10);  // target
  copies(3, 0);
  push_status(0);  // done
  char name[260] = {};
  ASSERT_EQ(CopyToolpathToPointsCommand(name), 1);
  std::vector<double> xs;
  for (const Record& r : parse(slurp("path.tmp")).points())
    if (r.v[2] == 0) xs.push_back(r.v[0]);
  EXPECT_EQ(xs, (std::vector<double>{20, 40, 60})) << "1, 2 and 3 times the base-to-target vector";
}

// At factor 1 the tool line keeps its sizes and its number 3 instead of getting 999. The flag
// still adds the source, so the point (10,10,0) appears twice.
TEST_F(ToolpathCopy, ScaleByOneWithTheFlagWritesTheSourceTwiceAndCountZeroOverwrites) {
  spit(path("part.1"), kMilling);
  choose(0);
  push_click(0, 0);
  edit_line("1");
  copies(0, 1);
  char name[260] = {};
  ASSERT_EQ(ScaleToolpathCommand(name), 1);
  const Parsed p = parse(slurp("path.tmp"));
  double d = 0, r = 0, l = 0;
  int tool = 0;
  std::istringstream(p.tool_lines[0]) >> d >> r >> l >> tool;
  EXPECT_EQ(d, 6) << "scale 1: the tool unchanged";
  EXPECT_EQ(tool, 3);
  int at_start = 0;
  for (const Record& r : p.points()) at_start += r.v[0] == 10 && r.v[1] == 10 && r.v[2] == 0;
  EXPECT_EQ(at_start, 2);
  EXPECT_STREQ(CurrentToolpathFile(), name) << "count 0: the source is replaced";
}

TEST_F(ToolpathCopy, AptToolpathsAndOtherToolsAreRefused) {
  spit(path("part.1"), "REMARK/part\nGOTO/1,2,3\n");
  plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", 0}}, 1});
  char name[260] = {};
  EXPECT_EQ(MoveToolpathCommand(name), 0);
  EXPECT_TRUE(error_was_shown(821));
  spit(path("part.1"), kMilling);
  spit(path("part.2"), toolpath("6 1 20 4", point(1, 1, 0, 1)));
  choose(0);
  choose(1);  // another tool: refused, chosen again
  // Closing the list with 2 instead of 1 ends the choosing, and the join goes on with what was
  // accepted so far.
  plat::ui::push_dialog({"GETLIST", {}, 2});
  EXPECT_EQ(JoinToolpathsCommand(), 1);
  EXPECT_TRUE(error_was_shown(803));
  EXPECT_EQ(parse(slurp("path.tmp")).points().size(), 3u) << "the first toolpath alone";
  // Proves that each queued answer was used, so the refused choice did lead to another question.
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace

// ---- Library fragments and standard toolpaths ----

namespace {

// A fragment over (0,0)-(10,5): an approach, an arc record, markers the
// insertion keeps (800) and drops (750).
const std::string kFragment = toolpath("6 1 20 3", point(0, 0, 500, 2) + "1020\r\n1020 5 10 0 1\r\n" +
                                                       point(0, 0, 0, 1) + "750\r\n800\r\n" + point(10, 5, 0, 1));

class StandardToolpaths : public ToolpathCopy {
 protected:
  // Makes a library with the fragment stored as "A1" but leaves StandardToolpathLibraryPath()
  // alone. A test that runs the placing command with the library has to set that path itself.
  void SetUp() override {
    ToolpathCopy::SetUp();
    library_ = path("standard.lib");
    ASSERT_EQ(CreateLibrary(library_.c_str()), kLibDone);
    ASSERT_EQ(StoreLibraryRecordFromMemory(library_.c_str(), kFragment.data(),
                                           static_cast<std::uint32_t>(kFragment.size()), "A1"),
              kLibDone);
  }
  // The library path and the streams are shared by the whole program, so they are reset before the
  // next test.
  void TearDown() override {
    StandardToolpathLibraryPath().clear();
    ResetLibraryStreams();
    ToolpathCopy::TearDown();
  }
  // The fragment inserted at (100, 50) turned by 90 degrees, mirrored.
  int insert(int state) {
    LibraryStream stream = 0;
    EXPECT_EQ(OpenLibraryStream(library_.c_str(), "A1", &stream), kLibDone);
    ToolpathCopier().copy_state = state;
    const int r = InsertToolpathFragment(100, 50, std::acos(-1.0) / 2, -1, stream);
    CloseLibraryStream(stream);
    return r;
  }
  std::string library_;
};

// At 90 degrees with f = -1 the formula below comes down to (100 + py, 50 + px). So (0,0) lands on
// (100,50), (10,5) on (105,60) and the arc centre (10,0) on (100,60).
TEST_F(StandardToolpaths, AFragmentIsPlacedTurnedAndMirroredWithoutItsApproach) {
  ASSERT_TRUE(CreateCopyOutput());
  ASSERT_EQ(insert(kCopyFirst), 1);
  ASSERT_EQ(FinishToolpathCopy(true), 1);
  const Parsed p = parse(slurp("path.tmp"));
  ASSERT_EQ(p.tool_lines.size(), 1u);
  const std::vector<Record> pts = p.points();
  ASSERT_EQ(pts.size(), 2u) << "the approach above the work is dropped";
  // (px, py) -> (x + px cos a - f py sin a, y + f py cos a + px sin a), f = -1.
  EXPECT_NEAR(pts[0].v[0], 100, 1e-6);
  EXPECT_NEAR(pts[0].v[1], 50, 1e-6);
  EXPECT_NEAR(pts[1].v[0], 105, 1e-6);
  EXPECT_NEAR(pts[1].v[1], 60, 1e-6);
  EXPECT_EQ(p.count(750), 0);
  EXPECT_EQ(p.count(800), 1);
  bool arc = false;
  for (const Record& r : p.records)
    if (r.code == 1020 && r.v.size() == 5) {
      arc = true;
      EXPECT_NEAR(r.v[2], 100, 1e-6) << "the centre placed with the points";
      EXPECT_NEAR(r.v[3], 60, 1e-6);
      EXPECT_DOUBLE_EQ(r.v[4], -1) << "mirrored: the sense turned";
    }
  EXPECT_TRUE(arc);
}

// Unlike a refused join, the output here is finished with true, so the two points of the first
// fragment have to survive the refusal.
TEST_F(StandardToolpaths, ALaterFragmentOfAnotherToolIsRefused) {
  const std::string other = toolpath("6 1 20 4", point(0, 0, 0, 1));
  ASSERT_EQ(StoreLibraryRecordFromMemory(library_.c_str(), other.data(), static_cast<std::uint32_t>(other.size()), "B2"),
            kLibDone);
  ASSERT_TRUE(CreateCopyOutput());
  ASSERT_EQ(insert(kCopyFirst), 1);
  LibraryStream stream = 0;
  ASSERT_EQ(OpenLibraryStream(library_.c_str(), "B2", &stream), kLibDone);
  ToolpathCopier().copy_state = kCopyMiddle;
  EXPECT_EQ(InsertToolpathFragment(0, 0, 0, 1, stream), 0);
  CloseLibraryStream(stream);
  EXPECT_TRUE(error_was_shown(803));
  ASSERT_EQ(FinishToolpathCopy(true), 1);
  EXPECT_EQ(parse(slurp("path.tmp")).points().size(), 2u) << "nothing of the refused fragment";
}

TEST_F(StandardToolpaths, WithoutTheLibraryNothingIsStoredOrPlaced) {
  char name[260] = {};
  EXPECT_EQ(StoreStandardToolpaths(name), 0);
  EXPECT_EQ(PlaceStandardToolpaths(), 0);
  EXPECT_TRUE(error_was_shown(523));
  EXPECT_FALSE(std::filesystem::exists("path.tmp"));
}

TEST_F(StandardToolpaths, PickedTextsGetTheirStoredToolpaths) {
  StandardToolpathLibraryPath() = library_;
  Text2D block{};
  block.kind = kKindText, block.layout = 1, block.arc_r = -1, block.level = 1;
  // The negative width mirrors and the angle of 90 turns, so this text places its toolpath just as
  // insert() does, with the last point at (105,60).
  block.height = 10, block.width = -10, block.angle = 90, block.x = 100, block.y = 50;
  block.string = dup_text2d("A1", 2);
  new_text(&block);
  // The block is used again for the second text, with a string of its own; height, width and angle
  // carry over from the first.
  block.x = 20, block.y = 20, block.string = dup_text2d("none", 4);
  new_text(&block);
  // Two opposite corners of a window that holds both texts, at (100,50) and (20,20).
  push_click(1, 1);
  push_click(199, 149);
  push_status(0);
  push_status(0);
  // A text without a stored toolpath is reported but doesn't stop the command, which still
  // succeeds with the other one.
  ASSERT_EQ(PlaceStandardToolpaths(), 1);
  EXPECT_TRUE(error_was_shown(120)) << "the text naming no stored toolpath";
  const std::vector<Record> pts = parse(slurp("path.tmp")).points();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(pts[1].v[0], 105, 1e-6);
  EXPECT_NEAR(pts[1].v[1], 60, 1e-6);
}

}  // namespace
