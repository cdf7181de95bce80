// The strokes of an engraved text in the text toolpath: moves over the safe
// levels, lines and arcs at the working level, curves cut into lines and
// arcs within the tolerance, the last point and the failures of a curve.
#include "lib2d/machining/engraving_strokes.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/machining/text_toolpath.h"

namespace {

using namespace zor2d;

struct Record {
  int code;
  double x, y, z;
};

// The strokes write to a file and keep their progress in a global state, so each test starts with
// that state cleared and reads its results back from the file.
class Strokes : public DetailTest {
 protected:
  // The coded point records the strokes write.
  std::vector<Record> write(const std::function<void()>& strokes) {
    int error = 0;
    const std::string file = path("path.tmp");
    CreateTextToolpath(file.c_str(), &error);
    strokes();
    // The file has to be closed before it is read, so that everything written is in it.
    CloseTextToolpath();
    std::istringstream in(slurp(file));
    std::vector<Record> out;
    std::string text;
    while (std::getline(in, text)) {
      const int code = std::atoi(text.c_str());
      // Records with other codes are skipped. For codes 0 and -1 the coordinates are on the line
      // that follows, so a second line is read.
      if (code != 0 && code != -1) continue;
      std::getline(in, text);
      Record r{code, 0, 0, 0};
      std::istringstream(text) >> r.x >> r.y >> r.z;
      out.push_back(r);
    }
    return out;
  }
  void SetUp() override {
    DetailTest::SetUp();
    engrave_stroke_state() = EngraveStrokeState{};
  }
};

// Evaluates one axis of a cubic in Bernstein form. For the values 0, 20, -20, 0 at t 0.25 the two
// inner terms are 8.4375 and -2.8125, giving 5.625.
double bezier(const double* c, double t) {
  const double u = 1 - t;
  return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

TEST_F(Strokes, LinesArcsAndMovesWriteTheirRecords) {
  struct Case {
    const char* name;
    std::function<void()> strokes;
    std::vector<Record> want;
    // The last point is set by lines and arcs, not by moves: after the final move to x 9 it is
    // still 6.
    double lastX, lastY;
  };
  // In the last case the first move comes down from 500 to 0 at its target. A later move first
  // rises to 600 where the tool stands, travels at 600, then comes down through 500 to 0. An arc
  // takes two records, -1 for its middle and 0 for its end.
  const Case cases[] = {
      {"an arc: its middle, then its end",
       [] { EngraveArcTo(1, 1, 2, 0); },
       {{-1, 1, 1, 0}, {0, 2, 0, 0}},
       2, 0},
      {"a line: its end",
       [] { EngraveLineTo(3, 4); },
       {{0, 3, 4, 0}},
       3, 4},
      {"the keep-last switch writes but leaves the last point",
       [] {
         engrave_stroke_state().keepLast = 1;
         EngraveLineTo(3, 4);
         EngraveArcTo(4, 5, 6, 4);
       },
       {{0, 3, 4, 0}, {-1, 4, 5, 0}, {0, 6, 4, 0}},
       0, 0},
      {"the first move passes the first safe level, later ones the second",
       [] {
         EngraveMoveTo(0, 0);
         EngraveLineTo(1, 0);
         EngraveMoveTo(5, 0);
         EngraveLineTo(6, 0);
         EngraveMoveTo(9, 0);
       },
       {{0, 0, 0, 500}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 600}, {0, 5, 0, 600}, {0, 5, 0, 500},
        {0, 5, 0, 0}, {0, 6, 0, 0}, {0, 6, 0, 600}, {0, 9, 0, 600}, {0, 9, 0, 500}, {0, 9, 0, 0}},
       6, 0},
  };
  for (const Case& c : cases) {
    // The level and the keep-last switch outlive a case, so each one needs a fresh state.
    engrave_stroke_state() = EngraveStrokeState{};
    const auto got = write(c.strokes);
    // Stops here on a different count, because the loop below indexes both lists together.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].code, c.want[i].code) << c.name << " " << i;
      EXPECT_DOUBLE_EQ(got[i].x, c.want[i].x) << c.name << " " << i;
      EXPECT_DOUBLE_EQ(got[i].y, c.want[i].y) << c.name << " " << i;
      EXPECT_DOUBLE_EQ(got[i].z, c.want[i].z) << c.name << " " << i;
    }
    EXPECT_EQ(engrave_stroke_state().lastX, c.lastX) << c.name;
    EXPECT_EQ(engrave_stroke_state().lastY, c.lastY) << c.name;
  }
}

TEST_F(Strokes, MovesAfterTheFirstTravelAtTheSecondLevel) {
  // The first move of the file starts at the approach level; the level
  // only matters for the raise between strokes.
  const auto got = write([] {
    engrave_stroke_state().level = 0;
    EngraveMoveTo(0, 0);
    EngraveLineTo(1, 0);
    // Setting the level back makes the next move count as the first again. Records 0 and 1 are the
    // first move and 2 is the line, so record 3 is the raise, which now goes to 1000 instead of
    // 600. The move leaves the level at 1.
    engrave_stroke_state().level = 0;
    EngraveMoveTo(5, 0);
  });
  ASSERT_GE(got.size(), 4u);
  EXPECT_DOUBLE_EQ(got[3].z, 1000.0) << "a text's first move raises to the first safe level";
  EXPECT_EQ(engrave_stroke_state().level, 1);
}

TEST_F(Strokes, ACurveIsCutIntoLinesAndArcsOnTheCurve) {
  const double xs[4] = {0, 10, 20, 30}, ys[4] = {0, 20, -20, 0};
  set_Zor_epsilon_2d(0.01);
  const auto got = write([&] { EngraveBezier(xs, ys); });
  ASSERT_GT(got.size(), 2u);
  EXPECT_EQ(got.back().code, 0);
  EXPECT_NEAR(got.back().x, 30, 1e-6);
  EXPECT_NEAR(got.back().y, 0, 1e-6);
  EXPECT_NEAR(engrave_stroke_state().lastX, 30, 1e-9);
  // Every written point lies on the curve within the tolerance (a fine
  // brute-force nearest point).
  for (const Record& r : got) {
    // Samples the curve at 20001 parameter values and keeps the smallest distance. Arc middles are
    // among the records, so the bulge of each arc is checked as well as its ends.
    double best = 1e9;
    for (int k = 0; k <= 20000; ++k) {
      const double t = k / 20000.0;
      best = std::fmin(best, std::hypot(bezier(xs, t) - r.x, bezier(ys, t) - r.y));
    }
    EXPECT_LT(best, 0.01 + 1e-5) << r.x << " " << r.y;
  }
  EXPECT_FALSE(got.front().x == 0 && got.front().y == 0) << "the curve's start is where the tool stands";
}

TEST_F(Strokes, ASplineOfNoLengthWritesNothing) {
  SplineNode2D nodes[2]{};
  nodes[0].next = &nodes[1];
  nodes[1].x = 10;
  nodes[0].out_x = 3, nodes[1].in_x = 7;
  // The largest range equals the single-precision epsilon, 2 to the power -23, so the limit itself
  // still counts as no length. Adding it to 0.25 is exact in double, and the difference comes back
  // unchanged. Writing nothing is reported as success, not as failure.
  for (const double range : {0.0, 1.1920929e-7 * 0.5, 1.1920928955078125e-07}) {
    const SplineData2D s{0.25, 0.25 + range, 2, nodes};
    int result = 0;
    const auto got = write([&] { result = EngraveSpline(s); });
    EXPECT_EQ(result, 1) << range;
    EXPECT_TRUE(got.empty()) << range;
  }
  // The same nodes over the full range do write, which shows that the empty results came from the
  // range and not from the nodes.
  const SplineData2D whole{0, 1, 2, nodes};
  const auto got = write([&] { EngraveSpline(whole); });
  ASSERT_FALSE(got.empty());
  EXPECT_NEAR(got.back().x, 10, 1e-9);
}

TEST_F(Strokes, ACurveWithoutItsWorkArraysFailsTheToolpath) {
  const double xs[4] = {0, 10, 20, 30}, ys[4] = {0, 20, -20, 0};
  // Fails a different allocation in each round, from the first to the sixth. Whichever one it is,
  // the curve must return 0, set the failed flag, show error 201 and leave no partial records.
  for (long k = 0; k < 6; ++k) {
    engrave_stroke_state() = EngraveStrokeState{};
    plat::ui::reset();
    int result = 1;
    const auto got = write([&] {
      // Created inside the lambda so that it covers only the curve, not the opening of the
      // toolpath or the reading of the file.
      plat::fault::Injection fault(plat::fault::Point::allocation, k);
      result = EngraveBezier(xs, ys);
    });
    EXPECT_EQ(result, 0) << k;
    EXPECT_EQ(engrave_stroke_state().failed, 1) << k;
    EXPECT_TRUE(error_was_shown(201)) << k;
    EXPECT_TRUE(got.empty()) << k;
  }
  // An approximation that cannot run (no positive tolerance) fails too.
  engrave_stroke_state() = EngraveStrokeState{};
  set_Zor_epsilon_2d(0);
  int result = 1;
  write([&] { result = EngraveBezier(xs, ys); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(engrave_stroke_state().failed, 1);
}

}  // namespace
