// The profile surfaces against OpenCASCADE: the sweep and the curve-net
// sweep of a profile along a path in the work plane against the pipe with
// a constant binormal (z), the blend's relative arc lengths against the
// curve lengths, and the translated surface against the sum of the curves.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cstdio>

#include "../../model/tests/model_fixture.h"
#include "model/surface_eval.h"
#include "modelling/geomobj/entity_bridge.h"
#include "modelling/geomobj/surface_objects.h"
#include "modelling/profile_surfaces.h"
#include "occt_geometry.h"

namespace zor::modelling {
namespace {

using geomobj::PointObj;
using model::test::occt_curve;
using model::test::occt_surface;

Obj3D* spline(std::vector<PointObj> pts) {
  return geomobj::PointNetToEntity(static_cast<int>(pts.size()), pts.data(), kTypeSpline, 0);
}

// A quarter circle of radius 100 about (0, 100, 0) from the origin, then a
// straight run along +y: two spans, model size about 100.
const double kArm = 100 * 0.5522847498;
const std::vector<PointObj> kPath = {{0, 0, 0},     {kArm, 0, 0},    {100, 100 - kArm, 0}, {100, 100, 0},
                                     {100, 110, 0}, {100, 120, 0},   {100, 130, 0}};
// A profile across the path's start, rising out of the work plane.
const std::vector<PointObj> kProfile = {{0, -4, 0}, {0, -1, 3}, {0, 1, 3}, {0, 4, 0}};

Handle(Geom_Surface) occt_pipe(Obj3D* profile, Obj3D* path) {
  const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(occt_curve(CurveOf(path))));
  const TopoDS_Wire section = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(occt_curve(CurveOf(profile))));
  BRepOffsetAPI_MakePipeShell pipe(spine);
  pipe.SetMode(gp_Dir(0, 0, 1));
  pipe.Add(section);
  pipe.Build();
  EXPECT_TRUE(pipe.IsDone());
  TopExp_Explorer faces(pipe.Shape(), TopAbs_FACE);
  return faces.More() ? BRep_Tool::Surface(TopoDS::Face(faces.Current())) : Handle(Geom_Surface)();
}

// The sweeps interpolate the turning of the profile by cubic patches over
// a quarter of each path span: along a quarter circle of radius 100 with a
// profile reaching 4 from the path that leaves up to 4e-4 (the turning's
// fourth derivative over 22.5 degrees per patch).
constexpr double kSweepTolerance = 5e-4;

// The largest distance of 20 x 20 samples of the surface from the pipe.
double deviation(const SurfaceData* s, const Handle(Geom_Surface)& pipe) {
  double worst = 0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      double P[3];
      GeomQuery(s, s->u_range * i / 19.0, s->v_range * j / 19.0, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      GeomAPI_ProjectPointOnSurf proj(gp_Pnt(P[0], P[1], P[2]), pipe);
      worst = std::max(worst, proj.NbPoints() ? proj.LowerDistance() : 1e9);
    }
  return worst;
}

class ProfileSurfacesOcct : public model::test::ModelTest {};

TEST_F(ProfileSurfacesOcct, SweepFollowsThePipeWithAConstantBinormal) {
  Obj3D* profile = spline(kProfile);
  Obj3D* path = spline(kPath);
  const Handle(Geom_Surface) pipe = occt_pipe(profile, path);
  ASSERT_FALSE(pipe.IsNull());
  Obj3D* s = SweepSurface(profile, path);
  ASSERT_NE(s, nullptr);
  const double d = deviation(SurfaceOf(s), pipe);
  std::printf("sweep: largest distance from the pipe %.3g\n", d);
  EXPECT_LT(d, kSweepTolerance);
}

TEST_F(ProfileSurfacesOcct, CurveNetSweepFollowsThePipeWithAConstantBinormal) {
  Obj3D* profile = spline(kProfile);
  Obj3D* path = spline(kPath);
  const Handle(Geom_Surface) pipe = occt_pipe(profile, path);
  ASSERT_FALSE(pipe.IsNull());
  geomobj::CurveNetSurf net;
  const auto prof = geomobj::EntityToCurveObj(profile);
  const auto route = geomobj::EntityToCurveObj(path);
  net.SetData({prof.get()}, {route.get()});
  geomobj::PatchNetSurf patches;
  patches.Assign(net);
  Obj3D* s = geomobj::PointNetToEntity(patches.UCount(), patches.Points().data(), kTypeSurface, patches.VCount());
  const double d = deviation(SurfaceOf(s), pipe);
  std::printf("curve-net sweep: largest distance from the pipe %.3g\n", d);
  EXPECT_LT(d, kSweepTolerance);
}

TEST_F(ProfileSurfacesOcct, BlendWeightsAreRelativeArcLengths) {
  Obj3D* guide = spline({{0, 0, 0}, {20, 10, 2}, {40, 0, 4}, {60, 10, 6}, {80, 20, 4}, {90, 40, 2}, {100, 50, 0}});
  const std::vector<double> s = relative_lengths(CurveOf(guide));
  ASSERT_EQ(s.size(), 7u);
  const Handle(Geom_BSplineCurve) c = occt_curve(CurveOf(guide));
  GeomAdaptor_Curve a(c);
  const double total = GCPnts_AbscissaPoint::Length(a);
  for (int j = 0; j < 7; ++j) {
    const double want = j == 0 ? 0 : GCPnts_AbscissaPoint::Length(a, 0, j / 3.0) / total;
    EXPECT_NEAR(s[j], want, 1e-5 * std::max(want, 1e-3)) << j;
  }
}

TEST_F(ProfileSurfacesOcct, TranslatedSurfaceIsTheSumOfTheCurves) {
  Obj3D* profile = spline(kProfile);
  Obj3D* path = spline(kPath);
  Obj3D* s = TranslatedProfileSurface(profile, path);
  ASSERT_NE(s, nullptr);
  const Handle(Geom_BSplineSurface) surface = occt_surface(SurfaceOf(s));
  const Handle(Geom_BSplineCurve) u = occt_curve(CurveOf(profile));
  const Handle(Geom_BSplineCurve) v = occt_curve(CurveOf(path));
  const gp_Pnt v0 = v->Value(0);
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      const double a = i / 10.0, b = 2 * j / 10.0;
      const gp_Pnt p = surface->Value(a, b);
      const gp_XYZ want = u->Value(a).XYZ() + v->Value(b).XYZ() - v0.XYZ();
      EXPECT_LT(p.XYZ().Subtracted(want).Modulus(), 1e-9);
    }
}

}  // namespace
}  // namespace zor::modelling
