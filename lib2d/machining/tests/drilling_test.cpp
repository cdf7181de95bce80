// Drilling from the drawing: hand-picked positions, the plunge points of a
// stored toolpath, circles through the radius filter, and the point-by-point
// engraving, each toolpath read back.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "base/shell_state.h"
#include "lib2d/alloc2d.h"
#include "lib2d/machining/drilling_command.h"
#include "lib2d/machining/serial_marking.h"
#include "lib2d/machining/sheet_layout.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/utility_dialogs.h"
#include "lib2d/param2d.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

using namespace zor2d;
using FV = plat::ui::FieldValue;

// One record of a toolpath: its code and the numbers of the line below it. The list stays empty
// for codes that have no such line.
struct Line {
  int code;
  std::vector<double> v;
};

// The records of a toolpath file after its tool line.
std::vector<Line> records(const std::string& text) {
  // Codes below 699 and from 1000 up are followed by a line of numbers; those between stand alone.
  // So "0" and "10 10 5 2" make one record with four values, while 900 makes a bare one. A line
  // that does not start with a number reads as code 0 and therefore counts as a point.
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // comment
  std::getline(in, line);  // tool line
  std::vector<Line> out;
  while (std::getline(in, line)) {
    Line r{std::atoi(line.c_str()), {}};
    const bool data = r.code < 699 || (r.code >= 1000 && r.code <= 1100) || (r.code > 1100 && r.code != 999);
    if (data && r.code != 900 && std::getline(in, line)) {
      std::istringstream values(line);
      double v;
      while (values >> v) r.v.push_back(v);
    }
    out.push_back(r);
  }
  return out;
}

int count_code(const std::vector<Line>& l, int code) {
  int n = 0;
  for (const Line& r : l) n += r.code == code;
  return n;
}

// Keeps the moves only. Their values are x, y, z and the way the point is reached: 0 plunging, 1
// cutting, 2 rapid.
std::vector<Line> points(const std::vector<Line>& l) {
  std::vector<Line> out;
  for (const Line& r : l)
    if (r.code < 699) out.push_back(r);
  return out;
}

class Drilling : public SelectionTest {
 protected:
  // The commands write "path.tmp" under a relative name, so the test moves into its own folder and
  // remembers where it came from. The drawing path set here places the numbered toolpaths, such as
  // part.1, in the same folder.
  void SetUp() override {
    SelectionTest::SetUp();
    char cwd[4096];
    old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "";
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ZorSetPath(path("part.mdl").c_str());
  }
  // The circle filter is shared state and would thin out selections in later tests. "path.tmp" has
  // to be removed before the folder is left, because its name is relative. If the old folder could
  // not be read in SetUp, there is no way back and the step is skipped.
  void TearDown() override {
    circle_filter2d() = CircleFilter2D{};
    std::remove("path.tmp");
    if (!old_cwd_.empty()) {
      EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    }
    SelectionTest::TearDown();
  }
  // "path.tmp" opened with a tool line; the plunge points of the source
  // written into it.
  std::vector<Line> from_toolpath(const std::string& source) {
    // The order is fixed: the output must be open before the start lines and points are written,
    // and closed before it is read back, or buffered lines could be missing. The start supplies
    // the two lines that records() skips.
    spit(path("src.1"), source);
    int error = 0;
    EXPECT_TRUE(CreateTextToolpath("path.tmp", &error));
    WriteToolpathStart(8, 0, 30, 2);
    DrillAtToolpathPoints(path("src.1").c_str());
    EXPECT_EQ(CloseTextToolpath(), 0);
    return records(slurp("path.tmp"));
  }
  // A circle of two arcs as one contour.
  Contour2D* circle_contour(double cx, double cy, double r) {
    // The two arcs share the same two end points, which closes the contour. Each arc is given by a
    // point halfway along it, the centre and the radius: the first runs from the right over the
    // top, the second returns underneath.
    DetailPoint* a = create_point(cx + r, cy);
    DetailPoint* b = create_point(cx - r, cy);
    ElementGeometry2D up{}, down{};
    up.arc = {cx, cy + r, cx, cy, r};
    down.arc = {cx, cy - r, cx, cy, r};
    Contour2D* c = new_contour();
    add_contour_element(c, new_element(kElemArc, &up, a, b));
    add_contour_element(c, new_element(kElemArc, &down, b, a));
    return c;
  }
  // Three moves at one position: rapid to 5 above the depth, plunge to it, then a cutting move on
  // the spot. A depth of -2 gives heights 3, -2 and -2. Only the middle one, with 0 as its last
  // number, is a plunge, so one call should yield one drilling point.
  static std::string plunge(double x, double y, double z) {
    char text[160];
    std::snprintf(text, sizeof text, "0\n%g %g %g 2\n0\n%g %g %g 0\n0\n%g %g %g 1\n", x, y, z + 5, x, y, z, x, y, z);
    return text;
  }

  std::string old_cwd_;
};

TEST_F(Drilling, HandPickedPositionsWithATakeBack) {
  // Clicks and statuses are queued and used up in order. The -5 drops the pick at 90 and the 0
  // ends the picking, so the positions at 10 and 50 remain. The temporary points must be gone
  // afterwards, or the next run would drill them again.
  push_click(10, 10);
  push_click(50, 10);
  push_click(90, 10);
  push_status(-5);  // the third taken back
  push_status(0);
  ASSERT_EQ(DrillAtPickedPoints(), 1);
  const std::vector<Line> l = records(slurp("path.tmp"));
  EXPECT_EQ(count_code(l, 900), 1);
  EXPECT_EQ(count_code(l, 1005), 0);
  const std::vector<Line> p = points(l);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_DOUBLE_EQ(p[0].v[0], 10);
  EXPECT_DOUBLE_EQ(p[1].v[0], 50);
  EXPECT_EQ(TempPointCount2D(), 0);
  // Two picks on one spot give one position.
  push_click(30, 30);
  push_click(30, 30);
  push_status(0);
  ASSERT_EQ(DrillAtPickedPoints(), 1);
  EXPECT_EQ(points(records(slurp("path.tmp"))).size(), 1u);
  // Esc: nothing.
  std::remove("path.tmp");
  // The old file was removed just before, so a "path.tmp" found after this could only come from
  // the cancelled command.
  push_status(-1);
  EXPECT_EQ(DrillAtPickedPoints(), 0);
  EXPECT_FALSE(std::filesystem::exists("path.tmp"));
}

// "path.tmp" that cannot be created: the failure is shown and the
// command gives no toolpath.
TEST_F(Drilling, AWorkFileThatCannotBeMadeIsReported) {
  // A folder with the file's name makes opening it for writing fail, whatever rights the test runs
  // with. It is removed again at the end.
  std::remove("path.tmp");
  std::filesystem::create_directory("path.tmp");
  push_click(10, 10);
  push_status(0);
  EXPECT_EQ(DrillAtPickedPoints(), 0);
  EXPECT_TRUE(error_was_shown(801));
  std::filesystem::remove("path.tmp");
}

TEST_F(Drilling, PlungePointsOfAToolpath) {
  // The line after a 1005 repeats the code and then gives the kind, so the kind is v[1]. Source
  // kind 1 comes out as 9 and, in the 3D case further down, 2 as 10. Nine source moves shrink to
  // three points, one for each plunge.
  const std::string head = "C\n6 0 20 3\n1005\n1005 1\n";
  std::vector<Line> l = from_toolpath(head + plunge(10, 10, 0) + plunge(20, 10, 0) + plunge(30, 10, 0));
  EXPECT_EQ(count_code(l, 1005), 2) << "at the kind record and before the first point";
  for (const Line& r : l)
    if (r.code == 1005) {
      EXPECT_EQ(r.v[1], 9);
    }
  ASSERT_EQ(points(l).size(), 3u);
  EXPECT_DOUBLE_EQ(points(l)[2].v[0], 30);
  // 3D: a point reached twice keeps the deeper plunge.
  l = from_toolpath("C\n6 0 20 3 50\n1005\n1005 2\n" + plunge(10, 10, -2) + plunge(10, 10, -5) + plunge(40, 10, -1));
  const std::vector<Line> p = points(l);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_DOUBLE_EQ(p[0].v[2], -5);
  EXPECT_EQ(l[0].code, 1005);
  EXPECT_EQ(l[0].v[1], 10);
  // The punching form's one-number tool line: nothing.
  l = from_toolpath("C\n0\n4 6 8 5 0 0\n" + plunge(10, 10, 0));
  EXPECT_TRUE(l.empty());
}

// The list answer picks entry 0, the part.1 just written. Its APT statements are recognised and
// refused with message 821 before a work file is made.
TEST_F(Drilling, AptAndBinarySourcesAreRefused) {
  spit(path("part.1"), "REMARK/part\nGOTO/1,2,3\n");
  plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", 0}}, 1});
  EXPECT_EQ(DrillToolpathPoints(), 0);
  EXPECT_TRUE(error_was_shown(821));
  EXPECT_FALSE(std::filesystem::exists("path.tmp"));
}

// The radii are 4, 3 and 15. The first filter works with the range 2.5 to 4.5 and lets 4 and 3
// through; the second, with 0 in its second field, looks for the single radius 15. The marker is
// no circle, so the filter leaves it alone, and it is in the list only when 1 is added to the
// mask.
TEST_F(Drilling, TheCircleFilterPicksByRadius) {
  circle_contour(20, 20, 4);
  circle_contour(60, 20, 3);
  circle_contour(100, 50, 15);
  marker(150, 100);
  circle_filter2d() = CircleFilter2D{1, 1, 10, 2.5, 4.5};
  ObjectList2D* list = nullptr;
  make_group_list(4, 1 + 16, 0xFFFF, 0, 0, 0, 0, &list);
  EXPECT_EQ(count(list), 3) << "two circles and the marker";
  FreeSelection2D(&list);
  circle_filter2d() = CircleFilter2D{1, 0, 15, 0, 0};
  make_group_list(4, 16, 0xFFFF, 0, 0, 0, 0, &list);
  EXPECT_EQ(count(list), 1);
  FreeSelection2D(&list);
  circle_filter2d().on = 0;
  make_group_list(4, 16, 0xFFFF, 0, 0, 0, 0, &list);
  EXPECT_EQ(count(list), 3);
  FreeSelection2D(&list);
}

// The kind of a point says how it is reached. A is cut to at z 0. For B the tool rises to 1000
// over A, crosses at that height, drops rapidly to 500 and plunges to 0. C is reached by a rapid
// move at z 0.
TEST_F(Drilling, PointEngravingReachesEachPointAsItsKindSays) {
  AddTempPointDir2D(10, 10, 2, 0);  // A cutting
  AddTempPointDir2D(50, 10, 0, 0);  // B lifted
  AddTempPointDir2D(50, 40, 1, 0);  // C rapid
  int error = 0;
  ASSERT_TRUE(CreateTextToolpath("path.tmp", &error));
  WriteToolpathStart(2, 0, 10, 1);
  WritePickedEngraving();
  ASSERT_EQ(CloseTextToolpath(), 0);
  const std::vector<Line> p = points(records(slurp("path.tmp")));
  // After the move to A: cut at A, A up, B up, B at 500, B plunged, C rapid.
  const double tail[6][4] = {{10, 10, 0, 1},   {10, 10, 1000, 2}, {50, 10, 1000, 2},
                             {50, 10, 500, 2}, {50, 10, 0, 0},     {50, 40, 0, 2}};
  // Must stop the test here: the size is unsigned, so with fewer than six points the subtraction
  // below would wrap to a huge index.
  ASSERT_GE(p.size(), 6u);
  const size_t first = p.size() - 6;
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(p[first + i].v[k], tail[i][k]) << i << " " << k;
  EXPECT_DOUBLE_EQ(p[0].v[0], 10) << "the move to A first";
}

// Serial marking: a text numbered from 5 in steps of 10, three copies.
class SerialMarking : public Drilling {
 protected:
  // The attached record is what makes the text a serial one. It starts at 5 and steps by 10, so
  // the copies read 5, 15, 25; the format says how the number is written.
  Text2D* serial_text(const char* format) {
    Text2D block{};
    block.kind = kKindText, block.layout = 1, block.arc_r = -1;
    block.height = 10, block.width = 10, block.level = 1, block.x = 50, block.y = 50;
    block.string = dup_text2d("5", 1);
    Text2D* t = new_text(&block);
    attach_record(&t->record, new_text_serial(5, 10, format));
    return t;
  }
  // The dialog with the copies, the base point, everything picked by a
  // window, each copy kept.
  static void answers(int copies, int kept) {
    // The order matches the command's questions: dialog, base point, two corners of the window,
    // end of selection, then one confirmation per copy. The two counts are separate because the
    // command may make fewer copies than the dialog asks for.
    plat::ui::push_dialog({"GR3_TAB", {{1359, FV::Kind::Tab, "", 1}, {1380, FV::Kind::Text, std::to_string(copies)}}, 1});
    push_click(1, 1);
    push_click(2, 148);
    push_click(198, 2);
    push_status(0);
    for (int i = 0; i < kept; ++i) push_status(1);
  }
  // Takes the word between the first character of the file, the comment sign, and the first blank
  // or line end. With the blank at index 5 that is the four letters "Mark".
  std::string comment_of(int n) {
    const std::string text = slurp(path("part." + std::to_string(n)));
    const size_t end = text.find_first_of(" \r\n");
    return text.substr(1, end == std::string::npos ? 0 : end - 1);
  }
};

TEST_F(SerialMarking, EachCopyCarriesItsNumberAndComment) {
  Text2D* t = serial_text("%d");
  line(10, 10, 40, 10);
  answers(3, 3);
  std::snprintf(CurrentToolpathFile(), 260, "%s", path("part.1").c_str());
  ASSERT_EQ(SerialMarkingCommand(0), 1);
  // An empty queue shows that the command asked for exactly as many confirmations as there were
  // copies.
  EXPECT_EQ(plat::ui::pending(), 0u);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(comment_of(n), "Mark") << n;
  EXPECT_NE(slurp(path("part.3")).find("Mark 3"), std::string::npos);
  EXPECT_STREQ(t->string, "5") << "the start number again afterwards";
}

TEST_F(SerialMarking, WithoutASerialTextOneCopyAndNumZeroWritesNothing) {
  line(10, 10, 40, 10);
  // Three copies are asked for but only one confirmation is queued, since without a serial text
  // the copies would not differ.
  answers(3, 1);
  ASSERT_EQ(SerialMarkingCommand(0), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_TRUE(std::filesystem::exists(path("part.1")));
  EXPECT_FALSE(std::filesystem::exists(path("part.2")));
  Text2D* t = serial_text("No %03d");
  answers(0, 0);
  ASSERT_EQ(SerialMarkingCommand(0), 1);
  EXPECT_FALSE(std::filesystem::exists(path("part.2")));
  // Nothing is written for zero copies, yet the text now shows its start number in its own format:
  // 5 through "No %03d" gives "No 005".
  EXPECT_STREQ(t->string, "No 005");
}

// An extension of A or a with two digits becomes M with the same digits; "apt" becomes "msh".
TEST(SerialMarkingNames, NcNamesAndFormats) {
  EXPECT_EQ(NcNameOfApt("/w/part.A05"), "/w/part.M05");
  EXPECT_EQ(NcNameOfApt("/w/part.a12"), "/w/part.M12");
  EXPECT_EQ(NcNameOfApt("/w/part.apt"), "/w/part.msh");
  EXPECT_STREQ(SerialFormatOf("No %03d"), "No %03d");
  // The format is used with one integer argument, so "%s" would take the number for an address and
  // a second "%d" would read an argument that is not there. Both fall back to "%d". A doubled
  // percent sign prints itself and reads nothing, so it does not count.
  EXPECT_STREQ(SerialFormatOf("%s"), "%d") << "a format from the file reads one integer or none";
  EXPECT_STREQ(SerialFormatOf("%d %d"), "%d");
  EXPECT_STREQ(SerialFormatOf("100%% %d"), "100%% %d");
}

// The sheet layout: two rectangles nested on a strip 100 across, each
// copy turned to stand narrow.
class SheetLayout : public Drilling {
 protected:
  void TearDown() override {
    Undo_freeJournal();
    Drilling::TearDown();
  }
  // The fourth side ends at the very point the first one starts from, not at a new point on the
  // same spot, so the contour is closed through shared points.
  Contour2D* rectangle(double x, double y, double w, double h) {
    Contour2D* c = new_contour();
    const double v[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    DetailPoint* first = create_point(v[0][0], v[0][1]);
    DetailPoint* a = first;
    for (int i = 1; i <= 4; ++i) {
      DetailPoint* b = i == 4 ? first : create_point(v[i][0], v[i][1]);
      add_contour_element(c, new_element(kElemLine, nullptr, a, b));
      a = b;
    }
    return c;
  }
  // The boxes of the contours after the first `skip`.
  std::vector<std::vector<double>> boxes(int skip) {
    // The boxes come from the end points of the elements, which is exact for straight sides only;
    // an arc could bulge beyond its box. Skipping by count relies on new contours being placed
    // after the originals in the drawing's list.
    std::vector<std::vector<double>> out;
    int n = 0;
    for (Contour2D* c = d_->first_contour; c; c = c->next, ++n) {
      if (n < skip) continue;
      std::vector<double> b = {1e9, 1e9, -1e9, -1e9};
      for (ContourLink* l = c->first; l; l = l->next)
        for (DetailPoint* p : {l->element->start, l->element->end})
          b = {std::min(b[0], p->x), std::min(b[1], p->y), std::max(b[2], p->x), std::max(b[3], p->y)};
      out.push_back(b);
    }
    return out;
  }
};

TEST_F(SheetLayout, NestedCopiesStandNarrowOnTheStrip) {
  // Turned to stand narrow, the 30 by 20 part takes x 0 to 20 and y 0 to 30. The 20 by 10 part
  // becomes 10 by 20 and follows at y 30, ending at 50. Margin and gap are 0, so the two touch.
  rectangle(100, 100, 30, 20);
  rectangle(150, 100, 20, 10);
  plat::ui::push_dialog({"RASKLAD",
                         {{1352, FV::Kind::Text, "100"},
                          {1353, FV::Kind::Text, "0"},
                          {1354, FV::Kind::Text, "0"},
                          {1229, FV::Kind::Check, "", 1}},
                         1});
  push_click(90, 60);
  push_click(195, 140);
  push_status(0);
  ASSERT_EQ(LayoutDetailsOnSheet(), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
  auto b = boxes(2);
  ASSERT_EQ(b.size(), 2u);
  // The order in which the copies are made does not matter here. Both boxes start at x 0, so the
  // sort places them by their lower y.
  std::sort(b.begin(), b.end());
  const std::vector<std::vector<double>> want = {{0, 0, 20, 30}, {0, 30, 10, 50}};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(b[i][k], want[i][k], 1e-6) << i << " " << k;
}

TEST_F(SheetLayout, NothingClosedLaysOutNothing) {
  // A single open line encloses nothing, so no contour may appear in the drawing, neither a copy
  // nor one built from the line.
  line(10, 10, 40, 10);
  plat::ui::push_dialog({"RASKLAD", {{1352, FV::Kind::Text, "100"}}, 1});
  push_click(5, 5);
  push_click(60, 30);
  push_status(0);
  LayoutDetailsOnSheet();
  EXPECT_TRUE(boxes(0).empty());
}

// Grid copies of a numbered part: the serial text of each copy shows the
// running number in placement order, and its record keeps that number.
TEST_F(SheetLayout, SerialNumbersRunThroughTheGridCopies) {
  // On a sheet of 50 by 100 the part fits 1 by 5 times as drawn but 2 by 3 times when turned,
  // hence six copies. Their numbers run from 5 to 5 + 5 * 10 = 55. The text starts at (105,105),
  // inside the rectangle, so the same window picks both.
  rectangle(100, 100, 30, 20);
  Text2D block{};
  block.kind = kKindText, block.layout = 1, block.arc_r = -1, block.level = 1;
  block.height = 5, block.width = 5, block.x = 105, block.y = 105;
  block.string = dup_text2d("5", 1);
  Text2D* original = new_text(&block);
  attach_record(&original->record, new_text_serial(5, 10, "N%d"));
  plat::ui::push_dialog({"RASKLAD",
                         {{1230, FV::Kind::Check, "", 1},
                          {1352, FV::Kind::Text, "50"},
                          {1356, FV::Kind::Text, "100"},
                          {1353, FV::Kind::Text, "0"},
                          {1354, FV::Kind::Text, "0"}},
                         1});
  push_click(90, 60);
  push_click(195, 140);
  push_status(0);
  ASSERT_EQ(LayoutDetailsOnSheet(), 1);
  std::vector<std::string> shown;
  std::vector<int> kept;
  for (Text2D* t = d_->first_text; t; t = t->next) {
    if (t == original) continue;
    shown.emplace_back(t->string);
    // The number is checked in the record as well as in the visible string; -1 marks a copy that
    // lost its record.
    kept.push_back(t->record ? t->record->p1 : -1);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"N5", "N15", "N25", "N35", "N45", "N55"}));
  EXPECT_EQ(kept, (std::vector<int>{5, 15, 25, 35, 45, 55}));
  EXPECT_STREQ(original->string, "5") << "the picked text itself stays";
}

// The layout dialog edits the contour colour of the 2D settings: taken on
// OK (new contours are drawn in it), left alone on Cancel.
TEST_F(SheetLayout, TheDialogSetsTheContourColourOnOkOnly) {
  double across = 100, along = 50, margin = 0, gap = 0;
  int rotate = 0, method = 0, from_contour = 0;
  const int before = current_contour_color();
  // The chosen colour must differ from the current one, or a dialog that ignored the choice would
  // pass too.
  const int other = before == 5 ? 6 : 5;
  // The last number is the button that ends the dialog, 2 for Cancel and 1 for OK.
  plat::ui::push_dialog({"RASKLAD", {{1358, FV::Kind::Select, "", other}}, 2});
  EXPECT_EQ(SheetLayoutDialog(&across, &along, &margin, &gap, &rotate, &method, &from_contour), 0);
  int32_t s[7];
  get_colour_settings(s);
  EXPECT_EQ(s[1], before);
  plat::ui::push_dialog({"RASKLAD", {{1358, FV::Kind::Select, "", other}}, 1});
  EXPECT_EQ(SheetLayoutDialog(&across, &along, &margin, &gap, &rotate, &method, &from_contour), 1);
  get_colour_settings(s);
  EXPECT_EQ(s[1], other);
  EXPECT_EQ(params2d().colours[6], other);
  // The colours live in shared settings that the fixture's own teardown does not reset, so both
  // places are put back here.
  reset_colour_state();
  params2d() = Params2D{};
}

}  // namespace
