#pragma once
// The zone of a lathe roughing run in the pass frame: its boundary edges,
// the levels and, on each level, the pieces of the passes that stay the
// allowance off the part profile.
#include <vector>

#include "contour/records.h"

namespace zor2d::lathe_rough {

inline constexpr int kPartContour = 1, kStockContour = 2;

// One boundary element in the pass frame.
struct Edge {
  int contour;
  int kind;  // 1 line, 2 arc
  double x0, y0, x1, y1;
  double cx, cy, r;
  int dir;
  int index = 0;  // the element's place within its contour (0 first)
};

// The pass frame: drawing coordinates turned by -beta about the centre.
struct Frame {
  double cx = 0, cy = 0, c = 1, s = 0;
  void To(double x, double y, double* u, double* v) const {
    *u = (x - cx) * c + (y - cy) * s;
    *v = (y - cy) * c - (x - cx) * s;
  }
  void From(double u, double v, double* x, double* y) const {
    *x = cx + u * c - v * s;
    *y = cy + u * s + v * c;
  }
};

// A pass piece on a level, xa < xb; an end trimmed at the part profile is
// marked.
struct Piece {
  double xa, xb;
  bool partA, partB;
  bool cut = false;
  // The contour each end lies on, and where the level meets it (for an end
  // kept off the part profile: the end itself).
  int contourA = kStockContour, contourB = kStockContour;
  double boundaryA = 0, boundaryB = 0;
  int edgeA = -1, edgeB = -1;  // the boundary edge each end lies on or keeps off
};

struct Crossing {
  double x;
  int contour;
  int edge = -1;  // index into the zone's edges
};

struct Level {
  double y;
  std::vector<Crossing> crossings;  // sorted, every crossing of the boundary
  std::vector<Piece> pieces;
};

struct Zone {
  Frame frame;
  std::vector<Edge> edges;
  double ymin = 0, ymax = 0;
  double step = 0;
  int h = 1;  // +1: the levels go down from the top, -1: up from the bottom
  std::vector<Level> levels;
};

// The edges of a chain turned into the frame.
void AddEdges(const BCntElement* chain, int contour, const Frame& frame, std::vector<Edge>* out);
// Extents of elements in the frame they are given in (arcs by their
// extreme points).
void EdgeExtents(const std::vector<Edge>& edges, double* xmin, double* ymin, double* xmax,
                 double* ymax);
// The levels and their pieces: 0, 2 Esc, 3 odd crossings, 4 too low, 6 no
// segment at all.
int SliceZone(Zone& zone, double depth, double allowance, double overrun);
// Whether x at level y lies inside the zone by the crossings of the level.
bool InsideAt(const Level& level, double x);
// Whether the segment (x, y0)-(x, y1) crosses or touches the part profile.
bool ColumnMeetsPart(const Zone& zone, double x, double y0, double y1);

// Whether the segment a-b crosses or touches an edge of the contour (0:
// of either contour).
bool SegmentMeetsContour(const Zone& zone, int contour, double ax, double ay, double bx, double by);
// Whether the point lies inside the zone between stock and part.
bool ZoneContains(const Zone& zone, double x, double y);
// The nearest approach of the segment a-b to the part profile.
double SegmentPartDistance(const Zone& zone, double ax, double ay, double bx, double by);
// The point of the contour nearest to (x, y): the element (its index within
// the contour), the distance from the element's start along it, the point.
// False when the contour has no element.
bool NearestOnContour(const Zone& zone, int contour, double x, double y, int* element, double* along,
                      double* px, double* py);
// The point of one edge nearest to (x, y) and the distance along the edge
// from its start to it.
void NearestOnEdge(const Edge& e, double x, double y, double* along, double* px, double* py);
// Whether the direction angle a lies on the arc edge.
bool OnArcEdge(const Edge& e, double a);

}  // namespace zor2d::lathe_rough
