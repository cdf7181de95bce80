// The person's stock definition through the UI driver: picks answered by
// input statuses, the "EDITBLOCK" panel by dialog answers.
#include "shell/stock_definition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input_fixture.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "platform/ui_driver.h"
#include "toolpath/stock_block.h"
#include "toolpath/stock_shapes.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

// Buttons of the panel besides OK and Cancel. Apply is followed by a question answered with an
// input status, while picking again returns to the first pick.
constexpr int kApply = 3, kPickAgain = 4;

FieldValue text(int id, const char* t) { return {id, FieldValue::Kind::Text, t, 0}; }

// One step of the person: an input status, or a button of the panel with
// the fields typed before it.
struct Step {
  // Button 0 can mark an input step because none of the panel's buttons has that number; IDOK is
  // 1.
  int status = 0;  // used when button is 0
  int button = 0;
  std::vector<FieldValue> fields = {};
};

// In these tests 0 makes the pick, -1 is Esc, and 1 is the Enter that accepts an applied box. At
// the question after Apply, 0 is the right button and refuses.
Step input(int status) { return {status, 0, {}}; }
Step panel(int button, std::vector<FieldValue> fields = {}) { return {0, button, std::move(fields)}; }

// The panel's fields: minimum x, y, z, maximum x, y, z.
std::vector<FieldValue> box_fields(const char* x0, const char* y0, const char* z0, const char* x1, const char* y1,
                                   const char* z1) {
  // The ids do not follow the order of the coordinates: the z fields are 3036 and 3037, apart from
  // the x and y fields at 3275 to 3278.
  return {text(3275, x0), text(3276, y0), text(3036, z0), text(3277, x1), text(3278, y1), text(3037, z1)};
}

// Clears the stock block around each test, because the block, the stored box and the pending
// entities are shared state that one test could otherwise pass on to the next.
class StockDefinition : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    ResetStockBlock();
  }
  void TearDown() override {
    // Entities left pending by a test go first, and the base fixture is taken down last, in the
    // reverse order of SetUp.
    DeletePendingEntities();
    ResetStockBlock();
    InputTest::TearDown();
  }
  // Queues the whole script before DefineStockBlock is called, since the call runs to its end
  // without returning to the test between steps.
  static void answer(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (s.button)
        plat::ui::push_dialog(DialogAnswer{"EDITBLOCK", s.fields, s.button});
      else
        plat::ui::push_input({s.status, false, 0, 0, 0});
    }
  }
  // The panel shows its values rounded; OK takes what it shows.
  static void expect_box(const double min[3], const double max[3], const std::vector<double>& want,
                         const char* what, double tolerance = 1e-9) {
    // The six wanted numbers are the minimum corner followed by the maximum corner, hence the
    // offset of 3.
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(min[i], want[i], tolerance) << what << " min " << i;
      EXPECT_NEAR(max[i], want[i + 3], tolerance) << what << " max " << i;
    }
  }
};

// Each case checks three results together: the returned list, the caller's corners and the stored
// box. They must either all change or all stay as they were.
TEST_F(StockDefinition, BoxByPanelAndPicksAndACancelChangesNothing) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool defined;
    std::vector<double> box;  // the corners afterwards
  } cases[] = {
      {"the box as given", {input(0), panel(IDOK)}, true, {0, 0, 0, 10, 20, 5}},
      {"typed in the panel", {input(0), panel(IDOK, box_fields("-1", "-2", "-3", "4", "5", "6"))}, true,
       {-1, -2, -3, 4, 5, 6}},
      {"applied, then Enter", {input(0), panel(kApply, box_fields("1", "1", "1", "2", "2", "2")), input(1)}, true,
       {1, 1, 1, 2, 2, 2}},
      {"Esc at the pick", {input(-1)}, false, {0, 0, 0, 10, 20, 5}},
      {"the panel cancelled", {input(0), panel(IDCANCEL, box_fields("1", "1", "1", "2", "2", "2"))}, false,
       {0, 0, 0, 10, 20, 5}},
      {"right button at the question", {input(0), panel(kApply), input(0)}, false, {0, 0, 0, 10, 20, 5}},
      {"picked again, then Esc", {input(0), panel(kPickAgain), input(-1)}, false, {0, 0, 0, 10, 20, 5}},
      {"picked again, then accepted", {input(0), panel(kPickAgain), input(0), panel(IDOK)}, true,
       {0, 0, 0, 10, 20, 5}},
  };
  for (const auto& c : cases) {
    plat::ui::reset();
    ResetStockBlock();
    // The corners 7 and 8 occur in no case, so a stored box that was wrongly overwritten shows up.
    // The last member, 1, asks for automatic sizing, which makes the panel start from min and max
    // instead of this box.
    const StockBox before{{7, 7, 7}, {8, 8, 8}, 1};
    SetStoredStockBox(&before);
    answer(c.steps);
    double min[3] = {0, 0, 0}, max[3] = {10, 20, 5};
    EntListNode* list = DefineStockBlock(min, max, 0);
    EXPECT_EQ(list != nullptr, c.defined) << c.what;
    // An empty queue shows that the dialog went through exactly the scripted steps; a step left
    // over would mean it ended too early.
    EXPECT_EQ(plat::ui::pending(), 0u) << c.what;
    expect_box(min, max, c.box, c.what);
    StockBox stored;
    GetStoredStockBox(&stored);
    // Accepting stores the new box, while every way of cancelling must leave the 7 and 8 corners.
    expect_box(stored.min, stored.max, c.defined ? c.box : std::vector<double>{7, 7, 7, 8, 8, 8}, c.what);
    if (list) {
      // The box outline: five points round the bottom at z 0.
      ASSERT_EQ(EntList_Count(list), 1) << c.what;
      // Five points close the rectangle, the last one returning to the first, so point 2 is the
      // corner opposite the start and carries the maximum x and y. Its z is 0 even in the case
      // whose box begins at -3.
      const CurveRecord* outline = CurveOf(list->entity);
      ASSERT_NE(outline, nullptr);
      EXPECT_EQ(outline->count, 5);
      EXPECT_EQ(outline->points[2].x, c.box[3]);
      EXPECT_EQ(outline->points[2].y, c.box[4]);
      EXPECT_EQ(outline->points[2].z, 0);
      // The caller owns the returned list. It has to be freed before the pending list is checked
      // below, as the outline would still be in it.
      FreeStockEntities(&list);
    }
    // The preview is gone and shows no stock any more.
    double a[3], b[3];
    EXPECT_EQ(StockBlockExtent(a, b, 0), 0) << c.what;
    EXPECT_EQ(zor::model::pending_list().head, nullptr) << c.what;
  }
}

// The OK changes nothing in the panel, so the corners that come back are the ones the panel
// started with.
TEST_F(StockDefinition, StartsFromTheStoredBoxWhenItIsNotSizedAutomatically) {
  const struct {
    int auto_size;
    std::vector<double> stored;
    std::vector<double> start;
  } cases[] = {
      {0, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {1, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 10, 20, 5}},
      {0, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 10, 20, 5}},  // a degenerate stored box is not used
  };
  for (const auto& c : cases) {
    plat::ui::reset();
    StockBox stored{{c.stored[0], c.stored[1], c.stored[2]}, {c.stored[3], c.stored[4], c.stored[5]}, c.auto_size};
    SetStoredStockBox(&stored);
    answer({input(0), panel(IDOK)});
    // The caller's box, used when the stored one is sized automatically or has no extent. In the
    // first row it is replaced by 1, 2, 3 to 4, 5, 6.
    double min[3] = {0, 0, 0}, max[3] = {10, 20, 5};
    EntListNode* list = DefineStockBlock(min, max, 0);
    ASSERT_NE(list, nullptr);
    expect_box(min, max, c.start, "start");
    FreeStockEntities(&list);
  }
}

// Kind 1 asks for outlines. The pick at status 0 selects no curve, so a circle through the box
// corners is made instead.
TEST_F(StockDefinition, OutlinesWithoutAPickGiveTheCircleThroughTheCorners) {
  answer({input(0), panel(IDOK)});
  double min[3] = {0, 0, 1}, max[3] = {10, 10, 4};
  EntListNode* list = DefineStockBlock(min, max, 1);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(EntList_Count(list), 1);
  const CurveRecord* circle = CurveOf(list->entity);
  ASSERT_NE(circle, nullptr);
  EXPECT_TRUE(list->entity->type & kTypeSpline);
  // Four cubic pieces sharing their end points take 3 * 4 + 1 = 13 points. Every third one lies on
  // the circle, which is why the loop below steps by 3.
  EXPECT_EQ(circle->count, 13);
  // Centre (5, 5), radius half the diagonal; the box takes the circle's x
  // and y and keeps its heights.
  const double r = std::sqrt(50.0);
  for (int i = 0; i < circle->count; i += 3)
    EXPECT_NEAR(std::hypot(circle->points[i].x - 5, circle->points[i].y - 5), r, 1e-9) << i;
  // The radius is about 7.0711, so x and y run from about -2.0711 to 12.0711. The panel rounds
  // such values, so the default tolerance would be too tight.
  expect_box(min, max, {5 - r, 5 - r, 1, 5 + r, 5 + r, 4}, "circle", 1e-4);
  StockBox stored;
  GetStoredStockBox(&stored);
  expect_box(stored.min, stored.max, {5 - r, 5 - r, 1, 5 + r, 5 + r, 4}, "stored", 1e-4);
  FreeStockEntities(&list);

  // Esc at the outline pick, and a cancelled panel: nothing changes, and
  // no outline is left behind.
  for (const auto& steps : {std::vector<Step>{input(-1)}, std::vector<Step>{input(0), panel(IDCANCEL)}}) {
    // Resets the driver but not the stored box: the circle's box from the first part must still be
    // there after both cancelled runs.
    plat::ui::reset();
    answer(steps);
    double a[3] = {0, 0, 0}, b[3] = {10, 10, 4};
    EXPECT_EQ(DefineStockBlock(a, b, 1), nullptr);
    expect_box(a, b, {0, 0, 0, 10, 10, 4}, "cancelled");
    GetStoredStockBox(&stored);
    expect_box(stored.min, stored.max, {5 - r, 5 - r, 1, 5 + r, 5 + r, 4}, "kept", 1e-4);
    EXPECT_EQ(zor::model::pending_list().head, nullptr);
  }
}

TEST_F(StockDefinition, OutlineFaceIsTheCurvesBoxTrimmedByIt) {
  // The three points form a right angle at b, so a to c is a diameter: centre (5, 5) and radius
  // sqrt(50), as in the circle test. All lie at z 2, so the face must be flat there.
  const double a[3] = {0, 0, 2}, b[3] = {10, 0, 2}, c[3] = {10, 10, 2};
  Obj3D* circle = zor::toolpath::circle_through_points(a, b, c);
  ASSERT_NE(circle, nullptr);
  Obj3D* face = OutlineFace(circle);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->type & kTypeTrimmed);
  const double r = std::sqrt(50.0);
  EXPECT_NEAR(face->ext_min[0], 5 - r, 0.05);
  EXPECT_NEAR(face->ext_max[1], 5 + r, 0.05);
  EXPECT_NEAR(face->ext_min[2], 2, 1e-9);
  EXPECT_NEAR(face->ext_max[2], 2, 1e-9);
  Obj3D_Delete(face);
  // A curve without area in x or y bounds no face.
  const double p[3] = {0, 0, 0}, q[3] = {0, 5, 0};
  // This line runs along y at x 0, so its box has no width and no face can be made from it.
  Obj3D* line = zor::toolpath::stock_outline_of(Obj3D_CreateLine(p, q), zor::toolpath::kOutlineClosingTolerance);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(OutlineFace(line), nullptr);
}

TEST_F(StockDefinition, ShadedOutlinePreviewIsDeletedWhenTheStockIsAccepted) {
  SetShadingOn(1);
  answer({input(0), panel(IDOK)});
  double min[3] = {0, 0, 0}, max[3] = {10, 10, 5};
  EntListNode* list = DefineStockBlock(min, max, 1);
  // Shading is a global switch. It is turned off before the first assertion, which could leave the
  // test and keep it on for later ones.
  SetShadingOn(0);
  ASSERT_NE(list, nullptr);
  // Only the outline stays: walls and faces of the preview are gone.
  int pending = 0;
  // Counted before the list is freed, so the accepted outline itself is the one entity expected.
  for (Obj3D* e = zor::model::pending_list().head; e; e = e->next) ++pending;
  EXPECT_EQ(pending, 1);
  FreeStockEntities(&list);
}

// Kind 2 picks an object. Esc at that pick ends the call without opening the panel, so one input
// step is the whole script.
TEST_F(StockDefinition, AnObjectPickCancelledByEscGivesNothing) {
  answer({input(-1)});
  double min[3] = {0, 0, 0}, max[3] = {1, 1, 1};
  EXPECT_EQ(DefineStockBlock(min, max, 2), nullptr);
  expect_box(min, max, {0, 0, 0, 1, 1, 1}, "object");
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace
