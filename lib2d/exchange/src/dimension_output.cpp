// Dimensions in the path text.
#include "lib2d/exchange/dimension_output.h"

#include "lib2d/detail.h"
#include "lib2d/exchange/path_text.h"
#include "lib2d/exchange/primitive_output.h"

namespace zor2d {
namespace {

// Each piece begins with its own move, so it does not depend on where the last one ended.
void path_segment(double x1, double y1, double x2, double y2, void*) {
  PathTextMove(x1, y1);
  PathTextLine(x2, y2);
}

void path_arc(double x1, double y1, double xm, double ym, double x2, double y2, void*) {
  PathTextMove(x1, y1);
  PathTextArc(xm, ym, x2, y2);
}

void path_text(const Text2D* text, double upper, double lower, void*) { PathTextDimensionText(text, upper, lower); }

}  // namespace

void PathTextDimensionText(const Text2D* text, double upper, double lower) {
  // The strokes go to whatever output is set, so it is switched to the path text for this call and
  // left at kPrimNone.
  SetPrimitiveOutput(kPrimPathText);
  OutputDimensionTextStrokes(text, upper, lower);
  SetPrimitiveOutput(kPrimNone);
}

// No user pointer is set, since the three callbacks ignore it.
void PathTextDimension(const Dimension2D* d) {
  if (!d) return;
  DimensionWriter w;
  w.segment = path_segment;
  w.arc = path_arc;
  w.text = path_text;
  WriteDimension(*d, w);
}

}  // namespace zor2d
