// Arcs and curve-surface crossings made by 3D scripts, checked against
// OpenCASCADE's circle through three points and curve-surface intersection.
#include <gtest/gtest.h>

#include <GC_MakeArcOfCircle.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/shell_state.h"
#include "model/entity_data.h"
#include "model/transform_list.h"
#include "platform/ui_driver.h"
#include "shell/command_thread.h"
#include "macro3d_fixture.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace {

using zor::macro3d::test::Macro3D;
using zor::macro3d::test::output;

std::vector<double> numbers(const std::string& printed) {
  std::istringstream in(printed);
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

TEST_F(Macro3D, Arc3DLiesOnTheCircleThroughItsPoints) {
  const gp_Pnt p1(10, 0, 0), p2(1, 9, 4), p3(-8, 2, 6);
  const Handle(Geom_TrimmedCurve) ref = GC_MakeArcOfCircle(p1, p2, p3).Value();
  const std::string printed = run(
      "CALL ARC3D(10.0, 0.0, 0.0, 1.0, 9.0, 4.0, -8.0, 2.0, 6.0, E@, S#)\n"
      "FOR I# = 0 TO 20\nCALL CURVE(E@, I# / 20.0, X, Y, Z)\nPRINT X; Y; Z\nNEXT I#\n");
  ASSERT_TRUE(output().errors.empty());
  const std::vector<double> v = numbers(printed);
  ASSERT_EQ(v.size(), 63u);
  const double radius = 10.5;  // about the circle's: a bound for the distances
  for (size_t i = 0; i < v.size(); i += 3) {
    const gp_Pnt p(v[i], v[i + 1], v[i + 2]);
    GeomAPI_ProjectPointOnCurve onto(p, ref->BasisCurve());
    ASSERT_GT(onto.NbPoints(), 0);
    EXPECT_LT(onto.LowerDistance(), 1e-5 * radius) << i / 3;
  }
  // It starts at the first point and ends at the third, passing the arc's
  // own middle (not the rest of the circle).
  EXPECT_LT(gp_Pnt(v[0], v[1], v[2]).Distance(p1), 1e-4);
  EXPECT_LT(gp_Pnt(v[60], v[61], v[62]).Distance(p3), 1e-4);
  const gp_Pnt middle = ref->Value(0.5 * (ref->FirstParameter() + ref->LastParameter()));
  EXPECT_LT(gp_Pnt(v[30], v[31], v[32]).Distance(middle), 0.5);
}

TEST_F(Macro3D, CurveSurfaceCrossingsMatchTheReference) {
  Obj3D* sheet = zor::model::test::make_bezier_sheet(
      3, 3, 30, 30, [](double x, double y) { return 4 * std::exp(-((x - 15) * (x - 15) + (y - 15) * (y - 15)) / 40); });
  extra_ = {{"B@", sheet}};
  ZorSetTolerance(1e-3);
  const std::string printed = run(
      "CALL CREATE_LINE(12.0, 8.0, 20.0, 16.0, 17.0, -10.0, C@, K#)\nDIM Q@[1]\n"
      "CALL CRVSRF_INTERSEX(C@, B@, Q@, N#)\nPRINT N#\n"
      "FOR I# = 0 TO N# - 1\nCALL PNT_COOR(Q@[I#], X, Y, Z)\nPRINT X; Y; Z\nNEXT I#\n");
  ASSERT_TRUE(output().errors.empty());
  const std::vector<double> v = numbers(printed);
  ASSERT_FALSE(v.empty());
  const int n = static_cast<int>(v[0]);
  const gp_Pnt a(12, 8, 20), b(16, 17, -10);
  Handle(Geom_Line) line = new Geom_Line(a, gp_Dir(gp_Vec(a, b)));
  GeomAPI_IntCS ref(line, zor::model::test::occt_surface(SurfaceOf(sheet)));
  ASSERT_TRUE(ref.IsDone());
  int inside = 0;
  for (int k = 1; k <= ref.NbPoints(); ++k) {
    const double w = gp_Vec(a, ref.Point(k)).Dot(gp_Vec(a, b)) / a.SquareDistance(b);
    if (w < 0 || w > 1) continue;
    ++inside;
    double best = 1e300;
    for (int i = 0; i < n; ++i) best = std::min(best, ref.Point(k).Distance(gp_Pnt(v[1 + 3 * i], v[2 + 3 * i], v[3 + 3 * i])));
    EXPECT_LT(best, 1e-3) << k;
  }
  EXPECT_EQ(n, inside) << printed;
  EXPECT_GE(n, 1);
}

// SHELL_SIDE over two faces side by side whose second is flagged the
// other way: the first question keeps the last face's side, the other
// face follows it.
TEST_F(Macro3D, ShellSideMakesTheFacesAgree) {
  // The arrow question waits for the person's input like a command does.
  zor::shell::init_command_locks();
  zor::shell::create_input_events();
  Obj3D* a = zor::model::test::make_flat_sheet(1, 1, 10, 10, 0);
  Obj3D* b = zor::model::test::make_flat_sheet(1, 1, 10, 10, 0);
  MoveEntity(b, 10, 0, 0);
  Obj3D* shell = zor::model::test::make_shell({a, b});
  ShellOf(shell)->flags[0] = 1;
  extra_ = {{"H@", shell}};
  plat::ui::InputAnswer yes;
  yes.status = 1;
  plat::ui::push_input(yes);
  EXPECT_EQ(run("CALL SHELL_SIDE(H@)\nPRINT 1\n"), "1");
  EXPECT_TRUE(output().errors.empty());
  EXPECT_EQ(ShellOf(shell)->flags[0], 0);
  EXPECT_EQ(ShellOf(shell)->flags[1], 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace
