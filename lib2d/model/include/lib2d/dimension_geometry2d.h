#pragma once
// A dimension as its text plus straight pieces and arcs: extension lines,
// the dimension line with its arrowheads (or the arc of an angular one),
// and a leader with a shelf when the text stands outside the measured
// span. One geometry for the screen and every output; a writer says how a
// piece, an arc and the text reach it. The arrow length is the height of
// the dimension's text; an arrowhead's half width is 0.087 of it.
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
  // The leader is left out when the foot of the text point on the
  // dimension line (not the point itself) lies between its ends.
  bool leader_by_foot = false;
};

// The text (angles of an angular dimension in degrees, minutes and
// seconds), then the pieces of the dimension's kind.
void WriteDimension(const Dimension2D& d, const DimensionWriter& w);

// The pieces one by one. Style 1 one arrowhead at the first end, 2 one at
// each end; a line shorter than two arrow lengths gets them outward, with
// tails.
void WriteDimensionLine(const DimensionWriter& w, int style, double arrow, double x1, double y1, double x2,
                        double y2);
void WriteArcDimensionLine(const DimensionWriter& w, int style, double arrow, double x1, double y1, double x2,
                           double y2, double cx, double cy);
void WriteDimensionLeader(const DimensionWriter& w, const Text2D& t, double tx, double ty, double x1, double y1,
                          double x2, double y2);

}  // namespace zor2d
