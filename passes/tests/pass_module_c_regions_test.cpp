#include "pass_module_c_fixture.h"

namespace {

// Lead lengths of 2 and a pierce length of 2 (start points and region
// boundaries within 6 are taken).
void ShortLeads(int cutFlags, BCntElement* startPoints = nullptr) {
  PassCSetParams(0, cutFlags, 2.0, 0, 0, startPoints, 0, kLeadNormal, 2, 2, 2, 2, 2, 2, 45, 3,
                 90, 3, 90, 1.0, 0, 2, 2);
}

TEST_F(PassCTest, TheCutStartSearchTriesTheCentroidWhereTheLeadSideFacesTheMaterial) {
  // The island (0, 0)-(20, 10) of a sheet: its centroid's nearest point is
  // the middle of its bottom edge (position 10); the extents' first point
  // is the middle of its left edge (position 55).
  struct {
    int fromOutside;
    double inPos;
  } cases[] = {{1, 10}, {0, 55}};
  for (auto& c : cases) {
    BCntRegion* regions =
        RegionOf(MakeRect(-10, -10, 40, 30, true, 0), MakeRect(0, 0, 20, 10, true, 1));
    BCnt* k = regions->islands;
    Params(2, kLeadNormal);
    gPassC.regions = regions;
    gPassC.fromOutside = c.fromOutside;
    ASSERT_EQ(PassModuleCSetContours(k, nullptr), 0);
    BCntElement* in = nullptr;
    BCntElement* out = nullptr;
    double ip, op;
    ASSERT_EQ(PassCFindCutStart(0, k, nullptr, &in, &ip, &out, &op), 0);
    ASSERT_NE(in, nullptr);
    EXPECT_NEAR(ip, c.inPos, 1e-6) << c.fromOutside;
    DropLeads(&in, &out);
    PassModuleCFree();
    gPassC.regions = nullptr;
    FreeBCntRegions(&regions);
  }
}

TEST_F(PassCTest, LeadsFromARegionEnterFromItsBoundary) {
  contours_ = MakeRect(10, 10, 20, 20, true, 1);
  struct {
    const char* name;
    BCnt* block;
    bool leads;
  } cases[] = {{"clear", nullptr, true},
               {"entry blocked", MakeRect(14, 1, 16, 2, true, 0), false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    BCntRegion* regions = RegionOf(MakeRect(0, 0, 30, 30, true, 0));
    ShortLeads(0);
    obstacles_ = c.block;
    ASSERT_EQ(PassModuleCSetContours(contours_, obstacles_), 0);
    BCntElement* in = nullptr;
    BCntElement* out = nullptr;
    double ip, op;
    ASSERT_EQ(PassCLeadsFromRegion(contours_, 15, 10, regions, &in, &ip, &out, &op), 0);
    EXPECT_EQ(in != nullptr, c.leads);
    EXPECT_EQ(out != nullptr, c.leads);
    if (in) {
      // The normal lead's free end (15, 8) is entered from (15, 0).
      EXPECT_NEAR(in->x, 15, 1e-9);
      EXPECT_NEAR(in->y, 0, 1e-9);
      EXPECT_NEAR(in->next->y, 8, 1e-9);
      EXPECT_NEAR(ip, 5, 1e-9);
    }
    DropLeads(&in, &out);
    PassModuleCFree();
    FreeBCntList(&obstacles_);
    FreeBCntRegions(&regions);
  }
}

TEST_F(PassCTest, TheRunEntersFromANearRegionBoundaryWithPierceMarks) {
  // The square's bottom edge lies 3 above the sheet's edge: within three
  // pierce lengths, so its cut is entered from the sheet's edge.
  AddContour(MakeRect(10, 3, 20, 13, true, 1), &contours_);
  for (bool withRegions : {true, false}) {
    SCOPED_TRACE(withRegions);
    BCntRegion* regions = withRegions ? RegionOf(MakeRect(0, 0, 30, 30, true, 0)) : nullptr;
    ShortLeads(1 | 2);
    ASSERT_EQ(PassModuleCRun(contours_, 0, 0, nullptr, regions, &path_), 0);
    auto* in = static_cast<BCntElement*>(contours_->owner);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::fabs(in->y) < 1e-9, withRegions) << in->x << " " << in->y;
    if (withRegions) {
      EXPECT_NE(in->id, 3);  // no pierce: the cut enters from the edge
    }
    FreeBCntRegions(&regions);
    TearDown();
    SetUp();
    AddContour(MakeRect(10, 3, 20, 13, true, 1), &contours_);
  }
}

struct OpenPierceCase {
  const char* name;
  BCnt* (*sheet)();
  std::vector<Pt> starts;
  BCnt* (*block)();
  int firstMark;
  double x, y;  // the lead-in's first point
};

TEST_F(PassCTest, AnOpenContourIsEnteredByItsPierceState) {
  // The open contour runs from (5, 10) to (25, 10); its normal lead-in
  // ends 2 below the start, at (5, 8).
  const OpenPierceCase cases[] = {
      {"no material: pierce at the lead", nullptr, {}, nullptr, 3, 5, 8},
      {"inside the material near its edge: from the edge",
       [] { return MakeRect(0, 0, 30, 30, true, 0); }, {}, nullptr, 0, 0, 8},
      {"outside the material: no pierce", [] { return MakeRect(0, 9, 30, 30, true, 0); }, {},
       nullptr, 0, 5, 8},
      {"a start point close by", nullptr, {{5, 6}}, nullptr, 0, 5, 6},
      {"a far start point: pierce at the lead", nullptr, {{5, 0}}, nullptr, 3, 5, 8},
      {"next to an obstacle: pierce at the lead", [] { return MakeRect(0, 0, 30, 30, true, 0); },
       {}, [] { return MakeRect(5.01, 7, 6, 7.99, true, 0); }, 3, 5, 8},
  };
  for (const OpenPierceCase& c : cases) {
    SCOPED_TRACE(c.name);
    AddContour(MakeContour(MakePolyline({{5, 10}, {25, 10}}), 1), &contours_);
    BCntRegion* regions = c.sheet ? RegionOf(c.sheet()) : nullptr;
    if (c.block) obstacles_ = c.block();
    BCntElement* starts = nullptr;
    BCntElement* cur = nullptr;
    for (const Pt& p : c.starts) {
      ASSERT_EQ(AddBCntElement(&cur, 0, 0, 0, p.x, p.y, 0, 0, 0, 0, p.x, p.y, 0, 0), 0);
      if (!starts) starts = cur;
    }
    ShortLeads(1 | 2, starts);
    ASSERT_EQ(PassModuleCRun(contours_, 0, 0, obstacles_, regions, &path_), 0);
    auto* in = static_cast<BCntElement*>(contours_->owner);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->id, c.firstMark);
    EXPECT_NEAR(in->x, c.x, 1e-9);
    EXPECT_NEAR(in->y, c.y, 1e-9);
    FreeBCntElements(&starts);
    FreeBCntRegions(&regions);
    TearDown();
    SetUp();
  }
}

}  // namespace

namespace {

TEST_F(PassCTest, TheNextCutStartsNearTheEndOfTheLastOne) {
  // Three squares in a row: the first is left towards the second, and the
  // second is entered from the side where the first cut ended, not from
  // the side of its own neighbour.
  AddContour(MakeRect(0, 0, 10, 10, true, 1), &contours_);
  AddContour(MakeRect(30, 0, 40, 10, true, 1), &contours_);
  AddContour(MakeRect(60, 0, 70, 10, true, 1), &contours_);
  Params(2, kLeadNormal);
  ASSERT_EQ(PassModuleCRun(contours_, 0, 0, nullptr, nullptr, &path_), 0);
  auto* firstOut = reinterpret_cast<BCntElement*>(contours_->tag);
  auto* secondIn = static_cast<BCntElement*>(contours_->next->owner);
  ASSERT_NE(firstOut, nullptr);
  ASSERT_NE(secondIn, nullptr);
  EXPECT_NEAR(LastElement(firstOut)->x, 15, 1e-9);
  EXPECT_NEAR(LastElement(secondIn)->x, 30, 1e-9);
}

TEST_F(PassCTest, PierceMarksAreKeptOnEveryContour) {
  AddContour(MakeRect(0, 0, 10, 10, true, 1), &contours_);
  AddContour(MakeRect(30, 0, 40, 10, true, 1), &contours_);
  ShortLeads(1 | 2);
  ASSERT_EQ(PassModuleCRun(contours_, 0, 0, nullptr, nullptr, &path_), 0);
  for (BCnt* c = contours_; c; c = c->next) {
    auto* in = static_cast<BCntElement*>(c->owner);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->id, 3);
  }
}

}  // namespace
