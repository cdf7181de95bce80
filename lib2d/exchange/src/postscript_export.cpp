// Encapsulated PostScript of the marked objects of a detail.
#include <algorithm>
#include <cstdio>

#include "lib2d/detail.h"
#include "lib2d/exchange/drawing_file.h"
#include "lib2d/exchange/drawing_walker.h"
#include "lib2d/exchange/drawing_writers.h"
#include "lib2d/exchange/postscript_paths.h"
#include "lib2d/exchange/primitive_output.h"

namespace zor2d {
namespace {

// A side shorter than this is taken as 10 when the margin is worked out, so a drawing that is a
// single straight line still gets some space round it.
constexpr double kLeastSide = 10;
constexpr double kMargin = 0.1;

// Each free element or contour is one PostScript path: the begin call opens it, the pieces extend
// it and the end call strokes it. Circles are the exception in that they add their own moves
// inside the path.
class PostScriptDrawing : public DrawingWriter {
 public:
  explicit PostScriptDrawing(std::FILE* f) : f_(f) {}

  void free_begin(const Element2D& e, double x, double y) override { path_begin(e.colour, x, y); }
  void free_end(const Element2D&, double, double) override { PsStroke(f_); }
  void line(const Element2D&, int, double, double, double x2, double y2) override { PsLineTo(f_, x2, y2); }
  void arc(const Element2D& e, int, double x1, double y1, double x2, double y2) override {
    PsArcCurves(f_, x1, y1, e.geom.arc.inner_x, e.geom.arc.inner_y, x2, y2);
  }
  // Two halves from the leftmost point: over the top and under the bottom.
  void circle(const Element2D&, double cx, double cy, double r) override {
    // For centre (0,0) and radius 5, the first half goes from (-5,0) through (0,5) to (5,0). The
    // second moves back to (-5,0) and goes through (0,-5).
    for (const double side : {r, -r}) {
      PsMoveTo(f_, cx - r, cy);
      PsArcCurves(f_, cx - r, cy, cx, cy + side, cx + r, cy);
    }
  }
  void spline(const Element2D&, int, const SplineData2D& s) override { PsSplineCurves(f_, &s); }
  void contour_begin(const Contour2D& c, double x, double y) override { path_begin(c.colour, x, y); }
  void contour_end(const Contour2D&, double, double) override { PsStroke(f_); }
  void text(const Text2D& t) override { WriteTextStrokes(StrokeStream::PostScript, f_, &t); }
  void dimension(const Dimension2D& d) override {
    WriteStreamDimension(d, f_, PsLinePiece, PsArc, StrokeStream::PostScript);
  }

 private:
  // The new path clears whatever was left of the last one, and the move has to follow it, since
  // PostScript cannot draw a line without a current point.
  void path_begin(int colour, double x, double y) {
    PsNewPath(f_);
    PsSetColour(f_, colour);
    PsMoveTo(f_, x, y);
  }
  std::FILE* f_;
};

bool write_head(std::FILE* f, const char* path, double xmin, double ymin, double xmax, double ymax) {
  const double w = std::max(xmax - xmin, kLeastSide), h = std::max(ymax - ymin, kLeastSide);
  // A tenth of each side is added on both ends. A width of 100 from 0 gives a box from -10 to 110,
  // and a width of 0 gives a margin of 1.
  const double mx = kMargin * w, my = kMargin * h;
  // The chain stops at the first failed write. The prolog must come before the new path and line
  // width, which use the short names it defines.
  return PsHeader(f) && PsBoundingBox(f, xmin - mx, ymin - my, xmax + mx, ymax + my) && PsTitle(f, path) &&
         PsCreator(f) && PsCreationDate(f) && PsProlog(f) && PsPageSetup(f) && PsNewPath(f) && PsLineWidth(f);
}

}  // namespace

// The limits are in drawing units and do not clip; they serve only for the bounding box. A null
// detail returns before any file is opened.
int ExportPostScriptDrawing(Detail* detail, const char* path, double xmin, double ymin, double xmax, double ymax) {
  if (!detail) return 0;
  return WriteDrawingFile(path, [&](std::FILE* f) {
    if (!write_head(f, path, xmin, ymin, xmax, ymax)) return false;
    PostScriptDrawing w(f);
    WriteDrawingObjects(w, *detail);
    WriteDrawingDimensions(w, detail->first_dimension);
    // The drawing calls above do not stop on a failed write, but a stream error stays set, so the
    // trailer reports it too.
    return PsTrailer(f) == 1;
  });
}

}  // namespace zor2d
