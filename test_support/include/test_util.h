#pragma once
// Builders for the engine tests: chains of lines and arcs from point lists.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "contour/engine.h"

struct Pt {
  double x, y;
};

// One step of a chain: a line to (x, y), or an arc to (x, y) about (cx, cy).
struct Step {
  double x, y;
  int arcDir = 0;
  double cx = 0, cy = 0;
};

inline Step L(double x, double y) { return {x, y, 0, 0, 0}; }
inline Step A(double x, double y, double cx, double cy, int dir) { return {x, y, dir, cx, cy}; }

// Builds a measured chain starting at (x0, y0).
BCntElement* MakeChain(double x0, double y0, std::initializer_list<Step> steps);
BCntElement* MakeChain(double x0, double y0, const std::vector<Step>& steps);
BCntElement* MakePolyline(const std::vector<Pt>& pts);
// A head over the chain, updated (UpdateBCnt).
BCnt* MakeContour(BCntElement* chain, int id = 0);
BCnt* MakeRect(double x0, double y0, double x1, double y1, bool ccw = true, int id = 0);
// Circle of two half arcs starting at (cx + r, cy).
BCnt* MakeCircle(double cx, double cy, double r, int dir, int id = 0);

// A bare arc element ending at (ex, ey) about (cx, cy); radius from its end.
BCntElement ArcElement(double ex, double ey, double cx, double cy, int dir);
int CountContours(const BCnt* list);

// Enclosed area of a closed contour (absolute value).
double AbsArea(const BCnt* c);
// Sum over the regions of the outer area less the islands' areas.
double RegionListArea(const BCntRegion* r);
int CountRegions(const BCntRegion* r);
// True when the contour's chain crosses itself nowhere.
bool SelfCrossingFree(BCnt* c);
// A level-1 region of the outer contour and islands (taken over).
BCntRegion* RegionOf(BCnt* outer, BCnt* islands = nullptr);
// Expects two contours alike bit for bit: head measures and, element by
// element, points, arcs, lengths and side codes.
void ExpectSameContour(const BCnt* a, const BCnt* b);

// Resets tolerances and hooks before every test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  long liveAtStart_ = 0;
};
