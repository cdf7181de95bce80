// Ruled surfaces and surfaces of revolution from splines, sampled against
// OpenCASCADE's ruled surface and surface of revolution on the same poles.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomFill.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <cmath>
#include <vector>

#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/transform_list.h"
#include "modelling/nonuniform_scale.h"
#include "modelling/surface_isolines.h"
#include "modelling/surfaces_from_curves.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

// Builds ruled, revolved and net surfaces from splines, samples them on a 20 by 20 grid through
// at(), and measures how far the samples lie from a reference surface. The reference is built from
// unit_curve() on the same poles, so equal u along the curve means the same point on both sides.
// Distances at equal parameters check shape and parametrisation together, while projection onto
// the reference checks shape alone. The remaining tests cover refused input, the layout of Bezier
// nets and how surfaces are prepared for non-uniform scaling.
constexpr double kPi = 3.141592653589793;

class SurfacesFromCurves : public ModelTest {};

// The curve's knots scaled onto [0, 1], as the surfaces parametrise it.
Handle(Geom_BSplineCurve) unit_curve(const std::vector<Point3d>& points) {
  // The record only has to live until occt_curve has built its own curve from it, so it is freed
  // before the knots are touched.
  CurveRecord* r = record_of(points);
  Handle(Geom_BSplineCurve) c = occt_curve(r);
  free_curve_record(r);
  TColStd_Array1OfReal knots(1, c->NbKnots());
  c->Knots(knots);
  // Only the knot values are rescaled linearly; poles and multiplicities stay, so the shape does
  // not change. Knots 0, 1, 2 would become 0, 0.5, 1. The array is a copy, hence the SetKnots that
  // follows.
  BSplCLib::Reparametrize(0.0, 1.0, knots);
  c->SetKnots(knots);
  return c;
}

Point3d at(const SurfaceData* s, double u, double v) {
  Point3d p;
  // The position is written as three doubles starting at p.x, so Point3d must keep x, y and z next
  // to each other. The null arguments are results not asked for.
  GeomQuery(s, u, v, &p.x, nullptr, nullptr, nullptr, nullptr, nullptr);
  return p;
}

// Cubic splines need 3k + 1 poles: seven here make two spans, four make one. The poles either side
// of the joint (3, 0, 0) are both a step of (1, 0, 1) away, so the wave has no kink there.
const std::vector<Point3d> kWave = {{0, 0, 0}, {1, 0, 1}, {2, 0, -1}, {3, 0, 0}, {4, 0, 1}, {5, 0.5, 0}, {6, 0, 0}};
const std::vector<Point3d> kArch = {{0, 4, 0}, {2, 5, 2}, {4, 5, 2}, {6, 4, 0}};
// Its distance from the z axis runs from 1 to 2.5, so a turn about z never collapses a point onto
// the axis.
const std::vector<Point3d> kSlant = {{1, 0, 0}, {1.5, 0, 1}, {2, 0, 2}, {2.5, 0, 2.5}};

TEST_F(SurfacesFromCurves, RuledSamplesMatchOpenCascade) {
  struct Case {
    const char* name;
    std::vector<Point3d> a, b;
  } cases[] = {
      {"two spans against one", kWave, kArch},
      {"one span against one", kArch, kSlant},
      {"a straight edge", straight_points({0, -2, 0}, {6, -2, 3}, 2), kWave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* e = RuledSurface(make_spline(c.a), make_spline(c.b));
    ASSERT_NE(e, nullptr);
    const SurfaceData* s = SurfaceOf(e);
    EXPECT_EQ(s->kind, kSurfRuled);
    // The curves must come in the same order as for RuledSurface: v runs from the first to the
    // second, and swapping them would compare v with 1 - v.
    Handle(Geom_Surface) ref = GeomFill::Surface(unit_curve(c.a), unit_curve(c.b));
    double worst = 0, back = 0;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        const double u = i / 19.0, v = j / 19.0;
        const Point3d p = at(s, u, v);
        const gp_Pnt q = ref->Value(u, v);
        worst = std::max(worst, dist(p, Point3d{q.X(), q.Y(), q.Z()}));
        // A projection may find no foot. Such a sample is left out of the backward check, but the
        // distance at equal parameters still covers it.
        GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.x, p.y, p.z), ref);
        if (proj.NbPoints() > 0) back = std::max(back, proj.LowerDistance());
      }
    EXPECT_LT(worst, 1e-6);
    EXPECT_LT(back, 1e-6);
  }
}

TEST_F(SurfacesFromCurves, RuledLinesAcrossHaveTwoPointsAndSettingsStay) {
  // Any value other than 2 would do: it shows that the two points per ruling, enough for a
  // straight line, are not reached by leaving the global setting changed.
  param_set_int("Sys/Main/NV_Points", 32);
  Obj3D* e = RuledSurface(make_spline(kWave), make_spline(kArch));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(SurfaceOf(e)->pts_per_uline, 2);
  int nv = 0;
  ASSERT_EQ(param_get_int("Sys/Main/NV_Points", &nv), 1);
  EXPECT_EQ(nv, 32);
  // The curves were taken over: only the surface is left of them.
  EXPECT_NE(SurfaceOf(e)->h.ruled.first, nullptr);
  EXPECT_NE(SurfaceOf(e)->h.ruled.second, nullptr);
}

TEST_F(SurfacesFromCurves, MissingCurveGivesNone) {
  EXPECT_EQ(RuledSurface(make_spline(kArch), nullptr), nullptr);
  // An axis is given as two points, start then end, and not as a point and a direction.
  const double axis[6] = {0, 0, 0, 0, 0, 1};
  EXPECT_EQ(RevolvedSurface(nullptr, axis, 1.0), nullptr);
  // Both axis points coincide, so their difference is the zero vector and there is no direction to
  // turn about.
  const double point_axis[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_EQ(RevolvedSurface(make_spline(kSlant), point_axis, 1.0), nullptr);
}

TEST_F(SurfacesFromCurves, RevolvedSamplesMatchOpenCascade) {
  struct Case {
    const char* name;
    std::vector<Point3d> profile;
    double axis[6];
    // The stored angle is cut to one full turn with its sign kept: 7.0 becomes 2 pi (about 6.283)
    // and -7.0 becomes -2 pi. The test compares it exactly, with no tolerance.
    double angle, stored;
  } cases[] = {
      {"quarter turn about z", kSlant, {0, 0, 0, 0, 0, 2}, kPi / 2, kPi / 2},
      {"beyond a full turn", kArch, {0, 0, -1, 1, 0, -1}, 7.0, 2 * kPi},
      {"beyond a full turn back", kArch, {0, 0, -1, 1, 0, -1}, -7.0, -2 * kPi},
      {"tilted axis", kWave, {0, -1, 0, 1, -1, 1}, 2.0, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* e = RevolvedSurface(make_spline(c.profile), c.axis, c.angle);
    ASSERT_NE(e, nullptr);
    const SurfaceData* s = SurfaceOf(e);
    EXPECT_EQ(s->kind, kSurfRevolution);
    EXPECT_EQ(s->h.revolution.angle, c.stored);
    // gp_Dir normalises the difference of the axis points, so the axis length has no effect: (0,
    // 0, 2) gives the direction (0, 0, 1).
    const gp_Dir dir(c.axis[3] - c.axis[0], c.axis[4] - c.axis[1], c.axis[5] - c.axis[2]);
    Handle(Geom_Surface) ref =
        new Geom_SurfaceOfRevolution(unit_curve(c.profile), gp_Ax1(gp_Pnt(c.axis[0], c.axis[1], c.axis[2]), dir));
    double worst = 0;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        // The two sides order their parameters differently: here u follows the profile and v is
        // the fraction of the turn, while OpenCASCADE takes the angle first and the profile
        // second. For the quarter turn v = 1 gives a = pi / 2.
        const double u = i / 19.0, v = j / 19.0, a = v * c.stored;
        const Point3d p = at(s, u, v);
        // A negative turn goes the other way round the same axis.
        const gp_Pnt q = ref->Value(a >= 0 ? a : a + 2 * kPi, u);
        worst = std::max(worst, dist(p, Point3d{q.X(), q.Y(), q.Z()}));
      }
    EXPECT_LT(worst, 1e-6);
  }
}

// Worst distance of 20 x 20 samples (u, v in [0, 1]) from the reference at
// (u, v mapped by vmap), and back from the samples onto the reference.
template <class Map>
void expect_on(const SurfaceData* s, const Handle(Geom_Surface) & ref, Map vmap, double back_limit = 1e-6) {
  // Only the backward limit can be relaxed by the caller; the distance at equal parameters is held
  // to 1e-6 for every reference.
  double worst = 0, back = 0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const double u = i / 19.0, v = j / 19.0;
      const Point3d p = at(s, u, v);
      const gp_Pnt q = ref->Value(u, vmap(v));
      worst = std::max(worst, dist(p, Point3d{q.X(), q.Y(), q.Z()}));
      GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.x, p.y, p.z), ref);
      if (proj.NbPoints() > 0) back = std::max(back, proj.LowerDistance());
    }
  EXPECT_LT(worst, 1e-6);
  EXPECT_LT(back, back_limit);
}

TEST_F(SurfacesFromCurves, ExtrudedSamplesMatchOpenCascade) {
  // The extrusion is the ruled surface between a curve and its moved copy.
  const double shifts[][3] = {{0, 0, 10}, {3, -4, 12}};
  for (const auto& d : shifts) {
    Obj3D* spline = make_spline(kWave);
    // The copy has to be made first, because RuledSurface takes over the curves it is given.
    Obj3D* copy = Obj3D_Copy(spline);
    MoveEntity(copy, d[0], d[1], d[2]);
    Obj3D* e = RuledSurface(spline, copy);
    ASSERT_NE(e, nullptr);
    // The reference measures v as a length along a unit direction, so v in [0, 1] is stretched by
    // the length of the shift: (3, -4, 12) gives 13.
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    Handle(Geom_Surface) ref = new Geom_SurfaceOfLinearExtrusion(unit_curve(kWave), gp_Dir(d[0], d[1], d[2]));
    expect_on(SurfaceOf(e), ref, [len](double v) { return v * len; });
  }
}

TEST_F(SurfacesFromCurves, OffsetSamplesMatchOpenCascade) {
  for (const double offset : {5.0, -2.5}) {
    SCOPED_TRACE(offset);
    Obj3D* e = RuledSurface(make_spline(kWave), make_spline(kArch));
    ASSERT_NE(e, nullptr);
    // The offset is set on the finished surface and takes effect when a point is evaluated. Its
    // sign counts: with the normal reversed, the samples for 5.0 would lie 10 away from the
    // reference.
    SurfaceOf(e)->offset = offset;
    Handle(Geom_Surface) ref = new Geom_OffsetSurface(GeomFill::Surface(unit_curve(kWave), unit_curve(kArch)), offset);
    // OpenCASCADE's projection onto an offset surface stops short of the
    // foot (its own iteration on the offset normal): the samples lie on the
    // reference to 1e-6, the way back is checked to 1e-2.
    expect_on(SurfaceOf(e), ref, [](double v) { return v; }, 1e-2);
  }
}

TEST_F(SurfacesFromCurves, NetSurfaceThroughTwoByTwoCurves) {
  EntListNode *xs = nullptr, *ys = nullptr;
  // The four curves meet in the corners (0, 0, 0), (3, 0, 0), (0, 3, 0) and (3, 3, 0); each list
  // holds one pair of opposite sides.
  EntList_Append(&xs, make_spline({{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0.5}, {3, 0, 0}}));
  EntList_Append(&ys, make_spline(straight_points({0, 0, 0}, {0, 3, 0})));
  // One curve in a list: no surface and no message.
  clear_errors();
  // A refused call leaves both lists usable: they get their second curves below and are passed
  // again.
  EXPECT_EQ(NetSurface(xs, ys), nullptr);
  EXPECT_EQ(error_count(), 0);
  EntList_Append(&xs, make_spline({{0, 3, 0}, {1, 3, 0.5}, {2, 3, 0.5}, {3, 3, 0}}));
  EntList_Append(&ys, make_spline(straight_points({3, 0, 0}, {3, 3, 0})));
  Obj3D* e = NetSurface(xs, ys);
  ASSERT_NE(e, nullptr);
  const SurfaceData* s = SurfaceOf(e);
  EXPECT_EQ(s->kind, kSurfBezierGrid);
  // Two curves each way bound a single patch, which has 4 x 4 poles and a parameter range of 1 in
  // both directions.
  EXPECT_EQ(s->h.bezier.n, 4);
  EXPECT_EQ(s->h.bezier.m, 4);
  EXPECT_EQ(s->u_range, 1.0);
  EXPECT_EQ(s->v_range, 1.0);
  EXPECT_LT(dist(at(s, 1, 1), Point3d{3, 3, 0}), 1e-9);
  EXPECT_NE(s->display, nullptr);
  // The lists remain the caller's after the surface is made.
  EntList_Free(&xs);
  EntList_Free(&ys);
}

TEST_F(SurfacesFromCurves, RevolvedAsBezierNetLiesOnTheSurfaceOfRevolution) {
  struct Case {
    const char* name;
    std::vector<Point3d> profile;
    double axis[6];
    double angle;
  } cases[] = {
      {"quarter turn about z", kSlant, {0, 0, 0, 0, 0, 2}, kPi / 2},
      {"tilted axis", kWave, {0, -1, 0, 1, -1, 1}, 2.0},
      {"axis along -z, full turn back", kArch, {0, 0, 5, 0, 0, -1}, -2 * kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* e = RevolvedSurface(make_spline(c.profile), c.axis, c.angle);
    ASSERT_NE(e, nullptr);
    Obj3D* net = RevolvedToBezierNet(e);
    ASSERT_NE(net, nullptr);
    const SurfaceData* n = SurfaceOf(net);
    EXPECT_EQ(n->kind, kSurfBezierGrid);
    EXPECT_EQ(n->h.bezier.n, int(c.profile.size()));
    // The net counts its parameter in spans: seven poles give (7 - 1) / 3 = 2, four give 1.
    EXPECT_EQ(n->u_range, double((c.profile.size() - 1) / 3));
    // The given surface is left as it was.
    EXPECT_EQ(SurfaceOf(e)->kind, kSurfRevolution);
    const gp_Dir dir(c.axis[3] - c.axis[0], c.axis[4] - c.axis[1], c.axis[5] - c.axis[2]);
    Handle(Geom_Surface) ref =
        new Geom_SurfaceOfRevolution(unit_curve(c.profile), gp_Ax1(gp_Pnt(c.axis[0], c.axis[1], c.axis[2]), dir));
    double worst = 0;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        // The grid is stretched to the net's own range. Samples are compared by projection only,
        // since a cubic arc does not pass through the angles at an even rate.
        const Point3d p = at(n, n->u_range * i / 19.0, n->v_range * j / 19.0);
        GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.x, p.y, p.z), ref);
        // Here a sample without a foot on the reference fails the test instead of being passed
        // over.
        ASSERT_GT(proj.NbPoints(), 0);
        worst = std::max(worst, proj.LowerDistance());
      }
    // Cubic arcs of a twelfth of a turn stray from the circle by a few
    // millionths of its radius (here up to about 7).
    EXPECT_LT(worst, 5e-5);
    // The same corners.
    EXPECT_LT(dist(at(n, 0, 0), at(SurfaceOf(e), 0, 0)), 1e-9);
    EXPECT_LT(dist(at(n, n->u_range, n->v_range), at(SurfaceOf(e), 1, 1)), 1e-9);
  }
}

TEST_F(SurfacesFromCurves, NonUniformScalingKeepsConvertsOrRefuses) {
  const double axis[6] = {0, 0, 0, 0, 0, 1};
  Obj3D* ruled = RuledSurface(make_spline(kWave), make_spline(kArch));
  // A ruled surface stays ruled when its curves are scaled unevenly, so the same object comes
  // back.
  EXPECT_EQ(PrepareNonUniformScale(ruled), ruled);
  Obj3D* revolved = RevolvedSurface(make_spline(kSlant), axis, 1.0);
  // A colour set by hand shows that the attributes are carried over to the net.
  revolved->colour = 7;
  Obj3D* net = PrepareNonUniformScale(revolved);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(SurfaceOf(net)->kind, kSurfBezierGrid);
  EXPECT_EQ(net->colour, 7);
  // A shell of a ruled and a revolved face: the revolved one becomes a net.
  Obj3D* shell = make_shell({RuledSurface(make_spline(kWave), make_spline(kArch)),
                             RevolvedSurface(make_spline(kSlant), axis, 1.0)});
  // The shell itself is kept and its members are replaced in place, in their old order.
  EXPECT_EQ(PrepareNonUniformScale(shell), shell);
  EXPECT_EQ(SurfaceOf(ShellOf(shell)->members[0])->kind, kSurfRuled);
  EXPECT_EQ(SurfaceOf(ShellOf(shell)->members[1])->kind, kSurfBezierGrid);
  // A swept face cannot follow: the shell is deleted.
  Obj3D* swept = Obj3D_CreateSurface();
  // The kind alone is set on an otherwise blank surface, which is enough to bring about the
  // refusal.
  SurfaceOf(swept)->kind = kSurfSweep;
  Obj3D* refused = make_shell({RuledSurface(make_spline(kWave), make_spline(kArch)), swept});
  EXPECT_EQ(PrepareNonUniformScale(refused), nullptr);
  Obj3D* alone = Obj3D_CreateSurface();
  SurfaceOf(alone)->kind = kSurfPatchGrid;
  EXPECT_EQ(PrepareNonUniformScale(alone), nullptr);
}

}  // namespace
}  // namespace zor::model::test
