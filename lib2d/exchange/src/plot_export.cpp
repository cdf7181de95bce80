// The HPGL plot of the marked objects of a detail.
#include <cstdio>

#include "lib2d/detail.h"
#include "lib2d/exchange/drawing_file.h"
#include "lib2d/exchange/drawing_walker.h"
#include "lib2d/exchange/drawing_writers.h"
#include "lib2d/exchange/plot_writer.h"
#include "lib2d/exchange/primitive_output.h"

namespace zor2d {
namespace {

// Receives objects from the drawing walker and passes them to the plot functions, which do the
// scaling and remember the pen position. It holds only the stream, which it does not close, and
// the colour choice.
class PlotDrawing : public DrawingWriter {
 public:
  PlotDrawing(std::FILE* f, int colour_mode) : f_(f), colours_(colour_mode == 1) {}

  // The pen travels up to the start and is lowered there, so the line, arc and spline calls that
  // follow need only go on from that point.
  void free_begin(const Element2D& e, double x, double y) override {
    pen(e.colour);
    PlotPenUp(f_, x, y);
    PlotPenDown(f_, x, y);
  }
  void free_end(const Element2D&, double x, double y) override { PlotPenUp(f_, x, y); }
  void point(const Element2D&, double x, double y) override { PlotMarker(f_, x, y); }
  void line(const Element2D&, int, double, double, double x2, double y2) override { PlotLineTo(f_, x2, y2); }
  void arc(const Element2D& e, int, double x1, double y1, double x2, double y2) override {
    PlotArc(f_, x1, y1, e.geom.arc.inner_x, e.geom.arc.inner_y, x2, y2);
  }
  void circle(const Element2D&, double cx, double cy, double r) override { PlotCircle(f_, cx, cy, r); }
  void spline(const Element2D&, int, const SplineData2D& s) override { PlotSpline(f_, s); }
  void contour_begin(const Contour2D& c, double x, double y) override {
    pen(c.colour);
    PlotPenUp(f_, x, y);
    PlotPenDown(f_, x, y);
  }
  // The line to the given point closes any gap left by the last member. PlotLineTo writes nothing
  // if the pen is already there.
  void contour_end(const Contour2D&, double x, double y) override {
    PlotLineTo(f_, x, y);
    PlotPenUp(f_, x, y);
  }
  void text(const Text2D& t) override {
    pen(t.colour);
    WriteTextStrokes(StrokeStream::Plotter, f_, &t);
  }
  void dimension(const Dimension2D& d) override {
    pen(d.colour);
    WriteStreamDimension(d, f_, PlotLinePiece, PlotArcSegment, StrokeStream::Plotter);
  }

 private:
  // Unless the colour mode is 1, no pen is chosen and the plot stays with the SP1 from PlotBegin.
  void pen(int colour) {
    if (colours_) PlotSelectPen(f_, colour);
  }
  std::FILE* f_;
  bool colours_;
};

}  // namespace

int ExportPlotterDrawing(Detail* detail, const char* path, double xmin, double ymin, double xmax, double ymax,
                         int orientation, double width1, double width2, int colour_mode) {
  if (!detail) return 0;
  return WriteDrawingFile(path, [&](std::FILE* f) {
    // This call sets the window and scale that every later coordinate depends on, so it comes
    // first. An empty window makes it fail.
    if (!PlotBegin(f, xmin, xmax, ymin, ymax, orientation, width1, width2)) return false;
    PlotDrawing w(f, colour_mode);
    WriteDrawingObjects(w, *detail);
    // The pen width changes from the first to the second here, which is why dimensions are written
    // after all other objects.
    if (!PlotDimensionWidth(f)) return false;
    WriteDrawingDimensions(w, detail->first_dimension);
    // Results of the single drawing calls are not gathered, but a stream error stays set and shows
    // up in this last write.
    return PlotEnd(f) == 1;
  });
}

}  // namespace zor2d
