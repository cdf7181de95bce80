// Cutting out the loops of the nose-centre path: where an element crosses
// an earlier one, the path goes straight on from the crossing, and the
// run-in and run-out nodes are dropped at the end.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "lathe_stages.h"

namespace zor2d::lathe {
namespace {

// The X1/X2 fallback of a line against an arc: a point on the arc and on
// the segment from Q along W (the second one wins when both qualify).
bool fallback_hit(Vec2 Q, Vec2 W, const ArcSegment& a, Vec2 X1, Vec2 X2, Vec2* Y) {
  bool hit = false;
  for (Vec2 X : {X1, X2})
    if (IsPointOnArc(X, a) == 1 && IsPointOnSegment(X, Q, W) == 1) *Y = X, hit = true;
  return hit;
}

// A line from Q along W against an arc a: the nearest ray hit, else the
// fallback unless `adjacent`.
bool line_arc_hit(Vec2 Q, Vec2 W, const ArcSegment& a, bool adjacent, Vec2* Y) {
  Vec2 X1, X2;
  if (IntersectLineCircle(Q, W, a, &X1, &X2) != 0) return false;
  int code = -1;
  const Vec2 X = NearestRayArcHit(Q, W, a, X1, X2, &code);
  if (code == 0) {
    *Y = X;
    return true;
  }
  return !adjacent && fallback_hit(Q, W, a, X1, X2, Y);
}

// The crossing of the current element (a line from S along V, or the arc
// `arc` when it is one) with the earlier element from Q to h.
bool crossing(const ProfileNode* q, const ProfileNode* h, bool adjacent, Vec2 S, Vec2 V,
              const ArcSegment* arc, Vec2* Y) {
  const Vec2 Q = q->point;
  if (!arc) {
    if (h->kind == 2) return line_arc_hit(S, V, ArcSegmentAfter(q, h), adjacent, Y);
    int code = -1;
    const Vec2 X = IntersectLines(S, V, Q, h->point - Q, &code);
    if (code != 0 || !IsPointOnSegment(X, S, V) || !IsPointOnSegment(X, Q, h->point - Q)) return false;
    *Y = X;
    return true;
  }
  if (h->kind != 2) return line_arc_hit(Q, h->point - Q, *arc, adjacent, Y);
  Vec2 X[4];
  int set = 0, code = -1;
  if (IntersectCircles(*arc, ArcSegmentAfter(q, h), X, &set) != 0) return false;
  *Y = FirstCommonArcPoint(*arc, ArcSegmentAfter(q, h), X, set, &code);
  return code == 0;
}

// The box of the element that ends at h (from q), the whole circle for
// an arc, grown by the tolerance.
struct Box {
  double x0, y0, x1, y1;
};
Box element_box(const ProfileNode* q, const ProfileNode* h) {
  if (h->kind == 2) {
    const double r = h->radius + kTol;
    return {h->centre.x - r, h->centre.y - r, h->centre.x + r, h->centre.y + r};
  }
  return {std::fmin(q->point.x, h->point.x) - kTol, std::fmin(q->point.y, h->point.y) - kTol,
          std::fmax(q->point.x, h->point.x) + kTol, std::fmax(q->point.y, h->point.y) + kTol};
}

// The elements the walk has passed, in a grid of cells over the path's
// box, so that the earlier elements a current one may cross are found
// without a scan of the whole path. An element is known by the node it
// ends at and by that node's place in the path, which trims never change.
class PassedElements {
 public:
  explicit PassedElements(ProfileNode* first) {
    Box all{1e300, 1e300, -1e300, -1e300};
    for (ProfileNode *q = first, *h = first->next; h; q = h, h = h->next) {
      const Box b = element_box(q, h);
      all = {std::fmin(all.x0, b.x0), std::fmin(all.y0, b.y0), std::fmax(all.x1, b.x1), std::fmax(all.y1, b.y1)};
      place_[h] = static_cast<int>(nodes_.size());
      nodes_.push_back(h);
      before_[h] = q;
    }
    place_[first] = -1;
    before_[first] = nullptr;
    all_ = all;
    const double n = std::fmax(1.0, static_cast<double>(nodes_.size()));
    const double w = std::fmax(all.x1 - all.x0, kTol), h = std::fmax(all.y1 - all.y0, kTol);
    cell_ = std::sqrt(w * h / n);
    // At most kMaxCells cells along a side, so that a long thin path
    // keeps square cells of about one element each.
    cell_ = std::fmax(cell_, std::fmax(w, h) / kMaxCells);
    if (!(cell_ > 0)) cell_ = std::fmax(w, h);
    nx_ = std::min(kMaxCells, std::max(1, static_cast<int>(w / cell_) + 1));
    ny_ = std::min(kMaxCells, std::max(1, static_cast<int>(h / cell_) + 1));
    cells_.resize(static_cast<size_t>(nx_) * ny_);
    alive_.assign(nodes_.size(), true);
    seen_.assign(nodes_.size(), 0);
  }
  int place(const ProfileNode* n) const { return place_.at(n); }
  ProfileNode* before(ProfileNode* n) const { return before_.at(n); }
  void set_before(ProfileNode* n, ProfileNode* q) { before_[n] = q; }
  void forget(const ProfileNode* n) { alive_[static_cast<size_t>(place(n))] = false; }
  // The element ending at h joins the passed ones.
  void add(ProfileNode* h) {
    const int i = place(h);
    if (i < 0 || i < added_) return;
    added_ = i + 1;
    for_cells(element_box(before(h), h), [&](std::vector<int>& cell) { cell.push_back(i); });
  }
  // The passed elements before `limit` whose boxes meet the box, in path
  // order.
  std::vector<int> near(const Box& b, int limit) {
    ++stamp_;
    std::vector<int> found;
    for_cells(b, [&](std::vector<int>& cell) {
      for (int i : cell)
        if (i < limit && alive_[static_cast<size_t>(i)] && seen_[static_cast<size_t>(i)] != stamp_) {
          seen_[static_cast<size_t>(i)] = stamp_;
          found.push_back(i);
        }
    });
    std::sort(found.begin(), found.end());
    return found;
  }
  ProfileNode* node(int i) const { return nodes_[static_cast<size_t>(i)]; }

 private:
  static constexpr int kMaxCells = 1 << 14;
  template <class F>
  void for_cells(const Box& b, F f) {
    const auto col = [&](double x) { return std::clamp(static_cast<int>((x - all_.x0) / cell_), 0, nx_ - 1); };
    const auto row = [&](double y) { return std::clamp(static_cast<int>((y - all_.y0) / cell_), 0, ny_ - 1); };
    for (int r = row(b.y0); r <= row(b.y1); ++r)
      for (int c = col(b.x0); c <= col(b.x1); ++c) f(cells_[static_cast<size_t>(r) * nx_ + c]);
  }
  std::unordered_map<const ProfileNode*, int> place_;
  std::unordered_map<const ProfileNode*, ProfileNode*> before_;
  std::vector<ProfileNode*> nodes_;
  std::vector<std::vector<int>> cells_;
  std::vector<bool> alive_;
  std::vector<unsigned> seen_;
  unsigned stamp_ = 0;
  int added_ = 0;
  Box all_{};
  double cell_ = 1;
  int nx_ = 1, ny_ = 1;
};

// Trims at the first earlier element the current one (from c to its
// successor) crosses; true when it did, with *c the node the walk goes on
// from.
bool trim_at(PassedElements& passed, ProfileNode** c, const ArcSegment* arc) {
  ProfileNode* n = (*c)->next;
  const Vec2 S = (*c)->point, V = n->point - S;
  ProfileNode* before = passed.before(*c);
  for (int i : passed.near(element_box(*c, n), passed.place(*c))) {
    ProfileNode* h = passed.node(i);
    Vec2 Y;
    if (!crossing(passed.before(h), h, h == before, S, V, arc, &Y)) continue;
    ProfileNode* cut = *c;
    for (ProfileNode* k = h->next; k && k != cut; k = k->next) passed.forget(k);
    passed.forget(cut);
    RemoveNodesBetween(h, cut);
    h->next = cut->next;
    if (h->next) passed.set_before(h->next, h);
    delete cut;
    h->point = Y;
    h->mark = false;
    *c = h;
    return true;
  }
  return false;
}

}  // namespace

ProfileNode* TrimOffsetLoops(ProfileNode* path) {
  if (!path) return path;
  PassedElements passed(path);
  for (ProfileNode* c = path; c && c->next; c = c->next) {
    if (c != path) passed.add(passed.before(c));
    ProfileNode* n = c->next;
    if (n->kind == 2) {
      const ArcSegment a = ArcSegmentAfter(c, n);
      trim_at(passed, &c, &a);
    } else {
      trim_at(passed, &c, nullptr);
    }
  }
  if (path && path->mark) {
    ProfileNode* next = path->next;
    delete path;
    path = next;
  }
  ProfileNode* last = LastProfileNode(path);
  if (last && last->mark && last != path) {
    PredecessorNode(path, last)->next = nullptr;
    delete last;
  }
  return path;
}

}  // namespace zor2d::lathe
