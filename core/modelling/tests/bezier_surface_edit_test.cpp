// Bezier-patch surfaces extended across a side and converted to NURBS.
#include "modelling/bezier_surface_edit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "command_fixture.h"
#include "kernel/bsplsurf.h"
#include "model/entity_ops.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/views.h"
#include "modelling/panel_handlers.h"
#include "modelling/surface_isolines.h"

namespace {

using namespace zor::model;

// A Bezier-patch surface entity of R x C points, point (i, j) at
// (x0 + i, y0 + j, z(i, j)), pending.
template <typename Z>
Obj3D* grid_surface(int R, int C, double x0, double y0, Z z) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  auto* p = static_cast<Point3d*>(model_malloc(sizeof(Point3d) * R * C));
  for (int i = 0; i < R; ++i)
    for (int j = 0; j < C; ++j) p[i * C + j] = {x0 + i, y0 + j, z(i, j)};
  s->kind = kSurfBezierGrid;
  s->u_range = (R - 1) / 3.0;
  s->v_range = (C - 1) / 3.0;
  s->h.bezier = {R, C, p};
  return e;
}
Obj3D* flat(int R, int C, double x0 = 0, double y0 = 0) {
  return grid_surface(R, C, x0, y0, [](int, int) { return 0.0; });
}

class BezierSurfaceEdit : public modelling_test::CommandTest {
 protected:
  static void edit_length(const char* value) {
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, value}}, 1});
  }
};

// A flat one-patch grid extended by 3 on each side: the new lines lie 1, 2
// and 3 beyond the old edge.
TEST_F(BezierSurfaceEdit, ExtendGridSides) {
  struct Case {
    int side, R, C;
    int i, j;    // a new grid point beyond the edge
    Point3d at;  // where it lies
  } cases[] = {
      {0, 4, 7, 2, 2, {2, -1, 0}},
      {1, 7, 4, 0, 3, {-3, 3, 0}},
      {2, 4, 7, 1, 6, {1, 6, 0}},
      {3, 7, 4, 5, 2, {5, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    Obj3D* old = flat(4, 4);
    SurfaceData* a = SurfaceOf(old);
    Obj3D* grown = flat(c.R, c.C, -100, -100);
    SurfaceData* b = SurfaceOf(grown);
    ASSERT_EQ(ExtendGridSide(a, b, c.side, 3.0), 1);
    const Point3d p = b->h.bezier.points[c.i * c.C + c.j];
    EXPECT_NEAR(p.x, c.at.x, 1e-9);
    EXPECT_NEAR(p.y, c.at.y, 1e-9);
    EXPECT_NEAR(p.z, c.at.z, 1e-9);
    Obj3D_Delete(old);
    Obj3D_Delete(grown);
  }
  Obj3D* s = flat(4, 4);
  EXPECT_EQ(ExtendGridSide(SurfaceOf(s), SurfaceOf(s), 4, 1.0), 0) << "a side outside 0..3";
  EXPECT_EQ(ExtendGridSide(SurfaceOf(s), SurfaceOf(s), 3, 0.0), 0) << "no length";
  Obj3D_Delete(s);
}

// Operation 8 over a 4 x 4 surface: side 3 chosen after three refusals,
// length 5: a 7 x 4 surface continuing every column smoothly; a length of
// 0 shows error 312 and makes nothing.
TEST_F(BezierSurfaceEdit, ExtendSurfaceCommand) {
  Obj3D* S = grid_surface(4, 4, 50, 50, [](int i, int j) { return 0.5 * i * i + 0.1 * j; });
  ASSERT_EQ(BuildSurfaceIsoLines(S), 1);
  Obj3D_Commit(S);
  zor_display_entity(S);
  click(50, 51), input(1);  // the surface, confirmed
  input(0), input(0), input(0), input(1);
  edit_length("5");
  EXPECT_EQ(M3D_ModCrv(8), 1);
  Obj3D* N = model_list().tail;
  ASSERT_NE(N, S);
  const SurfaceData* s = SurfaceOf(N);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->h.bezier.n, 7);
  EXPECT_EQ(s->h.bezier.m, 4);
  EXPECT_EQ(s->u_range, 2);
  EXPECT_EQ(Undo_Current(), 1);
  // The old patch is the new surface's first, and the tangent runs on
  // across the old edge.
  double P[3], Q[3], Su[3], Tu[3], Sv[3];
  GeomQuery(SurfaceOf(S), 0.5, 0.4, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  GeomQuery(s, 0.5, 0.4, Q, nullptr, nullptr, nullptr, nullptr, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(P[k], Q[k], 1e-9);
  GeomQuery(SurfaceOf(S), 1.0, 0.4, P, Su, Sv, nullptr, nullptr, nullptr);
  GeomQuery(s, 1.0 + 1e-9, 0.4, Q, Tu, Sv, nullptr, nullptr, nullptr);
  const double ls = std::sqrt(Su[0] * Su[0] + Su[1] * Su[1] + Su[2] * Su[2]);
  const double lt = std::sqrt(Tu[0] * Tu[0] + Tu[1] * Tu[1] + Tu[2] * Tu[2]);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Su[k] / ls, Tu[k] / lt, 1e-6);

  zor::model::clear_errors();
  click(50, 51), input(1);
  input(1);
  edit_length("0");
  EXPECT_EQ(M3D_ModCrv(8), 0);
  EXPECT_EQ(zor::model::last_error(), 312);
  EXPECT_EQ(Undo_Current(), 1);
}

// A 7 x 4 grid as NURBS: the knots of its patches, the same points, and a
// curve on it carried onto the unit square.
TEST_F(BezierSurfaceEdit, BezierToNurbs) {
  Obj3D* E = grid_surface(7, 4, 0, 0, [](int i, int j) { return std::sin(i) + 0.3 * j * j; });
  Obj3D* trim = Obj3D_PolylineFromPoints(std::vector<double>{1.5, 0.5, 0, 0.2, 0.7, 0, 1.5, 0.5, 0}.data(), 3);
  ASSERT_EQ(Obj3D_AttachToSurface(trim, E), 1);
  Obj3D_Unlink(trim);
  Obj3D* N = giBezierToNurbsSurface(E);
  ASSERT_NE(N, nullptr);
  const SurfaceData* s = SurfaceOf(N);
  ASSERT_EQ(s->kind, kSurfSpline);
  EXPECT_TRUE(N->type & kTypeTrimmed);
  const double *ku, *kv;
  int p, q, nu, nv;
  BsplSurfaceGetInfo(s->h.spline.surface, &ku, &p, &nu, &kv, &q, &nv);
  EXPECT_EQ(std::vector<double>(ku, ku + nu + p + 1), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(std::vector<double>(kv, kv + nv + q + 1), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  for (double u : {0.0, 0.3, 1.0, 1.7, 2.0})
    for (double v : {0.0, 0.45, 1.0}) {
      double P[3], Q[3];
      GeomQuery(SurfaceOf(E), u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      GeomQuery(s, u / 2, v, Q, nullptr, nullptr, nullptr, nullptr, nullptr);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(P[k], Q[k], 1e-9) << u << " " << v;
    }
  ASSERT_NE(s->curves, nullptr);
  const CurveRecord* c = CurveOf(s->curves->entity);
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c->points[0].x, 0.75);
  EXPECT_DOUBLE_EQ(c->points[0].y, 0.5);
  EXPECT_EQ(CurveOf(SurfaceOf(E)->curves->entity)->points[0].x, 1.5) << "the input stays";
  EXPECT_EQ(giBezierToNurbsSurface(nullptr), nullptr);
  Obj3D_Delete(N);
  Obj3D_Delete(E);
}

}  // namespace
