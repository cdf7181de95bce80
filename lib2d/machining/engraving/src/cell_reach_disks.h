#pragma once
// The region where an obstacle can still lower the current site's cell.
// A point of the cell lies no farther from any obstacle that clips it than
// from the site, so such an obstacle meets the disk about that point
// through the site; the disk of a point lies inside the disk of the
// boundary point above it, so the union of the boundary's disks bounds
// every obstacle that matters. Each boundary piece's disks are covered by
// one capsule (a segment grown by a radius) per short stretch of it; a box
// that no capsule meets holds no obstacle that could change the cell.
// The cell only ever gets lower while its site stays, so capsules made from
// an earlier state of it still bound the later ones: they are remade only
// after some tests have gone by, not after every change.
#include <vector>

namespace zor2d {

struct CellReachDisks {
  struct Capsule {
    double ax, ay, bx, by, r;
  };
  std::vector<Capsule> capsules;
  std::vector<double> boxes;  // per capsule: x minimum, x maximum, y minimum, y maximum with its radius
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // the capsules' united box
  bool bounded = false;                           // false: the cell bounds nothing yet
  unsigned version = 0;      // the cell's version they were made from
  unsigned site = 0;         // the site's version they were made for
  int testsSinceMade = 0;
  bool made = false;
  bool pinned = false;       // made from a probe of the site: kept for the whole site
};

// Makes the capsules of the current cell now.
void MakeCellDisks(CellReachDisks& disks);
// Keeps the capsules as they are for the rest of the current site.
void PinCellDisks(CellReachDisks& disks);

// 0 when no obstacle inside the box can lower the current cell (by more
// than a margin well above the cell list's tolerance); 1 otherwise.
int CellDisksMeetBox(CellReachDisks& disks, double xmin, double xmax, double ymin, double ymax);
// The same for everything within c.r of the segment of capsule c.
int CellDisksMeetCapsule(CellReachDisks& disks, const CellReachDisks::Capsule& c);
// A capsule holding both a and b.
CellReachDisks::Capsule BoundingCapsule(const CellReachDisks::Capsule& a, const CellReachDisks::Capsule& b);

// Squared distances between a point or a segment and a box or a segment.
double PointBoxDistance2(double px, double py, double xmin, double xmax, double ymin, double ymax);
double PointSegmentDistance2(double px, double py, double ax, double ay, double bx, double by);
bool SegmentCrossesBox(double ax, double ay, double bx, double by, double xmin, double xmax, double ymin, double ymax);
double SegmentBoxDistance2(double ax, double ay, double bx, double by, double xmin, double xmax, double ymin,
                           double ymax);
double SegmentSegmentDistance2(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

}  // namespace zor2d
