// Entering and leaving the 2D mode: the grid and the tolerance travel
// between the core and the library, the plane's frame reaches the detail,
// and the pure 2D mode reads its default detail file once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../../model/tests/detail_fixture.h"
#include "lib2d/mode2d.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_file.h"
#include "model/views.h"

namespace {

int element_count(const Detail* d) {
  int n = 0;
  for (const Element2D* e = d->first_element; e; e = e->next) ++n;
  return n;
}

int twin_count() {
  int n = 0;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next)
    if (e->type & kTypeHasTwin) ++n;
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
  // Without a plane the drawing makes no twins: none could be dropped when
  // the detail's objects go (the next test's model clearing read them).
  EXPECT_EQ(twin_count(), 0);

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

// The text-parameter records (14) of the planes' drawings in a model file,
// in file order.
std::vector<std::string> text_records(const std::string& file) {
  std::istringstream in(file);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line))
    if (line == "14" && std::getline(in, line)) out.push_back(line);
  return out;
}

Obj3D* new_plane(const char* name, double z) {
  Obj3D* plane = Obj3D_CreatePlane();
  const double origin[3] = {0, 0, z}, x_axis[3] = {1, 0, 0}, y_axis[3] = {0, 1, 0};
  Obj3D_SetPlaneFrame(plane, origin, x_axis, y_axis);
  PlaneData* data = PlaneOf(plane);
  std::snprintf(data->name, sizeof data->name, "%s", name);
  Obj3D_Commit(plane);
  return plane;
}

// Each plane's drawing keeps its own settings: opening and saving a model
// (also after a 2D round on another, empty plane) gives no plane the
// settings of the last one read.
TEST_F(ModeEntries, EachPlaneKeepsItsOwnDrawingSettings) {
  ClearModel();
  const double heights[2] = {7, 9};
  for (int k = 0; k < 2; ++k) {
    auto* d = static_cast<Detail*>(PlaneOf(new_plane(k ? "B" : "A", k))->detail);
    set_current_detail(d);
    line(0, 0, 10 + k, 5);
    settings2d().text.height = heights[k];
    settings2d().grid_x = 3 + k;
    keep_drawing_settings(d);
  }
  set_current_detail(d_);
  ASSERT_EQ(SaveModel3D(path("first.dsw").c_str()), 1);
  const std::vector<std::string> first = text_records(slurp(path("first.dsw")));
  ASSERT_EQ(first.size(), 2u);
  ASSERT_NE(first[0], first[1]);

  ClearModel();
  ASSERT_EQ(LoadModel3D(path("first.dsw").c_str(), 0), 1);
  ASSERT_EQ(SaveModel3D(path("again.dsw").c_str()), 1);
  EXPECT_EQ(text_records(slurp(path("again.dsw"))), first);

  // A 2D round on an empty third plane leaves the other two as they were.
  zor::shell::set_mode(1);
  Obj3D* c = new_plane("C", 5);
  ASSERT_EQ(Begin_2D(PlaneOf(c)->detail, c), 1);
  settings2d().text.height = 11;
  End_2D(c);
  ASSERT_EQ(SaveModel3D(path("third.dsw").c_str()), 1);
  // The empty plane writes no drawing records.
  EXPECT_EQ(text_records(slurp(path("third.dsw"))), first);
  ClearModel();
}

}  // namespace
