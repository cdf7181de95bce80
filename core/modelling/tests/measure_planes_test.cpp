// Volume under a surface, the point table's text, the work planes' frames,
// names and angles, and the shell face sides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "../../model/tests/projection_fixture.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/transform_list.h"
#include "model/vec3.h"
#include "modelling/common_edges.h"
#include "modelling/point_table_measure.h"
#include "modelling/shell_face_sides.h"
#include "modelling/volume_to_plane.h"
#include "modelling/work_planes.h"

namespace {

using namespace zor::model;
using zor::modelling::MeasureVolumeGrid;
using zor::modelling::VolumeGrid;
using zor::modelling::VolumeResult;

// Measures the volume between a surface and a level, tabulates the deviations of points, builds,
// names and deletes work planes, and finds the sides, boundaries and common edges of surfaces.
// Where a command asks for clicks, answers or dialogs, the test queues them before the call,
// because the command takes them while it runs. Many expected figures come from flat sheets of 10
// by 10 whose parameters run from 0 to 1, so that a parameter is a tenth of its coordinate.
class MeasurePlanes : public modelling_test::CommandTest {};

// Sets only the upper ends of u and v, from the surface's own ranges; the lower ends, the level
// and the side keep the defaults of VolumeGrid until a test changes them.
VolumeGrid grid_over(Obj3D* e, double step) {
  VolumeGrid g;
  g.surface = SurfaceOf(e);
  g.u1 = g.surface->u_range;
  g.v1 = g.surface->v_range;
  g.step = step;
  return g;
}

TEST_F(MeasurePlanes, VolumeOfAFlatRoofAndOfAParaboloid) {
  VolumeResult r;
  ASSERT_TRUE(MeasureVolumeGrid(grid_over(test::make_flat_sheet(1, 1, 10, 10, 1), 0.02), &r));
  // 1 / 0.02 = 50 steps each way, so 50 * 50 cells.
  EXPECT_EQ(r.cells, 2500);
  EXPECT_NEAR(r.area, 100, 1e-9);
  EXPECT_NEAR(r.volume, 100, 1e-9);
  EXPECT_NEAR(r.centre[0], 5, 1e-9);
  EXPECT_NEAR(r.centre[2], 0.5, 1e-9);
  ASSERT_TRUE(MeasureVolumeGrid(grid_over(test::make_bezier_sheet(1, 1, 1, 1, [](double x, double y) { return x * x + y * y; }), 0.02), &r));
  // The exact volume is the integral of x * x + y * y over the unit square, 1/3 + 1/3; the wider
  // tolerance leaves room for the sum over cells of 0.02.
  EXPECT_NEAR(r.volume, 2.0 / 3.0, 1e-4);
  // Below the level nothing counts on the upper side; the lower side
  // counts the roof's distance from the level.
  VolumeGrid g = grid_over(test::make_flat_sheet(1, 1, 10, 10, 1), 0.1);
  g.level = 3;
  ASSERT_TRUE(MeasureVolumeGrid(g, &r));
  EXPECT_NEAR(r.volume, 0, 1e-12);
  g.side = -1;
  ASSERT_TRUE(MeasureVolumeGrid(g, &r));
  // The roof at z 1 lies 2 below the level over an area of 100, which gives 200; the centre is
  // halfway between 1 and 3.
  EXPECT_NEAR(r.volume, 200, 1e-9);
  EXPECT_NEAR(r.centre[2], 2, 1e-9);
}

TEST(UVInsideBoundary, InsideOutsideVertexAndEdge) {
  // The first corner is not repeated at the end: the edge from (1, 0) back to (0, 0) is implied,
  // and the case (0.5, 0) lies on it. Points on an edge or a corner count as inside.
  const double U[] = {0, 0, 1, 1}, V[] = {0, 1, 1, 0};
  const struct {
    double u, v;
    int inside;
  } cases[] = {{0.5, 0.5, 1}, {1.5, 0.5, 0}, {-0.1, 0.2, 0}, {0, 0, 1}, {0.5, 0, 1}, {1, 0.3, 1}};
  for (const auto& c : cases) EXPECT_EQ(UVInsideBoundary(c.u, c.v, U, V, 4), c.inside) << c.u << " " << c.v;
}

TEST_F(MeasurePlanes, PointTableLinesAndStatistics) {
  Obj3D* e = test::make_flat_sheet(1, 1, 10, 10, 0);
  // Three points as x, y, z. U and V are a tenth of x and y, so each foot has its point's x and y,
  // and the deviation from the sheet at z 0 is z itself: 0.5, -0.25 and 0.125, with a mean of
  // 0.375 / 3 = 0.125.
  const double A[] = {1, 1, 0.5, 2, 3, -0.25, 4, 4, 0.125};
  double U[3] = {0.1, 0.2, 0.4}, V[3] = {0.1, 0.3, 0.4};
  const std::string text = zor::modelling::PointTableText(SurfaceOf(e), 3, A, U, V);
  const std::string header = text.substr(0, text.find('\n'));
  EXPECT_EQ(header.size(), 61u);
  char line[128];
  // The second point's row: rows count from 1, and the last column is the signed deviation, here
  // equal to z.
  std::snprintf(line, sizeof line, "%4d %-14.5lg %-14.5lg %-14.5lg %-14.5lg\n", 2, 2.0, 3.0, -0.25, -0.25);
  EXPECT_NE(text.find(line), std::string::npos) << text;
  const auto st = zor::modelling::DeviationStatistics(SurfaceOf(e), 3, A, U, V);
  EXPECT_EQ(st.n, 3);
  EXPECT_NEAR(st.minimum, -0.25, 1e-9) << "the true smallest, not 0";
  EXPECT_NEAR(st.maximum, 0.5, 1e-9);
  EXPECT_NEAR(st.mean, 0.125, 1e-9);
}

TEST_F(MeasurePlanes, FramesNamesAndAngles) {
  double X[3], Y[3];
  const double n[3] = {0, 0, 1};
  ASSERT_EQ(PlaneFrameFromNormal(n, X, Y), 1);
  // For the normal +Z, X comes out along the world y axis and Y along the world x axis.
  EXPECT_NEAR(X[1], 1, 1e-12);
  EXPECT_NEAR(Y[0], 1, 1e-12);
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(PlaneFrameFromNormal(zero, X, Y), 0);

  Obj3D* xy = Obj3D_CreatePlane();
  std::strcpy(PlaneOf(xy)->name, "XY");
  Obj3D_Commit(xy);
  char name[256];
  OffsetPlaneName("XY", 10, name);
  EXPECT_STREQ(name, "XY (+10)");
  Obj3D* taken = Obj3D_CreatePlane();
  std::strcpy(PlaneOf(taken)->name, "XY (+10)");
  Obj3D_Commit(taken);
  OffsetPlaneName("XY", 10, name);
  EXPECT_STREQ(name, "XY (+10) (1)");
  // A name that fills the field keeps room for the number that sets it
  // apart.
  const std::string long_name(250, 'A');
  // 250 letters and the six characters of " (+10)" make 256, one more than a field of 256 holds
  // beside its terminating zero, so the name has to be cut.
  OffsetPlaneName(long_name.c_str(), 10, name);
  Obj3D* long_taken = Obj3D_CreatePlane();
  std::strcpy(PlaneOf(long_taken)->name, name);
  Obj3D_Commit(long_taken);
  char other[256];
  OffsetPlaneName(long_name.c_str(), 10, other);
  EXPECT_STRNE(other, name);
  EXPECT_EQ(std::string(other).substr(std::strlen(other) - 4), " (1)");
  EXPECT_EQ(std::strlen(other), 255u);

  // A line lying in XY: the plane through it at 30 degrees; a line rising
  // at 40 degrees is steeper than 30: nothing.
  double m[3];
  const double in_plane[3] = {1, 1, 0}, steep[3] = {1, 0, std::tan(40 * M_PI / 180)};
  ASSERT_EQ(NormalAtAngle(in_plane, n, 30, m), 1);
  // The normal must be at right angles to the line; the line has no z component, so two products
  // are enough.
  EXPECT_NEAR(m[0] * in_plane[0] + m[1] * in_plane[1], 0, 1e-12);
  // Two planes meet at the angle of their normals; fabs gives the same angle for a normal that
  // points down.
  EXPECT_NEAR(std::acos(std::fabs(m[2])) * 180 / M_PI, 30, 1e-9) << "the planes meet at 30 degrees";
  EXPECT_EQ(NormalAtAngle(steep, n, 30, m), 0);
  const double vertical[3] = {0, 0, 1};
  EXPECT_EQ(NormalAtAngle(vertical, n, 90, m), 1) << "no component of the line is needed";
}

TEST_F(MeasurePlanes, PlaneThroughThreePoints) {
  // The first click becomes the origin, the second gives the x direction and the third the side on
  // which y lies.
  click(0, 0), click(10, 0), click(0, 5), input(1);
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, "Base"}}, 1});
  ASSERT_EQ(PlaneThroughThreePoints(), 1);
  const auto planes = of_type(model_list(), kTypePlane);
  ASSERT_EQ(planes.size(), 1u);
  double o[3], x[3], y[3];
  Obj3D_GetPlaneFrame(planes[0], o, x, y);
  EXPECT_EQ(o[0], 0);
  EXPECT_NEAR(x[0], 1, 1e-12);
  EXPECT_NEAR(y[1], 1, 1e-12);
  EXPECT_STREQ(PlaneOf(planes[0])->name, "Base");
  EXPECT_EQ(of_type(pending_list(), kTypePolyline).size(), 0u) << "the axes marker is gone";
}

TEST_F(MeasurePlanes, PlaneWithoutTwinsIsDeletedWithoutAQuestion) {
  Obj3D* plane = Obj3D_CreatePlane();
  std::strcpy(PlaneOf(plane)->name, "Gone");
  Obj3D_Commit(plane);
  plat::ui::FieldValue row;
  row.id = 3200;
  row.kind = plat::ui::FieldValue::Kind::Select;
  row.number = 1;
  // Only the list dialog is queued, with no answer ready for a confirming question.
  plat::ui::push_dialog({"GETLIST", {row}, 1});
  EXPECT_EQ(DeletePlaneByName(), 1);
  EXPECT_TRUE(of_type(model_list(), kTypePlane).empty());
}

TEST_F(MeasurePlanes, AxesMarkerOfItsSize) {
  const double o[3] = {1, 2, 3}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  EntListNode* marker = BuildPlaneAxesMarker(o, x, y, 10);
  int n = 0;
  const CurveRecord* axes = nullptr;
  // The axes are told from the other entities of the marker by their nine points.
  for (EntListNode* m = marker; m; m = m->next, ++n)
    if (CurveOf(m->entity)->count == 9) axes = CurveOf(m->entity);
  EXPECT_EQ(n, 5);
  ASSERT_TRUE(axes);
  EXPECT_NEAR(axes->points[5].x, 11, 1e-12) << "the x axis ends at the size";
  EXPECT_NEAR(axes->points[0].y, 12, 1e-12) << "the y axis too";
  EntList_Free(&marker);
}

// Two flat faces side by side over [0, 10] and [10, 20] (or apart), normals +Z.
Obj3D* two_faces(double gap, int flag0, int flag1) {
  Obj3D* a = test::make_flat_sheet(1, 1, 10, 10, 0);
  Obj3D* b = test::make_flat_sheet(1, 1, 10, 10, 0);
  // With gap 0 the second sheet starts at x 10 and shares that edge with the first; with gap 50 it
  // starts at x 60 and shares none.
  MoveEntity(b, 10 + gap, 0, 0);
  Obj3D_UpdateExtent(a);
  Obj3D_UpdateExtent(b);
  Obj3D* shell = test::make_shell({a, b});
  ShellOf(shell)->flags[0] = flag0;
  ShellOf(shell)->flags[1] = flag1;
  return shell;
}

TEST_F(MeasurePlanes, ShellSidesFollowTheConfirmedFace) {
  const struct {
    double gap;
    int flag0, flag1;
    std::vector<int> answers;
    int result, want0, want1;
  } cases[] = {
      {0, 0, 0, {1}, 1, 0, 0},          // consistent neighbour keeps its flag
      {0, 1, 0, {1}, 1, 0, 0},          // opposite neighbour toggles
      {0, 0, 0, {0, 1}, 1, 1, 1},       // the confirmed face turned, its neighbour with it
      {50, 1, 0, {1, 1}, 1, 1, 0},      // apart: two questions
      {50, 1, 0, {1, -1}, 0, 1, 0},     // a cancel keeps every flag
  };
  for (const auto& c : cases) {
    test::reset_model();
    Obj3D* shell = two_faces(c.gap, c.flag0, c.flag1);
    for (int a : c.answers) input(a);
    EXPECT_EQ(SetShellFaceSides(shell), c.result) << c.gap << " " << c.flag0;
    // In the second case flags 1, 0 end as 0, 0: face 1 keeps its flag and face 0 is toggled to
    // agree. Faces that lie apart may differ, so 1, 0 stays as it is there.
    EXPECT_EQ(ShellOf(shell)->flags[0], c.want0) << c.gap << " " << c.flag0;
    EXPECT_EQ(ShellOf(shell)->flags[1], c.want1) << c.gap << " " << c.flag0;
  }
}

TEST_F(MeasurePlanes, BoundaryStepsByTheTolerance) {
  set_global_tolerance(0.05);
  EntListNode* list = nullptr;
  ASSERT_EQ(SurfaceBoundaryPolylines(test::make_flat_sheet(1, 1, 10, 10, 0), &list), 1);
  ASSERT_TRUE(list);
  const CurveRecord* c = CurveOf(list->entity);
  // sqrt(0.6 * 0.05) is about 0.173 of u, so on a sheet 10 wide the first step ends near x 1.73.
  EXPECT_NEAR(c->points[1].x, 10 * std::sqrt(0.6 * 0.05), 1e-9) << "sqrt(6 t / 10) of u";
  EXPECT_EQ(c->points[0].x, c->points[c->count - 1].x) << "closed";
  EntList_Free(&list);

  Obj3D* a = test::make_flat_sheet(1, 1, 10, 10, 0);
  Obj3D* b = test::make_flat_sheet(1, 1, 10, 10, 0);
  MoveEntity(b, 10, 0, 0);
  EntListNode* pieces = nullptr;
  ASSERT_EQ(FindCommonEdges(a, b, &pieces), 1);
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->next, nullptr) << "one shared edge";
  const CurveRecord* p = CurveOf(pieces->entity);
  for (int k = 0; k < p->count; ++k) EXPECT_NEAR(p->points[k].x, 10, 1e-9);
  EntList_Free(&pieces);
}

}  // namespace
