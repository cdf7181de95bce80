// Entering and leaving the 2D mode: the grid and the tolerance travel
// between the core and the library, the plane's frame reaches the detail,
// and the pure 2D mode reads its default detail file once.
#include <gtest/gtest.h>

#include <string>

#include "../../model/tests/detail_fixture.h"
#include "lib2d/mode2d.h"
#include "model/views.h"

namespace {

int element_count(const Detail* d) {
  int n = 0;
  for (const Element2D* e = d->first_element; e; e = e->next) ++n;
  return n;
}

class ModeEntries : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    reset_mode2d_state();
    GetGridParams(&grid_[0], &grid_[1], &grid_[2], &grid_on_);
    ZorGetTolerance(&tolerance_);
    path_ = ZorGetPath();
  }
  void TearDown() override {
    SetGridParams(grid_[0], grid_[1], grid_[2], grid_on_);
    ZorSetTolerance(tolerance_);
    ZorSetPath(path_.c_str());
    reset_mode2d_state();
    DetailTest::TearDown();
  }

 private:
  double grid_[3] = {};
  int grid_on_ = 0;
  double tolerance_ = 0;
  std::string path_;
};

TEST_F(ModeEntries, GridAndToleranceGoBackToTheCoreAndComeAgain) {
  zor::shell::set_mode(1);
  SetGridParams(25, 25, 0.25, 1);
  ZorSetTolerance(0.02);
  ASSERT_EQ(Begin_2D(d_, nullptr), 1);
  EXPECT_TRUE(mode2d_state().active);
  EXPECT_EQ(current_detail(), d_);
  double dx = 0, dy = 0, sens = 0;
  EXPECT_EQ(GetGrid2D(&dx, &dy, &sens), 1);
  EXPECT_EQ(dx, 25);
  EXPECT_EQ(sens, 0.25);
  EXPECT_EQ(get_Zor_epsilon_2d(), 0.02);
  // A plane the core does not know lies flat at the origin.
  const double flat[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(d_->plane[k], flat[k]) << k;

  zor_set_grid_param(7, 8, 0.5, 0);
  set_Zor_epsilon_2d(0.005);
  End_2D(nullptr);
  EXPECT_FALSE(mode2d_state().active);
  EXPECT_EQ(current_detail(), nullptr);  // the 3D mode forgets the detail
  int on = 1;
  GetGridParams(&dx, &dy, &sens, &on);
  EXPECT_EQ(dx, 7);
  EXPECT_EQ(dy, 8);
  EXPECT_EQ(on, 0);
  double tolerance = 0;
  ZorGetTolerance(&tolerance);
  EXPECT_EQ(tolerance, 0.005);

  ASSERT_EQ(Begin_2D(d_, nullptr), 1);
  GetGrid2D(&dx, &dy, &sens);
  EXPECT_EQ(dx, 7);
  EXPECT_EQ(get_Zor_epsilon_2d(), 0.005);
  End_2D(nullptr);
}

TEST_F(ModeEntries, PureModeReadsItsDefaultDetailOnlyOnTheFirstEntry) {
  new_element(kElemLine, nullptr, create_point(0, 0), create_point(40, 0));
  ASSERT_EQ(write_detail(d_, path("sheet.det").c_str()), 0);  // 0: written
  delete_detail(d_);
  new_detail(d_);
  ASSERT_EQ(element_count(d_), 0);
  ZorSetPath(path("sheet.dsw").c_str());

  ASSERT_EQ(Begin_2D(d_, nullptr), 1);
  EXPECT_EQ(mode2d_state().default_detail, path("sheet.det"));
  EXPECT_EQ(element_count(d_), 1);
  EXPECT_EQ(detail_changed(), 0);
  End_2D(nullptr);
  EXPECT_EQ(current_detail(), d_);  // the pure 2D mode keeps its detail

  new_element(kElemLine, nullptr, create_point(0, 10), create_point(40, 10));
  ASSERT_EQ(Begin_2D(d_, nullptr), 1);
  EXPECT_EQ(element_count(d_), 2);  // not read again over the user's work
  End_2D(nullptr);
}

TEST_F(ModeEntries, APlaneWithoutADetailEntersAndLeavesEmpty) {
  zor::shell::set_mode(1);
  ASSERT_EQ(Begin_2D(nullptr, nullptr), 1);
  EXPECT_EQ(current_detail(), nullptr);
  End_2D(nullptr);
  EXPECT_FALSE(mode2d_state().active);
}

}  // namespace
