// Text strokes as curve twins of the core, in the detail's plane.
#include "lib2d/exchange/core_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/exchange/primitive_output.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "model/work_planes.h"
#include "stroke_text.h"

namespace {

void Tick(const Text2D*, const char*, const double w[2], const double*, double* x, double* y, int draw) {
  if (draw) {
    zor2d::PrimMoveTo(*x, *y);
    zor2d::PrimLineTo(*x + w[0], *y);
    zor2d::PrimLineTo(*x + w[0], *y);  // too short to draw
    zor2d::PrimArcTo(*x + w[0] / 2, *y + w[0] / 2, *x, *y);
  }
  *x += w[0];
  *y += w[1];
}

// The chain of one stroke: a line is one span of four points, each further
// segment adds three (its start is the end before), a segment too short to
// draw adds none.
TEST(CoreObjects, ChainsOfBezierPointsJoinedOnce) {
  zor2d::begin_core_conversion(nullptr);
  zor2d::CoreConvBeginPath();
  zor2d::CoreConvDropLast();
  zor2d::CoreConvLine(0, 0, 10, 0);
  EXPECT_EQ(zor2d::CoreConvCount(), 4);
  zor2d::CoreConvDropLast();
  zor2d::CoreConvLine(10, 0, 10, 0);
  EXPECT_EQ(zor2d::CoreConvCount(), 4);
  zor2d::CoreConvDropLast();
  zor2d::CoreConvArc(10, 0, 5, 5, 0, 0);  // half circle: six spans of 30 degrees
  EXPECT_EQ(zor2d::CoreConvCount(), 4 + 18);
  zor2d::CoreConvBeginPath();
  EXPECT_EQ(zor2d::CoreConvCount(), 0);
  zor2d::end_core_conversion();
}

// Each stroke of a text becomes one curve twin of the text, lying in the
// detail's plane (here 5 above the XY plane).
TEST(CoreObjects, TextStrokesBecomeCurveTwinsInThePlane) {
  zor2d::SetTextStrokeRenderer(Tick);
  set_plane_frame(0, 0, 1, 1, 0, 0, 0, 0, 5);
  Obj3D* plane = Obj3D_CreatePlane();
  const double origin[3] = {0, 0, 5}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  Obj3D_SetPlaneFrame(plane, origin, x, y);
  Obj3D_Commit(plane);
  char s[] = "AB";
  Text2D t = stroke_test::StraightText(s);
  zor2d::ConvertTextToCore(&t, plane);
  EXPECT_EQ(zor2d::GetPrimitiveOutput(), zor2d::kPrimNone);
  std::vector<Obj3D*> twins;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next)
    if (e->twin == &t) twins.push_back(e);
  ASSERT_EQ(twins.size(), 2u);
  for (Obj3D* e : twins) {
    EXPECT_EQ(e->type & kTypeBits, kTypeSpline);
    EXPECT_EQ(e->twin_plane, plane);
    int kind = 0, count = 0, colour = 0, level = 0, visible = 0;
    ASSERT_EQ(Obj3D_GetInfo(e, &kind, &count, &colour, &level, &visible), 1);
    EXPECT_EQ(count, 4 + 18);
    std::vector<double> p(3 * count);
    Obj3D_GetData(e, p.data());
    for (int i = 0; i < count; ++i) EXPECT_EQ(p[3 * i + 2], 5) << i;
    EXPECT_EQ(p[0], p[3 * (count - 1)]) << "the stroke comes back to its start";
  }
  zor2d::SetTextStrokeRenderer(nullptr);
  set_plane_frame(0, 0, 1, 1, 0, 0, 0, 0, 0);
}

}  // namespace
