// The wrap of planar curves onto a surface and the development back, and
// the planar offset, checked on planes and a rational cylinder, with
// OpenCASCADE's cylinder and offset curve as the independent reference.
#include <gtest/gtest.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <vector>

#include "eval_fixture.h"
#include "intersection_surfaces.h"
#include "occt_geometry.h"
#include "projection_fixture.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/surface_param.h"
#include "modelling/curve_develop.h"
#include "modelling/curve_wrap.h"
#include "modelling/offset_curves.h"

namespace {

using namespace zor::model;
using namespace zor::modelling;
using zor::model::test::ModelTest;

struct Record {
  double t;
  WrapPoint p;
};

// Every record of one curve's wrap, with its parameter.
std::vector<Record> wrap_all(const WrapInputs& in) {
  WrapWork w;
  w.grow(7);
  w.t[0] = 0;
  WrapRecord(w, 0, in);
  int i = 1;
  for (; w.t[i - 1] < in.t_max; ++i) WrapRecord(w, i, in);
  std::vector<Record> out;
  for (int k = 0; k < i; ++k) out.push_back({w.t[k], w.rec[k]});
  return out;
}

// Every developed point of a spline (all of them found).
std::vector<Point3d> develop_all(DevelopInputs in) {
  DevelopWork w;
  w.grow(7);
  w.t[0] = 0;
  EXPECT_EQ(DevelopPoint(w, 0, global_tolerance(), in), 1);
  int i = 1;
  for (; w.t[i - 1] < in.t_max; ++i) {
    w.grow(i + 7);
    EXPECT_EQ(DevelopPoint(w, i, global_tolerance(), in), 1);
  }
  return std::vector<Point3d>(w.out.begin(), w.out.begin() + i);
}

Point3d at(const CurveRecord* c, double t) {
  Point3d p;
  curve_eval(c, t, &p.x);
  return p;
}

double spans(const CurveRecord* c) { return (c->count - 1) / 3.0; }

WrapInputs inputs(Obj3D* surface, const CurveRecord* c, double x1, double y1, double ub, double vb) {
  WrapInputs in;
  in.surface = SurfaceOf(surface);
  in.u_max = in.surface->u_range, in.v_max = in.surface->v_range;
  in.spline = c, in.t_max = spans(c);
  in.x1 = x1, in.y1 = y1, in.ub = ub, in.vb = vb;
  return in;
}

// The rational cylinder of radius 10 about the z axis from z 0 to 20 (u
// around from the x axis, v up), and its foot of (0, 10, 5): u 0.25, v
// 0.25, where Su points along -x.
Obj3D* cylinder() { return intersection_test::make_surface(intersection_test::cylinder(10, 0, 20)); }

class CurvesOnSurfaceMaps : public ModelTest {};

// On a horizontal plane with unit-speed orthogonal parameters the drawing
// only moves: the base point onto the target, every length kept, and no
// mirror image whichever way v points; where u runs along the y axis the
// frame takes the limit of its rule (no turn along +y, half a turn along
// -y).
TEST_F(CurvesOnSurfaceMaps, WrapOnAPlaneKeepsTheDrawing) {
  const CurveRecord* c = test::spline_record({{3, 4, 0}, {5, 7, 0}, {8, 2, 0}, {10, 5, 0}});
  const struct {
    const char* name;
    Point3d (*place)(Point3d);  // the sheet's points moved
    double a, s;                // the frame expected
  } cases[] = {
      {"u +x, v +y", [](Point3d p) { return p; }, -M_PI / 2, -1},
      {"u +x, v -y", [](Point3d p) { return Point3d{p.x, -p.y, 0}; }, -M_PI / 2, 1},
      {"u +y, v +x", [](Point3d p) { return Point3d{p.y, p.x, 0}; }, 0, 1},
      {"u -y, v +x", [](Point3d p) { return Point3d{p.y, -p.x, 0}; }, M_PI, -1},
  };
  for (const auto& k : cases) {
    Obj3D* sheet = test::make_flat_sheet(20, 20, 20, 20);
    BezierGridPart& g = SurfaceOf(sheet)->h.bezier;
    for (int i = 0; i < g.n * g.m; ++i) g.points[i] = k.place(g.points[i]);
    const WrapFrame f = wrap_frame(SurfaceOf(sheet), 10, 10);
    EXPECT_NEAR(f.a, k.a, 1e-12) << k.name;
    EXPECT_EQ(f.s, k.s) << k.name;
    const Point3d target = k.place({10, 10, 0});
    const auto recs = wrap_all(inputs(sheet, c, 3, 4, 10, 10));
    ASSERT_GT(recs.size(), 3u);
    EXPECT_EQ(recs[0].p.u, 10);
    EXPECT_EQ(recs[0].p.v, 10);
    EXPECT_EQ(recs.back().t, 1);
    for (const Record& r : recs) {
      const Point3d d = at(c, r.t);
      EXPECT_NEAR(r.p.x, d.x - 3 + target.x, 0.05) << k.name << " t " << r.t;
      EXPECT_NEAR(r.p.y, d.y - 4 + target.y, 0.05) << k.name << " t " << r.t;
      EXPECT_NEAR(r.p.z, 0, 1e-12);
    }
  }
}

// A point straight along the turned Y axis lies on the iso-line v = vb at
// the arc length from the base; a walk out through u = u max gets a record
// with u = u max exactly, its parameter between its neighbours'.
TEST_F(CurvesOnSurfaceMaps, WrapAlongTheAxisAndOutOfTheDomain) {
  Obj3D* sheet = test::make_flat_sheet(20, 20, 20, 20);
  const CurveRecord* c = test::line_record({3, 4, 0}, {18, 4, 0});
  const auto recs = wrap_all(inputs(sheet, c, 3, 4, 10, 10));
  int on_edge = 0;
  for (size_t k = 0; k < recs.size(); ++k) {
    const Record& r = recs[k];
    EXPECT_NEAR(r.p.v, 10, 1e-9);
    const double x = at(c, r.t).x;
    if (r.p.u == 20) {
      ++on_edge;
      ASSERT_GT(k, 0u);
      ASSERT_LT(k + 1, recs.size());
      EXPECT_GT(r.t, recs[k - 1].t);
      EXPECT_LT(r.t, recs[k + 1].t);
    } else {
      EXPECT_NEAR(r.p.u, 10 + x - 3, 0.05) << r.t;
    }
  }
  EXPECT_EQ(on_edge, 1);
}

// Onto the cylinder: every wrapped point on OpenCASCADE's cylinder, the
// polyline of the records as long as the drawing; developed back, the
// points lie on the drawing again.
TEST_F(CurvesOnSurfaceMaps, WrapOntoACylinderAndDevelopBack) {
  set_global_tolerance(0.01);
  Obj3D* cyl = cylinder();
  const SurfaceData* s = SurfaceOf(cyl);
  const double P1[3] = {0, 10, 5};
  double ub = 0, vb = 0;
  ASSERT_EQ(NearestSurfaceParam(s, P1, &ub, &vb, 1), 0);
  EXPECT_NEAR(ub, 0.25, 1e-5);
  EXPECT_NEAR(vb, 0.25, 1e-5);
  const CurveRecord* drawing = test::spline_record({{0, 0, 0}, {4, 3, 0}, {8, -3, 0}, {12, 2, 0}});
  const auto recs = wrap_all(inputs(cyl, drawing, 0, 0, ub, vb));

  Handle(Geom_CylindricalSurface) ref = new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10);
  double chord = 0;
  std::vector<Point3d> wrapped;
  for (const Record& r : recs) {
    GeomAPI_ProjectPointOnSurf on(gp_Pnt(r.p.x, r.p.y, r.p.z), ref);
    ASSERT_GT(on.NbPoints(), 0);
    EXPECT_LT(on.LowerDistance(), 0.01);
    if (!wrapped.empty()) chord += std::hypot(r.p.x - wrapped.back().x, r.p.y - wrapped.back().y, r.p.z - wrapped.back().z);
    wrapped.push_back({r.p.x, r.p.y, r.p.z});
  }
  GeomAdaptor_Curve drawn(test::occt_curve(drawing));
  EXPECT_NEAR(chord, GCPnts_AbscissaPoint::Length(drawn), 0.01);
  EXPECT_NEAR(wrapped.front().x, 0, 1e-3) << "the base onto the foot of the target";
  EXPECT_NEAR(wrapped.front().y, 10, 1e-3);
  EXPECT_GT(wrapped.back().x, 0) << "the drawing's +x runs along the XY image of Su turned onto +Y";

  Obj3D* back = Obj3D_PolylineToSpline(Obj3D_PolylineFromPoints(&wrapped[0].x, static_cast<int>(wrapped.size())));
  DevelopInputs in;
  in.surface = s, in.spline = CurveOf(back), in.U = 1, in.V = 1, in.t_max = spans(CurveOf(back));
  in.ub = ub, in.vb = vb;
  const std::vector<Point3d> developed = develop_all(in);
  ASSERT_GT(developed.size(), 3u);
  for (const Point3d& p : developed) {
    double nearest = 1e300;
    for (int k = 0; k <= 4000; ++k) {
      const Point3d d = at(drawing, k / 4000.0);
      nearest = std::min(nearest, std::hypot(p.x - d.x, p.y - d.y, p.z - d.z));
    }
    EXPECT_LT(nearest, 0.03) << p.x << " " << p.y;
  }
}

// A curve along the base u line develops onto the developed Y axis with
// its length, one along the section across it onto the X axis; the origin
// lands on the placement point.
TEST_F(CurvesOnSurfaceMaps, DevelopmentAlongTheTwoDirections) {
  set_global_tolerance(0.01);
  Obj3D* cyl = cylinder();
  const double k = 10 * 0.5522847498;
  const struct {
    std::vector<Point3d> curve;
    double x, y;  // the developed end
  } cases[] = {
      // A quarter of the circle z 5 from the base, along the u direction ...
      {{{0, 10, 5}, {-k, 10, 5}, {-10, k, 5}, {-10, 0, 5}}, 100 - 10 * M_PI / 2, 0},
      // ... and the line straight up the cylinder from the base.
      {{{0, 10, 5}, {0, 10, 8}, {0, 10, 11}, {0, 10, 15}}, 100, 10},
  };
  for (const auto& c : cases) {
    DevelopInputs in;
    in.surface = SurfaceOf(cyl), in.spline = test::spline_record(c.curve), in.U = 1, in.V = 1;
    in.t_max = 1, in.ub = 0.25, in.vb = 0.25, in.xp = 100, in.yp = 0, in.zp = -1;
    const std::vector<Point3d> p = develop_all(in);
    EXPECT_NEAR(p.front().x, 100, 1e-3);
    EXPECT_NEAR(p.front().y, 0, 1e-3);
    EXPECT_NEAR(p.back().x, c.x, 0.01);
    EXPECT_NEAR(p.back().y, c.y, 0.01);
    for (const Point3d& q : p) {
      EXPECT_EQ(q.z, -1);
      if (c.y == 0) {
        EXPECT_NEAR(q.y, 0, 0.01);
      } else {
        EXPECT_NEAR(q.x, 100, 0.01);
      }
    }
  }
}

// The planar offset of a smooth curve lies on OpenCASCADE's offset curve.
TEST_F(CurvesOnSurfaceMaps, PlanarOffsetMatchesTheOffsetCurve) {
  const CurveRecord* c = test::spline_record({{0, 0, 0}, {10, 8, 0}, {20, -8, 0}, {30, 2, 0}});
  Handle(Geom_OffsetCurve) reference = new Geom_OffsetCurve(test::occt_curve(c), -2.5, gp_Dir(0, 0, 1));
  for (double side : {1.0, -1.0}) {
    std::vector<Point3d> points;
    ASSERT_TRUE(planar_offset_points(c, 2.5 * side, {0, 0, 1}, side, &points));
    ASSERT_GT(points.size(), 10u);
    for (const Point3d& p : points) {
      GeomAPI_ProjectPointOnCurve on(gp_Pnt(p.x, p.y, p.z), reference);
      ASSERT_GT(on.NbPoints(), 0);
      EXPECT_LT(on.LowerDistance(), 1e-6);
    }
  }
}

}  // namespace
