// The punch generators and dialog as a person runs them: the dialog's
// pages answered by the UI driver, the picks on a drawn sheet, the
// toolpath accepted and read back.
#include <unistd.h>

#include <cmath>
#include <functional>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "contour/records.h"
#include "lib2d/preview_pickers2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/view2d.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "platform/ui_driver.h"
#include "punch_pictures.h"
#include "selection_fixture.h"
#include "shown_errors.h"

namespace {

using namespace zor2d;
using plat::ui::FieldValue;
using Kind = plat::ui::FieldValue::Kind;

FieldValue text(int id, const char* t) { return {id, Kind::Text, t}; }
FieldValue check(int id, int on = 1) { return {id, Kind::Check, "", on}; }
FieldValue tab(int page) { return {1279, Kind::Tab, "", page}; }

void answer(std::vector<FieldValue> fields, int button) { plat::ui::push_dialog({"PRRUB", std::move(fields), button}); }

class PunchCommands : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    old_cwd_ = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    punch_settings() = PunchSettings{};
    ResetPunchDialogs();
  }
  void TearDown() override {
    EXPECT_EQ(plat::ui::pending(), 0u) << "answers left unused";
    ResetPunchDialogs();
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    SelectionTest::TearDown();
  }
  // The sheet (10,10)-(110,70) as one contour of four lines.
  Contour2D* sheet() {
    Contour2D* c = new_contour();
    const double v[5][2] = {{10, 10}, {110, 10}, {110, 70}, {10, 70}, {10, 10}};
    DetailPoint* first = create_point(v[0][0], v[0][1]);
    DetailPoint* a = first;
    for (int i = 1; i < 5; ++i) {
      DetailPoint* b = i == 4 ? first : create_point(v[i][0], v[i][1]);
      add_contour_element(c, new_element(kElemLine, nullptr, a, b));
      a = b;
    }
    return c;
  }
  // The codes and hit counts of the kept toolpath.
  static std::vector<std::pair<int, int>> kept_records() {
    std::istringstream in(slurp(CurrentToolpathFile()));
    std::vector<std::pair<int, int>> out;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      if (++n <= 3) continue;
      const int code = std::atoi(line.c_str());
      int hits = 0;
      if (code == 0 || code == -1 || code == 1005 || code == 1007 || code == 82) {
        std::getline(in, line);
        double x = 0, y = 0, z = 0;
        std::istringstream(line) >> x >> y >> z >> hits;
      }
      out.push_back({code, hits});
    }
    return out;
  }
  std::filesystem::path old_cwd_;
};

TEST_F(PunchCommands, ToolPageCopiesThePunchIntoTheSet) {
  struct Case {
    const char* w;
    const char* h;
    double aw, ah, bw, bh;
  };
  const PunchSet defaults;
  for (const Case& c : {Case{"20", "10", 20, 10, defaults.w2, defaults.h2}, Case{"10", "10", 10, 10, 10, 10}}) {
    ResetPunchDialogs();
    answer({tab(0), check(1280), text(1343, c.w), text(1344, c.h)}, 1340);
    answer({}, 1);
    PunchSettings s;
    ASSERT_EQ(PunchDialog(s), 1);
    PunchSet set;
    GetPunchSet(&set);
    EXPECT_EQ(set.w1, c.aw) << c.w << "x" << c.h;
    EXPECT_EQ(set.h1, c.ah);
    EXPECT_EQ(set.w2, c.bw);
    EXPECT_EQ(set.h2, c.bh);
  }
}

TEST_F(PunchCommands, DiameterSwitchedToRadiusShowsHalfOfIt) {
  answer({tab(0), check(1281), check(1349), text(1347, "8"), check(1348)}, 1);
  PunchSettings s;
  ASSERT_EQ(PunchDialog(s), 1);
  EXPECT_EQ(s.punchType, 1);
  EXPECT_EQ(s.roundRadius, 4);
  EXPECT_EQ(s.roundDiameter, 8);
  EXPECT_EQ(s.radiusEntry, 1);
}

// A size field left redraws the preview with the size just typed, before
// any button reads the page (the dialog is cancelled here).
TEST_F(PunchCommands, LeavingASizeFieldRedrawsThePreview) {
  struct Case {
    std::vector<FieldValue> fields;
    int k;
    double w, h, radius;
  };
  const Case cases[] = {
      {{tab(0), check(1280), text(1343, "30"), text(1344, "12")}, 0, 30, 12, 5},
      {{tab(0), check(1281), check(1349), text(1347, "8")}, 1, 15, 10, 4},
      {{tab(0), check(1281), check(1348), text(1346, "7")}, 1, 15, 10, 7},
  };
  for (const Case& c : cases) {
    ResetPunchDialogs();
    answer(c.fields, 2);
    PunchSettings s;
    EXPECT_EQ(PunchDialog(s), 0);
    const PunchPreview shown = LastPunchPreview();
    EXPECT_EQ(shown.k, c.k);
    EXPECT_EQ(shown.w, c.w);
    EXPECT_EQ(shown.h, c.h);
    EXPECT_EQ(shown.radius, c.radius);
  }
}

// The point input as the test plays it for the hit picks: each step's
// cursor preview drawn at its point, looked at, removed, the point given.
struct HitStep {
  double x, y;
  int status;
  RubberCallback2D expected;
  std::vector<std::pair<double, double>> lit;  // drawn while the cursor is there
};
struct HitProbe {
  std::vector<HitStep> steps;
  size_t next = 0;
  std::vector<std::string> faults;
  std::function<bool(double, double)> is_lit;
};
HitProbe& hit_probe() {
  static HitProbe p;
  return p;
}
int hit_input(int, double* x, double* y) {
  HitProbe& p = hit_probe();
  if (p.next >= p.steps.size()) return -1;
  const HitStep& s = p.steps[p.next++];
  RubberCallback2D seen = CurrentRubberBand2D();
  if (seen != s.expected) p.faults.push_back("step " + std::to_string(p.next) + ": another cursor");
  if (seen && s.status == 1) {
    int px, py;
    WorldToPixel2D(s.x, s.y, &px, &py);
    seen(px, py, 0);
    for (auto [lx, ly] : s.lit)
      if (!p.is_lit(lx, ly))
        p.faults.push_back("step " + std::to_string(p.next) + ": nothing at " + std::to_string(lx) + "," +
                           std::to_string(ly));
    seen(0, 0, 2);
  }
  *x = s.x, *y = s.y;
  return s.status;
}

// Single hits and the grid picks drag the punch: its imprint at the
// cursor for a hit, the row of imprints from the first hit, then the grid.
TEST_F(PunchCommands, HitPicksDragThePunchImprint) {
  HitProbe& p = hit_probe();
  p = HitProbe{};
  p.is_lit = [this](double x, double y) {
    int px, py;
    WorldToPixel2D(x, y, &px, &py);
    const auto img = image();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (img.at(px + dx, py + dy) != RGB(0, 0, 0)) return true;
    return false;
  };
  ZorRegisterEntry("PointInput2D", reinterpret_cast<void*>(&hit_input));
  const PunchDescription rect{kPunchRect, 1, 20, 10, 0, 0};
  // One hit at (60, 40): the rectangle's right edge follows the cursor.
  p.steps = {{60, 40, 1, RubberPunchBase2D, {{70, 40}, {60, 45}}}, {0, 0, 0, RubberPunchBase2D, {}}};
  push_status(1);  // the toolpath kept
  EXPECT_EQ(PunchSingleHits(rect), 1);
  EXPECT_EQ(p.next, p.steps.size());
  // A grid of 3 x 2 by picking: the first hit, the row's end, the last row.
  punch_settings().gridByPicking = 1;
  punch_settings().gridColumns = 3, punch_settings().gridRows = 2;
  p.steps = {{20, 20, 1, RubberPunchBase2D, {{30, 20}}},
             {80, 20, 1, RubberRectArrayBase2D, {{30, 20}, {60, 20}, {90, 20}}},
             {80, 60, 1, RubberRectArrayBase2D, {{30, 60}, {60, 60}, {90, 60}, {30, 20}}}};
  p.next = 0;
  push_status(1);
  EXPECT_EQ(PunchGrid(rect), 1);
  EXPECT_EQ(p.next, p.steps.size());
  ZorRegisterEntry("PointInput2D", nullptr);
  for (const std::string& f : p.faults) ADD_FAILURE() << f;
  EXPECT_EQ(CurrentRubberBand2D(), nullptr) << "the cursor is taken away";
  std::filesystem::remove("path.tmp");
}

TEST_F(PunchCommands, RefusedFieldKeepsTheDialogOpen) {
  answer({tab(1), check(1378), text(1371, "0.99")}, 1);
  answer({}, 1);
  PunchSettings s;
  ASSERT_EQ(PunchDialog(s), 1);
  EXPECT_EQ(s.overlapEntered, 1);
  EXPECT_EQ(s.overlap, 0.95);
  EXPECT_TRUE(error_was_shown(767));
}

TEST_F(PunchCommands, ShapedPunchKeepsANameWithBlanks) {
  Contour2D* c = sheet();
  ASSERT_NE(c, nullptr);
  // The shape requested from the tool page: the contour and its reference
  // point picked, the dialog shown again and its name typed.
  answer({tab(0), check(1282)}, 1180);
  push_click(60, 10);
  push_status(1);
  push_click(60, 40);
  answer({tab(0), text(1341, "big sheet punch")}, 1);
  PunchSettings s;
  ASSERT_EQ(PunchDialog(s), 1);
  ASSERT_NE(GetShapedPunchContour(), nullptr);
  EXPECT_NEAR(GetShapedPunchContour()->value1, 60, 1e-9);
  ASSERT_TRUE(WritePunchHandover());
  ResetPunchDialogs();
  ASSERT_TRUE(ReadPunchHandover());
  EXPECT_STREQ(PunchToolName(2), "big sheet punch");
  ASSERT_NE(GetShapedPunchContour(), nullptr);
  EXPECT_NEAR(GetShapedPunchContour()->value1, 60, 1e-6);
  EXPECT_NEAR(GetShapedPunchContour()->value2, 40, 1e-6);
  std::filesystem::remove("cutter.tmp");
}

TEST_F(PunchCommands, AroundAContourWithARoundPunchDoesNothing) {
  punch_settings().mode = 6;
  punch_settings().punchType = 1;
  answer({}, 1);
  EXPECT_EQ(RunPunchCommandOnce(punch_settings()), 0);
  EXPECT_FALSE(std::filesystem::exists("path.tmp"));
}

TEST_F(PunchCommands, OverlapDerivedFromTheStep) {
  EXPECT_NEAR(DerivedOverlap(15, 10, 10), 1.0 / 3, 1e-15);
  EXPECT_NEAR(DerivedOverlap(10, 20, 10), 0.25, 1e-15);
}

TEST_F(PunchCommands, RoundSpacingThatCannotBeMadeIsRefused) {
  // A cusp higher than the punch's diameter: no spacing (the square root
  // of a negative number); refused with the message before any pick.
  EXPECT_EQ(PunchRoundAlongOffset(2, 10, 12, 1, 1), 0);
  EXPECT_TRUE(error_was_shown(kMsgBadNibbleSpacing));
  EXPECT_EQ(PunchRoundOnContour(2, 10, 0.1, 0, 0), 0);
}

// The spacing of the hits, by the rule of each run: a round punch by the
// cusp height (up to its diameter, as the message says) or its step, a
// punch around a whole contour by its step; none where the run cannot
// advance.
TEST_F(PunchCommands, HitSpacingsAndCounts) {
  const struct {
    double R, h, p;
    int rule;
    double spacing;
  } round[] = {
      {5, 0.1, 0, 1, 2 * std::sqrt(0.99)}, {5, 5, 0, 1, 10}, {5, 10, 0, 1, 10}, {5, 10.001, 0, 1, 0},
      {5, 0, 0, 1, 0},   {5, -1, 0, 1, 0},  {5, NAN, 0, 1, 0}, {5, 0.1, 2, 0, 2},  {5, 0.1, 0, 0, 0},
  };
  for (const auto& c : round)
    EXPECT_NEAR(NibbleSpacing(c.R, c.h, c.p, c.rule), c.spacing, 1e-12) << c.R << " " << c.h << " " << c.p;
  EXPECT_EQ(AroundContourSpacing(10, 0.1, 0), 10);
  EXPECT_NEAR(AroundContourSpacing(10, 0.1, 1), 2 * std::sqrt(1.99), 1e-12);
  EXPECT_EQ(AroundContourSpacing(0.05, 0.1, 1), 0);
  EXPECT_EQ(AroundContourSpacing(0, 0.1, 0), 0);
  EXPECT_EQ(AroundContourSpacing(-2, 0.1, 0), 0);
  // Counts from whatever their rule gives: defined for every number.
  EXPECT_EQ(HitCount(5.7), 5);
  EXPECT_EQ(HitCount(-3), 0);
  EXPECT_EQ(HitCount(NAN), 0);
  EXPECT_EQ(HitCount(1e300), kMaxHits);
  EXPECT_EQ(HitCount(HUGE_VAL), kMaxHits);
  EXPECT_EQ(NibbleLineCount(100, 1e-300), kMaxHits);
}

// The steps of each mode that can make no nibbling are refused with
// message 850 before any pick; the others go on to the pick (cancelled
// here). A rectangular punch 15 x 10 derives its overlap from the step as
// step / 2 / 15; overlaps outside 0.05 .. 0.95 (entered or derived) and a
// step around a whole contour that gives no spacing make no toolpath.
TEST_F(PunchCommands, StepsThatCanMakeNoNibblingAreRefused) {
  struct Case {
    const char* what;
    int mode;
    double step, overlap;
    int entered;
    bool refused;
  };
  const Case cases[] = {
      {"mode 0, step 10: overlap 1/3", 0, 10, 0.1, 0, false},
      {"mode 0, step 1.5: overlap 0.05", 0, 1.5, 0.1, 0, false},
      {"mode 0, step 28.5: overlap 0.95", 0, 28.5, 0.1, 0, false},
      {"mode 0, step 1: overlap 1/30", 0, 1, 0.1, 0, true},
      {"mode 0, step 30: overlap 1", 0, 30, 0.1, 0, true},
      {"mode 0, step 45: overlap 1.5", 0, 45, 0.1, 0, true},
      {"mode 0, step 0", 0, 0, 0.1, 0, true},
      {"mode 0, overlap entered 0.5", 0, 45, 0.5, 1, false},
      {"mode 0, overlap entered 1", 0, 10, 1, 1, true},
      {"mode 4, overlap 0.5", 4, 10, 0.5, 0, false},
      {"mode 4, overlap 0.99", 4, 10, 0.99, 0, true},
      {"mode 4, overlap 0.01", 4, 10, 0.01, 0, true},
      {"mode 6, step 10", 6, 10, 0.1, 0, false},
      {"mode 6, step 0", 6, 0, 0.1, 0, true},
      {"mode 6, step -1", 6, -1, 0.1, 0, true},
  };
  sheet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ui::reset();
    PunchSettings& s = punch_settings();
    s = PunchSettings{};
    s.mode = c.mode, s.punchType = 0, s.rectWidth = 15, s.rectHeight = 10;
    s.stepLength = c.step, s.overlap = c.overlap, s.overlapEntered = c.entered;
    ResetPunchDialogs();
    answer({}, 1);
    if (!c.refused) push_status(-1);  // the pick cancelled
    EXPECT_EQ(RunPunchCommandOnce(s), 0);
    EXPECT_EQ(error_was_shown(kMsgBadNibbleSpacing), c.refused);
    EXPECT_FALSE(std::filesystem::exists("path.tmp"));
    EXPECT_EQ(plat::ui::pending(), 0u);
    // A refused derived overlap is not kept.
    if (c.refused && c.mode == 0 && !c.entered) {
      EXPECT_EQ(s.overlap, c.overlap);
    }
  }
  // A shaped punch around a whole contour walks by the cusp 0.1: a step of
  // 0.05 gives no spacing.
  plat::ui::reset();
  const PunchDescription shaped{kPunchShaped, 2, 10, 10, 0, 0};
  EXPECT_EQ(PunchAroundContour(shaped, 0.05), 0);
  EXPECT_TRUE(error_was_shown(kMsgBadNibbleSpacing));
}

TEST_F(PunchCommands, EqualRectanglesOfTheSetShareOnePass) {
  sheet();
  PunchSet set;
  set.w1 = set.w2 = 20, set.h1 = set.h2 = 10;
  // The sheet picked on its bottom edge, the side first shown, the first
  // point on the left edge, the direction accepted, the second on the top.
  push_click(60, 10);
  push_status(1);
  push_status(1);
  push_click(10, 40);
  push_status(1);
  push_click(60, 70);
  push_status(1);  // the toolpath kept
  ASSERT_EQ(InitPathName2D(CurrentToolpathFile()) >= 0, true);
  ASSERT_EQ(PunchCombined(set, 0.1, 0.2, 1, 0, 1, 0), 1);
  const auto recs = kept_records();
  int separators = 0;
  for (const auto& r : recs) separators += r.first == 999;
  EXPECT_EQ(separators, 1);
}

TEST_F(PunchCommands, ShapedPunchWalksByTheCuspRule) {
  BCntElement* chain = nullptr;
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  chain = cur;
  AddBCntElement(&cur, 1, 1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  BCnt* path = nullptr;
  AddBCnt(&path, 0, chain, cur, 0);
  struct Case {
    int shaped;
    int hits;
  };
  // Step 10: a rectangle every 10 (11 hits), a shape at most
  // 2 sqrt(0.2 x 10 - 0.01) = 2.8213 apart (36 gaps, 37 hits).
  for (const Case& c : {Case{0, 11}, Case{1, 37}}) {
    int error = 0;
    CreateTextToolpath("path.tmp", &error);
    PunchShapeAlongContour(path, 0, 0, 10, 0.1, c.shaped);
    CloseTextToolpath();
    std::istringstream in(slurp("path.tmp"));
    std::string line, last;
    while (std::getline(in, line)) last = line;
    double x = 0, y = 0, z = 0;
    int n = 0;
    std::istringstream(last) >> x >> y >> z >> n;
    EXPECT_EQ(n, c.hits) << c.shaped;
  }
  FreeBCntList(&path);
  std::filesystem::remove("path.tmp");
}

// A rectangular punch around the whole sheet, inside it: the centre path
// 10 in from the sides and 5 from the bottom and top; each horizontal
// line of the path gets floor(length / 20 / 0.8) + 1 positions, the punch
// line no corner and no angle, and no kind record.
TEST_F(PunchCommands, RectangleAroundAWholeContour) {
  sheet();
  push_click(60, 10);
  push_status(1);
  push_status(1);  // the side first shown: inside the sheet
  push_status(1);  // the toolpath kept
  ASSERT_EQ(InitPathName2D(CurrentToolpathFile()) >= 0, true);
  const PunchDescription p{kPunchRect, 4, 20, 10, 3, 30};
  ASSERT_EQ(PunchRectAroundContour(p, 0.2, 0), 1);
  std::istringstream in(slurp(CurrentToolpathFile()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  std::istringstream head(lines[2]);
  double number = 0, kind = 0, w = 0, h = 0, corner = -1, angle = -1;
  head >> number >> kind >> w >> h >> corner >> angle;
  EXPECT_EQ(number, 4);
  EXPECT_EQ(kind, 6);
  EXPECT_EQ(corner, 0);
  EXPECT_EQ(angle, 0);
  int points = 0;
  for (size_t i = 3; i < lines.size(); ++i) {
    const int code = std::atoi(lines[i].c_str());
    EXPECT_NE(code, 1005) << "no kind record";
    if (code != 0) continue;
    double x = 0, y = 0, z = 0;
    int n = 0;
    std::istringstream(lines[++i]) >> x >> y >> z >> n;
    ++points;
    EXPECT_TRUE(std::fabs(y - 15) < 1e-6 || std::fabs(y - 65) < 1e-6) << "on a horizontal line: " << y;
    EXPECT_GE(x, 20 - 1e-6) << "the punch inside the sheet";
    EXPECT_LE(x, 100 + 1e-6);
  }
  EXPECT_GT(points, 0);
}

}  // namespace
