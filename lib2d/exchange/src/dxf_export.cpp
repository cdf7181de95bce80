// The DXF entities of the marked objects of a detail.
#include <cmath>
#include <cstdio>

#include "lib2d/detail.h"
#include "lib2d/dimension_geometry2d.h"
#include "lib2d/exchange/curve_segments.h"
#include "lib2d/exchange/drawing_file.h"
#include "lib2d/exchange/drawing_walker.h"
#include "lib2d/exchange/drawing_writers.h"
#include "lib2d/exchange/dxf_writer.h"
#include "lib2d/geometry2d.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;

// The circle through three points; false when they lie on a line.
bool centre_of(double ax, double ay, double mx, double my, double ex, double ey, double* cx, double* cy, double* r) {
  int dir = 0, collinear = 0;
  dug(ax, ay, mx, my, ex, ey, cx, cy, r, &dir, &collinear);
  return !collinear && *r >= kTiny;
}

// Pieces of a spline as polyline vertices: each at its start, an arc's with its bulge.
int vertex_of_line(std::FILE* f, double x1, double y1, double, double) { return DxfVertex(f, x1, y1, 0, 0); }
int vertex_of_arc(std::FILE* f, double x1, double y1, double xm, double ym, double x2, double y2) {
  double cx = 0, cy = 0, r = 0;
  if (!centre_of(x1, y1, xm, ym, x2, y2, &cx, &cy, &r)) return DxfVertex(f, x1, y1, 0, 0);
  return DxfVertex(f, x1, y1, 0, DxfArcFromPoints(x1, y1, xm, ym, x2, y2, cx, cy).bulge);
}
const CurvePieceWriter kVertices{vertex_of_line, vertex_of_arc};

// Alignment of the detail (0 start, 1 end, 2 middle) as DXF's horizontal
// justification (0 left, 2 right, 1 centre).
int justification_of(int alignment) { return alignment == 1 ? 2 : alignment == 2 ? 1 : 0; }

int text_entity(std::FILE* f, const Text2D& t) {
  const double h = std::fabs(t.height);
  return DxfText(f, t.x, t.y, 0, h, t.string, t.angle, h > kTiny ? std::fabs(t.width) / h : 1, t.slant, "STANDARD",
                 justification_of(t.alignment));
}

class DxfDrawing : public DrawingWriter {
 public:
  explicit DxfDrawing(std::FILE* f) : f_(f) {}

  void point(const Element2D&, double x, double y) override { DxfPoint(f_, x, y, 0); }
  void line(const Element2D&, int direction, double x1, double y1, double x2, double y2) override {
    if (direction < 0)
      DxfLine(f_, x1, y1, 0, x2, y2, 0);
    else
      DxfVertex(f_, x1, y1, 0, 0);
  }
  void arc(const Element2D& e, int direction, double x1, double y1, double x2, double y2) override {
    const ArcData2D& a = e.geom.arc;
    const DxfArcAngles angles = DxfArcFromPoints(x1, y1, a.inner_x, a.inner_y, x2, y2, a.cx, a.cy);
    if (direction < 0)
      DxfArc(f_, a.cx, a.cy, 0, a.r, angles.start, angles.end);
    else
      DxfVertex(f_, x1, y1, 0, angles.bulge);
  }
  void circle(const Element2D&, double cx, double cy, double r) override { DxfCircle(f_, cx, cy, 0, r); }
  // A free spline is a polyline of its own that ends at its last point; a
  // member's end is the next member's start (or the contour's last vertex).
  void spline(const Element2D&, int direction, const SplineData2D& s) override {
    double ex = 0, ey = 0;
    if (direction < 0) DxfPolylineBegin(f_);
    WriteSplinePieces(f_, s, kVertices, &ex, &ey);
    if (direction < 0) {
      DxfVertex(f_, ex, ey, 0, 0);
      DxfSeqEnd(f_);
    }
  }
  void contour_begin(const Contour2D&, double, double) override { DxfPolylineBegin(f_); }
  void contour_end(const Contour2D&, double x, double y) override {
    DxfVertex(f_, x, y, 0, 0);
    DxfSeqEnd(f_);
  }
  void text(const Text2D& t) override { text_entity(f_, t); }
  void dimension(const Dimension2D& d) override {
    DimensionWriter w;
    w.segment = [](double x1, double y1, double x2, double y2, void* f) {
      DxfLine(static_cast<std::FILE*>(f), x1, y1, 0, x2, y2, 0);
    };
    w.arc = [](double x1, double y1, double xm, double ym, double x2, double y2, void* f) {
      double cx = 0, cy = 0, r = 0;
      if (!centre_of(x1, y1, xm, ym, x2, y2, &cx, &cy, &r)) return;
      const DxfArcAngles a = DxfArcFromPoints(x1, y1, xm, ym, x2, y2, cx, cy);
      DxfArc(static_cast<std::FILE*>(f), cx, cy, 0, r, a.start, a.end);
    };
    w.text = [](const Text2D* t, double, double, void* f) { text_entity(static_cast<std::FILE*>(f), *t); };
    w.user = f_;
    w.last_kind = 12;
    WriteDimension(d, w);
  }

 private:
  std::FILE* f_;
};

}  // namespace

int ExportDxfDrawing(const char* path, Detail* detail) {
  if (!detail) return 0;
  return WriteDrawingFile(path, [&](std::FILE* f) {
    if (!DxfBeginEntities(f)) return false;
    DxfDrawing w(f);
    WriteDrawingObjects(w, *detail);
    WriteDrawingDimensions(w, detail->first_dimension);
    return DxfEnd(f) == 1;
  });
}

}  // namespace zor2d
