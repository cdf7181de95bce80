// The work-plane list and the 3D twins of 2D objects.
#include <cstring>

#include "fake_lib2d.h"
#include "model/work_planes.h"
#include "model_fixture.h"

namespace zor::model::test {
namespace {

using WorkPlanesTest = ModelTest;

// Builds a work plane at the given origin with the unit x and y axes and commits it. The name goes
// in before the commit, so the plane is already named when it enters the model.
Obj3D* plane(const char* name, const double origin[3]) {
  Obj3D* p = Obj3D_CreatePlane();
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  Obj3D_SetPlaneFrame(p, origin, x, y);
  std::strncpy(PlaneOf(p)->name, name, sizeof PlaneOf(p)->name - 1);
  Obj3D_Commit(p);
  return p;
}

TEST_F(WorkPlanesTest, PlanesAreFoundByNameAndFrame) {
  const double zero[3] = {0, 0, 0}, moved[3] = {0, 0, 5};
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  Obj3D* top = plane("TOP", moved);
  Obj3D* xy = plane("XY", zero);
  EXPECT_EQ(WorkPlaneCount(), 2);
  EXPECT_EQ(WorkPlaneList()->plane, xy);  // newest first
  EXPECT_EQ(FindWorkPlane("TOP", moved, x, y), top);
  // The name alone is not enough: TOP lies at z = 5, so asking for it at the zero origin finds
  // nothing. The swapped axes below must fail too, since that frame faces the other way.
  EXPECT_EQ(FindWorkPlane("TOP", zero, x, y), nullptr);
  EXPECT_EQ(FindWorkPlane("XY", zero, y, x), nullptr);
  EXPECT_EQ(PlaneNameExists("TOP"), 1);
  EXPECT_EQ(PlaneNameExists("SIDE"), 0);
  EXPECT_EQ(GetCurrentPlane(), xy);
  Obj3D_Unlink(xy);
  Obj3D_Delete(xy);
  // TOP is still in the list, yet it does not become current: losing the current plane leaves
  // none.
  EXPECT_EQ(GetCurrentPlane(), nullptr);
  EXPECT_EQ(WorkPlaneCount(), 1);
}

TEST_F(WorkPlanesTest, TwinsTakeTheObjectsColourAndLevel) {
  FakeLib2D lib;
  Lib2DEntries e = lib2d();
  e.get_property = [](void* o, int p) {
    if (p == 0) return 5;
    if (p == 1) return 3;
    if (p == 2) return static_cast<FakeObject2D*>(o)->visible;
    return static_cast<FakeObject2D*>(o)->kind;
  };
  set_lib2d_entries(e);
  const double zero[3] = {0, 0, 0};
  Obj3D* xy = plane("XY", zero);
  // This level differs from the 5 that get_property reports, so the level check below would catch
  // a twin that took the working level instead of its object's.
  SetWorkingLevel(1);
  FakeObject2D object;
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  const double pts[9] = {0, 0, 0, 5, 5, 0, 10, 0, 0};
  Obj3D* twins[4] = {ConvertLine2D(a, b, &object, xy), ConvertPolygon2D(pts, 3, &object, xy),
                     ConvertSpline2D(pts, 3, &object, xy), ConvertPoint2D(1, 2, 3, &object, xy)};
  // Same order as twins, since one index walks both arrays.
  const uint32_t types[4] = {kTypeLine, kTypePolyline, kTypeSpline, kTypePoint};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(twins[i], nullptr) << i;
    EXPECT_EQ(twins[i]->type & kTypeBits, types[i]) << i;
    EXPECT_TRUE(twins[i]->type & kTypeHasTwin) << i;
    EXPECT_EQ(twins[i]->level, 5) << i;
    EXPECT_EQ(twins[i]->colour, 3) << i;
    EXPECT_EQ(twins[i]->twin_plane, xy) << i;
    EXPECT_EQ(twins[i]->twin, &object) << i;
    EXPECT_EQ(EntityList_FindById(model_list().head, twins[i]->id), twins[i]) << i;
  }
  // A hidden object leaves a hidden twin hidden.
  object.visible = 0;
  twins[0]->state &= ~kStateVisible;
  DisplayPlaneEntities(xy);
  EXPECT_FALSE(twins[0]->state & kStateVisible);
  object.visible = 1;
  DisplayPlaneEntities(xy);
  EXPECT_TRUE(twins[0]->state & kStateVisible);
  // The object lives on this function's stack, so no twin may still point at it after the return.
  // Flag and pointer are cleared together so that they agree.
  for (Obj3D* t : twins) {
    t->type &= ~kTypeHasTwin;
    t->twin = nullptr;
  }
}

}  // namespace
}  // namespace zor::model::test
