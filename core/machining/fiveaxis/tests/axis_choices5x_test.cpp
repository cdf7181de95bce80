#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contour5x_fixture.h"
#include "fiveaxis/axis_choices5x.h"
#include "fiveaxis/entity_lists5x.h"
#include "model/entity_ops.h"
#include "model/vec3.h"
#include "platform/ui_driver.h"
#include "shell/command_thread.h"

namespace zor::fiveaxis {
namespace {

using model::test::make_plane;
using model::test::make_spline;
using model::test::ModelTest;
using model::test::straight_points;

void expect_vec(const Point3d& got, const Point3d& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

class AxisChoices5x : public ModelTest {
 protected:
  // Runs once before the first test of the suite, so the locks and input events exist before any
  // question waits for an answer.
  static void SetUpTestSuite() {
    shell::init_command_locks();
    shell::create_input_events();
  }
  void SetUp() override {
    // The base fixture goes first because the plane and the line are made in the model it
    // prepares; TearDown deletes them before the base cleans up.
    ModelTest::SetUp();
    plat::ui::reset();
    plane_ = make_plane(60, 40);                                            // z = 0, du along x, dv along y
    line_ = make_spline(straight_points({10, 10, 5}, {50, 10, 5}));  // above it along x
  }
  void TearDown() override {
    EXPECT_EQ(plat::ui::pending(), 0u) << "answers left unused";
    plat::ui::reset();
    Obj3D_Delete(line_);
    Obj3D_Delete(plane_);
    ModelTest::TearDown();
  }
  // As the tests below use it, status 1 takes the arrow shown, 0 passes on to the next one and -1
  // cancels.
  static void input(int status) {
    plat::ui::InputAnswer a;
    a.status = status;
    plat::ui::push_input(a);
  }
  const SurfaceData* surface() const { return SurfaceOf(plane_); }
  Obj3D* plane_ = nullptr;
  Obj3D* line_ = nullptr;
};

TEST_F(AxisChoices5x, VectorsAtACurvePoint) {
  expect_vec(surface_normal_at_curve_point(surface(), line_, 0.5, 1), {0, 0, 1}, "normal");
  expect_vec(surface_normal_at_curve_point(surface(), line_, 0.5, -1), {0, 0, -1}, "normal reversed");
  // A missing surface gives the zero vector, whereas a missing curve below falls back to +z;
  // callers can't treat the two alike.
  expect_vec(surface_normal_at_curve_point(nullptr, line_, 0.5, 1), {0, 0, 0}, "normal without surface");
  expect_vec(curve_tangent_signed(line_, 0.3, -1), {-1, 0, 0}, "tangent reversed");
  expect_vec(curve_tangent_signed(nullptr, 0.3, 1), {0, 0, 1}, "tangent without curve");
  expect_vec(curve_chord_direction(line_), {1, 0, 0}, "chord");
  expect_vec(curve_chord_direction(nullptr), {0, 0, 1}, "chord without curve");
}

TEST_F(AxisChoices5x, DirectionOfAChoiceIsTheArrowOffered) {
  const Point3d a{1, 0, 0}, b{0, 0, 2};
  struct Case {
    int choice, use_surface;
    // With use_surface 1 the results agree with the normal +z, the tangent +x and its reverse,
    // then normal x tangent = +y and its reverse. With use_surface 0 the numbering shifts: 2 is -y
    // and 3 is +y.
    Point3d want;
  } cases[] = {
      {1, 1, {0, 0, 1}},  {2, 1, {1, 0, 0}},  {3, 1, {-1, 0, 0}}, {4, 1, {0, 1, 0}}, {5, 1, {0, -1, 0}},
      {6, 1, {0, 0, 1}},  {0, 1, {0, 0, 1}},  {1, 0, {0, 0, 1}},  {2, 0, {0, -1, 0}}, {3, 0, {0, 1, 0}},
      {4, 0, {0, 0, 1}},
  };
  for (const Case& c : cases)
    expect_vec(axis_direction_of_choice(surface(), line_, 0.5, c.choice, a, b, c.use_surface), c.want,
               ("choice " + std::to_string(c.choice)).c_str());
  // Choice 2 would give -y or +x here; without the surface or the curve it falls back to +z.
  expect_vec(axis_direction_of_choice(nullptr, line_, 0.5, 2, a, b, 0), {0, 0, 1}, "no surface");
  expect_vec(axis_direction_of_choice(surface(), nullptr, 0.5, 2, a, b, 1), {0, 0, 1}, "no curve");
}

TEST_F(AxisChoices5x, QuestionsReturnTheArrowTaken) {
  input(0), input(1);  // the second arrow
  EXPECT_EQ(choose_axis_direction(surface(), line_, 0.5, {1, 0, 0}, {0, 0, 1}, 1), 2);
  // Two refusals and one acceptance return 3, the 1-based number of the arrow taken.
  input(0), input(0), input(1);
  EXPECT_EQ(choose_axis_direction(surface(), line_, 0.5, {1, 0, 0}, {0, 0, 1}, 0), 3);
  input(1);
  EXPECT_EQ(ask_curve_direction(line_, 0.5), 1);
  input(0), input(1);
  EXPECT_EQ(ask_curve_direction(line_, 0.5), -1);
  input(-1);
  EXPECT_EQ(ask_curve_direction(line_, 0.5), 0);
  const PickedSurface5x at{plane_, surface(), 10, 10};
  input(0), input(1);
  EXPECT_EQ(ask_iso_direction(at, 1), -1);
  input(1);
  EXPECT_EQ(ask_iso_direction(at, 0), 1);
}

TEST_F(AxisChoices5x, FrameCodesFillTheirSlotsInQuestionOrder) {
  const PickedSurface5x at{plane_, surface(), 10, 10};
  input(1);                      // 2203: the normal -> third
  input(0), input(0), input(1);  // 2204: +du -> first
  input(-1);                     // 2205 cancelled: second stays 0
  // The Point3d carries three codes, not a direction: x holds 10 for +du, y the cancelled 0 and z
  // 30 for the normal.
  expect_vec(choose_frame_codes(at), {10, 0, 30}, "codes");
  input(-1), input(-1), input(-1);
  // One cancelled question leaves 0 in its slot, but cancelling all three gives (0,0,1) instead of
  // three zeros.
  expect_vec(choose_frame_codes(at), {0, 0, 1}, "all cancelled");
}

class AxisByKey : public ModelTest {
 protected:
  void TearDown() override {
    EntList_FreeAll(&list_);
    EXPECT_EQ(list_, nullptr);
    ModelTest::TearDown();
  }
  // Pairs (vector, key) in order.
  void add(Point3d v, double key) {
    // Two nodes go in per pair and the key sits in the x of the second, so the order of these
    // appends matters.
    EntList_Append(&list_, Obj3D_NewPoint(v.x, v.y, v.z));
    EntList_Append(&list_, Obj3D_NewPoint(key, 0, 0));
  }
  EntListNode* list_ = nullptr;
};

TEST_F(AxisByKey, InterpolatesBetweenKeysAndHoldsTheEnds) {
  EXPECT_NEAR(interp_axis_by_key(5, nullptr).z, 1, 1e-12);
  add({2, 0, 0}, 0);
  // A single pair answers for any key, here 50 against its key 0, with its vector brought to unit
  // length.
  expect_vec(interp_axis_by_key(50, list_), {1, 0, 0}, "one pair");
  add({0, 3, 0}, 10);
  add({0, 0, 1}, 20);
  auto unit = [](Point3d v) {
    vec3_normalize(&v);
    return v;
  };
  struct Case {
    double h;
    // The vectors are blended at their full length and normalised afterwards: at 5, half of
    // (2,0,0) plus half of (0,3,0) is (1,1.5,0). Normalising first would give equal parts of x and
    // y.
    Point3d want;
  } cases[] = {{-5, {1, 0, 0}},   {0, {1, 0, 0}},  {5, unit({1, 1.5, 0})}, {10, {0, 1, 0}},
               {15, unit({0, 1.5, 0.5})}, {20, {0, 0, 1}}, {25, {0, 0, 1}}};
  for (const Case& c : cases) expect_vec(interp_axis_by_key(c.h, list_), c.want, std::to_string(c.h).c_str());
}

TEST_F(AxisByKey, ReversedListAndDistances) {
  EXPECT_EQ(EntList_ReversedCopy(&list_), nullptr);
  Obj3D* a = Obj3D_NewPoint(0, 0, 0);
  Obj3D* b = Obj3D_NewPoint(30, 10, 7);
  Obj3D* c = Obj3D_NewPoint(3, 4, 0);
  for (Obj3D* e : {a, b, c}) EntList_Append(&list_, e);
  EntListNode* back = EntList_ReversedCopy(&list_);
  // Despite its name the call empties the source list. The entities pass to the reversed list,
  // which is put back into list_ below so that TearDown frees them.
  EXPECT_EQ(list_, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->entity, c);
  EXPECT_EQ(back->next->entity, b);
  EXPECT_EQ(back->next->next->entity, a);
  list_ = back;
  Obj3D* plane = make_plane(60, 40);
  // The point (30,10,7) lies over the inside of the plane, so the distance is its height of 7.
  EXPECT_NEAR(point_entity_distance(plane, PointOf(b)), 7, 1e-6);
  EXPECT_NEAR(point_entity_distance(a, PointOf(c)), 5, 1e-12);
  EXPECT_EQ(point_entity_distance(nullptr, PointOf(c)), 0.0);
  EXPECT_EQ(point_entity_distance(a, nullptr), 0.0);
  Obj3D_Delete(plane);
}

TEST(Numbers5x, SmallRules) {
  struct Case {
    // The gaps agree with a * |c - b|: 4 * |-3 + 1| = 8, and -2 * |1 + 1| = -4, so the sign of a
    // survives.
    double a, b, c, max, three, gap;
  } cases[] = {{1, 2, 5, 2, 3, 3}, {4, -1, -3, 4, 4, 8}, {-2, -1, 1, -1, 3, -4}, {3, 3, 3, 3, 3, 0}};
  for (const Case& k : cases) {
    EXPECT_EQ(max_of(k.a, k.b), k.max);
    EXPECT_EQ(at_least_3(k.a), k.three);
    EXPECT_EQ(scaled_gap(k.a, k.b, k.c), k.gap);
  }
}

}  // namespace
}  // namespace zor::fiveaxis
