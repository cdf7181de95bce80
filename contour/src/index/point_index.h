#pragma once
// Point classification against fixed closed contours and regions, many
// points at a time: each contour's elements and monotone pieces are filed
// once by height, so a point looks only at those near its height. The
// answers are those of ClassifyPointContour and FindRegionOfPoint, step for
// step (not installed).
#include <array>
#include <cstddef>
#include <functional>
#include <memory_resource>
#include <span>
#include <utility>
#include <vector>

#include "contour/records.h"

// Value ranges filed in buckets of equal height: At(y) gives, ascending, the
// indices of the ranges that may hold y (every range that holds it).
class HeightBuckets {
 public:
  // Its lists taken from `pool`.
  explicit HeightBuckets(std::pmr::memory_resource* pool = std::pmr::get_default_resource())
      : start_(pool), items_(pool) {}
  // lo and hi of equal length.
  void Build(std::span<const double> lo, std::span<const double> hi);  // may throw bad_alloc
  std::pair<const int*, const int*> At(double y) const;
  // The same for every height from lo to hi (a range may come more than once).
  std::pair<const int*, const int*> Over(double lo, double hi) const;
  int Count() const { return count_; }
  // The ranges a bucket holds on average.
  double Crowding() const { return count_ ? static_cast<double>(filed_) / count_ : 0.0; }

 private:
  int Bucket(double y) const;
  // The ranges of bucket b: Items()[Starts()[b] .. Starts()[b + 1]).
  const int* Starts() const { return inPlace_ ? place_ : start_.data(); }
  const int* Items() const { return inPlace_ ? place_ + count_ + 1 : items_.data(); }
  double y0_ = 0, y1_ = -1, scale_ = 0;
  int count_ = 0, filed_ = 0;
  // A few ranges' buckets are filed in place, their starts first, without
  // an allocation; more in start_ and items_.
  static constexpr int kInPlace = 40;
  bool inPlace_ = false;
  int place_[kInPlace];
  std::pmr::vector<int> start_;
  std::pmr::vector<int> items_;
};

// floor(f) within 0 .. count - 1; monotone in f.
inline int FloorWithin(double f, int count) {
  if (!(f > 0)) return 0;
  if (f >= count - 1) return count - 1;
  return static_cast<int>(f);
}

// Inline: every point query of an index asks them.
inline int HeightBuckets::Bucket(double y) const {
  // Rounding keeps this monotone in y, so a range's buckets hold every
  // height it covers. One bucket (or none) gives 0 for every height: any
  // f not below 0 is at least count_ - 1.
  const double f = (y - y0_) * scale_;
  if (!(f > 0)) return 0;
  if (f >= count_ - 1) return count_ - 1;
  return static_cast<int>(f);
}

inline std::pair<const int*, const int*> HeightBuckets::At(double y) const {
  // No ranges leave y0_ above y1_: no height lies between.
  if (!(y >= y0_ && y <= y1_)) return {nullptr, nullptr};
  const int b = Bucket(y);
  const int* starts = Starts();
  return {Items() + starts[b], Items() + starts[b + 1]};
}

inline std::pair<const int*, const int*> HeightBuckets::Over(double lo, double hi) const {
  if (count_ == 0 || !(hi >= y0_ && lo <= y1_)) return {nullptr, nullptr};
  const int* starts = Starts();
  return {Items() + starts[Bucket(lo)], Items() + starts[Bucket(hi) + 1]};
}

// Elements filed in the cells of a grid over their extent by where they
// run: a line only in the cells along it (each widened by a margin), so a
// long slanted or steep line is not met by points anywhere in its box. For
// a point, the elements that may come within the margin of it lie in its
// cell; for a square, those that may come into it lie in the cells it
// covers.
class ElementGrid {
 public:
  explicit ElementGrid(std::pmr::memory_resource* pool = std::pmr::get_default_resource())
      : start_(pool), items_(pool) {}
  // Files nothing: Empty() until the next Build.
  void Clear() {
    cols_ = rows_ = 0;
    start_.clear();
    items_.clear();
  }
  // `segments` holds, per item, x0, y0, x1, y1 of a line, or the box (x
  // from, x to, y from, y to) of anything else when `line` is false. False
  // (and nothing filed) when a coordinate is not finite.
  bool Build(const std::vector<double>& segments, const std::vector<bool>& line, double margin);
  bool Empty() const { return cols_ == 0; }
  // The items that may come within the margin of (x, y): unsorted, each
  // once.
  std::pair<const int*, const int*> At(double x, double y) const;
  // Calls fn(item) for every item that may come into the square of half side
  // r about (x, y), some more than once; false, calling nothing, when the
  // square covers more than `maxCells` cells.
  template <typename Fn>
  bool ForSquare(double x, double y, double r, int maxCells, Fn fn) const {
    if (cols_ == 0 || !(r >= 0)) return false;
    if (!(x + r >= x0_ && x - r <= x1_ && y + r >= y0_ && y - r <= y1_)) return true;
    const int c0 = Col(x - r), c1 = Col(x + r), r0 = Row(y - r), r1 = Row(y + r);
    if (static_cast<long long>(c1 - c0 + 1) * (r1 - r0 + 1) > maxCells) return false;
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col) {
        const int cell = row * cols_ + col;
        for (int k = start_[cell]; k < start_[cell + 1]; ++k) fn(items_[k]);
      }
    return true;
  }

 private:
  // Rounding keeps these monotone, clamped to the grid.
  int Col(double x) const { return FloorWithin((x - x0_) * sx_, cols_); }
  int Row(double y) const { return FloorWithin((y - y0_) * sy_, rows_); }
  template <typename Fn>
  void ForCells(const double* s, bool line, Fn fn) const;
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, sx_ = 0, sy_ = 0, margin_ = 0;
  int cols_ = 0, rows_ = 0;
  std::pmr::vector<int> start_;  // the items of cell c: items_[start_[c] .. start_[c + 1])
  std::pmr::vector<int> items_;
};

class ContourPointIndex {
 public:
  // Its lists taken from `pool`, which outlives it.
  explicit ContourPointIndex(std::pmr::memory_resource* pool = std::pmr::get_default_resource())
      : elements_(pool), boxes_(pool), pieces_(pool), elementRows_(pool), pieceRows_(pool),
        throughStart_(pool), localStart_(pool), local_(pool), through_(pool), grid_(pool),
        near_(pool) {}
  // Files the chain, which must stay unchanged while the index is used:
  // 0, or 1 when memory ran out.
  int Build(const BCntElement* chain);
  // Build for the chain of `contour`, whose extents are those its chain has
  // as it stands (ElementsExtents, as an update or the orientation took
  // them): a chain with arcs is not walked again for them.
  int BuildKnowingExtents(const BCnt* contour);
  // ClassifyPointContour(x, y, chain): 1 inside, 0 on, -1 outside. `on`,
  // when given, takes the number of the element (its range in the index)
  // that measures the point on it, where one does; else it is left as is.
  int Classify(double x, double y, int* on = nullptr) const {
    return ClassifyMeasuring(x, y, true, on);
  }
  // The same for a point FarFrom(x, y, tol) holds for: with tol at least
  // the accuracy, no element can have the point on it, and none is
  // measured for it. Like the boxes both read, this holds for arcs whose
  // ends fit their circles (as normalizing leaves them): an arc whose ends
  // lie more than the accuracy inside its circle may bulge out of its box,
  // and a point on the bulge be found far.
  int ClassifyFar(double x, double y, double tol, int* on = nullptr) const {
    return ClassifyMeasuring(x, y, !(tol >= ta_ && 2 * tol >= ta_ + tt_), on);
  }
  // True when every element of the chain keeps well over `tol` from (x, y),
  // so that a nearest-point search finds nothing within tol; false when one
  // may come near.
  bool FarFrom(double x, double y, double tol) const;
  // True when an element measures within `tol` of (x, y), so that the
  // nearest-point search finds a distance within tol too; false when none
  // of those the index puts at the point's height does. `first`, when not
  // -1, is an element (as Classify reports it) likely near: measured first.
  bool NearTo(double x, double y, double tol, int first = -1) const;
  // NearestPointOnContour(x, y, chain, ...): the first nearest element in
  // chain order, found among the elements the index puts near the point.
  void Nearest(double x, double y, double* dist, double* px, double* py, double* pos,
               BCntElement** element) const;
  // The chain's last element; null for an empty chain.
  const BCntElement* LastElement() const { return elements_.empty() ? nullptr : elements_.back(); }

 private:
  struct Piece {
    double px, py, nx, ny;  // the piece's start and end nodes
    double lo, hi;          // the lower and the higher node's height (ExactMin, ExactMax)
    int from, end;          // its elements; from -1 when none is left
    // The first of them the ray may meet (FirstMet); -1 until it is found.
    mutable int meets;
    signed char direction;
    bool endAtNode;         // the element `end` reaches the end node
  };
  // The box of element e, from p's point: x from, x to, y from, y to.
  static void ElementBox(const BCntElement* p, const BCntElement* e, double box[4]);
  // The box of element i + 1: kept for a chain with arcs, whose boxes take
  // a square root each; worked out when asked for a chain of lines, whose
  // boxes cost less than keeping them: read where it is kept, or worked
  // out in `room`.
  const double* Box(int i, double room[4]) const {
    if (boxes_.empty()) {
      ElementBox(elements_[i], elements_[i + 1], room);
      return room;
    }
    return boxes_[static_cast<size_t>(i)].data();
  }
  int CrossingsAt(double x, double y) const;
  // The first element of P a ray may meet, noted in P.meets: those before
  // it, from P.from on, begin and end at the start node bit for bit.
  int FirstMet(const Piece& P) const;
  // Classify; `measure` false where no element can have the point on it.
  int ClassifyMeasuring(double x, double y, bool measure, int* on) const;
  // Build, with the extents of `known` (null: taken from the chain).
  int BuildFrom(const BCntElement* chain, const BCnt* known);
  // The steps of BuildFrom after the walk over the chain: the monotone
  // pieces from the walk's nodes (widening the heights `lo`, `hi` of their
  // end elements), the height buckets of the elements (and their grid where
  // the buckets are crowded), the height buckets of the pieces (and their
  // bands where those are crowded). `rise`: how far a ray's height lies
  // above the point's at most.
  void FileMonotonePieces(const MonotoneNode* nodes, std::pmr::vector<double>& lo,
                          std::pmr::vector<double>& hi);
  void BuildElementRows(std::pmr::vector<double>& lo, std::pmr::vector<double>& hi, double rise);
  void BuildPieceRows(std::pmr::memory_resource* pool, double rise);
  // Files the pieces by bands of height for CrossingsAt (rays_ only).
  void BuildBands();
  // Its steps: the x extents where the ray meets piece P in each band ta ..
  // tb it runs through (bands of height h, widened by eps for rounding),
  // into the last entries `fill` gave each band; then each band's entries
  // given their margins and sorted by where they start.
  void WidenThroughs(const Piece& P, int ta, int tb, double eps, double h, const std::vector<int>& fill);
  void SortThroughs();
  int Band(double y) const { return FloorWithin((y - by0_) * bscale_, bands_); }
  // A piece of lines that runs through the whole of a band, its ends well
  // above and below it: at every height of the band the ray counts it, and
  // crosses it within x from .. to (margins for rounding included). `upTo`
  // is the largest `to` of the band's entries up to this one.
  struct Through {
    double from, to, upTo;
    int piece;
  };
  const BCntElement* chain_ = nullptr;
  bool walk_ = false;  // positions fall somewhere along the chain: classify by the walk
  bool rays_ = false;  // the chain has two monotone pieces or more
  double ta_ = 0, tt_ = 0, tn_ = 0;
  // The chain's extents widened by the accuracy: a point beyond them lies
  // outside (ClassifyPointContour's first test).
  double xlo_ = 0, ylo_ = 0, xhi_ = 0, yhi_ = 0;
  std::pmr::vector<const BCntElement*> elements_;
  std::pmr::vector<std::array<double, 4>> boxes_;  // a chain with arcs: element i + 1's box at i
  std::pmr::vector<Piece> pieces_;
  HeightBuckets elementRows_;  // range i: element i + 1
  HeightBuckets pieceRows_;  // none for a few pieces, which a ray takes all of
  static constexpr size_t kFewPieces = 4;
  // Bands of equal height over the pieces' heights: for band b, the pieces
  // through it by `from` (through_[throughStart_[b] ..]) and, in chain
  // order, every other piece the ray may count there (local_[localStart_[b]
  // ..]). No bands: the pieces of pieceRows_.
  int bands_ = 0;
  double by0_ = 0, by1_ = 0, bscale_ = 0;
  std::pmr::vector<int> throughStart_, localStart_, local_;
  std::pmr::vector<Through> through_;
  ElementGrid grid_;  // item i: element i + 1
  mutable std::pmr::vector<int> near_;  // scratch of Nearest
};

class RegionPointIndex {
 public:
  // Files the regions of the list, which must stay unchanged while the index
  // is used: 0, or 1 when memory ran out. The contours `current` names have
  // the extents of their chains as they stand (BuildKnowingExtents).
  int Build(BCntRegion* list, const std::function<bool(const BCnt*)>& current = {});
  // FindRegionOfPoint(x, y, list, region, contour). `far`, when given, is a
  // contour of the regions whose index found the point FarFrom it by `tol`
  // (ContourPointIndex::ClassifyFar). `element`, when given, is set as
  // ContourPointIndex::Classify sets `on` for the contour the point lies on.
  // Inline for a list of one region without islands, the most asked for:
  // its outer contour's answer is the answer, without the walk over the
  // list.
  int FindRegionOfPoint(double x, double y, BCntRegion** region, BCnt** contour,
                        const BCnt* far = nullptr, double tol = 0, int* element = nullptr) const {
    if (!lone_) return FindRegionAmong(x, y, region, contour, far, tol, element);
    const int c = ClassifyContour(0, x, y, far, tol, element);
    if (c == 0) {
      if (region) *region = regions_[0].region;
      if (contour) *contour = owners_[0];
      return 0;
    }
    return c > 0 ? 1 : -1;
  }
  // The index of a contour of the regions; null for any other. Inline for
  // a lone region, whose one contour every trace of a classification asks.
  const ContourPointIndex* Of(const BCnt* contour) const {
    if (lone_) return owners_[0] == contour ? &contours_[0] : nullptr;
    return OfAmong(contour);
  }

 private:
  struct Filed {
    BCntRegion* region;
    int outer;                 // index into contours_, -1 for a region without an outer contour
    int islands, islandCount;  // its islands: contours_[islands ..]
  };
  // Of by the walk over the filed contours.
  const ContourPointIndex* OfAmong(const BCnt* contour) const;
  // FindRegionOfPoint by the walk over the filed regions.
  int FindRegionAmong(double x, double y, BCntRegion** region, BCnt** contour, const BCnt* far,
                      double tol, int* element) const;
  int ClassifyRegion(const Filed& f, double x, double y, BCnt** contour, const BCnt* far,
                     double tol, int* element) const;
  int ClassifyContour(int k, double x, double y, const BCnt* far, double tol, int* on) const {
    return owners_[k] == far ? contours_[k].ClassifyFar(x, y, tol, on)
                             : contours_[k].Classify(x, y, on);
  }
  // The lists of the index and of its contours' indexes: a few short
  // contours' from the index's own room, without an allocation.
  std::byte room_[4096];
  std::pmr::monotonic_buffer_resource pool_{room_, sizeof room_};
  std::pmr::vector<Filed> regions_{&pool_};
  std::pmr::vector<ContourPointIndex> contours_{&pool_};
  std::pmr::vector<BCnt*> owners_{&pool_};  // the contour of each entry of contours_
  // The list is one region with an outer contour and no islands: contours_[0].
  bool lone_ = false;
};
