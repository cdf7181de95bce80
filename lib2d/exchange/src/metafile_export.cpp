// The metafile sketch of the marked objects of a detail.
#include <cstdio>

#include "base/entry_table.h"
#include "lib2d/detail.h"
#include "lib2d/exchange/drawing_file.h"
#include "lib2d/exchange/drawing_walker.h"
#include "lib2d/exchange/drawing_writers.h"
#include "lib2d/exchange/metafile_writer.h"
#include "lib2d/exchange/primitive_output.h"

namespace zor2d {
namespace {

// Passes the walker's calls on to the metafile functions, all writing to one stream it does not
// own. The writers' results are not collected here; success is judged by the calls around the walk
// in ExportMetafileDrawing.
class MetafileDrawing : public DrawingWriter {
 public:
  // Only mode 1 turns on the colour calls; with any other value pen does nothing.
  MetafileDrawing(std::FILE* f, int colour_mode) : f_(f), colours_(colour_mode == 1) {}

  void free_begin(const Element2D&, double x, double y) override {
    // The figure before is closed ahead of the move to the new start.
    WmfCloseFigure(f_, x, y);
    WmfMoveTo(f_, x, y);
  }
  void free_end(const Element2D&, double x, double y) override { WmfCloseFigure(f_, x, y); }
  void point(const Element2D& e, double x, double y) override {
    pen(e);
    WmfMarker(f_, x, y);
  }
  void line(const Element2D& e, int, double x1, double y1, double x2, double y2) override {
    pen(e);
    WmfLine(f_, x1, y1, x2, y2);
  }
  void arc(const Element2D& e, int, double x1, double y1, double x2, double y2) override {
    pen(e);
    WmfArcThroughPoints(f_, x1, y1, e.geom.arc.inner_x, e.geom.arc.inner_y, x2, y2);
  }
  void circle(const Element2D& e, double cx, double cy, double r) override {
    pen(e);
    WmfCircle(f_, cx, cy, r);
  }
  void spline(const Element2D& e, int direction, const SplineData2D& s) override {
    pen(e);
    // A spline walked backwards is bracketed as a figure of its own, and its pieces are still
    // written in the stored order, since direction is not passed on.
    if (direction < 0) WmfBeginFigure(f_);
    MetafileSpline(f_, s);
    if (direction < 0) WmfEndFigure(f_);
  }
  void contour_begin(const Contour2D&, double x, double y) override {
    WmfBeginFigure(f_);
    WmfCloseFigure(f_, x, y);
    WmfMoveTo(f_, x, y);
  }
  void contour_end(const Contour2D&, double x, double y) override {
    WmfCloseFigure(f_, x, y);
    WmfEndFigure(f_);
  }
  void text(const Text2D& t) override { WriteTextStrokes(StrokeStream::Metafile, f_, &t); }
  void dimension(const Dimension2D& d) override {
    // The dimension code draws through the two function pointers, so its lines and arcs use the
    // same mapping as the rest.
    WriteStreamDimension(d, f_, WmfLine, WmfArcThroughPoints, StrokeStream::Metafile);
  }

 private:
  // A member of a contour takes the colour it has while in the contour.
  void pen(const Element2D& e) {
    if (colours_) WmfSelectColourPen(f_, e.contour_count > 0 ? e.contour_colour : e.colour);
  }
  std::FILE* f_;
  bool colours_;
};

// The machining program's start point, when one is set.
void start_point_symbol(std::FILE* f) {
  auto get = zor::shell::entry<void(double*, double*, double*, int*)>("Get_startpoint");
  // The entry is looked up by name at run time and may be absent, in which case the symbol is left
  // out.
  if (!get) return;
  double x = 0, y = 0, z = 0;
  int shown = 0;
  get(&x, &y, &z, &shown);
  if (shown) WmfStartPointSymbol(f, x, y);
}

}  // namespace

int ExportMetafileDrawing(Detail* detail, const char* path, double xmin, double ymin, double xmax, double ymax,
                          int orientation, double width1, double width2, int colour_mode) {
  if (!detail) return 0;
  return WriteDrawingFile(path, [&](std::FILE* f) {
    // The order matters: the limits must be set before anything is mapped, and here they are
    // passed as x pair and y pair, unlike this function's own arguments.
    if (!WMF_Init(f, xmin, xmax, ymin, ymax, orientation, width1, width2)) return false;
    start_point_symbol(f);
    MetafileDrawing w(f, colour_mode);
    WriteDrawingObjects(w, *detail);
    // Changed after the objects and before the dimensions, so width1 applies to the former and
    // width2 to the latter.
    if (!WmfSelectSecondPen(f)) return false;
    WriteDrawingDimensions(w, detail->first_dimension);
    // Comes last because it writes the end record and then fills in the total size.
    return WMF_Term(f) == 1;
  });
}

}  // namespace zor2d
