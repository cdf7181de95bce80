// The distance check at a junction of two offset pieces that do not cross:
// whatever part of either piece comes nearer to the source contour than the
// (slightly shrunken) offset distance is cut out of its kept spans.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "crossings.h"
#include "contour/element_distance.h"
#include "offset_stages.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "box_runs.h"
#include "line_band.h"
#include "segment_bounds.h"
#include "geom_util.h"

using namespace cgeom;

namespace {


// Removes [lo, hi] from the buffer.
int SubtractStretch(double lo, double hi, SpanBuffer* b) {
  const double ta = T().tolAccuracy;
  if (hi - lo < ta) return 0;
  for (int i = 0; i + 1 < b->count;) {
    double u = b->positions[i], v = b->positions[i + 1];
    double u2 = u + ta, v2 = v - ta;
    if (v2 < lo || hi < u2) {
      i += 2;
      continue;
    }
    if (lo < u2 && v2 < hi) {
      std::memmove(b->positions + i, b->positions + i + 2, sizeof(double) * (b->count - i - 2));
      b->count -= 2;
      continue;
    }
    if (lo > u2 && v2 > hi) {
      if (b->count > b->capacity - 3) {
        int cap = std::max(2 * b->capacity, 8);
        auto* grown = static_cast<double*>(std::calloc(cap, sizeof(double)));
        if (!grown) return 1;
        std::memcpy(grown, b->positions, sizeof(double) * b->count);
        std::free(b->positions);
        b->positions = grown;
        b->capacity = cap;
      }
      std::memmove(b->positions + i + 3, b->positions + i + 1,
                   sizeof(double) * (b->count - i - 1));
      b->positions[i + 1] = lo;
      b->positions[i + 2] = hi;
      b->count += 2;
      return 0;
    }
    if (u2 <= lo || v2 <= hi) {
      if (u2 < lo || v2 < hi) b->positions[i + 1] = lo;
      i += 2;
      continue;
    }
    b->positions[i] = hi;
    return 0;
  }
  return 0;
}

}  // namespace

int SubtractSpans(int kind, double x1, int flag, double x2, double elementStart,
                  double elementEnd, SpanBuffer* buffer) {
  if (buffer->cuts) {
    try {
      buffer->cuts->push_back({kind, flag, x1, x2, elementStart, elementEnd});
    } catch (const std::bad_alloc&) {
      return 1;
    }
  }
  switch (kind) {
    case 1:
      return flag ? SubtractStretch(elementStart, x1, buffer)
                  : SubtractStretch(x1, elementEnd, buffer);
    case 2:
      if (!flag) return SubtractStretch(x1, x2, buffer);
      if (SubtractStretch(elementStart, x1, buffer)) return 1;
      return SubtractStretch(x2, elementEnd, buffer);
    case -1: return SubtractStretch(elementStart, elementEnd, buffer);
    default: return 0;
  }
}

void LineVertexDiscTest(double vx, double vy, double r, const BCntElement* p, int* kind,
                        double* x1, int* flag, double* x2) {
  const double ta = T().tolAccuracy, tn = T().tolNear;
  const BCntElement* A = p->prev;
  const double a0 = A->cumLength, b0 = p->cumLength, L = b0 - a0;
  *x1 = a0;
  *x2 = b0;
  *flag = 0;
  *kind = 0;
  if (L < ta) {
    *kind = Dist(p->x, p->y, vx, vy) < r ? -1 : 0;
    return;
  }
  double chord = Dist(A->x, A->y, p->x, p->y);
  if (chord <= 0) return;
  double ux = (p->x - A->x) / chord, uy = (p->y - A->y) / chord;
  double t = Dot(vx - A->x, vy - A->y, ux, uy);
  double s = Cross(ux, uy, vx - A->x, vy - A->y);
  if (std::fabs(s) > r - tn) return;
  double h = std::sqrt(std::fmax(0.0, r * r - s * s));
  double t1 = t - h, t2 = t + h;
  if (t1 > L - tn || t2 < tn) return;
  if (t1 < tn && t2 > L - tn) {
    *kind = -1;
    return;
  }
  if (t1 > ta) {
    *kind = 1;
    *x1 = a0 + t1;
  }
  if (t2 < L - ta) {
    ++*kind;
    if (*kind == 2) {
      *x2 = a0 + t2;
    } else {
      *x1 = a0 + t2;
      *flag = 1;
    }
  }
}

void ArcVertexDiscTest(double vx, double vy, double r, const BCntElement* p, int* kind,
                       double* x1, int* flag, double* x2) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  if (p->arcDir == 0 || p->radius < tf) {
    LineVertexDiscTest(vx, vy, r, p, kind, x1, flag, x2);
    return;
  }
  const BCntElement* A = p->prev;
  const double a0 = A->cumLength, b0 = p->cumLength, R = p->radius;
  *x1 = a0;
  *x2 = b0;
  *flag = 0;
  *kind = 0;
  const double D = Dist(p->cx, p->cy, vx, vy);
  if (D < ta) {
    *kind = R - ta < r ? -1 : 0;
    return;
  }
  if (D > r + R - ta) return;
  if (D < r - R + ta) {
    *kind = -1;
    return;
  }
  double m = (D * D + r * r - R * R) / (2 * D);
  double h = std::sqrt(std::fmax(0.0, r * r - m * m));
  double ex = (p->cx - vx) / D, ey = (p->cy - vy) / D;
  double mx = vx + m * ex, my = vy + m * ey;
  double X1x = mx - h * ey, X1y = my + h * ex, X2x = mx + h * ey, X2y = my - h * ex;
  const double La = b0 - a0;
  auto inside = [&](double x, double y) { return Dist(x, y, vx, vy) < r; };
  // Both crossings farther from the arc's start than the arc is long lie
  // past its end, as their lengths along it below would find: the length
  // CircleArcLength gives over a chord L is at least L (2 r asin(L / 2r) on
  // the minor side, at least the half turn pi r otherwise, and the arc,
  // shorter than 3 r, is shorter than that; a chord longer than an arc of
  // at least the accuracy takes none of its short-chord answers), and the
  // squares' margin lies far above the few units in the last place the
  // lengths may lose. A NaN fails the test.
  auto farPastEnd = [&](double x, double y) {
    const double dx = x - A->x, dy = y - A->y;
    return dx * dx + dy * dy > La * La * (1 + 1e-9);
  };
  if (La >= ta && La < 3 * R && farPastEnd(X1x, X1y) && farPastEnd(X2x, X2y)) {
    *kind = inside(A->x, A->y) ? -1 : 0;
    return;
  }
  double t1 = CircleArcLength(A->x, A->y, X1x, X1y, p->cx, p->cy, R, p->arcDir);
  double t2 = CircleArcLength(A->x, A->y, X2x, X2y, p->cx, p->cy, R, p->arcDir);
  if (t1 > t2) std::swap(t1, t2);
  if (t1 > La) {
    *kind = inside(A->x, A->y) ? -1 : 0;
    return;
  }
  if (t2 > La) {
    *kind = 1;
    *x1 = a0 + t1;
    if (t1 <= La / 2) *flag = inside(p->x, p->y) ? 0 : 1;
    else *flag = inside(A->x, A->y) ? 1 : 0;
    return;
  }
  *kind = 2;
  *x1 = a0 + t1;
  *x2 = a0 + t2;
  if (t2 - t1 > La / 2) {
    double hx, hy;
    PointAlongArc(A->x, A->y, p, 0.5 * (t1 + t2), &hx, &hy);
    *flag = inside(hx, hy) ? 0 : 1;
  } else {
    bool useB = t1 < La - t2;
    *flag = useB ? (inside(p->x, p->y) ? 1 : 0) : (inside(A->x, A->y) ? 1 : 0);
  }
}

namespace {

int ApplySpanBuffer(BCnt* X, int side, SpanBuffer* b, int* result) {
  const double ta = T().tolAccuracy;
  KeptSpans* K = SpansOf(X);
  const double L = X->last ? X->last->cumLength : 0;
  if (!K) {
    *result = 2;
    return 0;
  }
  if (b->count < 2) {
    FreeSpansOf(X);
    *result = 2;
    return 0;
  }
  if (K->positions[0] > ta) SubtractStretch(0, K->positions[0], b);
  for (int i = 1; i < K->count && b->count >= 2; i += 2) {
    double gapEnd = i + 1 < K->count ? K->positions[i + 1] : L;
    if (gapEnd - K->positions[i] > ta)
      if (SubtractStretch(K->positions[i], gapEnd, b)) return 1;
  }
  if (b->count < 2) {
    FreeSpansOf(X);
    *result = 2;
    return 0;
  }
  bool same = true;
  for (int i = 0; i + 1 < K->count && same; i += 2) {
    bool hit = false;
    for (int j = 0; j + 1 < b->count && !hit; j += 2)
      hit = std::fabs(b->positions[j] - K->positions[i]) < ta &&
            std::fabs(b->positions[j + 1] - K->positions[i + 1]) < ta;
    same = hit;
  }
  if (same) {
    *result = 0;
    return 0;
  }
  // A stretch the check cut down below three accuracies (the gap the span
  // assembly bridges by a line) is no part of the result: left standing,
  // such slivers of a corner whose offset inverts at exactly its radius
  // cross each other by the thousand.
  const double sliver = 3 * gOffsetII.accuracy;
  for (int j = 0; j + 1 < b->count;) {
    bool kept = false;
    for (int i = 0; i + 1 < K->count && !kept; i += 2)
      kept = std::fabs(b->positions[j] - K->positions[i]) < ta &&
             std::fabs(b->positions[j + 1] - K->positions[i + 1]) < ta;
    if (!kept && b->positions[j + 1] - b->positions[j] < sliver) {
      std::memmove(b->positions + j, b->positions + j + 2, sizeof(double) * (b->count - j - 2));
      b->count -= 2;
    } else {
      j += 2;
    }
  }
  if (b->count < 2) {
    FreeSpansOf(X);
    *result = 2;
    return 0;
  }
  const double small = 0.1 * gOffsetII.layerDistance;
  if (side == 1 && b->positions[0] < ta && b->positions[1] < small) {
    std::memmove(b->positions, b->positions + 2, sizeof(double) * (b->count - 2));
    b->count -= 2;
  } else if (side == 2 && b->count >= 2 && std::fabs(b->positions[b->count - 1] - L) < ta &&
             b->positions[b->count - 1] - b->positions[b->count - 2] < small) {
    b->count -= 2;
  }
  FreeSpansOf(X);
  K = nullptr;
  if (b->count < 2) {
    *result = 2;
    return 0;
  }
  for (int i = 0; i < b->count; ++i)
    if (SpanListInsert(&K, i, b->positions[i])) {
      SpanListFree(&K);
      return 1;
    }
  SetSpans(X, K);
  *result = 1;
  return 0;
}

// A box around every point of the element p (from its predecessor's point).
RunBox ElementBox(const BCntElement* p) { return StretchBox(p->prev->x, p->prev->y, p, p->x, p->y); }

// False for a box with an infinite or NaN edge, which no bound covers.
bool Finite(const RunBox& b) {
  return std::isfinite(b.xmin) && std::isfinite(b.ymin) && std::isfinite(b.xmax) &&
         std::isfinite(b.ymax);
}

// The box of the element p (from its predecessor's point; the point alone
// without one) in the coordinates x + y and x - y: a line's from its ends,
// an arc's from the corners of its box `box`. Two stretches diagonal to each
// other pass the box test at up to 1.41 times the reach apart; these boxes
// set such a pair aside for four comparisons (DiagonalsApart).
RunBox DiagonalBox(const BCntElement* p, const RunBox& box) {
  auto turned = [](double ax, double ay, double bx, double by) {
    const double s0 = ax + ay, s1 = bx + by, d0 = ax - ay, d1 = bx - by;
    return RunBox{cgeom::Min(s0, s1), cgeom::Min(d0, d1), cgeom::Max(s0, s1), cgeom::Max(d0, d1)};
  };
  if (!p->prev) return turned(p->x, p->y, p->x, p->y);
  if (p->arcDir == 0) return turned(p->prev->x, p->prev->y, p->x, p->y);
  return {box.xmin + box.ymin, box.xmin - box.ymax, box.xmax + box.ymax, box.xmax - box.ymin};
}

// True when the stretches of two diagonal boxes lie more than `reach`
// apart: a gap g along x + y or x - y parts every pair of their points by at
// least g / sqrt(2). The factor lies just above sqrt(2), and the reach keeps
// a margin over the tests' own far above the rounding of the sums. False for
// any NaN.
bool DiagonalsApart(const RunBox& a, const RunBox& b, double reach) {
  return RunBoxesApart(a, b, reach * 1.4142136);
}

// An element (from its predecessor's point) and what the bounds of the check
// read of it, each taken once: a piece element meets many source elements.
class BoundedElement {
 public:
  explicit BoundedElement(const BCntElement* e) : e_(e) {}
  const BCntElement* element() const { return e_; }
  // The chord and whether it is one (segment_bounds::ChordOf).
  bool Chord(const segment_bounds::Chord** chord) {
    if (!chordTaken_) {
      chordTaken_ = true;
      chorded_ = segment_bounds::ChordOf(e_->prev->x, e_->prev->y, e_, &chord_);
    }
    *chord = &chord_;
    return chorded_;
  }
  // The sector and whether it is one (segment_bounds::SectorOf).
  bool Sector(const segment_bounds::ArcSector** sector) {
    if (!sectorTaken_) {
      sectorTaken_ = true;
      sectored_ = segment_bounds::SectorOf(e_->prev->x, e_->prev->y, e_, &sector_);
    }
    *sector = &sector_;
    return sectored_;
  }

 private:
  const BCntElement* e_;
  segment_bounds::Chord chord_{};
  segment_bounds::ArcSector sector_{};
  bool chordTaken_ = false, chorded_ = false, sectorTaken_ = false, sectored_ = false;
};

// The elements of a piece in order (by their places in `pieceElements`), with
// their boxes, and the piece's box and diagonal box; false when it has none
// or a box is not finite (no bound then holds for the piece as a whole). May
// throw bad_alloc.
bool GatherElements(const BCnt* X, BoxRuns<size_t>* elements,
                    std::vector<BoundedElement>* pieceElements, RunBox* bounds,
                    RunBox* diagonals) {
  elements->Clear();
  pieceElements->clear();
  bool any = false, finite = true;
  for (const BCntElement* p = X->first->next; p; p = p->next) {
    const RunBox box = ElementBox(p);
    const RunBox diagonal = DiagonalBox(p, box);
    elements->Add(pieceElements->size(), box);
    pieceElements->emplace_back(p);
    finite = finite && Finite(box) && Finite(diagonal);
    if (any) {
      bounds->Widen(box);
      diagonals->Widen(diagonal);
    } else {
      *bounds = box;
      *diagonals = diagonal;
    }
    any = true;
  }
  elements->Close();
  return any && finite;
}

// How far from a source vertex and its element the disc and band tests can
// reach: the offset distance with a margin for every tolerance the tests
// allow; negative where no bound holds (bands of varying distance reach
// along their lines beyond their ends).
double SourceReach() {
  if (gOffsetII.distanceMode) return -1;
  const double h = std::fabs(gOffsetII.layerDistance);
  return h * (1 + 1e-6) + 1e-6 + 10 * T().tolAccuracy;
}

}  // namespace

struct JunctionSource::Bands {
  std::vector<std::int32_t> at;  // each element's place in `kept`; -1 for none yet
  std::vector<KeptLineBand> kept;
  // The slot of the element at place i, taken on first asking; null when
  // memory runs out. Out of line: the piece search that asks stays inlined.
  __attribute__((noinline)) KeptLineBand* Slot(size_t i) {
    if (at[i] < 0) {
      try {
        kept.emplace_back();
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
      at[i] = static_cast<std::int32_t>(kept.size() - 1);
    }
    return &kept[at[i]];
  }
};

namespace {

// Gathers the elements of S and their boxes, unless they are gathered; the
// bands kept belong to S alone.
int IndexSource(const BCnt* S, JunctionSource* js) {
  if (js->source == S) return 0;
  js->source = nullptr;
  js->elements.clear();
  js->boxes.clear();
  js->runBoxes.clear();
  js->diagonals.clear();
  js->ascending = js->finite = true;
  try {
    for (const BCntElement* e = S->first; e; e = e->next) {
      js->elements.push_back(e);
      js->boxes.push_back(e->prev ? ElementBox(e) : RunBox{e->x, e->y, e->x, e->y});
      js->diagonals.push_back(DiagonalBox(e, js->boxes.back()));
      if (e->prev && !(e->cumLength >= e->prev->cumLength)) js->ascending = false;
      if (!Finite(js->boxes.back()) || !Finite(js->diagonals.back())) js->finite = false;
    }
    const size_t n = js->elements.size();
    if (!js->bands) js->bands = std::make_shared<JunctionSource::Bands>();
    js->bands->at.assign(n, -1);
    js->bands->kept.clear();
    for (size_t i = 0; i < n; i += JunctionSource::kRun) {
      RunBox b = js->boxes[i];
      for (size_t j = i + 1; j < std::min(n, i + JunctionSource::kRun); ++j) b.Widen(js->boxes[j]);
      js->runBoxes.push_back(b);
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  js->source = S;
  return 0;
}

// The place in S of the element at position `pos`: the one PointAtLength
// names, found by halving where the lengths along never decrease.
size_t ElementAt(const JunctionSource& js, double pos) {
  const double ta = T().tolAccuracy;
  const std::vector<const BCntElement*>& all = js.elements;
  const size_t n = all.size();
  if (pos < ta) return 1;
  const double below = pos - ta;
  size_t e = 1;
  if (js.ascending) {
    size_t lo = 1, hi = n - 1;  // the first not before lies in [lo, hi]
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (below > all[mid]->cumLength) lo = mid + 1;
      else hi = mid;
    }
    e = lo;
  } else {
    while (e + 1 < n && below > all[e]->cumLength) ++e;
  }
  size_t last = e;
  while (last + 1 < n && pos > all[last]->cumLength - ta) ++last;
  if (last + 1 == n && pos > all[last]->cumLength - ta) return last;
  return e;
}

// The place of `e` in S, searched from `from` on (the whole list otherwise).
size_t PlaceOf(const JunctionSource& js, const BCntElement* e, size_t from) {
  const std::vector<const BCntElement*>& all = js.elements;
  for (size_t i = from; i < all.size(); ++i)
    if (all[i] == e) return i;
  for (size_t i = 0; i < from && i < all.size(); ++i)
    if (all[i] == e) return i;
  return all.size();
}

}  // namespace

struct JunctionSource::PieceScratch {
  BoxRuns<size_t> elements;
  std::vector<BoundedElement> pieceElements;
  // What the first run of a check whose second run scans places again
  // found at each source element: the cuts it made on the piece's spans
  // (cuts[from[i], to[i]), none where it measured nothing), and the whole
  // runs of elements it passed over; marked with the check's own stamp, so
  // no mark outlives its check.
  std::vector<std::uint64_t> marked, quietRun;
  std::vector<std::uint32_t> from, to;
  std::vector<SpanCut> cuts;
  std::uint64_t stamp = 0;
};

namespace {

// Notes the cuts made on a buffer while it stands, on every way out.
struct NotingCuts {
  NotingCuts(SpanBuffer* b, std::vector<SpanCut>* cuts) : buffer(b) { buffer->cuts = cuts; }
  ~NotingCuts() { buffer->cuts = nullptr; }
  SpanBuffer* buffer;
};

// The places in the source of the two ends of the piece checked (`which`
// 0: N, from P's junction; 1: P, up to N's), and whether the second lies
// before the first along the source.
void JunctionPlaces(const JunctionSource& js, BCnt* P, BCnt* N, bool nBeforeP, int which,
                    size_t* A, size_t* B, bool* reversed) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const std::vector<const BCntElement*>& all = js.elements;
  if (which == 0) {
    double pa = P->first->paramOut;
    *A = ElementAt(js, pa);
    if (std::fabs(all[*A]->cumLength - pa) > tf && all[*A]->prev) --*A;
    if (BCnt* Q = SpansOf(N)->previousPartner) {
      *B = ElementAt(js, Q->first->paramIn);
      *reversed = all[*B]->cumLength - ta <= all[*A]->cumLength;
    } else {
      *B = ElementAt(js, N->first->paramIn);
      *reversed = nBeforeP;
    }
  } else {
    *B = ElementAt(js, LastElement(N->first)->paramIn);
    if (BCnt* Q = SpansOf(P)->nextPartner) {
      *A = ElementAt(js, Q->first->paramOut);
      *reversed = all[*B]->cumLength - ta <= all[*A]->cumLength;
    } else {
      *A = ElementAt(js, LastElement(P->first)->paramIn);
      *reversed = nBeforeP;
    }
  }
}

// One piece measured against the runs of source elements: what the scans of
// its runs share.
struct PieceCheck {
  JunctionSource* js;
  SpanBuffer* buffer;
  JunctionSource::PieceScratch& memo;
  std::uint64_t stamp;
  BoxRuns<size_t>& elements;
  std::vector<BoundedElement>& pieceElements;
  RunBox reachOfX{};
  RunBox diagonalsOfX{};
  bool bounded = false;
  double reach = -1;
  double d = 0;  // the disc radius the tests take
  bool empty = false;
  BCntElement vertex{};  // a source vertex as a line of no length

  bool Apart(const RunBox& u, const RunBox& v) const {
    return reach >= 0 && RunBoxesApart(u, v, reach);
  }
  // Makes again, in their order, the cuts the first run made at place i.
  int Replay(size_t i);
  // Measures the piece against the source element at place i (its band
  // unless it opens the run), noting the cuts when `marking`.
  int Measure(size_t i, bool band, bool marking);
  // Scans the places first..last; `marking` the first of two overlapping
  // runs, `reading` the second, which replays the first one's cuts up to
  // `lastMarked`.
  int ScanRun(size_t first, size_t last, bool marking, bool reading, size_t lastMarked);
};

int PieceCheck::Replay(size_t i) {
  for (std::uint32_t k = memo.from[i]; k < memo.to[i]; ++k) {
    const SpanCut& c = memo.cuts[k];
    if (int st = SubtractSpans(c.kind, c.x1, c.flag, c.x2, c.elementStart, c.elementEnd, buffer))
      return st;
  }
  // Cuts on an emptied buffer change nothing: the first scan's stop after
  // the cut that emptied it leaves the same.
  empty = buffer->count == 0;
  return 0;
}

int PieceCheck::Measure(size_t i, bool band, bool marking) {
  const double ta = T().tolAccuracy;
  const BCntElement* e = js->elements[i];
  if (gOffsetII.distanceMode) d = e->param - 1.7 * ta;
  RunBox reachOf{e->x, e->y, e->x, e->y};
  if (band && e->prev) reachOf.Widen(js->boxes[i]);
  // The source element (or, without its band, its vertex) as a chord.
  const bool withElement = band && e->prev;
  if (!withElement) {
    vertex.x = e->x;
    vertex.y = e->y;
  }
  const BCntElement* se = withElement ? e : &vertex;
  const double sx = withElement ? e->prev->x : e->x, sy = withElement ? e->prev->y : e->y;
  segment_bounds::Chord sourceChord;
  const bool chorded = reach >= 0 && segment_bounds::ChordOf(sx, sy, se, &sourceChord);
  // Taken on the first piece element that reads it.
  int sourceSectored = -1;
  KeptLineBand* keptBand = nullptr;
  segment_bounds::ArcSector sourceSector;
  std::optional<NotingCuts> noting;
  if (marking) {
    memo.from[i] = static_cast<std::uint32_t>(memo.cuts.size());
    noting.emplace(buffer, &memo.cuts);
  }
  // A piece in one run has the run's box for its own: the source
  // element's box, found within its reach above, is the box searched.
  const bool runNear = bounded && withElement && elements.Runs() == 1;
  const double reach = this->reach;
  auto apart = [reach](const RunBox& u, const RunBox& v) {
    return reach >= 0 && RunBoxesApart(u, v, reach);
  };
  int status = 0;
  elements.ForNear(reachOf, apart, [&](size_t at) {
    BoundedElement& pe = pieceElements[at];
    const BCntElement* p = pe.element();
    // A piece element beyond the tests' reach of the source element
    // and its vertex loses nothing to them (as ChordsApart and then
    // segment_bounds::ArcPairApart find, each chord and sector taken
    // once). The piece's line is asked first: a piece element lies
    // beside the source element it was offset from, inside the reach
    // of that element's line, so it is the source chord lying beyond
    // the piece element's line that settles nearly every pair apart.
    if (reach >= 0) {
      const segment_bounds::Chord* pc;
      if (chorded && pe.Chord(&pc) &&
          segment_bounds::ChordsApart(sourceChord, *pc, reach, /*qLineFirst=*/true))
        return true;
      if (sourceSectored < 0)
        sourceSectored = segment_bounds::SectorOf(sx, sy, se, &sourceSector) ? 1 : 0;
      if (sourceSectored &&
          segment_bounds::ArcSegmentApart(sourceSector, p->prev->x, p->prev->y, p, reach))
        return true;
      const segment_bounds::ArcSector* ps;
      if (pe.Sector(&ps) && segment_bounds::ArcSegmentApart(*ps, sx, sy, se, reach)) return true;
    }
    int kind, flag;
    double x1, x2;
    if (p->arcDir) ArcVertexDiscTest(e->x, e->y, d, p, &kind, &x1, &flag, &x2);
    else LineVertexDiscTest(e->x, e->y, d, p, &kind, &x1, &flag, &x2);
    if ((status = SubtractSpans(kind, x1, flag, x2, p->prev->cumLength, p->cumLength, buffer)))
      return false;
    if (band) {
      if (!keptBand && e->arcDir == 0 && !(keptBand = js->bands->Slot(i))) {
        status = 1;
        return false;
      }
      if ((status = ElementBandTest(e, p, buffer, keptBand))) return false;
    }
    if (buffer->count == 0) {
      empty = true;
      return false;
    }
    return true;
  }, runNear);
  if (status) return status;
  if (marking) {
    noting.reset();
    memo.to[i] = static_cast<std::uint32_t>(memo.cuts.size());
    memo.marked[i] = stamp;
  }
  return 0;
}

int PieceCheck::ScanRun(size_t first, size_t last, bool marking, bool reading,
                        size_t lastMarked) {
  constexpr size_t kRun = JunctionSource::kRun;
  for (size_t i = first; i <= last && !empty; ++i) {
    if (reading && i != first && i <= lastMarked) {
      if (memo.quietRun[i / kRun] == stamp) {
        i = i / kRun * kRun + kRun - 1;
        continue;
      }
      if (memo.marked[i] == stamp) {
        if (int st = Replay(i)) return st;
        continue;
      }
    }
    // A source element whose box (or a whole run of them) lies beyond
    // reach of the piece's box measures nothing: pass over it.
    if (bounded && i % kRun == 0 && i + kRun - 1 <= last &&
        Apart(js->runBoxes[i / kRun], reachOfX)) {
      if (marking) memo.quietRun[i / kRun] = stamp;
      i += kRun - 1;
      continue;
    }
    if (bounded && (Apart(js->boxes[i], reachOfX) ||
                    (reach >= 0 && DiagonalsApart(js->diagonals[i], diagonalsOfX, reach)))) {
      if (marking) {
        memo.marked[i] = stamp;
        memo.from[i] = memo.to[i] = 0;
      }
      continue;
    }
    if (int st = Measure(i, i != first, marking)) return st;
  }
  return 0;
}

}  // namespace

int CheckJunctionDistance(BCnt* list, BCnt* P, BCnt* N, bool nBeforeP, JunctionSource* js,
                          SpanBuffer* buffer, int* resultP, int* resultN) {
  *resultP = *resultN = 0;
  if (!P || !N || P == N) return 0;
  const double ta = T().tolAccuracy;
  BCnt* S = static_cast<BCnt*>(P->owner);
  if (!S || !S->first || !S->first->next) return 0;
  if (IndexSource(S, js)) return 1;
  const std::vector<const BCntElement*>& all = js->elements;
  const size_t count = all.size();
  const BCntElement* sLast = S->last ? S->last : all.back();
  const size_t sLastAt = sLast == all.back() ? count - 1 : PlaceOf(*js, sLast, 0);
  bool adjacent = P->next == N || (N == list && !P->next);
  if (!js->piece) {
    try {
      js->piece = std::make_shared<JunctionSource::PieceScratch>();
    } catch (const std::bad_alloc&) {
      return 1;
    }
  }
  for (int which = 0; which < 2; ++which) {
    BCnt* X = which == 0 ? N : P;
    int* result = which == 0 ? resultN : resultP;
    if (!SpansOf(X)) {
      *result = 2;
      continue;
    }
    int side = adjacent ? (which == 0 ? 1 : 2) : 0;
    if (which == 1 && SpansOf(P)->nextPartner == N) continue;
    size_t A, B;
    bool reversed;
    JunctionPlaces(*js, P, N, nBeforeP, which, &A, &B, &reversed);
    const double L = X->last ? X->last->cumLength : 0;
    buffer->count = 2;
    buffer->positions[0] = 0;
    buffer->positions[1] = L;
    // The runs of source elements to scan: from the first place to the
    // second, or on to the end of the source when the second lies before.
    size_t runs[2][2] = {{A, B}, {0, 0}};
    int nruns = 1;
    if (reversed) {
      runs[0][0] = 0;
      runs[0][1] = A;
      runs[1][0] = B;
      runs[1][1] = sLastAt;
      nruns = 2;
    }
    // With the second run starting before the first one ends, the places
    // in between are scanned twice, the band of each (all but the second
    // run's first) taken alike: every test there reads what it read the
    // first time and cuts what it cut then, so the second scan makes the
    // first one's cuts again, in their order, without the tests.
    const bool repeats = nruns == 2 && runs[1][0] <= runs[0][1];
    JunctionSource::PieceScratch& memo = *js->piece;
    PieceCheck check{js, buffer, memo, ++memo.stamp, memo.elements, memo.pieceElements};
    if (repeats) {
      try {
        memo.marked.resize(count);
        memo.from.resize(count);
        memo.to.resize(count);
        memo.quietRun.resize(count / JunctionSource::kRun + 1);
      } catch (const std::bad_alloc&) {
        return 1;
      }
      memo.cuts.clear();
    }
    check.d = gOffsetII.layerDistance - 1.7 * ta;
    bool gathered;
    try {
      gathered = GatherElements(X, &check.elements, &check.pieceElements, &check.reachOfX,
                                &check.diagonalsOfX);
    } catch (const std::bad_alloc&) {
      return 1;
    }
    check.bounded = gathered && js->finite;
    check.reach = SourceReach();
    for (int r = 0; r < nruns && !check.empty; ++r) {
      const size_t first = runs[r][0];
      const size_t last = std::min(runs[r][1] >= first ? runs[r][1] : count - 1, count - 1);
      if (int st = check.ScanRun(first, last, repeats && r == 0, repeats && r == 1, runs[0][1]))
        return st;
    }
    if (int st = ApplySpanBuffer(X, side, buffer, result)) return st;
  }
  return 0;
}
