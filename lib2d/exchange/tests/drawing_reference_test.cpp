// The DXF and IGES files of the drawing export as independent readers see
// them: dxflib reads back the same entities on layer "0" at the written
// coordinates; OpenCASCADE's IGES reader gives curves through the points
// of the drawing.
#include <BRepAdaptor_Curve.hxx>
#include <Extrema_ExtPC.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/exchange/drawing_writers.h"

namespace {

// One entity as it was read back. The numbers in v stand in the order its add method passes them,
// and a text's own string is joined to its type.
struct Entity {
  std::string type, layer;
  std::vector<double> v;
};

// dxflib calls one add method per entity while it reads, so all keeps the order of the file.
class Collector : public DL_CreationAdapter {
 public:
  std::vector<Entity> all;
  void addPoint(const DL_PointData& d) override { add("POINT", {d.x, d.y, d.z}); }
  void addLine(const DL_LineData& d) override { add("LINE", {d.x1, d.y1, d.x2, d.y2}); }
  void addArc(const DL_ArcData& d) override { add("ARC", {d.cx, d.cy, d.radius, d.angle1, d.angle2}); }
  void addCircle(const DL_CircleData& d) override { add("CIRCLE", {d.cx, d.cy, d.radius}); }
  // The polyline itself carries no numbers; its vertices arrive in calls of their own, so only
  // their place after this entry ties them to it.
  void addPolyline(const DL_PolylineData&) override { add("POLYLINE", {}); }
  void addVertex(const DL_VertexData& d) override { add("VERTEX", {d.x, d.y, d.bulge}); }
  void addText(const DL_TextData& d) override { add("TEXT:" + d.text, {d.ipx, d.ipy, d.height}); }

 private:
  // dxflib sets attributes before it calls an add method, so the layer is that of the entity being
  // added.
  void add(const std::string& type, std::vector<double> v) { all.push_back({type, attributes.getLayer(), std::move(v)}); }
};

class DrawingReference : public DetailTest {
 protected:
  // A free line, an arc and a circle, a point, and a closed contour of two
  // lines and a half circle.
  void build() {
    for (Element2D* e : {create_line_nodraw(0, 0, 10, 5), create_arc_nodraw(20, 0, 25, 5, 30, 0, 25, 0, 5),
                         create_circle_nodraw(50, 10, 4), create_marker_nodraw(1.5, 2)})
      e->selected = 1;
    Element2D* a = create_line_nodraw(0, 20, 10, 20);
    Element2D* b = create_arc_nodraw(10, 20, 15, 25, 10, 30, 10, 25, 5);
    Element2D* c = create_line_nodraw(0, 30, 10, 30);
    // Closes the contour. The walk is a, b, c, d, with c stored against it: c runs from x 0 to 10,
    // but is entered at (10, 30), where the arc ends.
    Element2D* d = create_line_nodraw(0, 30, 0, 20);
    Contour2D* k = ZorCreCont2D();
    for (Element2D* e : {a, b, c, d}) ZorAddElCont2D(k, e);
    k->selected = 1;
  }
};

TEST_F(DrawingReference, DxflibReadsTheSameEntities) {
  build();
  ASSERT_EQ(zor2d::ExportDxfDrawing(path("d.dxf").c_str(), d_), 1);
  Collector got;
  DL_Dxf dxf;
  ASSERT_TRUE(dxf.in(path("d.dxf"), &got));
  // The arc is stored clockwise from (20, 0) over (25, 5) to (30, 0); DXF arcs run
  // counter-clockwise, hence 0 to 180 degrees. A vertex's bulge is the tangent of a quarter of the
  // arc angle up to the next vertex: the half circle gives tan 45 = 1.
  const std::vector<Entity> want = {
      {"LINE", "0", {0, 0, 10, 5}},
      {"ARC", "0", {25, 0, 5, 0, 180}},
      {"CIRCLE", "0", {50, 10, 4}},
      {"POINT", "0", {1.5, 2, 0}},
      {"POLYLINE", "0", {}},
      {"VERTEX", "0", {0, 20, 0}},
      {"VERTEX", "0", {10, 20, 1}},
      {"VERTEX", "0", {10, 30, 0}},
      {"VERTEX", "0", {0, 30, 0}},
      {"VERTEX", "0", {0, 20, 0}},
  };
  ASSERT_EQ(got.all.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got.all[i].type, want[i].type) << i;
    EXPECT_EQ(got.all[i].layer, want[i].layer) << i;
    ASSERT_EQ(got.all[i].v.size(), want[i].v.size()) << i;
    for (size_t k = 0; k < want[i].v.size(); ++k) EXPECT_NEAR(got.all[i].v[k], want[i].v[k], 1e-6) << i << " " << k;
  }
}

// Smallest distance from p to any edge of the shape, or 1e300 if it has none, which fails a check
// for nearness.
double distance_to_edges(const TopoDS_Shape& shape, const gp_Pnt& p) {
  double best = 1e300;
  for (TopExp_Explorer x(shape, TopAbs_EDGE); x.More(); x.Next()) {
    BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
    Extrema_ExtPC ext(p, c);
    if (!ext.IsDone()) continue;
    for (int i = 1; i <= ext.NbExt(); ++i) best = std::min(best, std::sqrt(ext.SquareDistance(i)));
    // The extrema are feet of perpendiculars, which a point at or beyond an open end may lack, so
    // both ends are measured too.
    best = std::min({best, p.Distance(c.Value(c.FirstParameter())), p.Distance(c.Value(c.LastParameter()))});
  }
  return best;
}

TEST_F(DrawingReference, OpenCascadeReadsCurvesThroughThePoints) {
  build();
  const double xs[] = {40, 35, 30, 20, 10, 5, 0}, ys[] = {60, 65, 68, 68, 68, 65, 60};
  create_bezier_spline(7, xs, ys)->selected = 1;
  ASSERT_EQ(zor2d::ExportIgesDrawing(path("d.igs").c_str(), d_), 1);
  IGESControl_Reader reader;
  ASSERT_EQ(reader.ReadFile(path("d.igs").c_str()), IFSelect_RetDone);
  reader.TransferRoots();
  const TopoDS_Shape shape = reader.OneShape();
  ASSERT_FALSE(shape.IsNull());
  // Ends and inner points of each object. (31.875, 65.875) is the middle of the spline's first
  // span: x = (40 + 3*35 + 3*30 + 20) / 8, y = (60 + 3*65 + 3*68 + 68) / 8.
  const double on_curves[][2] = {{0, 0},   {10, 5},  {20, 0},  {25, 5},  {30, 0},  {54, 10}, {46, 10},
                                 {50, 14}, {0, 20},  {10, 20}, {15, 25}, {10, 30}, {0, 30},  {0, 25},
                                 {40, 60}, {31.875, 65.875}, {20, 68}, {0, 60}};
  for (const auto& p : on_curves)
    EXPECT_LT(distance_to_edges(shape, gp_Pnt(p[0], p[1], 0)), 1e-6) << p[0] << " " << p[1];
}

}  // namespace
