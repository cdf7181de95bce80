#pragma once
// Point classification against fixed closed contours and regions, many
// points at a time: each contour's elements and monotone pieces are filed
// once by height, so a point looks only at those near its height. The
// answers are those of ClassifyPointContour and FindRegionOfPoint, step for
// step (not installed).
#include <utility>
#include <vector>

#include "contour/records.h"

// Value ranges filed in buckets of equal height: At(y) gives, ascending, the
// indices of the ranges that may hold y (every range that holds it).
class HeightBuckets {
 public:
  void Build(const std::vector<double>& lo, const std::vector<double>& hi);  // may throw bad_alloc
  std::pair<const int*, const int*> At(double y) const;
  // The same for every height from lo to hi (a range may come more than once).
  std::pair<const int*, const int*> Over(double lo, double hi) const;

 private:
  int Bucket(double y) const;
  double y0_ = 0, y1_ = -1, scale_ = 0;
  int count_ = 0;
  std::vector<int> start_;  // the ranges of bucket b: items_[start_[b] .. start_[b + 1])
  std::vector<int> items_;
};

class ContourPointIndex {
 public:
  // Files the chain, which must stay unchanged while the index is used:
  // 0, or 1 when memory ran out.
  int Build(const BCntElement* chain);
  // ClassifyPointContour(x, y, chain): 1 inside, 0 on, -1 outside.
  int Classify(double x, double y) const;
  // True when every element of the chain keeps well over `tol` from (x, y),
  // so that a nearest-point search finds nothing within tol; false when one
  // may come near.
  bool FarFrom(double x, double y, double tol) const;
  // True when an element measures within `tol` of (x, y), so that the
  // nearest-point search finds a distance within tol too; false when none
  // of those the index puts at the point's height does.
  bool NearTo(double x, double y, double tol) const;
  // NearestPointOnContour(x, y, chain, ...): the first nearest element in
  // chain order, found among the elements the index puts near the point.
  void Nearest(double x, double y, double* dist, double* px, double* py, double* pos,
               BCntElement** element) const;
  // The chain's last element; null for an empty chain.
  const BCntElement* LastElement() const { return elements_.empty() ? nullptr : elements_.back(); }

 private:
  struct Piece {
    double px, py, nx, ny;  // the piece's start and end nodes
    int direction;
    int from, end;          // its elements; from -1 when none is left
    bool endAtNode;         // the element `end` reaches the end node
  };
  int CrossingsAt(double x, double y) const;
  const BCntElement* chain_ = nullptr;
  bool walk_ = false;  // positions fall somewhere along the chain: classify by the walk
  bool rays_ = false;  // the chain has two monotone pieces or more
  double ta_ = 0, tt_ = 0, tn_ = 0;
  double xmin_ = 0, ymin_ = 0, xmax_ = 0, ymax_ = 0;
  std::vector<const BCntElement*> elements_;
  std::vector<double> boxes_;  // element i + 1: x from, x to, y from, y to
  std::vector<Piece> pieces_;
  HeightBuckets elementRows_;  // range i: element i + 1
  HeightBuckets pieceRows_;
  mutable std::vector<int> near_;  // scratch of Nearest
};

class RegionPointIndex {
 public:
  // Files the regions of the list, which must stay unchanged while the index
  // is used: 0, or 1 when memory ran out.
  int Build(BCntRegion* list);
  // FindRegionOfPoint(x, y, list, region, contour).
  int FindRegionOfPoint(double x, double y, BCntRegion** region, BCnt** contour) const;
  // The index of a contour of the regions; null for any other.
  const ContourPointIndex* Of(const BCnt* contour) const;

 private:
  struct Filed {
    BCntRegion* region;
    int outer;                 // index into contours_, -1 for a region without an outer contour
    int islands, islandCount;  // its islands: contours_[islands ..]
  };
  int ClassifyRegion(const Filed& f, double x, double y, BCnt** contour) const;
  std::vector<Filed> regions_;
  std::vector<ContourPointIndex> contours_;
  std::vector<BCnt*> owners_;  // the contour of each entry of contours_
};
