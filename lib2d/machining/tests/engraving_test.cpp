// The engraving of marked objects: the nearest-object order, the entry at
// the nearer end, the tangential cost, drilling points.
#include "lib2d/machining/engraving.h"

#include <sstream>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/machining/text_toolpath.h"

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

TEST(EngraveCost, TurnsBelowTheThresholdCostTheDistanceAlone) {
  EXPECT_DOUBLE_EQ(TangentialCost(7, 3, 5), 7);
  EXPECT_DOUBLE_EQ(TangentialCost(3, -4.9, 5), 3);
  EXPECT_DOUBLE_EQ(TangentialCost(3, 4, 3.5), 5);
  EXPECT_DOUBLE_EQ(TangentialCost(0, 364, 3.5), 4);  // folded into -180..180
}

}  // namespace
