#include "point_index.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <memory_resource>
#include <new>
#include <tuple>

#include "chain_ahead.h"
#include "contour/chain_ops.h"
#include "contour/element_distance.h"
#include "contour/point_relations.h"
#include "geom_util.h"
#include "measure_walk.h"
#include "monotone_walk.h"
#include "point_tests.h"
#include "point_relations_internal.h"

using namespace cgeom;

void HeightBuckets::Build(std::span<const double> lo, std::span<const double> hi) {
  const int n = static_cast<int>(lo.size());
  start_.clear();
  items_.clear();
  inPlace_ = false;
  count_ = filed_ = 0;
  y0_ = 0;
  y1_ = -1;
  scale_ = 0;
  if (n == 0) return;
  bool finite = true;
  double tall = 0;  // the ranges' heights, summed
  y0_ = lo[0];
  y1_ = hi[0];
  for (int i = 0; i < n; ++i) {
    finite = finite && std::isfinite(lo[i]) && std::isfinite(hi[i]) && lo[i] <= hi[i];
    y0_ = std::min(y0_, lo[i]);
    y1_ = std::max(y1_, hi[i]);
    tall += hi[i] - lo[i];
  }
  if (!finite) {  // one bucket that holds everything, for any height
    y0_ = -HUGE_VAL;
    y1_ = HUGE_VAL;
  }
  // One bucket per range while tall ranges do not file each range in more
  // than a few buckets on average; fewer, wider buckets where they would.
  // A range of height h takes at most h / (bucket height) + 2 buckets, so
  // buckets that the summed heights fill twice over file the ranges about
  // 4n times at most: mostly the first round settles the count, where
  // counting from one bucket per range takes a round per halving.
  count_ = finite && y1_ > y0_ ? n : 1;
  if (count_ > 1 && std::isfinite(tall) && tall > 0)
    count_ = static_cast<int>(std::clamp(2.0 * n * ((y1_ - y0_) / tall), 1.0, static_cast<double>(n)));
  long long filed = 0;
  // Each range's first and last bucket, kept from the last round, which
  // also counts the buckets' ranges: their count is the running sum of the
  // ranges begun less those ended, so that counting takes a step per range
  // and per bucket rather than one per filing.
  // One block for them, the buckets' next free places and the counts (at
  // most n buckets): on the stack for a short chain's few ranges, else one
  // allocation for the four.
  // Every entry is written before it is read: none is cleared first.
  constexpr int kOnStack = 64;
  int onStack[4 * kOnStack + 1];
  std::unique_ptr<int[]> onHeap;
  if (n > kOnStack) onHeap = std::make_unique_for_overwrite<int[]>(4 * static_cast<size_t>(n) + 1);
  int* const first = onHeap ? onHeap.get() : onStack;
  int* const last = first + n;
  int* const fill = last + n;  // the next free place of each bucket
  int* const counts = fill + n;
  const auto fileRound = [&] {
    scale_ = count_ > 1 ? count_ / (y1_ - y0_) : 0;
    std::fill_n(counts, count_ + 1, 0);
    filed = 0;
    for (int i = 0; i < n; ++i) {
      const int f = Bucket(lo[i]), l = Bucket(hi[i]);
      first[i] = f;
      last[i] = l;
      filed += l - f + 1;
      ++counts[f];
      --counts[l + 1];
    }
  };
  for (int round = 0; round < 8; ++round) {
    fileRound();
    if (count_ == 1 || filed <= 4LL * n + 16) break;
    count_ = std::max(1, static_cast<int>(count_ * (4.0 * n / static_cast<double>(filed))));
  }
  // The rounds ran out: the last count.
  if (!(count_ == 1 || filed <= 4LL * n + 16)) fileRound();
  for (int b = 0, cover = 0, filedBefore = 0; b <= count_; ++b) {
    cover += b < count_ ? counts[b] : 0;
    counts[b] = filedBefore;
    filedBefore += cover;
  }
  filed_ = counts[count_];
  inPlace_ = count_ + 1 + filed_ <= kInPlace;
  int* starts = place_;
  int* items = nullptr;
  if (inPlace_) {
    items = place_ + count_ + 1;  // formed only when it lies in place_
  } else {
    start_.resize(static_cast<size_t>(count_) + 1);
    items_.resize(static_cast<size_t>(filed_));
    starts = start_.data();
    items = items_.data();
  }
  std::copy(counts, counts + count_ + 1, starts);
  std::copy(counts, counts + count_, fill);
  for (int i = 0; i < n; ++i)
    for (int b = first[i]; b <= last[i]; ++b) items[fill[b]++] = i;
}

// Calls fn(first cell, last cell) for the runs of cells, one per column,
// that hold every point within the margin of the item.
template <typename Fn>
void ElementGrid::ForCells(const double* s, bool line, Fn fn) const {
  const double m = margin_;
  if (!line) {
    const int r0 = Row(s[2] - m), r1 = Row(s[3] + m);
    for (int c = Col(s[0] - m); c <= Col(s[1] + m); ++c) fn(r0 * cols_ + c, r1 * cols_ + c);
    return;
  }
  const double xa = std::fmin(s[0], s[2]), xb = std::fmax(s[0], s[2]);
  const double ya = std::fmin(s[1], s[3]), yb = std::fmax(s[1], s[3]);
  const double dx = s[2] - s[0], dy = s[3] - s[1];
  // The heights worked out at a column's sides may be off by the rounding
  // of the position along the line, which a steep line magnifies.
  const double slack =
      1e-15 * ((std::fabs(xa) + std::fabs(xb) + 1) * std::fabs(dy) / std::fmax(std::fabs(dx), 1e-300) +
               std::fabs(ya) + std::fabs(yb) + 1);
  const int c0 = Col(xa - m), c1 = Col(xb + m);
  for (int c = c0; c <= c1; ++c) {
    double lo = ya, hi = yb;
    if (c0 < c1 && dx != 0 && std::isfinite(slack)) {
      // The part of the line over the column, widened by the margin.
      const double a = c == 0 ? xa : std::fmax(xa, x0_ + c / sx_ - m);
      const double b = c == cols_ - 1 ? xb : std::fmin(xb, x0_ + (c + 1) / sx_ + m);
      if (a <= b) {
        const double fa = std::clamp((a - s[0]) / dx, 0.0, 1.0);
        const double fb = std::clamp((b - s[0]) / dx, 0.0, 1.0);
        const double yA = s[1] + fa * dy, yB = s[1] + fb * dy;
        lo = std::fmax(ya, std::fmin(yA, yB) - slack);
        hi = std::fmin(yb, std::fmax(yA, yB) + slack);
      }
    }
    fn(Row(lo - m) * cols_ + c, Row(hi + m) * cols_ + c);
  }
}

bool ElementGrid::Build(const std::vector<double>& segments, const std::vector<bool>& line,
                        double margin) {
  cols_ = rows_ = 0;
  start_.clear();
  items_.clear();
  const int n = static_cast<int>(line.size());
  if (n == 0 || !std::isfinite(margin)) return false;
  margin_ = margin;
  x0_ = y0_ = HUGE_VAL;
  x1_ = y1_ = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    const double* s = &segments[4 * static_cast<size_t>(i)];
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(s[k])) return false;
    const bool l = line[i];
    x0_ = std::fmin(x0_, std::fmin(s[0], l ? s[2] : s[1]));
    x1_ = std::fmax(x1_, std::fmax(s[0], l ? s[2] : s[1]));
    y0_ = std::fmin(y0_, std::fmin(l ? s[1] : s[2], s[3]));
    y1_ = std::fmax(y1_, std::fmax(l ? s[1] : s[2], s[3]));
  }
  x0_ -= margin;
  y0_ -= margin;
  x1_ += margin;
  y1_ += margin;
  const double w = x1_ - x0_, h = y1_ - y0_;
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return false;
  // About one cell per item, square where the extent allows; coarser while
  // the items would be filed in too many cells.
  int cols = static_cast<int>(std::clamp(std::sqrt(n * w / h), 1.0, static_cast<double>(n)));
  int rows = std::clamp(n / cols, 1, n);
  long long filed = 0;
  for (int round = 0;; ++round) {
    cols_ = cols;
    rows_ = rows;
    sx_ = cols / w;
    sy_ = rows / h;
    filed = 0;
    for (int i = 0; i < n; ++i)
      ForCells(&segments[4 * static_cast<size_t>(i)], line[i],
               [&](int a, int b) { filed += (b - a) / cols_ + 1; });
    if (filed <= 16LL * n + 64 || (cols == 1 && rows == 1) || round == 8) break;
    cols = std::max(1, cols / 2);
    rows = std::max(1, rows / 2);
  }
  start_.assign(static_cast<size_t>(cols_) * rows_ + 1, 0);
  for (int i = 0; i < n; ++i)
    ForCells(&segments[4 * static_cast<size_t>(i)], line[i], [&](int a, int b) {
      for (int c = a; c <= b; c += cols_) ++start_[c + 1];
    });
  for (size_t c = 0; c + 1 < start_.size(); ++c) start_[c + 1] += start_[c];
  items_.resize(static_cast<size_t>(start_.back()));
  std::vector<int> fill(start_.begin(), start_.end() - 1);
  for (int i = 0; i < n; ++i)
    ForCells(&segments[4 * static_cast<size_t>(i)], line[i], [&](int a, int b) {
      for (int c = a; c <= b; c += cols_) items_[fill[c]++] = i;
    });
  return true;
}

std::pair<const int*, const int*> ElementGrid::At(double x, double y) const {
  if (cols_ == 0 || !(x >= x0_ && x <= x1_ && y >= y0_ && y <= y1_)) return {nullptr, nullptr};
  const int cell = Row(y) * cols_ + Col(x);
  return {items_.data() + start_[cell], items_.data() + start_[cell + 1]};
}

namespace {

// The elements or pieces a height bucket holds on average above which a
// point's search among them costs more than filing them further.
constexpr double kCrowded = 8;

}  // namespace

void ContourPointIndex::ElementBox(const BCntElement* p, const BCntElement* e, double box[4]) {
  double a = std::min(p->y, e->y), b = std::max(p->y, e->y);
  double l = std::min(p->x, e->x), r = std::max(p->x, e->x);
  if (e->arcDir != 0) {
    // An arc of at most a half turn keeps within its sagitta of its
    // chord; a longer one within its circle.
    const double sag = ArcSagitta(p->x, p->y, e);
    const double rad = std::fabs(e->radius);
    a = sag >= 0 ? a - sag : std::min(a, e->cy - rad);
    b = sag >= 0 ? b + sag : std::max(b, e->cy + rad);
    l = sag >= 0 ? l - sag : std::min(l, e->cx - rad);
    r = sag >= 0 ? r + sag : std::max(r, e->cx + rad);
  }
  box[0] = l;
  box[1] = r;
  box[2] = a;
  box[3] = b;
}

int ContourPointIndex::Build(const BCntElement* chain) { return BuildFrom(chain, nullptr); }

int ContourPointIndex::BuildKnowingExtents(const BCnt* contour) {
  return BuildFrom(contour->first, contour);
}

int ContourPointIndex::BuildFrom(const BCntElement* chain, const BCnt* known) {
  chain_ = chain;
  walk_ = rays_ = false;
  elements_.clear();
  boxes_.clear();
  pieces_.clear();
  grid_.Clear();
  bands_ = 0;
  if (!chain) return 0;
  ta_ = T().tolAccuracy;
  tt_ = T().tolThird;
  tn_ = T().tolNinth;
  try {
    // One walk files the elements with their heights and takes the extents
    // of a chain of lines as ElementsExtents takes them (the points' bounds,
    // each the first value in chain order that reaches it; a chain with arcs
    // is left to it): a long chain's records are read once here rather than
    // once for each. Element i (i >= 1) has range i - 1.
    bool arcs = false;
    Bounds bounds;
    // The lists that live only for the build take a short chain's few
    // elements from the stack, a long chain's from the heap as they grow.
    constexpr size_t kShort = 32;
    std::byte scratch[6 * kShort * sizeof(double)];
    std::pmr::monotonic_buffer_resource pool(scratch, sizeof scratch);
    std::pmr::vector<double> lo(&pool), hi(&pool);
    // Room for a short chain from the start: a long chain's lists grow from
    // there. The monotone pieces find their elements by the positions the
    // elements hold.
    elements_.reserve(kShort);
    lo.reserve(kShort);
    hi.reserve(kShort);
    bool keepBoxes = false;
    // The monotone pieces are found on the same walk, a short chain's few
    // nodes made on the stack.
    MonotoneNode nodeRoom[kShort];
    MonotoneWalk monotone(chain, nodeRoom, static_cast<int>(kShort));
    const BCntElement* p = nullptr;
    for (const BCntElement* e = chain; e; p = e, e = e->next) {
      TouchChainAhead(e);
      // The points' bounds are the extents of a chain of lines (a chain
      // with arcs takes its own after the walk).
      bounds.Add(e);
      if (p) monotone.Step(e);
      arcs = arcs || (e->arcDir != 0 && e->prev);
      // The walk over a monotone piece takes elements in order of their
      // positions; where they fall, only the walk itself answers alike.
      if (elements_.size() > 1 && !(e->cumLength >= e->prev->cumLength)) walk_ = true;
      elements_.push_back(e);
      if (!p) continue;
      if (e->arcDir == 0 && !keepBoxes) {  // a line's heights, as its box takes them
        lo.push_back(std::min(p->y, e->y));
        hi.push_back(std::max(p->y, e->y));
        continue;
      }
      // From the first arc on, every element's box is kept: the boxes of
      // the lines before it first.
      if (!keepBoxes) boxes_.reserve(kShort);
      keepBoxes = true;
      for (size_t i = boxes_.size() + 1; i + 1 < elements_.size(); ++i)
        ElementBox(elements_[i - 1], elements_[i], boxes_.emplace_back().data());
      double* box = boxes_.emplace_back().data();
      ElementBox(p, e, box);
      lo.push_back(box[2]);
      hi.push_back(box[3]);
    }
    double xmin, ymin, xmax, ymax;
    if (arcs && known) {
      xmin = known->xmin;
      ymin = known->ymin;
      xmax = known->xmax;
      ymax = known->ymax;
    } else if (arcs) {
      ElementsExtents(chain, &xmin, &ymin, &xmax, &ymax);
    } else {
      bounds.Out(&xmin, &ymin, &xmax, &ymax);
    }
    xlo_ = xmin - ta_;
    ylo_ = ymin - ta_;
    xhi_ = xmax + ta_;
    yhi_ = ymax + ta_;
    if (walk_ || elements_.size() < 2) return 0;
    // The ray's height lies at most `rise` above the point's (RayHeight).
    const double rise = 8 * tt_ + 8 * tn_;
    const MonotoneNode* nodes = nullptr;
    if (monotone.Finish(&nodes) == 0 && nodes && nodes->next) FileMonotonePieces(nodes, lo, hi);
    BuildElementRows(lo, hi, rise);
    BuildPieceRows(&pool, rise);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

void ContourPointIndex::FileMonotonePieces(const MonotoneNode* nodes, std::pmr::vector<double>& lo,
                                           std::pmr::vector<double>& hi) {
  const int n = static_cast<int>(elements_.size());
  const BCntElement* chain = chain_;
  rays_ = true;
  size_t pieces = 0;
  for (const MonotoneNode* N = nodes; N; N = N->next) ++pieces;
  pieces_.reserve(pieces);
  double px = chain->x, py = chain->y, ppos = 0.0;
  int from = 1;
  for (const MonotoneNode* N = nodes; N; N = N->next) {
    while (from < n && elements_[from]->cumLength < ppos) ++from;
    Piece piece{px, py, N->x, N->y, ExactMin(py, N->y), ExactMax(py, N->y), -1, -1, -1,
                static_cast<signed char>(N->direction), false};
    if (from < n) {
      piece.from = from;
      int end = from;
      while (end < n && elements_[end]->cumLength < N->position) ++end;
      piece.endAtNode = end < n;
      piece.end = end < n ? end : n - 1;
      // The piece's end nodes are where it takes up and leaves its
      // first and last element.
      lo[from - 1] = std::min(lo[from - 1], py);
      hi[from - 1] = std::max(hi[from - 1], py);
      lo[piece.end - 1] = std::min(lo[piece.end - 1], N->y);
      hi[piece.end - 1] = std::max(hi[piece.end - 1], N->y);
    }
    pieces_.push_back(piece);
    px = N->x;
    py = N->y;
    ppos = N->position;
  }
}

void ContourPointIndex::BuildElementRows(std::pmr::vector<double>& lo, std::pmr::vector<double>& hi,
                                         double rise) {
  const int n = static_cast<int>(elements_.size());
  for (int i = 0; i < n - 1; ++i) {
    lo[i] -= ta_ + tt_ + rise;
    hi[i] += ta_ + tt_;
  }
  elementRows_.Build(lo, hi);
  // Where the height buckets hold few elements each they serve as well.
  if (elementRows_.Crowding() > kCrowded) {
    // Lines as they run, anything else by its box; the margin holds every
    // point that lies on an element within the accuracy.
    std::vector<double> segs(4 * static_cast<size_t>(n - 1));
    std::vector<bool> line(n - 1);
    double scale = 1;
    for (int i = 1; i < n; ++i) {
      const BCntElement* p = elements_[i - 1];
      const BCntElement* e = elements_[i];
      double* s = &segs[4 * static_cast<size_t>(i - 1)];
      line[i - 1] = e->arcDir == 0;
      if (e->arcDir == 0) {
        s[0] = p->x;
        s[1] = p->y;
        s[2] = e->x;
        s[3] = e->y;
      } else {
        ElementBox(p, e, s);
      }
      for (int k = 0; k < 4; ++k) scale = std::fmax(scale, std::fabs(s[k]));
    }
    grid_.Build(segs, line, 4 * (ta_ + tt_) + 1e-9 * scale);
  }
}

void ContourPointIndex::BuildPieceRows(std::pmr::memory_resource* pool, double rise) {
  // A ray takes every one of a few pieces, in chain order as the walk
  // does: those the buckets would leave out fail the piece's own height
  // test before it counts or notes anything.
  if (pieces_.size() <= kFewPieces) {
    pieceRows_.Build({}, {});
    return;
  }
  std::pmr::vector<double> plo(pieces_.size(), pool), phi(pieces_.size(), pool);
  for (size_t k = 0; k < pieces_.size(); ++k) {
    plo[k] = std::min(pieces_[k].py, pieces_[k].ny) - rise;
    phi[k] = std::max(pieces_[k].py, pieces_[k].ny);
  }
  pieceRows_.Build(plo, phi);
  if (rays_ && pieceRows_.Crowding() > kCrowded) BuildBands();
}

int ContourPointIndex::ClassifyMeasuring(double x, double y, bool measure, int* on) const {
  if (!chain_) return -1;
  if (walk_) return ClassifyPointContour(x, y, chain_);
  if (x < xlo_ || x > xhi_ || y < ylo_ || y > yhi_) return -1;
  if (elements_.size() < 2) return Dist(x, y, chain_->x, chain_->y) < ta_ ? 0 : -1;
  // Any element the point lies on comes within the grid's margin of it, and
  // within the accuracy and a little of its box across as well as up: a line
  // within the accuracy of its ends' box; an arc's point at most the
  // accuracy off its circle, where it lies on the arc or within tolNinth of
  // its chord, which its box holds. Those whose box lies farther aside, most
  // of an element row, are not measured.
  // FarFrom looks at every such element, its box widened by twice its
  // tolerance (no less than this margin), and finds each measured farther
  // than that: an arc off its circle by more, a line more than sqrt(3)
  // times the accuracy off (a point on a line lies within the accuracy of
  // it across and at most sqrt(2) times it past an end). A point it finds
  // far lies on none of them.
  if (!measure) return rays_ ? CrossingsAt(x, y) : -1;
  const double aside = ta_ + tt_ + 1e-9 * (1 + std::fabs(x));
  auto [b, e] = grid_.Empty() ? elementRows_.At(y) : grid_.At(x, y);
  for (const int* i = b; i != e; ++i) {
    double room[4];
    const double* box = Box(*i, room);
    if (x < box[0] - aside || x > box[1] + aside) continue;
    if (PointOnElement(x, y, elements_[*i], elements_[*i + 1], ta_)) {
      if (on) *on = *i;
      return 0;
    }
  }
  return rays_ ? CrossingsAt(x, y) : -1;
}

namespace {

// The most grid cells a search over a square visits before it takes the
// elements at the square's heights instead.
constexpr int kSquareCells = 64;

// A distance that the nearest-point search (NearerOnElement) cannot measure
// below for the element from (sx, sy): for a line the very distance it
// measures; for an arc the least of the three it may measure, to the circle
// and to either end, each worked out as it works them out. Cheaper than the
// search, which places the nearest point and its position as well.
double MeasuredDistanceFloor(double x, double y, double sx, double sy, const BCntElement* e) {
  double d;
  if (e->arcDir == 0) {
    double nx, ny;
    ProjectPointOnLine(x, y, sx, sy, e->x, e->y, &nx, &ny, &d);
    return d;
  }
  d = std::fabs(Dist(x, y, e->cx, e->cy) - e->radius);
  return std::fmin(d, std::fmin(Dist(sx, sy, x, y), Dist(e->x, e->y, x, y)));
}

// MeasuredDistanceFloor(...) > reach, without the roots to the ends where
// their coordinates settle it: a point well off the circle is beyond reach
// unless an end comes within it. A NaN off the circle takes the measure
// itself, whose fmin passes over it.
bool MeasuredBeyond(double x, double y, double sx, double sy, const BCntElement* e, double reach) {
  if (e->arcDir == 0) {
    // A point more than twice the reach off the line through the segment
    // measures beyond it at either end and between, without a root: the
    // many slanted lines a crowded cell holds are mostly settled so. (Any
    // NaN, or a segment of no length, leaves it to the measure.)
    const double dx = e->x - sx, dy = e->y - sy;
    const double side = dx * (y - sy) - dy * (x - sx);
    if (side * side > 4 * reach * reach * (dx * dx + dy * dy)) return true;
    return MeasuredDistanceFloor(x, y, sx, sy, e) > reach;
  }
  // Mostly the plain root settles the side of reach the point lies off.
  double slack;
  const double rough = RoughOffCircle(x, y, e->cx, e->cy, e->radius, &slack);
  const double d = std::fabs(rough - reach) > slack ? rough
                                                    : std::fabs(Dist(x, y, e->cx, e->cy) - e->radius);
  if (!(d > reach)) return d <= reach ? false : MeasuredDistanceFloor(x, y, sx, sy, e) > reach;
  return !DistAtMost(sx, sy, x, y, reach) && !DistAtMost(e->x, e->y, x, y, reach);
}

}  // namespace

bool ContourPointIndex::FarFrom(double x, double y, double tol) const {
  if (!chain_ || walk_ || elements_.size() < 2) return false;
  // Twice the tolerance and a margin for rounding: a distance measured
  // within tol of an element lies well inside its widened box. An arc's box
  // holds much that lies far from the arc, and a slanted line's much that
  // lies far from the line: an element whose box comes within reach is
  // near only when its measured distance can come within reach too.
  const double reach = 2 * tol + 1e-9 * (1 + std::fabs(x) + std::fabs(y));
  bool near = false;
  const auto test = [&](int i) {
    double room[4];
    const double* box = Box(i, room);
    if (!near && x >= box[0] - reach && x <= box[1] + reach && y >= box[2] - reach &&
        y <= box[3] + reach) {
      const BCntElement* p = elements_[i];
      near = !MeasuredBeyond(x, y, p->x, p->y, elements_[i + 1], reach);
    }
  };
  // An element that comes within reach has a point in the square about the
  // point, and so is filed in a cell the square covers.
  if (!grid_.ForSquare(x, y, reach, kSquareCells, test)) {
    const auto [b, e] = elementRows_.Over(y - reach, y + reach);
    for (const int* i = b; i != e && !near; ++i) test(*i);
  }
  return !near && std::isfinite(x) && std::isfinite(y);
}

bool ContourPointIndex::NearTo(double x, double y, double tol, int first) const {
  if (!chain_ || walk_ || elements_.size() < 2) return false;
  // A point classified on an element mostly measures near it too: that
  // one measure settles it.
  if (first >= 0 && static_cast<size_t>(first) + 1 < elements_.size() &&
      (ArcDistanceSurelyAtMost(x, y, elements_[first], elements_[first + 1], tol) ||
       ElementDistance(x, y, elements_[first], elements_[first + 1]) <= tol))
    return true;
  // Nearest bounds its search by the least distance of these elements and
  // measures each alike, so that it finds one at most as far.
  // An element is measured at a point of it, or for an arc at a point of
  // its circle within tolNinth of the arc or (from within tolNinth of its
  // centre) as its radius (NearestPointNearer): one whose box, widened by
  // four times that for an arc, keeps clearly beyond tol of the point
  // measures beyond tol too, and is not measured.
  const double reach = tol + 1e-9 * (1 + std::fabs(x) + std::fabs(y));
  const auto [b, e] = grid_.Empty() ? elementRows_.At(y) : grid_.At(x, y);
  for (const int* i = b; i != e; ++i) {
    const BCntElement* el = elements_[*i + 1];
    const double r = reach + (el->arcDir != 0 ? 4 * tn_ : 0.0);
    double room[4];
    const double* box = Box(*i, room);
    if (x < box[0] - r || x > box[1] + r || y < box[2] - r || y > box[3] + r) continue;
    if (ElementDistance(x, y, elements_[*i], el) <= tol) return true;
  }
  return false;
}

void ContourPointIndex::Nearest(double x, double y, double* dist, double* px, double* py,
                                double* pos, BCntElement** element) const {
  auto walk = [&] { NearestPointOnContourFrom(x, y, chain_, nullptr, dist, px, py, pos, element); };
  if (!chain_ || walk_ || elements_.size() < 2) return walk();
  // A distance some element reaches bounds the search: an element nearer
  // than it, or as near, lies within it of the point, and so does its box.
  double bound = kFar;
  const auto nearer = [&](const int* b, const int* e) {
    for (const int* i = b; i != e; ++i)
      bound = std::fmin(bound, ElementDistance(x, y, elements_[*i], elements_[*i + 1]));
  };
  {
    const auto [b, e] = grid_.At(x, y);
    nearer(b, e);
  }
  if (!(bound < kFar)) {
    const auto [b, e] = elementRows_.At(y);
    nearer(b, e);
  }
  if (!(bound < kFar)) return walk();
  const double reach = bound * (1 + 1e-9) + 1e-9 * (1 + std::fabs(x) + std::fabs(y));
  near_.clear();
  const auto collect = [&](int i) {
    double room[4];
    const double* box = Box(i, room);
    if (x >= box[0] - reach && x <= box[1] + reach && y >= box[2] - reach && y <= box[3] + reach)
      near_.push_back(i);
  };
  // Every element within reach has a point in the square about the point.
  if (!grid_.ForSquare(x, y, reach, kSquareCells, collect)) {
    const auto [ob, oe] = elementRows_.Over(y - reach, y + reach);
    for (const int* i = ob; i != oe; ++i) collect(*i);
  }
  std::sort(near_.begin(), near_.end());
  near_.erase(std::unique(near_.begin(), near_.end()), near_.end());
  *dist = kFar;
  *pos = kFar;
  *px = *py = 0.0;
  if (element) *element = nullptr;
  for (int i : near_) NearerOnElement(x, y, elements_[i], elements_[i + 1], dist, px, py, pos, element);
}

void ContourPointIndex::BuildBands() {
  bands_ = 0;
  const int count = static_cast<int>(pieces_.size()), last = count - 1;
  const double rise = 8 * tt_ + 8 * tn_;
  by0_ = HUGE_VAL;
  by1_ = -HUGE_VAL;
  for (const Piece& P : pieces_) {
    by0_ = std::fmin(by0_, std::fmin(P.py, P.ny) - rise);
    by1_ = std::fmax(by1_, std::fmax(P.py, P.ny));
  }
  if (!(std::isfinite(by0_) && std::isfinite(by1_) && by1_ > by0_)) return;
  // Pieces that may run through bands: lines only, counted by their own
  // direction (not the first or last piece, whose counts depend on each
  // other), ending at their end node.
  std::vector<char> lines(count, 0);
  for (int k = 1; k < last; ++k) {
    const Piece& P = pieces_[k];
    bool ok = P.direction != 0 && P.from >= 0 && P.endAtNode;
    for (int at = P.from; ok && at <= P.end; ++at) ok = elements_[at]->arcDir == 0;
    lines[k] = ok;
  }
  const double eps = 1e-9 * (1 + std::fabs(by0_) + std::fabs(by1_));
  double h = 0;
  // The bands piece k runs through, first and last (empty when first > last).
  const auto through = [&](int k, int* first, int* lastBand) {
    *first = 1;
    *lastBand = 0;
    if (!lines[k]) return;
    const Piece& P = pieces_[k];
    const double lo = std::fmin(P.py, P.ny) + tt_ + 2 * eps, hi = std::fmax(P.py, P.ny) - tt_ - 2 * eps;
    int a = std::max(0, static_cast<int>(std::ceil((lo - by0_) / h)));
    int b = std::min(bands_ - 1, static_cast<int>(std::floor((hi - by0_) / h)) - 1);
    // A band's heights, widened for rounding, keep tt from both ends.
    while (a <= b && by0_ + a * h - eps < lo) ++a;
    while (a <= b && by0_ + (b + 1) * h + eps > hi) --b;
    *first = a;
    *lastBand = b;
  };
  // The bands a piece may be counted in.
  const auto spans = [&](int k, int* first, int* lastBand) {
    const Piece& P = pieces_[k];
    *first = Band(std::fmin(P.py, P.ny) - rise);
    *lastBand = Band(std::fmax(P.py, P.ny));
  };
  // About a band per piece, fewer while the pieces would be filed too often.
  long long filed = 0;
  for (bands_ = std::max(1, count);; bands_ = std::max(1, bands_ / 2)) {
    h = (by1_ - by0_) / bands_;
    bscale_ = bands_ / (by1_ - by0_);
    filed = 0;
    for (int k = 0; k < count; ++k) {
      if (pieces_[k].direction == 0) continue;
      int a, b;
      spans(k, &a, &b);
      filed += b - a + 1;
    }
    if (filed <= 24LL * count + 64 || bands_ == 1) break;
  }
  throughStart_.assign(bands_ + 1, 0);
  localStart_.assign(bands_ + 1, 0);
  for (int k = 0; k < count; ++k) {
    if (pieces_[k].direction == 0) continue;
    int a, b, ta, tb;
    spans(k, &a, &b);
    through(k, &ta, &tb);
    for (int j = a; j <= b; ++j) ++(j >= ta && j <= tb ? throughStart_ : localStart_)[j + 1];
  }
  for (int j = 0; j < bands_; ++j) {
    throughStart_[j + 1] += throughStart_[j];
    localStart_[j + 1] += localStart_[j];
  }
  through_.assign(static_cast<size_t>(throughStart_[bands_]), Through{HUGE_VAL, -HUGE_VAL, 0, 0});
  local_.resize(static_cast<size_t>(localStart_[bands_]));
  std::vector<int> tfill(throughStart_.begin(), throughStart_.end() - 1);
  std::vector<int> lfill(localStart_.begin(), localStart_.end() - 1);
  for (int k = 0; k < count; ++k) {
    const Piece& P = pieces_[k];
    if (P.direction == 0) continue;
    int a, b, ta, tb;
    spans(k, &a, &b);
    through(k, &ta, &tb);
    for (int j = a; j <= b; ++j)
      if (j < ta || j > tb) local_[lfill[j]++] = k;
    if (ta > tb) continue;
    for (int j = ta; j <= tb; ++j) through_[tfill[j]++].piece = k;
    WidenThroughs(P, ta, tb, eps, h, tfill);
  }
  SortThroughs();
}

void ContourPointIndex::WidenThroughs(const Piece& P, int ta, int tb, double eps, double h,
                                      const std::vector<int>& fill) {
  // Where the ray meets the piece at a height of band j: on a line of the
  // piece within tt of that height, which the line's part between the
  // band's heights widened by tt holds.
  for (int at = P.from; at <= P.end; ++at) {
    const BCntElement* el = elements_[at];
    const double sx = at == P.from ? P.px : elements_[at - 1]->x;
    const double sy = at == P.from ? P.py : elements_[at - 1]->y;
    const double ex = at == P.end ? P.nx : el->x, ey = at == P.end ? P.ny : el->y;
    const double ylo = std::fmin(sy, ey), yhi = std::fmax(sy, ey), dx = ex - sx, dy = ey - sy;
    const double slack =
        1e-15 * ((std::fabs(ylo) + std::fabs(yhi) + 1) * std::fabs(dx) /
                     std::fmax(std::fabs(dy), 1e-300) +
                 std::fabs(sx) + std::fabs(ex) + 1);
    const int j0 = std::max(ta, Band(ylo - tt_ - 2 * eps) - 1);
    const int j1 = std::min(tb, Band(yhi + tt_ + 2 * eps) + 1);
    for (int j = j0; j <= j1; ++j) {
      const double lo = std::fmax(ylo, by0_ + j * h - eps - tt_ - eps);
      const double hi = std::fmin(yhi, by0_ + (j + 1) * h + eps + tt_ + eps);
      if (lo > hi) continue;
      double xa = std::fmin(sx, ex), xb = std::fmax(sx, ex);
      if (dy != 0 && std::isfinite(slack)) {
        const double fa = std::clamp((lo - sy) / dy, 0.0, 1.0);
        const double fb = std::clamp((hi - sy) / dy, 0.0, 1.0);
        const double x0 = sx + fa * dx, x1 = sx + fb * dx;
        xa = std::fmax(xa, std::fmin(x0, x1) - slack);
        xb = std::fmin(xb, std::fmax(x0, x1) + slack);
      }
      Through& e = through_[fill[j] - 1];
      e.from = std::fmin(e.from, xa);
      e.to = std::fmax(e.to, xb);
    }
  }
}

void ContourPointIndex::SortThroughs() {
  for (int j = 0; j < bands_; ++j) {
    Through* b = through_.data() + throughStart_[j];
    Through* e = through_.data() + throughStart_[j + 1];
    double upTo = -HUGE_VAL;
    for (Through* t = b; t != e; ++t) {
      // Margins for the rounding of the crossing worked out on the line.
      const double m = 1e-9 * (1 + std::fabs(t->from) + std::fabs(t->to));
      if (!(t->from <= t->to)) {
        t->from = -HUGE_VAL;
        t->to = HUGE_VAL;
      }
      t->from -= m;
      t->to += m;
    }
    std::sort(b, e, [](const Through& p, const Through& q) { return p.from < q.from; });
    for (Through* t = b; t != e; ++t) t->upTo = upTo = std::fmax(upTo, t->to);
  }
}

// A piece mostly starts where an element ends, at a node between two of
// them: its first element adds a stretch of no length there, from the node
// to itself, as does any after it that ends there bit for bit too (short of
// the last, whose stretch may end at the end node instead). The ray never
// meets one: RayHeight keeps its height at least tolThird from the node, and
// ElementMeetsHeight finds no crossing on a stretch from a point to that
// point (where a coordinate is not a number, neither). Found the first time
// the ray meets the piece's heights: an index asked a few times saves it.
int ContourPointIndex::FirstMet(const Piece& P) const {
  int at = P.from;
  while (at < P.end && SameBits(elements_[at]->x, P.px) && SameBits(elements_[at]->y, P.py)) ++at;
  P.meets = at;
  return at;
}

namespace {

// The elements of a height bucket the ray count steps over one by one
// before it searches the rest.
constexpr int kAheadSteps = 8;

}  // namespace

// The ray count of ClassifyPointContour over the pieces and elements filed
// near the point's height. A piece's count does not depend on the others'
// but for the first and the last, which are taken in the chain's order.
int ContourPointIndex::CrossingsAt(double x, double y) const {
  // Plain names, not a structured binding: the lambda below takes them.
  const std::pair<const int*, const int*> rows = elementRows_.At(y);
  const int* const eb = rows.first;
  const int* const ee = rows.second;
  const int last = static_cast<int>(pieces_.size()) - 1;
  bool lastOff = false;  // the last piece continues the first one
  int left = 0, right = 0;
  // 0 when the ray does not count piece k; 1 when it does but meets none of
  // its elements; 2 when it meets one at *xc. `ahead`, when given, is where
  // the elements of the pieces before k in chain order begin: the pieces'
  // first elements follow the chain too, so that the search for k's goes
  // on from there.
  const auto meet = [&](int k, int direction, double* xc, const int** ahead) {
    const Piece& P = pieces_[k];
    const double t = RayHeight(y, P.py, P.ny, tt_, tn_);
    if (!(P.lo <= t && t <= P.hi && direction != 0)) return 0;
    if (k == 0 && pieces_[last].direction == P.direction) lastOff = true;
    if (P.from < 0) return 1;
    // The elements from P.from before `meets` hold no stretch the ray meets.
    const int meets = P.meets >= 0 ? P.meets : FirstMet(P);
    const int* i;
    if (ahead) {
      // Mostly a step or two on; a long way on in a long bucket (the
      // bands' pieces), by halves.
      i = *ahead;
      for (int steps = 0; i != ee && *i < meets - 1; ++i)
        if (++steps == kAheadSteps) {
          i = std::lower_bound(i, ee, meets - 1);
          break;
        }
      *ahead = i;
    } else {
      i = std::lower_bound(eb, ee, meets - 1);
    }
    for (; i != ee && *i + 1 <= P.end; ++i) {
      const int at = *i + 1;
      const BCntElement* el = elements_[at];
      // A stretch of no length, the first element's where it ends at the
      // start node, meets the height only within tt of that node, from
      // which the ray's height keeps farther (RayHeight): it never meets it.
      if (at == P.from && el->x == P.px && el->y == P.py) continue;
      const double sx = at == P.from ? P.px : elements_[at - 1]->x;
      const double sy = at == P.from ? P.py : elements_[at - 1]->y;
      const bool atNode = at == P.end && P.endAtNode;
      if (ElementMeetsHeight(sx, sy, atNode ? P.nx : el->x, atNode ? P.ny : el->y, el, t, tt_, tn_,
                             xc))
        return 2;
    }
    return 1;
  };
  // False when the crossing lies on the point.
  const auto tally = [&](double xc) {
    if (std::fabs(x - xc) < tt_) return false;
    ++(xc <= x ? left : right);
    return true;
  };
  const int *pb, *pe;
  if (bands_ > 0) {
    if (!(y >= by0_ && y <= by1_)) return -1;
    const int j = Band(y);
    // The pieces through the band that cross it wholly left of x, by more
    // than tt, come first; those from its right wholly right of x last.
    const Through* b = through_.data() + throughStart_[j];
    const Through* e = through_.data() + throughStart_[j + 1];
    const Through* i0 = std::partition_point(b, e, [&](const Through& t) { return t.upTo < x - tt_; });
    const Through* i1 = std::partition_point(i0, e, [&](const Through& t) { return t.from <= x + tt_; });
    left += static_cast<int>(i0 - b);
    right += static_cast<int>(e - i1);
    for (const Through* t = i0; t != i1; ++t) {
      if (t->to < x - tt_) {
        ++left;
        continue;
      }
      double xc = 0;
      if (meet(t->piece, pieces_[t->piece].direction, &xc, nullptr) == 2 && !tally(xc)) return 0;
    }
    pb = local_.data() + localStart_[j];
    pe = local_.data() + localStart_[j + 1];
  } else if (pieces_.size() <= kFewPieces) {
    static constexpr int kAll[kFewPieces] = {0, 1, 2, 3};
    pb = kAll;
    pe = kAll + pieces_.size();
  } else {
    std::tie(pb, pe) = pieceRows_.At(y);
  }
  // These pieces come in chain order.
  const int* ahead = eb;
  for (const int* k = pb; k != pe; ++k) {
    const int direction = *k == last && lastOff ? 0 : pieces_[*k].direction;
    double xc = 0;
    if (meet(*k, direction, &xc, &ahead) == 2 && !tally(xc)) return 0;
  }
  return left > 0 && right > 0 && (left & 1) ? 1 : -1;
}

int RegionPointIndex::Build(BCntRegion* list, const std::function<bool(const BCnt*)>& current) {
  regions_.clear();
  contours_.clear();
  owners_.clear();
  lone_ = false;
  try {
    auto file = [&](BCnt* c) {
      contours_.emplace_back(&pool_);
      owners_.push_back(c);
      if (current && current(c)) return contours_.back().BuildKnowingExtents(c);
      return contours_.back().Build(c->first);
    };
    for (BCntRegion* r = list; r; r = r->next) {
      Filed f{r, -1, 0, 0};
      if (r->outer && r->outer->first) {
        f.outer = static_cast<int>(contours_.size());
        if (file(r->outer)) return 1;
        f.islands = static_cast<int>(contours_.size());
        for (BCnt* is = r->islands; is; is = is->next) {
          if (!is->first) continue;
          if (file(is)) return 1;
          ++f.islandCount;
        }
      }
      regions_.push_back(f);
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // The walk classifies by the outer contour alone: on it is on the region,
  // inside it inside, anything else outside the list.
  lone_ = regions_.size() == 1 && regions_[0].outer == 0 && regions_[0].islandCount == 0;
  return 0;
}

// ClassifyPointRegion on the filed contours.
int RegionPointIndex::ClassifyRegion(const Filed& f, double x, double y, BCnt** contour,
                                     const BCnt* far, double tol, int* element) const {
  if (f.outer < 0) return -1;
  const int c = ClassifyContour(f.outer, x, y, far, tol, element);
  if (c == 0) {
    *contour = owners_[f.outer];
    return 0;
  }
  if (c < 0) return -1;
  for (int k = f.islands; k < f.islands + f.islandCount; ++k) {
    const int ci = ClassifyContour(k, x, y, far, tol, element);
    if (ci == 0) {
      *contour = owners_[k];
      return 0;
    }
    if (ci > 0) return -1;
  }
  return 1;
}

int RegionPointIndex::FindRegionAmong(double x, double y, BCntRegion** region, BCnt** contour,
                                      const BCnt* far, double tol, int* element) const {
  for (const Filed& f : regions_) {
    BCnt* on = nullptr;
    const int c = ClassifyRegion(f, x, y, &on, far, tol, element);
    if (c == 0) {
      if (region) *region = f.region;
      if (contour) *contour = on;
      return 0;
    }
    if (c > 0) return 1;
  }
  return -1;
}

const ContourPointIndex* RegionPointIndex::OfAmong(const BCnt* contour) const {
  for (size_t k = 0; k < owners_.size(); ++k)
    if (owners_[k] == contour) return &contours_[k];
  return nullptr;
}
