#pragma once
// A dimension as its text plus straight pieces and arcs: extension lines,
// the dimension line with its arrowheads (or the arc of an angular one),
// and a leader with a shelf when the text stands outside the measured
// span. One geometry for every output; a writer says how a piece, an arc
// and the text reach it.
struct Dimension2D;
struct Text2D;

namespace zor2d {

struct DimensionWriter {
  void (*segment)(double x1, double y1, double x2, double y2, void* user);
  // From (x1, y1) through (xm, ym) to (x2, y2).
  void (*arc)(double x1, double y1, double xm, double ym, double x2, double y2, void* user);
  void (*text)(const Text2D* text, double upper, double lower, void* user);
  void* user = nullptr;
  int last_kind = 11;  // 12: a kind-12 dimension is drawn like a radius one
};

// The text (angles of an angular dimension in degrees, minutes and
// seconds), then the pieces of the dimension's kind.
void WriteDimension(const Dimension2D& d, const DimensionWriter& w);

// The dimension in the path text: its text's strokes, each straight piece
// as a move and a line, the arc of an angular dimension as a move and an arc.
void PathTextDimension(const Dimension2D* d);
// The strokes of a dimension's text and deviations in the path text.
void PathTextDimensionText(const Text2D* text, double upper, double lower);

}  // namespace zor2d
