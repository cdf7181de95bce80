// Profiled engraving passes: the order of the pass numbers, the output's
// markers, the refused steps, a closed centre line, the wall limit and the
// depth layers.
#include "lib2d/machining/profiled_engraving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/settings2d.h"

namespace {

using namespace zor2d;

// Builds small contours, runs the pass ordering and the engraving passes on them, and checks the
// resulting element lists. Contours are made in one shared builder, which is emptied first so that
// nothing older gets into the list; the list taken out belongs to the caller. Where depths matter,
// a test makes a Groove, calls ProfiledEngravingPasses, has split divide the output at its markers
// and looks at the z values, and frees the output last.
BCnt* polyline(const std::vector<std::pair<double, double>>& pts) {
  FreeBCntBuilder();
  BCntBuilderNewContour();
  for (auto [x, y] : pts) BCntBuilderAddLine(x, y);
  return TakeBCntBuilderList();
}

// The rectangle (0,-5)-(20,5) and the straight centre line across it at the
// height z with the relative width w.
struct Groove {
  BCnt* centre = nullptr;
  BCnt* boundary = nullptr;
  // The open centre line runs 2 past the rectangle at both ends, while the closed one lies wholly
  // inside it.
  explicit Groove(double z, bool closedCentre = false) {
    // The tolerance is a program-wide setting, so it is put in place before any contour is built.
    set_Zor_epsilon_2d(0.01);
    boundary = polyline({{0, -5}, {20, -5}, {20, 5}, {0, 5}, {0, -5}});
    centre = closedCentre ? polyline({{2, -2}, {18, -2}, {18, 2}, {2, 2}, {2, -2}})
                          : polyline({{-2, 0}, {10, 0}, {22, 0}});
    // The builder takes only x and y, so depth and relative width are filled in afterwards on each
    // element.
    for (BCntElement* e = centre->first; e; e = e->next) e->z = z, e->param = 1;
  }
  // Frees both lists, so a Groove must not be copied: the copy would free them a second time.
  ~Groove() {
    FreeBCntList(&centre);
    FreeBCntList(&boundary);
  }
};

struct PassOut {
  int markers = 0;
  // The pointers lead into the output list and are good only until it is freed.
  std::vector<std::vector<const BCntElement*>> passes;
};

// A marker, id -4, opens a new pass and the elements after it belong to that pass; those ahead of
// the first marker are skipped. A null output gives no passes.
PassOut split(const BCnt* out) {
  PassOut p;
  for (const BCntElement* e = out ? out->first : nullptr; e; e = e->next) {
    if (e->id == -4) {
      ++p.markers;
      p.passes.emplace_back();
      EXPECT_EQ(e->kind, 2);
    } else if (!p.passes.empty()) {
      EXPECT_EQ(e->id, 1);
      p.passes.back().push_back(e);
    }
  }
  return p;
}

TEST(ProfiledOrder, TheTestSettingsTakeTheRightBoundaryTheEvensDownThenTheOddsUp) {
  ProfilePassKey keys[] = {{-1, 1}, {3, 1}, {0, 1}, {2, 1}, {-2, 1}, {1, 1}, {4, 1}};
  int order[7], n = 0;
  ProfiledPassOrder(keys, 7, 0, 0, 0, order, &n);
  ASSERT_EQ(n, 7);
  // The order holds indexes into keys, not pass numbers. Negative keys are numbered past the
  // largest one: with 4 the largest, -1 becomes 5 and -2 becomes 6, so index 4 (key -2) comes
  // first.
  const int want[] = {4, 6, 3, 2, 5, 1, 0};  // numbers 6, 4, 2, 0, 1, 3, 5
  for (int i = 0; i < 7; ++i) EXPECT_EQ(order[i], want[i]) << i;

  struct Case {
    int oddFirst, orderKind;
    std::vector<int> numbers;
  };
  // Kind 0 runs the first parity down and the second up, kind 1 both down, kind 2 both up, and
  // kind 3 gives no passes. oddFirst chooses which parity leads.
  const Case cases[] = {{1, 0, {5, 3, 1, 0, 2, 4, 6}}, {0, 1, {6, 4, 2, 0, 5, 3, 1}}, {1, 2, {1, 3, 5, 0, 2, 4, 6}},
                        {0, 3, {}}};
  for (const Case& c : cases) {
    ProfilePassKey k[] = {{-1, 1}, {3, 1}, {0, 1}, {2, 1}, {-2, 1}, {1, 1}, {4, 1}};
    const int numbers[] = {5, 3, 0, 2, 6, 1, 4};
    ProfiledPassOrder(k, 7, c.oddFirst, c.orderKind, 0, order, &n);
    ASSERT_EQ(n, static_cast<int>(c.numbers.size())) << c.orderKind;
    for (int i = 0; i < n; ++i) EXPECT_EQ(numbers[order[i]], c.numbers[i]) << c.orderKind << " " << i;
  }
  // By level: the first level's numbers all come before the second's.
  ProfilePassKey lv[] = {{1, 2}, {1, 1}, {0, 2}, {0, 1}};
  ProfiledPassOrder(lv, 4, 1, 0, 1, order, &n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 3);
}

TEST(ProfiledPasses, OrderKindThreeGivesAnEmptyHeadAndStepsMustGrow) {
  Groove g(-0.2);
  ProfileSettings s;
  s.orderKind = 3;
  BCnt* out = nullptr;
  EXPECT_EQ(ProfiledEngravingPasses(g.centre, g.boundary, s, &out), 0);
  // Success without passes still hands out a list head that has to be freed, unlike a refused step
  // or a missing centre line, which leave the pointer null.
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->first, nullptr);
  FreeBCntList(&out);
  for (double bad : {0.0, -0.5}) {
    ProfileSettings b;
    b.widthStepLow = bad;
    EXPECT_EQ(ProfiledEngravingPasses(g.centre, g.boundary, b, &out), kProfileBadStep);
    EXPECT_EQ(out, nullptr);
    // Back to the defaults, so that the layer step is the only bad value in the second check.
    b = ProfileSettings{};
    b.layerStep = bad;
    EXPECT_EQ(ProfiledEngravingPasses(g.centre, g.boundary, b, &out), kProfileBadStep);
  }
  EXPECT_EQ(ProfiledEngravingPasses(nullptr, g.boundary, s, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST(ProfiledPasses, AClosedCentreLineMakesEachBoundaryOnePass) {
  Groove g(-0.2, true);
  ProfileSettings s;
  s.mode = 0;
  BCnt* out = nullptr;
  ASSERT_EQ(ProfiledEngravingPasses(g.centre, g.boundary, s, &out), 0);
  const PassOut p = split(out);
  ASSERT_EQ(p.markers, 1);
  for (const BCntElement* e : p.passes[0]) EXPECT_LE(e->z, 1e-12);
  FreeBCntList(&out);
}

TEST(ProfiledPasses, BoundaryStretchesRunAlongsideAnOpenCentreLine) {
  Groove g(-0.2);
  ProfileSettings s;
  s.mode = 0;
  BCnt* out = nullptr;
  ASSERT_EQ(ProfiledEngravingPasses(g.centre, g.boundary, s, &out), 0);
  const PassOut p = split(out);
  ASSERT_EQ(p.markers, 2) << "the stretch on either side";
  for (const auto& pass : p.passes) {
    double lowest = 0;
    for (const BCntElement* e : pass) lowest = std::min(lowest, e->z);
    // This depth does not follow the centre line: the layers test below has its centre at -1 and
    // finds the same -0.05.
    EXPECT_NEAR(lowest, -0.05, 1e-9) << "the boundary passes at the depth";
  }
  FreeBCntList(&out);
}

// The offsets near the region's walls: with the wall slope their depth is
// limited by the distance from the walls; at 89.95 degrees it is not.
TEST(ProfiledPasses, TheWallLimitAndItsSwitchingOff) {
  for (double angle : {60.0, 89.95}) {
    SCOPED_TRACE(angle);
    Groove g(-1);
    ProfileSettings s;
    // A layer step of 2 is more than the centre's depth of 1, so layers play no part and only the
    // wall limit shapes the depths.
    s.angle = angle, s.layerStep = 2, s.widthStepHigh = s.widthStepLow = 1;
    BCnt* out = nullptr;
    ASSERT_EQ(ProfiledEngravingPasses(g.centre, g.boundary, s, &out), 0);
    const PassOut p = split(out);
    EXPECT_GT(p.markers, 3);
    // Both angles are measured against the 60 degree limit, a slope of about 1.732.
    const double T = std::tan(60.0 * 3.141592653589793 / 180);
    int beyond = 0;
    for (const auto& pass : p.passes)
      for (const BCntElement* e : pass) {
        if (std::fabs(e->y) < 1e-6 || e->x < 0 || e->x > 20) continue;  // the centre, the ramps
        // The distance to the nearest of the four walls: at (3, 4.5) it is 0.5, which allows a
        // depth of 0.866 plus the 0.05 allowance, so a point at -1 there counts as beyond.
        const double D = std::min(std::min(e->x, 20 - e->x), std::min(e->y + 5, 5 - e->y));
        if (std::fabs(e->z) > T * D + 0.05 + 1e-6) ++beyond;
      }
    // The steep angle must break the 60 degree limit somewhere, which shows that the count can
    // find such points at all.
    if (angle < 89) EXPECT_EQ(beyond, 0);
    else EXPECT_GT(beyond, 0);
    FreeBCntList(&out);
  }
}

TEST(ProfiledPasses, DeepPiecesAreCutInLayers) {
  Groove g(-1);
  ProfileSettings s;
  s.mode = 1, s.layerStep = 0.4;
  BCnt* out = nullptr;
  ASSERT_EQ(ProfiledEngravingPasses(g.centre, g.boundary, s, &out), 0);
  std::set<long> deepest;
  for (const auto& pass : split(out).passes) {
    double lowest = 0;
    for (const BCntElement* e : pass) lowest = std::min(lowest, e->z);
    // Rounded to whole thousandths, so that depths differing only by rounding fall together and
    // the set can be compared exactly.
    deepest.insert(std::lround(lowest * 1000));
  }
  // The boundary stretches at the depth and the centre at -0.4, -0.8, -1.
  EXPECT_EQ(deepest, (std::set<long>{-1000, -800, -400, -50}));
  FreeBCntList(&out);
}

TEST(ProfiledPasses, TheTestEntryGivesTheCentreLineItsDoubleTent) {
  Groove g(0);
  BCnt* out = nullptr;
  ASSERT_EQ(ProfiledEngravingTest(g.centre, g.boundary, &out), 0);
  // The call writes depth and width into the centre line it was given, replacing the 0 and 1 set
  // by Groove.
  EXPECT_NEAR(g.centre->first->z, -0.1, 1e-12);
  EXPECT_NEAR(g.centre->first->next->z, -0.1, 1e-12) << "the middle";
  EXPECT_NEAR(g.centre->first->param, 0.1, 1e-12);
  EXPECT_GT(split(out).markers, 2);
  FreeBCntList(&out);
}

TEST(ProfiledPasses, StraightRunsLoseTheirInnerPoints) {
  // The points at x = 1 and 2 lie inside the straight run and may go; the end at (3, 1) has to
  // stay.
  BCnt* c = polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}});
  SimplifyStraightRuns(c->first);
  int n = 0;
  for (const BCntElement* e = c->first; e; e = e->next) ++n;
  EXPECT_LT(n, 5);
  EXPECT_EQ(LastElement(c->first)->y, 1);
  FreeBCntList(&c);
}

}  // namespace
