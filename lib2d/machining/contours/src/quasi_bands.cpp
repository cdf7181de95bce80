// Pieces, the outlines their sweeps bound, the convex hull sweep and the
// pairwise union of the swept-area operations.
#include "quasi_bands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/regions.h"
#include "contour/signed_combine.h"
#include "contour/tolerances.h"

namespace zor2d::quasi {

namespace {

// Builds the area a tool outline covers along a path piece, as a union of small closed outlines.
// SweepPairs cuts a path piece and a tool piece into pairs with a simple four-sided sweep.
// PairOutline, RunOutlines and ConvexHullOutline trace sweeps through ChainBuilder, which hands
// out counter-clockwise contours. The caller gives those contours to RegionUnion::AddOutline,
// which takes ownership, and collects the merged area with Take after the last one. Pieces are
// plain values, while contours and region lists are freed by hand and have one owner at a time.
constexpr double kPi = std::numbers::pi;

// Signed angle travelled from start to end, positive for counter-clockwise arcs. atan2 jumps at
// half a turn, so a counter-clockwise arc from 170 to -170 degrees first gives -340 and becomes
// +20. Coinciding ends give 0, not a full circle.
double arc_sweep(const Piece& p) {
  const double a0 = std::atan2(p.y0 - p.cy, p.x0 - p.cx);
  const double a1 = std::atan2(p.y1 - p.cy, p.x1 - p.cx);
  double s = a1 - a0;
  if (p.dir > 0) {
    if (s < 0) s += 2 * kPi;
  } else if (s > 0) {
    s -= 2 * kPi;
  }
  return s;
}

// The arc cut where its direction from the centre is one of the angles
// (pieces shorter than `gap` in arc length are not cut off).
std::vector<Piece> split_arc_at(const Piece& p, const double* angles, int count, double gap) {
  const double a0 = std::atan2(p.y0 - p.cy, p.x0 - p.cx);
  const double s = std::fabs(arc_sweep(p));
  std::vector<double> cuts;
  for (int k = 0; k < count; ++k) {
    // Angle travelled from the start of the arc to the cut, wrapped into one turn. For a
    // counter-clockwise arc from 10 to 100 degrees, a cut at 90 gives 80 and is kept, while one at
    // -90 gives 260, lies beyond the sweep of 90 and fails the second test below.
    double d = p.dir > 0 ? angles[k] - a0 : a0 - angles[k];
    d = std::fmod(d, 2 * kPi);
    if (d < 0) d += 2 * kPi;
    if (d * p.r > gap && (s - d) * p.r > gap) cuts.push_back(d);
  }
  std::sort(cuts.begin(), cuts.end());
  std::vector<Piece> out;
  double x = p.x0, y = p.y0;
  for (double d : cuts) {
    const double a = a0 + p.dir * d;
    Piece q = p;
    q.x0 = x;
    q.y0 = y;
    q.x1 = p.cx + p.r * std::cos(a);
    q.y1 = p.cy + p.r * std::sin(a);
    out.push_back(q);
    // The next piece starts from the very coordinates this one ended on. RunOutlines compares such
    // points with ==, so they must not be computed again.
    x = q.x1;
    y = q.y1;
  }
  // The last piece keeps the end point of the original arc, free of rounding from cos and sin.
  Piece q = p;
  q.x0 = x;
  q.y0 = y;
  out.push_back(q);
  return out;
}

// Cut where the arc runs parallel to the direction (dx, dy).
std::vector<Piece> split_parallel(const Piece& p, double dx, double dy, double gap) {
  if (!p.dir) return {p};
  const double t = std::atan2(dy, dx);
  // The tangent is at right angles to the radius, so the arc runs parallel to the direction where
  // the radius is a quarter turn away from it. Between these cuts the arc crosses the direction
  // one way.
  const double angles[2] = {t + kPi / 2, t - kPi / 2};
  return split_arc_at(p, angles, 2, gap);
}

// Chords of the arc within `sag` of it.
std::vector<Piece> chords_of(const Piece& p, double sag) {
  const double s = arc_sweep(p);
  // A chord over the angle s leaves a gap of r (1 - cos(s / 2)), hence the step of 2 acos(1 - sag
  // / r). With r = 10 and sag = 0.1 the step is about 0.283, so a quarter circle takes 6 chords.
  // The clamp keeps acos defined when sag exceeds the diameter.
  const double c = std::clamp(1.0 - sag / p.r, -1.0, 1.0);
  const double step = std::max(2 * std::acos(c), 1e-3);
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(s) / step)), 1, 4096);
  const double a0 = std::atan2(p.y0 - p.cy, p.x0 - p.cx);
  std::vector<Piece> out;
  double x = p.x0, y = p.y0;
  for (int k = 1; k <= n; ++k) {
    Piece q{x, y, p.x1, p.y1, 0, 0, 0, 0};
    // The last chord keeps the arc's own end, so the chain of chords meets the next piece exactly.
    if (k < n) {
      q.x1 = p.cx + p.r * std::cos(a0 + s * k / n);
      q.y1 = p.cy + p.r * std::sin(a0 + s * k / n);
    }
    out.push_back(q);
    x = q.x1;
    y = q.y1;
  }
  return out;
}

Piece reversed(const Piece& p) {
  Piece q = p;
  q.x0 = p.x1;
  q.y0 = p.y1;
  q.x1 = p.x0;
  q.y1 = p.y0;
  q.dir = -p.dir;
  return q;
}

// Appends elements to a chain under construction.
class ChainBuilder {
 public:
  // Frees a chain that Finish did not hand over; after a successful handover first_ is null.
  ~ChainBuilder() { FreeBCntElements(&first_); }
  bool Start(double x, double y) { return Point(0, 0, x, y, 0, 0, 0); }
  bool Add(const Piece& p, double dx, double dy) {
    // Just the end point of the piece is stored, since an element starts where the previous one
    // ends. The x0 and y0 of the piece are ignored.
    return Point(p.dir ? 2 : 1, p.dir, p.x1 + dx, p.y1 + dy, p.cx + dx, p.cy + dy, p.r);
  }
  // The closed chain as a counter-clockwise contour; null when it has no
  // area or memory ran out.
  BCnt* Finish() {
    if (failed_ || !first_) return nullptr;
    BCnt* head = nullptr;
    if (AddBCnt(&head, 0, first_, cursor_, 1)) return nullptr;
    // The contour owns the elements from here on; without this the destructor would free them a
    // second time.
    first_ = nullptr;
    if (UpdateBCnt(head) || !head->closed) {
      FreeBCntList(&head);
      return nullptr;
    }
    const int o = ContourOrientation(head->first);
    if (o == 0) {
      FreeBCntList(&head);
      return nullptr;
    }
    if (o < 0) {
      ReverseElements(&head->first);
      if (UpdateBCnt(head)) FreeBCntList(&head);
    }
    return head;
  }

 private:
  bool Point(int kind, int dir, double x, double y, double cx, double cy, double r) {
    // A failure sticks: later calls do nothing and Finish returns null, which is why the outline
    // functions can ignore the results of Start and Add.
    if (failed_) return false;
    if (AddBCntElement(&cursor_, 0, kind, dir, x, y, 0, cx, cy, r, 0, 0, 0, 0)) {
      failed_ = true;
      return false;
    }
    if (!first_) first_ = cursor_;
    return true;
  }
  BCntElement* first_ = nullptr;
  BCntElement* cursor_ = nullptr;
  bool failed_ = false;
};

}  // namespace

std::vector<Piece> PiecesOf(const BCntElement* chain) {
  std::vector<Piece> out;
  if (!chain) return out;
  // An element holds just its end point, so the start comes from the one before it. A chain of one
  // element gives no pieces.
  for (const BCntElement* e = chain->next; e; e = e->next)
    out.push_back({e->prev->x, e->prev->y, e->x, e->y, e->arcDir, e->cx, e->cy, e->radius});
  return out;
}

Piece Moved(const Piece& p, double dx, double dy) {
  Piece q = p;
  q.x0 += dx;
  q.y0 += dy;
  q.x1 += dx;
  q.y1 += dy;
  q.cx += dx;
  q.cy += dy;
  return q;
}

Piece MirroredThrough(const Piece& p, double x, double y) {
  // Half a turn keeps the sense of rotation, so dir is unchanged and a counter-clockwise loop
  // stays counter-clockwise.
  return {2 * x - p.x0, 2 * y - p.y0, 2 * x - p.x1, 2 * y - p.y1,
          p.dir,        2 * x - p.cx, 2 * y - p.cy, p.r};
}

double PieceLength(const Piece& p) {
  if (!p.dir) return std::hypot(p.x1 - p.x0, p.y1 - p.y0);
  return std::fabs(arc_sweep(p)) * p.r;
}

void SweepPairs(const Piece& path, const Piece& tool, double w,
                std::vector<std::pair<Piece, Piece>>* out) {
  if (PieceLength(path) < w || PieceLength(tool) < w) return;
  // The chords of an arc tool along an arc path; each chord is a line.
  std::vector<Piece> tools = path.dir && tool.dir ? chords_of(tool, 0.25 * w)
                                                  : std::vector<Piece>{tool};
  for (const Piece& t : tools) {
    if (!path.dir && !t.dir) {
      const double L = PieceLength(path);
      const double ux = (path.x1 - path.x0) / L, uy = (path.y1 - path.y0) / L;
      // Extent of the tool piece at right angles to the path. For a path along x and a tool line
      // from (0, 0) to (5, 0.5) it is 0.5, so with w = 1 the pair is dropped as too thin.
      const double across = ux * (t.y1 - t.y0) - uy * (t.x1 - t.x0);
      if (std::fabs(across) >= w) out->push_back({path, t});
      continue;
    }
    if (!path.dir) {
      for (const Piece& q : split_parallel(t, path.x1 - path.x0, path.y1 - path.y0, 0.25 * w))
        if (PieceLength(q) >= 0.25 * w) out->push_back({path, q});
      continue;
    }
    // For an arc path the roles swap: the path is cut where it runs parallel to the tool line, so
    // that each part crosses the line one way.
    for (const Piece& q : split_parallel(path, t.x1 - t.x0, t.y1 - t.y0, 0.25 * w))
      if (PieceLength(q) >= 0.25 * w) out->push_back({q, t});
  }
}

BCnt* PairOutline(const Piece& a, const Piece& b) {
  ChainBuilder chain;
  // Visits a0 + b0, a0 + b1, a1 + b1, a1 + b0 and returns to the start. The turning sense depends
  // on the pair; Finish makes it counter-clockwise.
  chain.Start(a.x0 + b.x0, a.y0 + b.y0);
  chain.Add(b, a.x0, a.y0);
  chain.Add(a, b.x1, b.y1);
  chain.Add(reversed(b), a.x1, a.y1);
  chain.Add(reversed(a), b.x0, b.y0);
  return chain.Finish();
}

void RunOutlines(const Piece& path, const std::vector<Piece>& parts, std::vector<BCnt*>* out) {
  const int n = static_cast<int>(parts.size());
  const double ux = path.x1 - path.x0, uy = path.y1 - path.y0;
  auto at = [&](int i) -> const Piece& { return parts[static_cast<size_t>(i % n)]; };
  auto rising = [&](int i) { return ux * (at(i).y1 - at(i).y0) - uy * (at(i).x1 - at(i).x0) > 0; };
  // Whether part i goes on the run of part i - 1.
  auto continues = [&](int i) {
    const Piece& p = at(i);
    const Piece& q = at(i + n - 1);
    // Exact comparison works because neighbouring pieces share copied coordinates. Where
    // SweepPairs dropped a part, the ends no longer meet and the run stops.
    return p.x0 == q.x1 && p.y0 == q.y1 && rising(i) == rising(i + n - 1);
  };
  // The first run starts where one does; the parts of a loop that never
  // turns back across the piece make one run.
  int start = 0;
  while (start < n && continues(start)) ++start;
  // Indices run past n and wrap in at(). If parts 3 and 0 rise while 1 and 2 fall, start is 1 and
  // the runs are 1-2 and 3-4, where 4 means part 0.
  if (start == n) start = 0;
  for (int i = start; i < start + n;) {
    int end = i + 1;
    while (end < start + n && continues(end)) ++end;
    const Piece& first = at(i);
    const Piece& last = at(end - 1);
    ChainBuilder chain;
    chain.Start(first.x0 + path.x0, first.y0 + path.y0);
    for (int k = i; k < end; ++k) chain.Add(at(k), path.x0, path.y0);
    chain.Add({0, 0, last.x1 + path.x1, last.y1 + path.y1, 0, 0, 0, 0}, 0, 0);
    for (int k = end - 1; k >= i; --k) chain.Add(reversed(at(k)), path.x1, path.y1);
    chain.Add({0, 0, first.x0 + path.x0, first.y0 + path.y0, 0, 0, 0, 0}, 0, 0);
    out->push_back(chain.Finish());
    i = end;
  }
}

int ConvexHullOutline(const std::vector<Piece>& loop, double ax, double ay, double bx, double by,
                      double w, BCnt** out) {
  *out = nullptr;
  const double L = std::hypot(bx - ax, by - ay);
  if (L < gEngineTol.tolAccuracy || loop.empty()) return 0;
  const double ux = (bx - ax) / L, uy = (by - ay) / L;
  // The left normal of the piece; heights are measured along it and back and front along (ux, uy).
  const double nx = -uy, ny = ux;
  // Every highest and lowest point across the piece becomes a vertex.
  std::vector<Piece> v;
  const double extremes[2] = {std::atan2(ny, nx), std::atan2(-ny, -nx)};
  for (const Piece& p : loop) {
    if (!p.dir) {
      v.push_back(p);
      continue;
    }
    for (const Piece& q : split_arc_at(p, extremes, 2, gEngineTol.tolAccuracy)) v.push_back(q);
  }
  const int m = static_cast<int>(v.size());
  // Vertex i is the end point of piece i, so the pieces leading from vertex tl to vertex bl are tl
  // + 1 up to bl.
  auto h = [&](int i) { return nx * v[i].x1 + ny * v[i].y1; };
  auto x = [&](int i) { return ux * v[i].x1 + uy * v[i].y1; };
  double top = h(0), bottom = h(0);
  for (int i = 1; i < m; ++i) {
    top = std::max(top, h(i));
    bottom = std::min(bottom, h(i));
  }
  if (top - bottom < 2 * w) return 2;
  // The ends of the top and bottom plateaus: the back half of the outline
  // runs from the top's back end to the bottom's back end.
  const double t = gEngineTol.tolAccuracy;
  int tl = -1, tr = -1, bl = -1, br = -1;
  for (int i = 0; i < m; ++i) {
    if (h(i) >= top - t) {
      if (tl < 0 || x(i) < x(tl)) tl = i;
      if (tr < 0 || x(i) > x(tr)) tr = i;
    }
    if (h(i) <= bottom + t) {
      if (bl < 0 || x(i) < x(bl)) bl = i;
      if (br < 0 || x(i) > x(br)) br = i;
    }
  }
  ChainBuilder chain;
  chain.Start(v[tl].x1 + ax, v[tl].y1 + ay);
  // Walking counter-clockwise from the top leads down the back. For a 4 by 2 rectangle moved 10
  // along x, the back edge stays at the start, the front edge moves to the end, and two lines of
  // length 14 join them.
  for (int i = (tl + 1) % m; i != (bl + 1) % m; i = (i + 1) % m) chain.Add(v[i], ax, ay);
  chain.Add({0, 0, v[br].x1 + bx, v[br].y1 + by, 0, 0, 0, 0}, 0, 0);
  for (int i = (br + 1) % m; i != (tr + 1) % m; i = (i + 1) % m) chain.Add(v[i], bx, by);
  chain.Add({0, 0, v[tl].x1 + ax, v[tl].y1 + ay, 0, 0, 0, 0}, 0, 0);
  *out = chain.Finish();
  return *out ? 0 : 1;
}

void DropIslands(BCntRegion* list) {
  for (BCntRegion* r = list; r; r = r->next) FreeBCntList(&r->islands);
}

RegionUnion::~RegionUnion() {
  for (BCntRegion*& r : slots_) FreeBCntRegions(&r);
}

int RegionUnion::Unite(BCntRegion* newer, BCntRegion* older, BCntRegion** out) {
  const int r = UniteRegionLists(w_, w_, w_ * w_, 0.1 * w_, newer, older, out);
  // Both inputs are freed even when the union fails, so callers must have dropped their own
  // pointers first.
  FreeBCntRegions(&newer);
  FreeBCntRegions(&older);
  if (!r && dropIslands_) DropIslands(*out);
  return r;
}

int RegionUnion::Add(BCntRegion* list) {
  if (!list) return 0;
  if (dropIslands_) DropIslands(list);
  BCntRegion* carry = list;
  // Works like adding one in binary: full slots are merged and emptied until a free one takes the
  // result. The fourth list merges with slot 0, then with slot 1, and lands in slot 2.
  for (BCntRegion*& slot : slots_) {
    if (!slot) {
      slot = carry;
      return 0;
    }
    BCntRegion* next = nullptr;
    BCntRegion* older = slot;
    // Cleared before Unite frees the list, or the destructor would free it again after a failure.
    slot = nullptr;
    if (int r = Unite(carry, older, &next)) return r;
    carry = next;
    if (!carry) return 0;
  }
  slots_.push_back(carry);
  return 0;
}

int RegionUnion::AddOutline(BCnt* contour) {
  if (!contour) return 0;
  BCntRegion* list = nullptr;
  int counter = -1;
  if (int r = MakeBCntRegions(&contour, &counter, &list)) return r;
  return Add(list);
}

int RegionUnion::Take(BCntRegion** out) {
  *out = nullptr;
  // Folds the slots from the smallest partial unions to the largest. Each slot is emptied as its
  // list is taken, so after a failure the destructor finds just the untouched ones. With nothing
  // added, the result is null and the code 0.
  BCntRegion* acc = nullptr;
  for (BCntRegion*& slot : slots_) {
    if (!slot) continue;
    if (!acc) {
      acc = slot;
      slot = nullptr;
      continue;
    }
    BCntRegion* next = nullptr;
    BCntRegion* s = slot;
    slot = nullptr;
    if (int r = Unite(acc, s, &next)) return r;
    acc = next;
  }
  slots_.clear();
  *out = acc;
  return 0;
}

}  // namespace zor2d::quasi
