#pragma once
// The one walk every drawing export makes over the marked objects of a
// detail: free elements, contours chained head to tail, texts and
// dimensions, each handed to the format's writer. An element of a contour
// is written once, by its contour. Only the selection state decides what
// is written (not the level, the colour or a deletion mark).
#include <cstdio>

#include "lib2d/exchange/primitive_output.h"

struct Contour2D;
struct Detail;
struct Dimension2D;
struct Element2D;
struct SplineData2D;
struct Text2D;

namespace zor2d {

// Direction of an element: -1 free (from its start to its end), 0 a
// contour member from its start to its end, 1 a member from its end to its
// start. "from" and "to" are the points in walking order.
class DrawingWriter {
 public:
  virtual ~DrawingWriter() = default;
  virtual void free_begin(const Element2D&, double /*x*/, double /*y*/) {}
  virtual void free_end(const Element2D&, double /*x*/, double /*y*/) {}
  virtual void point(const Element2D&, double /*x*/, double /*y*/) {}
  virtual void line(const Element2D&, int /*direction*/, double /*x1*/, double /*y1*/, double /*x2*/,
                    double /*y2*/) {}
  // From (x1, y1) through the arc's middle point to (x2, y2).
  virtual void arc(const Element2D&, int /*direction*/, double /*x1*/, double /*y1*/, double /*x2*/,
                   double /*y2*/) {}
  virtual void circle(const Element2D&, double /*cx*/, double /*cy*/, double /*r*/) {}
  // The spline in walking order: a member walked backwards is handed over
  // reversed and put back afterwards.
  virtual void spline(const Element2D&, int /*direction*/, const SplineData2D&) {}
  virtual void contour_begin(const Contour2D&, double /*x*/, double /*y*/) {}
  // (x, y) is the last point reached.
  virtual void contour_end(const Contour2D&, double /*x*/, double /*y*/) {}
  virtual void text(const Text2D&) {}
  virtual void dimension(const Dimension2D&) {}
};

void WriteDrawingElement(DrawingWriter& w, Element2D& e, int direction);
void WriteDrawingContour(DrawingWriter& w, Contour2D& c);
// The marked elements (free), contours, texts and dimensions of the lists
// from their heads, in list order.
void WriteDrawingElements(DrawingWriter& w, Element2D* first);
void WriteDrawingContours(DrawingWriter& w, Contour2D* first);
void WriteDrawingTexts(DrawingWriter& w, Text2D* first);
void WriteDrawingDimensions(DrawingWriter& w, Dimension2D* first);
// The marked elements, contours and texts of the detail, in this order.
void WriteDrawingObjects(DrawingWriter& w, Detail& d);

// A dimension of a stream format: its pieces through the format's segment
// and arc writers, its text as strokes; kind 12 is drawn like a radius.
using StreamSegment = int (*)(std::FILE* f, double x1, double y1, double x2, double y2);
using StreamArc = int (*)(std::FILE* f, double x1, double y1, double xm, double ym, double x2, double y2);
void WriteStreamDimension(const Dimension2D& d, std::FILE* f, StreamSegment segment, StreamArc arc,
                          StrokeStream strokes);

}  // namespace zor2d
