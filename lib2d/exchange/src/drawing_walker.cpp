// The walk of the drawing exports over the marked objects of a detail.
#include "lib2d/exchange/drawing_walker.h"

#include <cmath>

#include "lib2d/detail.h"
#include "lib2d/dimension_geometry2d.h"
#include "lib2d/direction_reversal.h"

namespace zor2d {
namespace {

double distance(double x, double y, const DetailPoint* p) { return std::hypot(p->x - x, p->y - y); }

// Reverses a spline for a backward walk and puts it back at the end.
class WalkedSpline {
 public:
  WalkedSpline(SplineData2D& s, bool backwards) : s_(s), backwards_(backwards) {
    // The spline is reversed in place, so the element itself is changed while the writer reads it.
    if (backwards_) reverse_spline(&s_);
  }
  ~WalkedSpline() {
    if (backwards_) reverse_spline(&s_);
  }
  // A copy would reverse the spline once more when it is destroyed.
  WalkedSpline(const WalkedSpline&) = delete;
  WalkedSpline& operator=(const WalkedSpline&) = delete;

 private:
  SplineData2D& s_;
  bool backwards_;
};

}  // namespace

// Direction -1 is a free element, 0 a contour member run from start to end, 1 a member run from
// end to start.
void WriteDrawingElement(DrawingWriter& w, Element2D& e, int direction) {
  if (!e.start || !e.end) return;
  // Contour members are left to WriteDrawingContour, otherwise they would be written twice.
  if (direction < 0 && e.contour_count > 0) return;
  const DetailPoint* from = direction == 1 ? e.end : e.start;
  const DetailPoint* to = direction == 1 ? e.start : e.end;
  // Only free elements get their own begin and end calls; members stand between contour_begin and
  // contour_end.
  if (direction < 0) w.free_begin(e, from->x, from->y);
  switch (e.type) {
    case kElemMarker: w.point(e, from->x, from->y); break;
    case kElemLine: w.line(e, direction, from->x, from->y, to->x, to->y); break;
    case kElemArc: w.arc(e, direction, from->x, from->y, to->x, to->y); break;
    // The centre is the start point whichever way the element is walked, so from is not used.
    case kElemCircle: w.circle(e, e.start->x, e.start->y, e.geom.radius); break;
    case kElemSpline: {
      if (e.geom.spline.node_count < 2 || !e.geom.spline.nodes) break;
      // The scope ends after the writer call, which puts the node order back before anything else
      // reads the spline.
      const WalkedSpline walked(e.geom.spline, direction == 1);
      w.spline(e, direction, e.geom.spline);
      break;
    }
    default: break;
  }
  if (direction < 0) w.free_end(e, to->x, to->y);
}

void WriteDrawingContour(DrawingWriter& w, Contour2D& c) {
  // The walk begins at the contour's start point, failing that at the first member's start, and
  // otherwise at (0, 0).
  double x = c.start ? c.start->x : 0, y = c.start ? c.start->y : 0;
  if (!c.start && c.first && c.first->element && c.first->element->start)
    x = c.first->element->start->x, y = c.first->element->start->y;
  w.contour_begin(c, x, y);
  for (ContourLink* l = c.first; l; l = l->next) {
    Element2D* e = l->element;
    // A skipped member leaves the current position alone, so the next one is measured from the
    // last point reached.
    if (!e || !e->start || !e->end) continue;
    // A member whose end is strictly nearer is walked backwards.
    const bool backwards = distance(x, y, e->end) < distance(x, y, e->start);
    // From (5, 0), a member running from (9, 0) to (5, 0) has its end at distance 0 and its start
    // at 4, so it is walked backwards and the position moves to (9, 0). Equal distances go
    // forward.
    WriteDrawingElement(w, *e, backwards ? 1 : 0);
    const DetailPoint* reached = backwards ? e->start : e->end;
    x = reached->x, y = reached->y;
  }
  w.contour_end(c, x, y);
}

void WriteDrawingElements(DrawingWriter& w, Element2D* first) {
  for (Element2D* e = first; e; e = e->next)
    if (e->selected != 0) WriteDrawingElement(w, *e, -1);
}

void WriteDrawingContours(DrawingWriter& w, Contour2D* first) {
  for (Contour2D* c = first; c; c = c->next)
    if (c->selected != 0) WriteDrawingContour(w, *c);
}

void WriteDrawingTexts(DrawingWriter& w, Text2D* first) {
  for (Text2D* t = first; t; t = t->next)
    if (t->selected != 0) w.text(*t);
}

void WriteDrawingDimensions(DrawingWriter& w, Dimension2D* first) {
  for (Dimension2D* d = first; d; d = d->next)
    if (d->selected != 0) w.dimension(*d);
}

// Dimensions are not part of this walk; WriteDrawingDimensions passes them on separately.
void WriteDrawingObjects(DrawingWriter& w, Detail& d) {
  WriteDrawingElements(w, d.first_element);
  WriteDrawingContours(w, d.first_contour);
  WriteDrawingTexts(w, d.first_text);
}

// Adapts three stream functions to the dimension writer. Captureless lambdas serve as callbacks,
// so the stream and the functions travel through the user pointer. That struct is on the stack, so
// the writer must not be used after this call.
void WriteStreamDimension(const Dimension2D& d, std::FILE* f, StreamSegment segment, StreamArc arc,
                          StrokeStream strokes) {
  struct Stream {
    std::FILE* f;
    StreamSegment segment;
    StreamArc arc;
    StrokeStream strokes;
  } s{f, segment, arc, strokes};
  DimensionWriter w;
  w.segment = [](double x1, double y1, double x2, double y2, void* u) {
    const auto* s = static_cast<Stream*>(u);
    s->segment(s->f, x1, y1, x2, y2);
  };
  w.arc = [](double x1, double y1, double xm, double ym, double x2, double y2, void* u) {
    const auto* s = static_cast<Stream*>(u);
    s->arc(s->f, x1, y1, xm, ym, x2, y2);
  };
  w.text = [](const Text2D* t, double upper, double lower, void* u) {
    const auto* s = static_cast<Stream*>(u);
    WriteDimensionTextStrokes(s->strokes, s->f, t, upper, lower);
  };
  w.user = &s;
  w.last_kind = 12;
  WriteDimension(d, w);
}

}  // namespace zor2d
