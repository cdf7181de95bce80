// Punch toolpaths: the header of each punch, single hits and grids, the hit
// counts of nibbled lines and arcs, the rectangular punch along an edge,
// and the generators as a person runs them (picks and dialog answered).
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/records.h"
#include "lib2d/detail.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/text_toolpath.h"
#include "platform/ui_driver.h"
#include "selection_fixture.h"
#include "shown_errors.h"

namespace {

using namespace zor2d;

struct Rec {
  int code = 0;
  double x = 0, y = 0;
  int n = 0;
};

// A punch toolpath read back: its punch line, the header records and the
// point records (code 0 and -1) with the separators (999).
struct PunchFile {
  std::vector<double> punch;  // number, kind, w, h, fourth, angle
  std::vector<int> codes;     // every code line after the punch line
  std::vector<Rec> recs;      // points and 999
  std::vector<std::string> lines;
};

PunchFile parse(const std::string& text) {
  PunchFile f;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f.lines.push_back(line);
  }
  size_t i = 0;
  if (!f.lines.empty() && f.lines[0].rfind("C", 0) == 0 && f.lines.size() >= 3) {
    std::istringstream p(f.lines[2]);
    double v = 0;
    while (p >> v) f.punch.push_back(v);
    i = 3;
  }
  for (; i < f.lines.size(); ++i) {
    const int code = std::atoi(f.lines[i].c_str());
    f.codes.push_back(code);
    if (code == 0 || code == -1) {
      Rec r{code};
      double z = 0;
      std::istringstream(f.lines[++i]) >> r.x >> r.y >> z >> r.n;
      f.recs.push_back(r);
    } else if (code == 999) {
      f.recs.push_back({999});
    } else if (code == 1005 || code == 1007 || code == 82) {
      ++i;
    } else if (code == 81) {
      while (i + 1 < f.lines.size() && f.lines[i + 1] != "/") ++i;
      ++i;
    }
  }
  return f;
}

// The value on a header record's data line, after its code.
double second_number(const std::string& line) {
  std::istringstream in(line);
  double code = 0, v = 0;
  in >> code >> v;
  return v;
}

class Punching : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    old_cwd_ = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    punch_settings() = PunchSettings{};
    ResetPunchDialogs();
  }
  void TearDown() override {
    FreeBCntList(&rect_nibbling_samples());
    hit_list().clear();
    ResetPunchDialogs();
    std::filesystem::remove("path.tmp");
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    SelectionTest::TearDown();
  }
  // Writes through `body` into a fresh "path.tmp" and reads it back.
  template <class F>
  PunchFile written(F body) {
    int error = 0;
    CreateTextToolpath("path.tmp", &error);
    EXPECT_EQ(error, 0);
    body();
    CloseTextToolpath();
    return parse(slurp("path.tmp"));
  }
  // A contour of lines through the points.
  static BCnt* polyline(std::vector<std::pair<double, double>> pts, int closed) {
    BCntElement* chain = nullptr;
    BCntElement* cur = nullptr;
    for (size_t i = 0; i < pts.size(); ++i) {
      AddBCntElement(&cur, static_cast<int>(i), i ? 1 : 0, 0, pts[i].first, pts[i].second, 0, 0, 0, 0, 0, 0, 0, 0);
      if (!chain) chain = cur;
    }
    BCnt* c = nullptr;
    AddBCnt(&c, 0, chain, cur, closed);
    return c;
  }
  std::filesystem::path old_cwd_;
};

// ---- Headers ----

TEST_F(Punching, HeaderOfEachPunch) {
  struct Case {
    const char* what;
    PunchDescription punch;
    int kind;
    double fourth;
    double punchKind;
    std::vector<int> codes;  // header codes
  };
  const Case cases[] = {
      {"rectangle, corner 0, angle 0", {kPunchRect, 3, 20, 10, 0, 0}, 7, 0, 6, {1005}},
      {"round nibbling", {kPunchRound, 2, 10, 10, 0, 0}, 8, 1.5, 5, {1005, 1007}},
  };
  for (const Case& c : cases) {
    const PunchFile f = written([&] { WritePunchHeader(c.punch, c.kind, c.fourth, c.fourth); });
    ASSERT_EQ(f.punch.size(), 6u) << c.what;
    EXPECT_EQ(f.punch[1], c.punchKind) << c.what;
    EXPECT_EQ(f.codes, c.codes) << c.what;
    EXPECT_EQ(second_number(f.lines.at(4)), c.kind) << c.what;  // the data line of 1005
    if (c.kind == 8) {
      EXPECT_NEAR(second_number(f.lines.at(6)), 1.5, 1e-9) << c.what;  // of 1007
    }
  }
}

TEST_F(Punching, TurnedRectangleIsWrittenAsItsShape) {
  PunchDescription p{kPunchRect, 4, 20, 10, 0, 30};
  BCnt* outline = RectPunchAsShape(&p);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(p.kind, kPunchShaped);
  const PunchFile f = written([&] { WritePunchHeader(p, 7, 0, 0); });
  EXPECT_EQ(f.punch[1], 7);
  EXPECT_EQ(f.punch[5], 30);
  EXPECT_EQ(f.codes, (std::vector<int>{1005, 81, 82}));
  const double c = std::cos(30 * 0.017453292519943), s = std::sin(30 * 0.017453292519943);
  int kind = 0;
  double x = 0, y = 0;
  // Every point of the block lies on the turned rectangle's outline.
  size_t i = 0;
  while (i < f.lines.size() && f.lines[i] != "81") ++i;
  int points = 0;
  for (++i; i < f.lines.size() && f.lines[i] != "/"; ++i, ++points) {
    std::istringstream l(f.lines[i]);
    l >> kind >> x >> y;
    const double u = x * c + y * s, v = -x * s + y * c;  // back into the punch's frame
    EXPECT_NEAR(std::max(std::fabs(u) / 10, std::fabs(v) / 5), 1.0, 1e-5) << f.lines[i];
  }
  EXPECT_GE(points, 5);
  while (i < f.lines.size() && f.lines[i] != "82") ++i;
  ASSERT_LT(i + 1, f.lines.size());
  std::istringstream o(f.lines[i + 1]);
  o >> x >> y;
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  FreeBCntList(&outline);
}

TEST_F(Punching, PlainRectangleStaysRectangular) {
  PunchDescription p{kPunchRect, 4, 20, 10, 0, 0};
  EXPECT_EQ(RectPunchAsShape(&p), nullptr);
  EXPECT_EQ(p.kind, kPunchRect);
}

// ---- Hits ----

TEST_F(Punching, GridAndSingleHitRecords) {
  const PunchFile grid = written([] { WriteGridHits(0, 0, 5, 5, 2, 1, 0); });
  ASSERT_EQ(grid.recs.size(), 2u);
  EXPECT_EQ(grid.recs[0].n, 0);
  EXPECT_EQ(grid.recs[1].n, 2);
  EXPECT_EQ(grid.recs[1].x, 5);

  const PunchFile rows = written([] { WriteGridHits(0, 0, 5, 4, 3, 2, 0); });
  ASSERT_EQ(rows.recs.size(), 4u);
  EXPECT_EQ(rows.recs[2].x, 10);  // the odd row runs back
  EXPECT_EQ(rows.recs[3].x, 0);
  EXPECT_EQ(rows.recs[3].n, 3);

  const double x[2] = {7, 7}, y[2] = {3, 3};
  const PunchFile twice = written([&] {
    WritePunchToolpathStart(1, 6, 10, 10, 0, 0);
    WriteSingleHits(x, y, 2);
  });
  ASSERT_EQ(twice.recs.size(), 3u);  // move, hit, (no second move) hit
  EXPECT_EQ(twice.recs[0].n, 0);
  EXPECT_EQ(twice.recs[1].n, 1);
  EXPECT_EQ(twice.recs[2].n, 1);
}

// ---- Nibbling spacing (round and shaped punches) ----

TEST_F(Punching, SpacingAndCounts) {
  // The cusp rule: the chord whose sagitta is h.
  EXPECT_NEAR(NibbleSpacing(5, 0.1, 0, 1), 2 * std::sqrt(2 * 5 * 0.1 - 0.01), 1e-12);
  EXPECT_EQ(NibbleSpacing(5, 0.1, 2, 0), 2);
  // Refused: h above 2R, h not positive, p not positive.
  EXPECT_EQ(NibbleSpacing(5, 10.5, 0, 1), 0);
  EXPECT_EQ(NibbleSpacing(5, 0, 0, 1), 0);
  EXPECT_EQ(NibbleSpacing(5, 0.1, 0, 0), 0);
  struct Case {
    double length, spacing;
    int line, arc;
  };
  // A line's gaps are never wider than the spacing; an arc of count n has n
  // gaps.
  for (const Case& c : {Case{0.5, 1, 3, 1}, Case{10, 1, 11, 11}, Case{2.5, 1, 4, 3}, Case{10.5, 1, 12, 11},
                        Case{0, 1, 3, 1}}) {
    EXPECT_EQ(NibbleLineCount(c.length, c.spacing), c.line) << c.length;
    EXPECT_EQ(NibbleArcCount(c.length, c.spacing), c.arc) << c.length;
  }
}

TEST_F(Punching, SegmentsShareTheirPoint) {
  BCnt* c = polyline({{0, 0}, {10, 0}, {10, 0.5}}, 0);
  const PunchFile f = written([&] {
    WritePunchToolpathStart(1, 5, 10, 10, 1, 0);
    PunchAlongContour(c, nullptr, 0, 0, 1e9, 1e9, 5, 0.1, 1, 0, 1);
  });
  ASSERT_EQ(f.recs.size(), 3u);
  EXPECT_EQ(f.recs[0].n, 0);
  EXPECT_EQ(f.recs[1].n, 11);  // 10 / 1 + 1
  EXPECT_EQ(f.recs[2].n, 3);   // shorter than the spacing
  FreeBCntList(&c);
}

TEST_F(Punching, ArcOfThePunchRadiusAtAConvexCornerIsPassedOver) {
  // A line, then a quarter arc of radius 5 about (10, 5) turning
  // counter-clockwise, then a line.
  for (int side : {1, -1}) {
    BCntElement* chain = nullptr;
    BCntElement* cur = nullptr;
    AddBCntElement(&cur, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    chain = cur;
    AddBCntElement(&cur, 1, 1, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    AddBCntElement(&cur, 2, 2, 1, 15, 5, 0, 10, 5, 5, 0, 0, 0, 0);
    BCnt* c = nullptr;
    AddBCnt(&c, 0, chain, cur, 0);
    const PunchFile f = written([&] { PunchAlongNearestContour(c, nullptr, 0, 0, 1e9, 1e9, 5, 0.1, 1, 0, side); });
    int arcs = 0;
    for (const Rec& r : f.recs) arcs += r.code == -1;
    EXPECT_EQ(arcs, side == 1 ? 1 : 0) << side;
    FreeBCntList(&c);
  }
}

// ---- Rectangular nibbling ----

TEST_F(Punching, RectangularPunchAlongOneEdge) {
  struct Case {
    const char* what;
    double w, h;
    int alongX;
    size_t hits;
    int lastCount;
  };
  const Case cases[] = {
      {"20 x 10 along a 100 edge", 20, 10, 1, 2, 7},
      {"taller than wide, one direction", 10, 20, 0, 0, 0},
  };
  for (const Case& c : cases) {
    BCnt* edge = polyline({{0, 0}, {100, 0}}, 0);
    rect_nibbling_samples() = SpacePointsAlongContour(edge, 0.1);
    hit_list().clear();
    NibbleRectAlongEdges(edge, {c.w, c.h, 0}, 0.2, 1, c.alongX, 1);
    ASSERT_EQ(hit_list().size(), c.hits) << c.what;
    if (c.hits == 2) {
      EXPECT_NEAR(hit_list()[0].x, 10, 1e-9);
      EXPECT_NEAR(hit_list()[0].y, 5, 1e-9);  // the punch on the left
      EXPECT_EQ(hit_list()[0].n, 0);
      EXPECT_NEAR(hit_list()[1].x, 90, 1e-9);
      EXPECT_EQ(hit_list()[1].n, c.lastCount);
    }
    FreeBCntList(&rect_nibbling_samples());
    FreeBCntList(&edge);
  }
}

TEST_F(Punching, PunchWiderThanANotchGetsNoHit) {
  BCnt* edge = polyline({{0, 10}, {0, 0}, {10, 0}, {10, 10}}, 0);
  rect_nibbling_samples() = SpacePointsAlongContour(edge, 0.1);
  hit_list().clear();
  // The bottom of a notch 10 wide, the punch on its left (inside the
  // notch): neither end may run past, so a punch 20 wide does not fit.
  NibbleRectAlongEdges(edge, {20, 5, 0}, 0.2, 1, 1, 0);
  EXPECT_TRUE(hit_list().empty());
  FreeBCntList(&rect_nibbling_samples());
  FreeBCntList(&edge);
}

TEST_F(Punching, HitListWrittenBackwardsCarriesTheFollowingCounts) {
  hit_list() = {{0, 0, 0}, {10, 0, 3}, {20, 0, 0}, {30, 0, 2}};
  const PunchFile f = written([] { WriteHitList(hit_list(), -1); });
  ASSERT_EQ(f.recs.size(), 4u);
  EXPECT_EQ(f.recs[0].x, 30);
  EXPECT_EQ(f.recs[0].n, 0);
  EXPECT_EQ(f.recs[1].x, 20);
  EXPECT_EQ(f.recs[1].n, 2);
  EXPECT_EQ(f.recs[2].n, 0);
  EXPECT_EQ(f.recs[3].x, 0);
  EXPECT_EQ(f.recs[3].n, 3);
}

TEST_F(Punching, RoundHitsEveryStepAlongAContour) {
  BCnt* c = polyline({{0, 0}, {3, 0}, {3, 4}}, 0);
  const PunchFile f = written([&] { EXPECT_EQ(WriteRoundHitsAlongContour(c, 2), 1); });
  ASSERT_EQ(f.recs.size(), 4u);
  const double want[4][2] = {{0, 0}, {2, 0}, {3, 1}, {3, 3}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.recs[i].x, want[i][0], 1e-9) << i;
    EXPECT_NEAR(f.recs[i].y, want[i][1], 1e-9) << i;
    EXPECT_EQ(f.recs[i].n, 1);
  }
  FreeBCntList(&c);
}

// The centre path's lines of the punch around a whole contour: the hits
// written at once; a start whose punch cuts into the contour moves on by
// 0.1 until the punch fits.
TEST_F(Punching, RectHitsAlongOneLineOfTheCentrePath) {
  struct Case {
    const char* what;
    double sx, ex;
    int n;
    size_t records;
    double firstX, lastX;
    int lastCount;
  };
  const Case cases[] = {
      {"all positions fit", 10, 90, 6, 2, 10, 90, 7},
      {"the start cuts into the wall", 5, 90, 6, 2, 10, 90, 7},
      {"never fits", 5, 5.5, 1, 0, 0, 0, 0},
      {"no length", 20, 20 + 1e-8, 3, 0, 0, 0, 0},
      {"no count", 10, 90, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A floor with a wall on its left; the punch 20 x 10 stands on the
    // floor (its centre 5 above it).
    BCnt* edge = polyline({{0, 20}, {0, 0}, {100, 0}}, 0);
    rect_nibbling_samples() = SpacePointsAlongContour(edge, 0.1);
    const PunchFile f = written([&] { WriteRectHitsAlongLine(c.ex, 5, c.sx, 5, c.n, {20, 10, 0}); });
    ASSERT_EQ(f.recs.size(), c.records) << c.what;
    if (c.records == 2) {
      EXPECT_NEAR(f.recs[0].x, c.firstX, 0.11) << c.what;
      EXPECT_GE(f.recs[0].x, c.firstX - 1e-6) << c.what << ": the punch stays out of the wall";
      EXPECT_EQ(f.recs[0].n, 0) << c.what;
      EXPECT_NEAR(f.recs[1].x, c.lastX, 1e-9) << c.what;
      EXPECT_NEAR(f.recs[1].y, 5, 1e-9) << c.what;
      EXPECT_EQ(f.recs[1].n, c.lastCount) << c.what;
    }
    FreeBCntList(&rect_nibbling_samples());
    FreeBCntList(&edge);
  }
}

// Every contour restarted at its point nearest to the detail point; the
// one whose new start lies nearest is chosen.
TEST_F(Punching, NearestContourToADetailPoint) {
  struct Case {
    const char* what;
    double x, y;
    int chosen;  // index in the list, -1 none
    double sx, sy;
  };
  const Case cases[] = {
      {"near the second square", 35, 4, 1, 35, 0},
      {"near the first square", 5, -3, 0, 5, 0},
      {"on a corner", 10, 10, 0, 10, 10},
  };
  for (const Case& c : cases) {
    BCnt* list = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1);
    list->next = polyline({{30, 0}, {40, 0}, {40, 10}, {30, 10}, {30, 0}}, 1);
    UpdateBCnt(list);
    UpdateBCnt(list->next);
    DetailPoint p{};
    p.x = c.x, p.y = c.y;
    BCnt* got = FindNearestContourToPoint(list, p);
    ASSERT_NE(got, nullptr) << c.what;
    EXPECT_EQ(got, c.chosen == 0 ? list : list->next) << c.what;
    EXPECT_NEAR(got->first->x, c.sx, 1e-9) << c.what;
    EXPECT_NEAR(got->first->y, c.sy, 1e-9) << c.what;
    FreeBCntList(&list);
  }
  DetailPoint p{};
  EXPECT_EQ(FindNearestContourToPoint(nullptr, p), nullptr);
  BCnt* empty = nullptr;
  AddBCnt(&empty, 0, nullptr, nullptr, 0);
  EXPECT_EQ(FindNearestContourToPoint(empty, p), nullptr) << "a contour without elements";
  FreeBCntList(&empty);
}

}  // namespace
