// The 2D commands of the 3D mode on the current work plane's drawing, the
// redraw entry, and the machining contours of a whole detail.
#include <gtest/gtest.h>

#include <vector>

#include "../../model/tests/detail_fixture.h"
#include "contour/records.h"
#include "lib2d/exchange/core_objects.h"
#include "lib2d/mode2d.h"
#include "lib2d/plane_detail2d.h"
#include "lib2d/undo2d.h"
#include "base/shell_state.h"

namespace {

// The sink holds plain function pointers, which cannot reach a fixture's members, so the recorders
// share this one list. It outlives each test and has to be cleared in SetUp.
std::vector<const void*>& twins() {
  static std::vector<const void*> t;
  return t;
}
// Keeps only the address of the 2D object and answers null, so no core entity comes from the
// recorder itself.
Obj3D* RecordPoint(double, double, double, void* object, Obj3D*) {
  twins().push_back(object);
  return nullptr;
}
Obj3D* RecordLine(const double*, const double*, void* object, Obj3D*) {
  twins().push_back(object);
  return nullptr;
}
Obj3D* RecordSpline(const double*, int, void* object, Obj3D*) {
  twins().push_back(object);
  return nullptr;
}
// Filled by position: the order must stay point, line, spline, as CoreTwinSink declares them.
const zor2d::CoreTwinSink kRecorder{&RecordPoint, &RecordLine, &RecordSpline};

class PlaneDetail : public DetailTest {
 protected:
  // The list is emptied before the recorder goes in, so a test starts with no twins from the one
  // before.
  void SetUp() override {
    DetailTest::SetUp();
    reset_mode2d_state();
    twins().clear();
    zor2d::set_core_twin_sink(&kRecorder);
  }
  void TearDown() override {
    zor2d::set_core_twin_sink(nullptr);
    reset_mode2d_state();
    DetailTest::TearDown();
  }
};

// Leaving is tried with no successful entry before it and has to answer null.
TEST_F(PlaneDetail, WithoutAWorkPlaneNothingIsEntered) {
  zor::shell::set_mode(0);
  EXPECT_EQ(enter_plane_detail(), 0);
  EXPECT_EQ(leave_plane_detail(), nullptr);
  zor::shell::set_mode(1);
  EXPECT_EQ(enter_plane_detail(), 0) << "only the 3D mode enters a plane's drawing";
}

// Draw_2D leaves the second detail current, so d_ is made current again once that detail is freed;
// otherwise teardown would start with a dangling current detail.
TEST_F(PlaneDetail, DrawingMakesTheDetailCurrentAndCountsAsTheFirstEntry) {
  Detail* other = create_detail("other");
  set_current_detail(d_);
  Draw_2D(other);
  EXPECT_EQ(current_detail(), other);
  EXPECT_TRUE(mode2d_state().first_entry_done);
  delete_detail(other);
  free2d(other);
  set_current_detail(d_);
}

// The lines meet at (10, 0) and form one contour, while the marker at (5, 5) goes to the points
// list, whose head is also the result. Both lists belong to the caller, who frees them.
TEST_F(PlaneDetail, ContoursAndMarkersBecomeMachiningContoursAndPoints) {
  Element2D* a = new_element(kElemLine, nullptr, create_point(0, 0), create_point(10, 0));
  Element2D* b = new_element(kElemLine, nullptr, create_point(10, 0), create_point(10, 10));
  Contour2D* c = new_contour();
  add_contour_element(c, a);
  add_contour_element(c, b);
  Element2D* m = new_element(kElemMarker, nullptr, create_point(5, 5), nullptr);
  m->level = 1;
  BCnt* contours = nullptr;
  BCnt* points = nullptr;
  BCnt* result = all_2D_to_BCnts_and_free(d_, &contours, &points);
  EXPECT_EQ(result, points);
  ASSERT_NE(contours, nullptr);
  EXPECT_EQ(contours->next, nullptr) << "one contour";
  EXPECT_NE(c->first, nullptr) << "the contour stays in the detail";
  FreeBCntList(&contours);
  FreeBCntList(&points);
}

}  // namespace
