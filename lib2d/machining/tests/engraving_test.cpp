// The engraving of marked objects: the nearest-object order, the entry at
// the nearer end, the tangential cost, drilling points.
#include "lib2d/machining/engraving.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/machining/marking_command.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/zkf_font.h"

namespace {

using namespace zor2d;

struct Point {
  int code;
  double x = 0, y = 0, z = 0;
};

class Engrave : public DetailTest {
 protected:
  Element2D* marked_line(double x1, double y1, double x2, double y2) {
    Element2D* e = line(x1, y1, x2, y2);
    e->selected = 1;
    return e;
  }
  // The working-level points (and markers) written by the engraving.
  std::vector<Point> engrave(int mode, double* x, double* y, int* pointsMode, int* result) {
    int error = 0;
    const std::string file = path("path.tmp");
    CreateTextToolpath(file.c_str(), &error);
    *result = EngraveObjects(mode, 0, 0, x, y, nullptr, pointsMode);
    CloseTextToolpath();
    std::istringstream in(slurp(file));
    std::vector<Point> out;
    std::string text;
    while (std::getline(in, text)) {
      Point p{std::atoi(text.c_str())};
      if (p.code == 0 || p.code == -1) {
        std::getline(in, text);
        std::istringstream(text) >> p.x >> p.y >> p.z;
        if (p.z != 0) continue;
      }
      out.push_back(p);
    }
    return out;
  }
};

TEST_F(Engrave, LinesAreEnteredAtTheirNearerEnds) {
  marked_line(20, 0, 10, 0);
  marked_line(0, 20, 0, 10);
  double x = 0, y = 0;
  int pointsMode = 0, result = 0;
  const auto ps = engrave(0, &x, &y, &pointsMode, &result);
  ASSERT_EQ(result, 1);
  std::vector<std::pair<double, double>> at;
  for (const Point& p : ps)
    if (p.code == 0 && (at.empty() || at.back() != std::make_pair(p.x, p.y))) at.push_back({p.x, p.y});
  const std::vector<std::pair<double, double>> want = {{10, 0}, {20, 0}, {0, 10}, {0, 20}};
  EXPECT_EQ(at, want);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 20);
}

TEST_F(Engrave, ModeOneChoosesByTheDistanceToTheStart) {
  marked_line(30, 0, 40, 0);  // its far end lies nearest the first exit
  marked_line(0, 5, 0, 25);
  marked_line(12, 0, 29, 0);
  double x = 0, y = 0;
  int pointsMode = 0, result = 0;
  const auto ps = engrave(1, &x, &y, &pointsMode, &result);
  ASSERT_EQ(result, 1);
  std::vector<double> firsts;
  for (const Point& p : ps)
    if (p.code == 0 && (firsts.empty() || firsts.back() != p.x + 100 * p.y)) firsts.push_back(p.x + 100 * p.y);
  ASSERT_GE(firsts.size(), 6u);
  EXPECT_DOUBLE_EQ(firsts[0], 500);  // (0, 5)
  EXPECT_DOUBLE_EQ(firsts[2], 12);   // (12, 0), nearer the start than (30, 0)
  EXPECT_DOUBLE_EQ(firsts[4], 30);
  EXPECT_DOUBLE_EQ(x, 0) << "mode 1 hands back no position";
}

TEST_F(Engrave, EveryObjectIsTakenOnceAndUnmarked) {
  Element2D* a = marked_line(0, 0, 10, 0);
  Element2D* b = line(0, 5, 10, 5);  // not marked: left alone
  double x = 0, y = 0;
  int pointsMode = 0, result = 0;
  const auto ps = engrave(0, &x, &y, &pointsMode, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(a->selected, 0);
  EXPECT_EQ(b->selected, 0);
  for (const Point& p : ps) EXPECT_NE(p.y, 5);
}

TEST_F(Engrave, PointsModeWritesDrillingPoints) {
  marker(5, 5)->selected = 1;
  marker(1, 1)->selected = 1;
  double x = 0, y = 0;
  int pointsMode = 1, result = 0;
  const auto ps = engrave(0, &x, &y, &pointsMode, &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(pointsMode, 0);
  ASSERT_FALSE(ps.empty());
  EXPECT_EQ(ps.front().code, 900);
}

// The marked free elements chained into contours from the nearest end
// on: one that does not join starts a new contour, a point is passed over,
// unmarked elements are left alone.
TEST_F(Engrave, MarkedElementsAreChainedIntoContours) {
  Element2D* a = marked_line(0, 0, 10, 0);
  Element2D* b = marked_line(20, 0, 10, 0);  // drawn the other way
  Element2D* c = marked_line(50, 50, 60, 50);
  Element2D* p = marker(30, 30);
  p->selected = 1;
  Element2D* free = line(0, 5, 10, 5);
  double x = 0, y = 0;
  ASSERT_EQ(ChainElementsToContours(&x, &y), 1);
  std::vector<int> members;
  for (Contour2D* k = d_->first_contour; k; k = k->next) {
    int n = 0;
    for (ContourLink* l = k->first; l; l = l->next) ++n;
    members.push_back(n);
  }
  EXPECT_EQ(members, (std::vector<int>{2, 1}));
  EXPECT_EQ(d_->first_contour->first->element, a);
  EXPECT_EQ(d_->first_contour->last->element, b);
  EXPECT_EQ(d_->last_contour->first->element, c);
  EXPECT_EQ(p->contour_count, 0);
  EXPECT_EQ(free->contour_count, 0);
  EXPECT_DOUBLE_EQ(x, 60);
  EXPECT_DOUBLE_EQ(y, 50);
}

// Every tenth object the count is shown in the status line.
TEST_F(Engrave, TwentyFiveObjectsShowTheCountAtTenAndTwenty) {
  for (int i = 0; i < 25; ++i) marked_line(0, i, 5, i);
  double x = 0, y = 0;
  int pointsMode = 0, result = 0;
  engrave(0, &x, &y, &pointsMode, &result);
  ASSERT_EQ(result, 1);
  std::vector<std::string> counts;
  for (const plat::ui::Shown& s : plat::ui::shown())
    if (s.kind == plat::ui::ShownKind::Status && !s.text.empty()) counts.push_back(s.text);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_NE(counts[0].find("10"), std::string::npos) << counts[0];
  EXPECT_NE(counts[1].find("20"), std::string::npos) << counts[1];
}

TEST_F(Engrave, MarkingByColourTakesTheColoursInTurn) {
  Element2D* near = line(0, 0, 10, 0);
  Element2D* far = line(0, 20, 10, 20);
  near->colour = 7, far->colour = 3;
  ObjectRef2D a{kKindElement, near, nullptr, 1, 0, 0, 0}, b{kKindElement, far, nullptr, 1, 0, 0, 0};
  ObjectList2D second{nullptr, &b, 0};
  ObjectList2D first{&second, &a, 0};
  EXPECT_FALSE(PointsOnlyList(&first));
  int error = 0;
  const std::string file = path("path.tmp");
  CreateTextToolpath(file.c_str(), &error);
  double x = 0, y = 0;
  int pointsMode = 0;
  ASSERT_EQ(EngraveMarkingList(0, true, 20.0, &x, &y, &first, &pointsMode), 1);
  CloseTextToolpath();
  std::istringstream in(slurp(file));
  std::vector<double> ys;
  std::string text;
  while (std::getline(in, text)) {
    if (std::atoi(text.c_str()) != 0 || text.empty()) continue;
    std::getline(in, text);
    Point p{0};
    std::istringstream(text) >> p.x >> p.y >> p.z;
    if (p.z == 0 && (ys.empty() || ys.back() != p.y)) ys.push_back(p.y);
  }
  const std::vector<double> want = {20, 0};
  EXPECT_EQ(ys, want) << "colour 3 first, though colour 7 lies nearer";
  EXPECT_EQ(near->selected, 0);
  EXPECT_EQ(far->selected, 0);
}

TEST_F(Engrave, AListOfPointsOnlyIsTold) {
  ObjectRef2D a{kKindElement, marker(1, 1), nullptr, 1, 0, 0, 0}, b{kKindElement, marker(2, 2), nullptr, 1, 0, 0, 0};
  ObjectList2D second{nullptr, &b, 0};
  ObjectList2D first{&second, &a, 0};
  EXPECT_TRUE(PointsOnlyList(&first));
  ObjectRef2D c{kKindElement, line(0, 0, 1, 0), nullptr, 1, 0, 0, 0};
  second.next = new ObjectList2D{nullptr, &c, 0};
  EXPECT_FALSE(PointsOnlyList(&first));
  delete second.next;
  EXPECT_FALSE(PointsOnlyList(nullptr));
}

// Texts engraved in a stroke font of the test's own: "I" is one upright
// stroke at a quarter of its advance of half the grid.
class EngraveText : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    set_fonts_folder(dir_.string());
    ZkfFontSource s;
    s.version = 5, s.grid_height = 1000, s.grid_width = 1000, s.first = 'I', s.last = 'I';
    s.glyphs = {{{0, 0, {500}}, {1, 0, {250, 0}}, {2, 0, {250, 1000}}}};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(write_zkf_font(s, &bytes, nullptr));
    spit(path("UPRIGHT.zkf"), std::string(bytes.begin(), bytes.end()));
    char name[260] = "upright";
    resolve_font_path(name);
    text_.kind = kKindText, text_.layout = 1, text_.arc_r = -1;
    text_.height = 10, text_.width = 10, text_.spacing2 = 2;
    text_.string = string_;
    text_.font = get_font(name, 0);
  }
  void TearDown() override {
    set_fonts_folder("");
    DetailTest::TearDown();
  }
  // The working-level runs of points in the toolpath, and the height
  // the tool rose to before each run after the first.
  std::vector<std::vector<Point>> runs(std::vector<double>* raises) {
    std::istringstream in(slurp(path("path.tmp")));
    std::vector<std::vector<Point>> out;
    bool up = true;
    double top = 0;
    std::string line;
    while (std::getline(in, line)) {
      Point p{std::atoi(line.c_str())};
      if (p.code != 0 && p.code != -1) continue;
      std::getline(in, line);
      std::istringstream(line) >> p.x >> p.y >> p.z;
      if (p.z != 0) {
        top = std::max(top, p.z);
        up = true;
        continue;
      }
      if (up && !out.empty()) raises->push_back(top);
      if (up) out.emplace_back();
      up = false, top = 0;
      out.back().push_back(p);
    }
    return out;
  }
  // The strokes of the text alone.
  std::vector<std::vector<Point>> strokes(std::vector<double>* raises) {
    int error = 0;
    CreateTextToolpath(path("path.tmp").c_str(), &error);
    EngraveTextStrokes(&text_);
    CloseTextToolpath();
    return runs(raises);
  }
  char string_[4] = "III";
  Text2D text_{};
};

TEST_F(EngraveText, StraightTextStepsByAdvanceAndSpacing) {
  text_.x = 5, text_.y = 5;
  ASSERT_EQ(layout_text(&text_), 1);
  std::vector<double> raises;
  const auto s = strokes(&raises);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(raises, std::vector<double>(2, 600.0)) << "from stroke to stroke over the stroke level";
  for (size_t i = 0; i < 3; ++i) {
    // Each character advances 5 and the spacing 2; the stroke stands a
    // quarter of the advance into it.
    ASSERT_EQ(s[i].size(), 2u) << i;
    EXPECT_NEAR(s[i][0].x, 5 + 7.0 * i + 2.5, 1e-9) << i;
    EXPECT_NEAR(s[i][0].y, 5, 1e-9);
    EXPECT_NEAR(s[i][1].x, 5 + 7.0 * i + 2.5, 1e-9);
    EXPECT_NEAR(s[i][1].y, 15, 1e-9);
  }
}

TEST_F(EngraveText, TextAlongAnArcTurnsEachCharacterByItsChord) {
  // Anchor on top of the circle of radius 50 about the origin; a positive
  // width runs clockwise.
  text_.layout = 2, text_.arc_cx = 0, text_.arc_cy = 0, text_.arc_r = 50;
  text_.x = 0, text_.y = 50;
  ASSERT_EQ(layout_text(&text_), 1);
  std::vector<double> raises;
  const auto s = strokes(&raises);
  ASSERT_EQ(s.size(), 3u);
  // The toolpath keeps seven significant digits.
  double beta = 0;  // radians; the tangent direction at the character's base point
  for (size_t i = 0; i < 3; ++i) {
    const double px = -50 * std::sin(beta), py = 50 * std::cos(beta);
    const double delta = beta - 5.0 / (2 * 50);  // the chord of the advance 5
    const double bx = px + 2.5 * std::cos(delta), by = py + 2.5 * std::sin(delta);
    ASSERT_EQ(s[i].size(), 2u) << i;
    EXPECT_NEAR(s[i][0].x, bx, 1e-6) << i;
    EXPECT_NEAR(s[i][0].y, by, 1e-6) << i;
    EXPECT_NEAR(s[i][1].x, bx - 10 * std::sin(delta), 1e-6) << i;
    EXPECT_NEAR(s[i][1].y, by + 10 * std::cos(delta), 1e-6) << i;
    // The next base point: the end of the character plus the spacing along
    // its direction, 7 from this one, laid back onto the arc.
    beta -= 7.0 / 50;
  }
}

TEST_F(EngraveText, AFontThatCannotBeLoadedWritesNothing) {
  char name[260] = "missing";
  text_.font = get_font(name, 0);
  std::vector<double> raises;
  EXPECT_TRUE(strokes(&raises).empty());
}

// A marked text among the marked objects: reached through the top safe
// height after the line before it, its strokes then over the stroke level.
TEST_F(EngraveText, AMarkedTextIsEngravedAfterTheNearerObjects) {
  Element2D* e = line(0, 0, 5, 0);
  e->selected = 1;
  text_.x = 5, text_.y = 20;
  text_.string = dup_text2d(string_, 3);
  Text2D* t = new_text(&text_);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(layout_text(t), 1);
  t->selected = 1;
  int error = 0;
  CreateTextToolpath(path("path.tmp").c_str(), &error);
  double x = 0, y = 0;
  int pointsMode = 0;
  ASSERT_EQ(EngraveObjects(0, 0, 0, &x, &y, nullptr, &pointsMode), 1);
  CloseTextToolpath();
  std::vector<double> raises;
  const auto r = runs(&raises);
  ASSERT_EQ(r.size(), 4u) << "the line, then three strokes";
  EXPECT_DOUBLE_EQ(r[0].back().x, 5);
  EXPECT_NEAR(r[1].front().x, 7.5, 1e-9);
  const std::vector<double> want = {1000, 600, 600};
  EXPECT_EQ(raises, want);
  EXPECT_EQ(t->selected, 0);
}

TEST(EngraveCost, TurnsBelowTheThresholdCostTheDistanceAlone) {
  EXPECT_DOUBLE_EQ(TangentialCost(7, 3, 5), 7);
  EXPECT_DOUBLE_EQ(TangentialCost(3, -4.9, 5), 3);
  EXPECT_DOUBLE_EQ(TangentialCost(3, 4, 3.5), 5);
  EXPECT_DOUBLE_EQ(TangentialCost(0, 364, 3.5), 4);  // folded into -180..180
}

}  // namespace
