// The detail of a plane entity travels inside the plane's record of the
// core's model file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "lib2d/core_entries2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "platform/ui_driver.h"

namespace {

// Scans the core's global model list and returns the first plane with this name, or null; entities
// for which PlaneOf gives null are skipped.
Obj3D* find_plane(const char* name) {
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next)
    if (PlaneData* p = PlaneOf(e); p && std::string(p->name) == name) return e;
  return nullptr;
}

// Builds a plane holding one line, saves it, empties the model, loads it back and compares. The
// name SIDE is the key across the reload, since pointers taken before ClearModel must not be used
// after it.
TEST(PlaneDetail, DetailRecordsRoundTripThroughTheModelFile) {
  ASSERT_EQ(Zor2DRegisterEntries(), 1);  // what the host does after loading the library
  plat::ui::reset();
  ClearModel();
  Obj3D* plane = Obj3D_CreatePlane();
  ASSERT_NE(plane, nullptr);
  const double origin[3] = {1, 2, 3}, x_axis[3] = {0, 1, 0}, y_axis[3] = {0, 0, 1};
  Obj3D_SetPlaneFrame(plane, origin, x_axis, y_axis);
  PlaneData* data = PlaneOf(plane);
  ASSERT_NE(data, nullptr);
  std::snprintf(data->name, sizeof data->name, "%s", "SIDE");
  Obj3D_Commit(plane);
  auto* d = static_cast<Detail*>(PlaneOf(plane)->detail);
  ASSERT_NE(d, nullptr) << "the 2D library gives every plane its detail";
  // Points and elements go into the current detail, so the plane's own must be current before the
  // line is made.
  set_current_detail(d);
  ElementGeometry2D g{};
  ASSERT_NE(new_element(kElemLine, &g, create_point(0, 0), create_point(10, 5)), nullptr);

  // The process id keeps test runs in parallel from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("zor_plane_detail_" + std::to_string(::getpid()) + ".dsw");
  ASSERT_EQ(SaveModel3D(path.string().c_str()), 1);
  ClearModel();
  // Proves that the plane found later comes from the file.
  ASSERT_EQ(find_plane("SIDE"), nullptr);
  ASSERT_EQ(LoadModel3D(path.string().c_str(), 0), 1);
  std::filesystem::remove(path);

  Obj3D* read = find_plane("SIDE");
  ASSERT_NE(read, nullptr);
  auto* back = static_cast<Detail*>(PlaneOf(read)->detail);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->first_element, nullptr);
  EXPECT_EQ(back->first_element->next, nullptr);
  EXPECT_EQ(back->first_element->type, kElemLine);
  EXPECT_DOUBLE_EQ(back->first_element->end->x, 10);
  EXPECT_DOUBLE_EQ(back->first_element->end->y, 5);
  // The plane position comes from the plane's frame: origin, normal, x axis.
  const double expected[9] = {1, 2, 3, 1, 0, 0, 0, 1, 0};
  // The normal is x axis cross y axis: (0,1,0) x (0,0,1) = (1,0,0), the middle three numbers.
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(back->plane[k], expected[k], 1e-12) << k;
  // The drawing read is shown in 3D through its twins.
  int twins = 0;
  // One line was drawn, so exactly one entity may name this plane as its twin_plane.
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next) {
    if (!(e->type & kTypeHasTwin) || e->twin_plane != read) continue;
    ++twins;
    EXPECT_TRUE(Obj3D_IsShown(e));
  }
  EXPECT_EQ(twins, 1);
  ClearModel();
}

}  // namespace
