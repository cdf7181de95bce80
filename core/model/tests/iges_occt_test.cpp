// The IGES writer's files as OpenCASCADE's IGES reader sees them: every
// entity transfers, and the curves and faces pass through the points
// written within 1e-6.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPC.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/iges_writer.h"
#include "model/spline_surface.h"
#include "model_fixture.h"

namespace zor::model::test {
namespace {

class IgesOcctTest : public ModelTest {
 protected:
  // The selection list and the written file go before the base fixture's own teardown.
  void TearDown() override {
    EntList_Free(&list_);
    if (!path_.empty()) std::filesystem::remove(path_);
    ModelTest::TearDown();
  }
  void select(std::vector<Obj3D*> entities) {
    // Prepending puts a node at the head, so going through the entities backwards keeps their
    // order. The tests rely on it: entity i is read back as shape i + 1.
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) EntList_Prepend(&list_, *it);
  }
  // Writes the selection, reads it back and transfers every root.
  bool read_back(IGESControl_Reader& reader) {
    // The process id keeps test processes that run at the same time from writing to the same file.
    path_ = std::filesystem::temp_directory_path() / ("zor_iges_" + std::to_string(::getpid()) + ".igs");
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f) return false;
    const int written = IgesWriteEntities(f, list_);
    // The file must be closed before it is read, so that buffered output has reached it.
    std::fclose(f);
    if (written != 1 || reader.ReadFile(path_.c_str()) != IFSelect_RetDone) return false;
    reader.TransferRoots();
    return true;
  }
  EntListNode* list_ = nullptr;
  std::filesystem::path path_;
};

double distance_to_edges(const TopoDS_Shape& shape, const gp_Pnt& p) {
  // This value is returned when the shape has no edges, and then fails the tolerance checks of the
  // callers.
  double best = 1e300;
  for (TopExp_Explorer x(shape, TopAbs_EDGE); x.More(); x.Next()) {
    BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
    Extrema_ExtPC ext(p, c);
    if (!ext.IsDone()) continue;
    for (int i = 1; i <= ext.NbExt(); ++i) best = std::min(best, std::sqrt(ext.SquareDistance(i)));
    // The extrema are feet of perpendiculars within the curve's range, and a point at or beyond an
    // end may have none. The distances to both ends are therefore taken as well.
    best = std::min({best, p.Distance(c.Value(c.FirstParameter())), p.Distance(c.Value(c.LastParameter()))});
  }
  return best;
}

double distance_to_faces(const TopoDS_Shape& shape, const gp_Pnt& p) {
  double best = 1e300;
  for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
    // The projection is onto the surface under the face, without regard to its trimming. A point
    // outside the boundary can still give 0, so trim boundaries are checked by distance_to_edges.
    GeomAPI_ProjectPointOnSurf proj(p, BRep_Tool::Surface(TopoDS::Face(x.Current())));
    if (proj.NbPoints() > 0) best = std::min(best, proj.LowerDistance());
  }
  return best;
}

TEST_F(IgesOcctTest, CurvesTransferThroughTheWrittenPoints) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 5, 0};
  // Seven points make two cubic spans, 1 + 3 * 2, once the type is changed to spline. Only points
  // 0, 3 and 6 lie on the curve.
  Obj3D* spline = make_polyline({{0, 0, 1}, {1, 2, 1}, {2, 2, 1}, {3, 0, 1}, {4, -2, 1}, {5, -2, 1}, {6, 0, 1}});
  spline->type = (spline->type & ~kTypeBits) | kTypeSpline;
  select({Obj3D_CreateLine(a, b), make_polyline({{0, 0, 0}, {1, 0, 0.5}, {1, 1, 0.25}}), spline});
  IGESControl_Reader reader;
  ASSERT_TRUE(read_back(reader));
  ASSERT_EQ(reader.NbShapes(), 3);
  const std::vector<std::vector<gp_Pnt>> through = {
      {{0, 0, 0}, {10, 5, 0}, {5, 2.5, 0}},
      {{0, 0, 0}, {1, 0, 0.5}, {1, 1, 0.25}},
      {{0, 0, 1}, {3, 0, 1}, {6, 0, 1}, {1.5, 1.5, 1}}};  // (1.5, 1.5) is the first span's middle
  for (int i = 0; i < 3; ++i)
    for (const gp_Pnt& p : through[i]) EXPECT_LT(distance_to_edges(reader.Shape(i + 1), p), 1e-6) << i;
}

TEST_F(IgesOcctTest, SurfacesTransferAsFacesThroughTheirPoints) {
  Obj3D* bezier = make_surface(kSurfBezierGrid);
  SurfaceData* s = SurfaceOf(bezier);
  s->offset = 0;
  // The patch is z = x * y / 10 over 0 to 3 in both directions, which puts the far corner at
  // height 0.9.
  for (int i = 0; i < 16; ++i) s->h.bezier.points[i] = Point3d{double(i / 4), double(i % 4), (i / 4) * (i % 4) * 0.1};
  // A rational bilinear patch over the unit square, one corner raised.
  Obj3D* nurbs = make_surface(kSurfSpline);
  SurfaceData* n = SurfaceOf(nurbs);
  n->offset = 0;
  // The surface made by the fixture is released before its pointer is overwritten, or it would
  // leak.
  delete_spline_surface(n->h.spline.surface);
  // Two points of degree 1 need 2 + 1 + 1 = 4 knots. The doubled end knots make the patch pass
  // through its corner points whatever their weights, so the corner of weight 2 can be checked
  // exactly.
  const double knots[] = {0, 0, 1, 1}, points[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1}, weights[] = {1, 2, 1, 1};
  n->h.spline.surface = make_spline_surface(points, weights, knots, 1, 2, knots, 1, 2);
  ASSERT_NE(n->h.spline.surface, nullptr);
  select({bezier, nurbs});
  IGESControl_Reader reader;
  ASSERT_TRUE(read_back(reader));
  ASSERT_EQ(reader.NbShapes(), 2);
  const gp_Pnt corners[] = {{0, 0, 0}, {3, 3, 0.9}, {3, 0, 0}};
  for (const gp_Pnt& p : corners) EXPECT_LT(distance_to_faces(reader.Shape(1), p), 1e-6);
  const gp_Pnt nurbs_corners[] = {{0, 0, 0}, {1, 1, 1}, {0, 1, 0}};
  for (const gp_Pnt& p : nurbs_corners) EXPECT_LT(distance_to_faces(reader.Shape(2), p), 1e-6);
}

// A straight cubic span from a to b.
CurveRecord* straight_span(Point3d a, Point3d b) {
  CurveRecord* c = new_curve_record(4);
  for (int i = 0; i < 4; ++i)
    c->points[i] = {a.x + (b.x - a.x) * i / 3, a.y + (b.y - a.y) * i / 3, a.z + (b.z - a.z) * i / 3};
  return c;
}

TEST_F(IgesOcctTest, TrimmedRuledAndRevolvedSurfacesTransferAsFaces) {
  // The square 10..60 at z 0 between two straight spans, trimmed to the
  // triangle (0.05, 0.05), (0.95, 0.05), (0.5, 0.95) of its parameters.
  Obj3D* ruled = make_surface(kSurfRuled);
  SurfaceData* s = SurfaceOf(ruled);
  free_curve_record(s->h.ruled.first);
  free_curve_record(s->h.ruled.second);
  s->h.ruled.first = straight_span({10, 10, 0}, {10, 60, 0});
  s->h.ruled.second = straight_span({60, 10, 0}, {60, 60, 0});
  s->offset = 0;
  s->u_range = s->v_range = 1;
  ruled->type |= kTypeTrimmed;
  // The first point is repeated at the end to close the loop. Its coordinates are u and v, with z
  // unused at 0.
  Obj3D* loop = make_polyline({{0.05, 0.05, 0}, {0.95, 0.05, 0}, {0.5, 0.95, 0}, {0.05, 0.05, 0}});
  Obj3D_AttachToSurface(loop, ruled);
  Obj3D_Unlink(loop);
  // A cylinder of radius 5 about the z axis, half way round.
  Obj3D* revolved = make_surface(kSurfRevolution);
  SurfaceData* r = SurfaceOf(revolved);
  free_curve_record(r->h.revolution.curve);
  r->h.revolution.curve = straight_span({5, 0, 0}, {5, 0, 10});
  r->h.revolution.axis_point[0] = r->h.revolution.axis_point[1] = r->h.revolution.axis_point[2] = 0;
  r->h.revolution.axis_dir[0] = r->h.revolution.axis_dir[1] = 0;
  r->h.revolution.axis_dir[2] = 1;
  r->h.revolution.angle = 3.14159265358979;
  r->offset = 0;
  select({ruled, revolved});
  IGESControl_Reader reader;
  ASSERT_TRUE(read_back(reader));
  ASSERT_EQ(reader.NbShapes(), 2);
  // u runs along the spans (y), v from the first span to the second (x):
  // the face is bounded by the triangle's model points.
  EXPECT_LT(distance_to_faces(reader.Shape(1), gp_Pnt(30, 30, 0)), 1e-6);
  // With y = 10 + 50u and x = 10 + 50v, (0.05, 0.05) is (12.5, 12.5), (0.95, 0.05) is (12.5, 57.5)
  // and (0.5, 0.95) is (57.5, 35). The fourth point is the middle of the side between the last
  // two.
  for (const gp_Pnt& p : {gp_Pnt(12.5, 12.5, 0), gp_Pnt(12.5, 57.5, 0), gp_Pnt(57.5, 35, 0), gp_Pnt(35, 46.25, 0)})
    EXPECT_LT(distance_to_edges(reader.Shape(1), p), 1e-6);
  // The points lie at the start, a quarter turn and half a turn, at heights 0, 5 and 10, each 5
  // from the axis.
  for (const gp_Pnt& p : {gp_Pnt(5, 0, 0), gp_Pnt(0, 5, 5), gp_Pnt(-5, 0, 10)})
    EXPECT_LT(distance_to_faces(reader.Shape(2), p), 1e-6);
}

}  // namespace
}  // namespace zor::model::test
