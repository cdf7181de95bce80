#pragma once
// The pieces of the swept-area operations: curve pieces (a line or an arc
// from one point to another), the closed outline a piece of the path and a
// piece of the tool outline sweep together, the hull a convex outline
// sweeps along a straight piece, and the running union of region lists.
#include <vector>

#include "contour/records.h"

namespace zor2d::quasi {

// A line (dir 0) or an arc (+1 counter-clockwise, -1 clockwise about c).
struct Piece {
  double x0, y0, x1, y1;
  int dir;
  double cx, cy, r;
};

// The pieces of a chain, one per element after the first.
std::vector<Piece> PiecesOf(const BCntElement* chain);
Piece Moved(const Piece& p, double dx, double dy);
// Turned through the point (x, y) by half a turn: p -> 2 (x, y) - p.
Piece MirroredThrough(const Piece& p, double x, double y);
double PieceLength(const Piece& p);

// The pairs of pieces (path piece, tool piece) whose sweeps together make
// the area { a + b } of the two, each pair such that its sweep is bounded by
// the four moved copies of its pieces. An arc of the tool along an arc of
// the path is taken as chords within a quarter of w. Pieces shorter than w
// and pairs that run along each other add nothing.
void SweepPairs(const Piece& path, const Piece& tool, double w,
                std::vector<std::pair<Piece, Piece>>* out);
// The closed counter-clockwise outline of { a + b } for one pair of
// SweepPairs; null when it has no area or memory ran out.
BCnt* PairOutline(const Piece& a, const Piece& b);
// The outlines of the areas that runs of `parts` sweep along the straight
// piece `path`, `parts` being the tool pieces SweepPairs kept for it in the
// order of the tool's loop. A run is a stretch of parts that follow each
// other and all cross the piece's line the same way (all forward or all
// backward): it rises or falls across the piece all along, so its area is
// bounded by the run at both ends of the piece and two lines along it, and
// is the union of the bands of its parts (PairOutline). Null entries where
// memory ran out.
void RunOutlines(const Piece& path, const std::vector<Piece>& parts, std::vector<BCnt*>* out);
// The outline of { p + b } for p on the straight piece from (ax, ay) to
// (bx, by) and b in the convex counter-clockwise loop; null when the piece
// is shorter than the engine accuracy. 2 for a loop lower than 2 w across
// the piece, 1 out of memory.
int ConvexHullOutline(const std::vector<Piece>& loop, double ax, double ay, double bx, double by,
                      double w, BCnt** out);

// A union of region lists built pairwise (a binary counter of partial
// unions), so that no list grows by one small list at a time. With
// `dropIslands` the islands of every list and every partial union are
// freed: the tool's own inside belongs to the area its boundary sweeps.
class RegionUnion {
 public:
  RegionUnion(double w, bool dropIslands) : w_(w), dropIslands_(dropIslands) {}
  ~RegionUnion();
  RegionUnion(const RegionUnion&) = delete;
  RegionUnion& operator=(const RegionUnion&) = delete;
  // Takes the list over; 0 or the union's code.
  int Add(BCntRegion* list);
  // The closed contour as a region list added (consumed).
  int AddOutline(BCnt* contour);
  // The union of everything added; the union is empty afterwards.
  int Take(BCntRegion** out);

 private:
  int Unite(BCntRegion* newer, BCntRegion* older, BCntRegion** out);
  double w_;
  bool dropIslands_;
  std::vector<BCntRegion*> slots_;
};

void DropIslands(BCntRegion* list);

}  // namespace zor2d::quasi
