/*
 * Checks how clicks and areas on the screen turn into entity lists, pick results and model points.
 * Picks and snaps take device pixels with y downward, while entities and the points given back are
 * in model units with y upward, so a line at model y = 50 is picked at 150. Area picks build a
 * list of nodes that the caller has to free, or hand to ToggleSelection, which works it into the
 * selection and keeps the selected bit of each entity in step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display_fixture.h"
#include "model/selection.h"

namespace zor::model::test {
namespace {

class SelectionTest : public PickWindowTest {
 protected:
  static std::vector<Obj3D*> entities(EntListNode* list) {
    std::vector<Obj3D*> out;
    for (; list; list = list->next) out.push_back(list->entity);
    return out;
  }
};

constexpr int kAllElements = 31;

TEST_F(SelectionTest, AWindowHitsWhatItTouchesNotAnOutlineAroundIt) {
  // A closed square outline (20..180)² around the window (80..120)².
  Obj3D* square = make_polyline({{20, 20, 0}, {180, 20, 0}, {180, 180, 0}, {20, 180, 0}, {20, 20, 0}});
  Obj3D* inside = Obj3D_CreatePoint(100, 100, 0);
  draw({square, inside});
  EntListNode* list = nullptr;
  ASSERT_EQ(SelectEntitiesInArea(kPickWindow, kAllElements, 0xFFFF, 80, 80, 120, 120, &list), 1);
  EXPECT_EQ(entities(list), std::vector<Obj3D*>{inside});
  EXPECT_DOUBLE_EQ(list->param, 0.5);
  EntList_Free(&list);
  // A window across the outline's bottom edge takes it.
  ASSERT_EQ(SelectEntitiesInArea(kPickWindow, kAllElements, 0xFFFF, 10, 170, 60, 190, &list), 1);
  // Device y from 170 to 190 is model y from 30 down to 10, which takes in the bottom edge at 20.
  EXPECT_EQ(entities(list), std::vector<Obj3D*>{square});
  EntList_Free(&list);
}

TEST_F(SelectionTest, ALineTakesWhatItCrossesInOrderAlongIt) {
  Obj3D* near = make_polyline({{10, 150, 0}, {190, 150, 0}});
  Obj3D* far = make_polyline({{10, 50, 0}, {190, 50, 0}});
  Obj3D* aside = make_polyline({{150, 10, 0}, {150, 190, 0}});
  draw({far, near, aside});
  EntListNode* list = nullptr;
  // The clicks (50, 20) then (50, 180) in device pixels: the nodes follow
  // the segment from the second click back to the first, y = 50 first.
  ASSERT_EQ(SelectEntitiesInArea(kPickLine, kAllElements, 0xFFFF, 50, 20, 50, 180, &list), 1);
  EXPECT_EQ(entities(list), (std::vector<Obj3D*>{far, near}));
  // The parameter is the place along the entity, not along the pick line: x = 50 on a line from 10
  // to 190 gives 40 / 180.
  EXPECT_NEAR(list->param, 40.0 / 180.0, 0.02);
  EntList_Free(&list);
}

TEST_F(SelectionTest, SinglePickAllAndUnknownTypes) {
  Obj3D* p = Obj3D_CreatePoint(100, 100, 0);
  Obj3D* hidden = Obj3D_CreatePoint(50, 50, 0);
  Obj3D* marker = CreateMarkerPoint(150, 150, 0);
  draw({p, hidden});
  // Hidden only after it was drawn, so the picks have to go by the state bit and not by what was
  // drawn.
  hidden->state &= ~kStateVisible;
  EntListNode* list = nullptr;
  EXPECT_EQ(SelectEntitiesInArea(kPickSingle, kAllElements, 0xFFFF, 10, 10, 0, 0, &list), 0);
  EXPECT_EQ(list, nullptr);
  // A marker cannot be picked.
  EXPECT_EQ(SelectEntitiesInArea(kPickSingle, kAllElements, 0xFFFF, 150, 50, 0, 0, &list), 0);
  ASSERT_EQ(SelectEntitiesInArea(kPickSingle, kAllElements, 0xFFFF, 101, 100, 0, 0, &list), 1);
  EXPECT_EQ(entities(list), std::vector<Obj3D*>{p});
  EntList_Free(&list);
  ASSERT_EQ(SelectEntitiesInArea(kPickAll, kAllElements, 0xFFFF, 0, 0, 0, 0, &list), 1);
  EXPECT_EQ(entities(list), std::vector<Obj3D*>{p});
  EntList_Free(&list);
  // Element types leave points out; an unknown pick type selects nothing.
  EXPECT_EQ(SelectEntitiesInArea(kPickAll, 2, 0xFFFF, 0, 0, 0, 0, &list), 1);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(SelectEntitiesInArea(7, kAllElements, 0xFFFF, 0, 0, 200, 200, &list), 1);
  EXPECT_EQ(list, nullptr);
  // Had the marker not been created, the checks that it can't be picked would pass without testing
  // anything.
  EXPECT_NE(marker, nullptr);
}

TEST_F(SelectionTest, TogglingTakesAnEntityPickedAgainOut) {
  Obj3D* a = Obj3D_CreatePoint(100, 100, 0);
  Obj3D* b = Obj3D_CreatePoint(50, 100, 0);
  draw({a, b});
  EntListNode* selection = nullptr;
  EntListNode* picks = nullptr;
  EntList_Prepend(&picks, a);
  EntList_Prepend(&picks, b);
  EXPECT_EQ(ToggleSelection(&selection, picks), 2);
  EXPECT_TRUE(a->state & kStateSelected);
  // The nodes of the first list now belong to ToggleSelection, so the next list starts empty
  // instead of being chained onto them.
  picks = nullptr;
  EntList_Prepend(&picks, a);
  // The result is the change in the number selected: 2 for two entities added, -1 for one taken
  // out.
  EXPECT_EQ(ToggleSelection(&selection, picks), -1);
  EXPECT_FALSE(a->state & kStateSelected);
  EXPECT_EQ(entities(selection), std::vector<Obj3D*>{b});
  DeselectEntList(&selection);
  EXPECT_EQ(selection, nullptr);
  EXPECT_FALSE(b->state & kStateSelected);
}

TEST_F(SelectionTest, ASurfaceDrawnWithOneLinePerFamilyGivesFiniteParameters) {
  Obj3D* surface = make_grid_surface(1, 1, 5, 100, 0);
  draw({surface});
  PickResult r;
  ASSERT_EQ(PickEntityAt(50, 200, kTypeSurface, 0xFFFF, &r), 1);
  // With one line per family there is no spacing between lines to divide by; a parameter taken as
  // index / (lines - 1) would be 0 / 0.
  EXPECT_TRUE(std::isfinite(r.u) && std::isfinite(r.v));
  EXPECT_DOUBLE_EQ(r.v, 0.0);
  double x = 50, y = 200, z = 0;
  ASSERT_EQ(SnapToEntityPoint(&x, &y, &z), 1);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
}

TEST_F(SelectionTest, SnapsTakeEndsAndVerticesWithHalvesAsThePartSays) {
  Obj3D* line = make_polyline({{20, 100, 0}, {180, 100, 0}});
  Obj3D_SetType(line, kTypeLine);
  Obj3D* poly = make_polyline({{10, 50, 0}, {100, 50, 0}, {190, 50, 0}});
  draw({line, poly});
  // A parameter halfway between two vertices goes down on a line entity but up on a polyline. At x
  // = 55 the polyline gives t = 45 / 180 = 0.25, times 2 segments is 0.5, so vertex 1; at x = 30
  // it gives 0.22, so vertex 0.
  const struct {
    double x, y;
    double px, py;
  } cases[] = {
      {100, 100, 20, 100},  // t = 0.5 on the line: its first point
      {120, 100, 180, 100},
      {55, 150, 100, 50},   // t = 0.25 on three vertices: vertex 1
      {30, 150, 10, 50},
  };
  for (const auto& c : cases) {
    double x = c.x, y = c.y, z = -1;
    ASSERT_EQ(SnapToEntityPoint(&x, &y, &z), 1) << c.x;
    EXPECT_NEAR(x, c.px, 1e-9) << c.x;
    EXPECT_NEAR(y, c.py, 1e-9) << c.x;
  }
  double x = 5, y = 5, z = 0;
  EXPECT_EQ(SnapToEntityPoint(&x, &y, &z), 0);
  // This snap stays on the curve where it was picked, while SnapToEntityPoint would go to the end
  // at x = 20. The looser limit in x allows for the pixel grid.
  ASSERT_EQ(SnapToCurveOrSurface(&(x = 60), &(y = 100), &z), 1);
  EXPECT_NEAR(x, 60, 1.5);
  EXPECT_NEAR(y, 100, 1e-9);
}

// Each hit is laid out as an OpenGL selection record: name count, nearest depth, farthest depth,
// name. The kind bits in the name decide first, so the point at depth 7 wins over a plain hit at
// 5. Within a kind the smaller nearest depth wins, and on a tie the earlier record. The curve bit
// is the larger number, so names can't simply be compared by size.
TEST(GlHits, PointsBeatCurvesAndCurvesBeatTheRest) {
  constexpr unsigned kPoint = 0x10000000, kCurve = 0x20000000;
  const struct {
    std::vector<GlHit> hits;
    int chosen;
  } cases[] = {
      {{{1, 5, 9, 7}}, 0},
      {{{1, 5, 9, 7}, {1, 9, 9, kCurve | 8}, {1, 7, 9, kPoint | 9}}, 2},
      {{{1, 1, 9, 7}, {1, 9, 9, kCurve | 8}, {1, 4, 9, kCurve | 3}}, 2},
      {{{1, 6, 9, 7}, {1, 3, 9, 8}, {1, 3, 9, 9}}, 1},
      {{{1, 6, 9, kPoint | 1}, {1, 6, 9, kPoint | 2}}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GlChooseHit(c.hits.data(), static_cast<int>(c.hits.size())), c.chosen) << c.hits.size();
}

TEST_F(SelectionTest, ViewPointsGoIntoTheViewsPlaneAtTheWorkDepth) {
  const struct {
    int view;
    double x, y, z;
  } cases[] = {{0, 1, 2, 0}, {1, 1, 0, 2}, {2, 0, 1, 2}, {3, 1, 2, 0}};
  for (const auto& c : cases) {
    SetView(c.view);
    // z goes in as 9 to show that it is ignored: the coordinate across the view's plane becomes
    // the work depth, 0 here. View 1 puts the screen's y into model z, and view 2 puts x into y
    // and y into z.
    double x = 1, y = 2, z = 9;
    ViewPointToModel(&x, &y, &z, 0);
    EXPECT_DOUBLE_EQ(x, c.x) << c.view;
    EXPECT_DOUBLE_EQ(y, c.y) << c.view;
    EXPECT_DOUBLE_EQ(z, c.z) << c.view;
  }
}

}  // namespace
}  // namespace zor::model::test
