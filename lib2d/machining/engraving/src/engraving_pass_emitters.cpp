// Engraving passes from 3D point contours into the path accumulator.
#include "lib2d/machining/engraving_pass_emitters.h"
#include "lib2d/context2d.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/messages.h"
#include "lib2d/alloc2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/settings2d.h"
#include "passes/path_accumulator.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr double kZero = 1.1920928955078125e-07;  // 2^-23
constexpr int kNoMemory = 201;
constexpr int kBucketGrowth = 10;
constexpr int kBucketLimit = 0xFFFF;  // a bucket's sizes are 16-bit

double tol() { return get_Zor_epsilon_2d(); }
bool is_arc(const BCntElement* e) { return e->arcDir != 0; }

struct Bucket {
  uint16_t capacity, count;
  BCntElement** items;
};

struct Buckets {
  Bucket* table = nullptr;
  int size = 0;
};
Buckets& buckets() {
  return session_context2d().parts.get<Buckets>();
}

Bucket* bucket_of(int id) {
  Buckets& b = buckets();
  return b.table && id >= 0 && id < b.size ? &b.table[id] : nullptr;
}

// The distance from (px, py) to the segment when the point lies in the
// segment's box grown by g, else -1. Plain comparisons: this runs for every
// recorded segment of a bucket, and the library min/max are calls.
double boxed_distance(double px, double py, const BCntElement* a, const BCntElement* b, double g) {
  if ((px + g < a->x && px + g < b->x) || (px - g > a->x && px - g > b->x) || (py + g < a->y && py + g < b->y) ||
      (py - g > a->y && py - g > b->y))
    return -1;
  return segment_inner_distance(px, py, a->x, a->y, b->x, b->y);
}

bool near_pass(double d, double t) { return d > -kZero && d < 2 * t; }

// The emission of one call: whether the output has started, and the last
// emitted point.
struct Emission {
  bool started = false;
  double x = 0, y = 0, z = 0;

  bool apart(double px, double py) const { return std::fabs(px - x) + std::fabs(py - y) > tol(); }
  // The link to a pass start at (px, py) over the height `top`: code -6
  // for the first pass of the output, code -9 when the start lies apart
  // from the last emitted point.
  void link(double px, double py, double top) {
    if (!started) PathAddM6(px, py, top);
    else if (apart(px, py)) PathAddM9(px, py, top);
    started = true;
  }
  void point(double px, double py, double pz, int kind) {
    PathAddXYZ(px, py, pz, kind);
    x = px, y = py, z = pz;
  }
  void element(BCntElement* e, int kind) {
    if (is_arc(e)) PathAddElementAs(1, kind, e);
    else PathAddXYZ(e->x, e->y, e->z, kind);
    x = e->x, y = e->y, z = e->z;
  }
};

// A move from the last point (z u) up to the surface is prolonged along its
// direction until it stands the exit extension above the surface.
void extend_exit(double px, double py, double u, BCntElement* c) {
  const double w = pass_tool_geometry().exit;
  const double E = std::fabs(c->z - u);
  if (w <= 0 || std::fabs(c->z) > kZero || !(c->z > u + tol()) || E <= kZero) return;
  c->x = px + (c->x - px) * (E + w) / E;
  c->y = py + (c->y - py) * (E + w) / E;
  c->z = w;
}

// The chain ends on a grid of cells as wide as the farthest two ends can
// lie apart and still meet on the profile (the join distance plus the
// largest cutter radius at an end's depth): a chain is tried only against
// the chains with an end near one of its own, in list order, as a test of
// every ordered pair would.
class EndGrid {
 public:
  EndGrid(const std::vector<BCnt*>& chains, double reach) : reach_(reach) {
    for (size_t i = 0; i < chains.size(); ++i) Add(chains[i], static_cast<int>(i));
  }
  void Add(const BCnt* c, int index) {
    if (!c->first) return;
    cells_[Key(c->first->x, c->first->y)].push_back(index);
    cells_[Key(c->last->x, c->last->y)].push_back(index);
  }
  // The indices above `after` with an entry near an end of c, ascending.
  std::vector<int> Near(const BCnt* c, int after) const {
    std::vector<int> out;
    for (const BCntElement* e : {c->first, c->last})
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const auto it = cells_.find(Key(e->x, e->y, dx, dy));
          if (it == cells_.end()) continue;
          for (int i : it->second)
            if (i > after) out.push_back(i);
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

 private:
  long long Key(double x, double y, int dx = 0, int dy = 0) const {
    const long long i = static_cast<long long>(std::floor(x / reach_)) + dx;
    const long long j = static_cast<long long>(std::floor(y / reach_)) + dy;
    return i * 4294967311LL + j;
  }
  double reach_;
  std::unordered_map<long long, std::vector<int>> cells_;
};

// Joins the chains whose ends meet on the cutter's profile.
void join_chains(BCnt* list) {
  const double t = tol();
  const double g = std::fmax(t, std::sqrt(t * CutterRadiusAtHeight(t)));
  std::vector<BCnt*> chains;
  double largest = 0;
  for (BCnt* c = list; c; c = c->next) {
    UpdateBCntClosedFlag(c);
    chains.push_back(c);
    if (c->first)
      largest = std::fmax(largest, std::fmax(CutterRadiusAtHeight(std::fabs(c->first->z)),
                                             CutterRadiusAtHeight(std::fabs(c->last->z))));
  }
  // A chain whose own ends meet is closed before it is tried with others.
  for (BCnt* c : chains)
    if (c->first && !c->closed && std::hypot(c->last->x - c->first->x, c->last->y - c->first->y) < g) c->closed = 1;
  EndGrid grid(chains, 2 * (g + largest) + t);
  for (size_t a = 0; a < chains.size(); ++a) {
    BCnt* A = chains[a];
    int after = -1;
    for (;;) {
      if (!A->first || A->closed) break;
      const std::vector<int> near = grid.Near(A, after);
      bool joined = false;
      for (int b : near) {
        after = b;
        if (static_cast<size_t>(b) == a) continue;
        BCnt* B = chains[b];
        if (!JoinOpenBCntsByCutterRadius(A, B, g)) continue;
        // One of the two took the other's elements: its new end is entered.
        grid.Add(A->first ? A : B, A->first ? static_cast<int>(a) : b);
        joined = true;
        break;
      }
      if (!joined) break;
    }
  }
}

// Mode 2 and not the output's first pass: the element the pass starts at,
// the predecessor of the first segment (after the first) that no
// neighbour pass cut; null when every segment was cut.
BCntElement* uncut_start(BCnt* c, int levels) {
  for (BCntElement* e = c->first->next; e; e = e->next)
    if (!OverlapsNeighbourPass(e, levels)) return e->prev;
  return nullptr;
}

struct SpiderOutput {
  int flag3D;
  double top;
  void start(double x, double y, double z) const {
    if (flag3D) PathAddM6(x, y, top), PathAddXYZ(x, y, z, 0);
    else PathAddM1(x, y), PathAddXY(x, y, 0);
  }
  void resume(double x, double y, double z) const {
    if (flag3D) PathAddM9(x, y, top), PathAddXYZ(x, y, z, 0);
    else PathAddM4(x, y), PathAddXY(x, y, 0);
  }
  void move(double x, double y, double z, int kind) const {
    if (flag3D) PathAddXYZ(x, y, z, kind);
    else PathAddXY(x, y, 1);
  }
};

// The element of the chain where it first moves away from its start (the
// last one within the tolerance of the first point); null when it never
// does.
BCntElement* spider_start(BCnt* c) {
  BCntElement* s = c->first;
  const double t = tol();
  while (s->next && std::fabs(s->next->x - c->first->x) <= t && std::fabs(s->next->y - c->first->y) <= t)
    s = s->next;
  return s->next ? s : nullptr;
}

}  // namespace

int BeginPassSegmentBuckets(int levels) {
  EndPassSegmentBuckets();
  if (levels < 2) return 0;
  Buckets& b = buckets();
  b.table = static_cast<Bucket*>(alloc2d(sizeof(Bucket) * (static_cast<size_t>(levels) + 1)));
  if (!b.table) return 1;
  b.size = levels + 1;
  return 0;
}

void EndPassSegmentBuckets() {
  Buckets& b = buckets();
  for (int i = 0; i < b.size; ++i) free2d(b.table[i].items);
  free2d(b.table);
  b = Buckets{};
}

void RecordPassSegment(BCntElement* e) {
  if (!buckets().table || e->codeIn == e->codeOut) return;
  Bucket* k = bucket_of(e->codeIn);
  if (!k) return;
  if (k->count == k->capacity) {
    // Grown by half at least, so that a long pass is not copied over and
    // over; a bucket's sizes stay 16-bit.
    const int grown = std::min(kBucketLimit, k->capacity + std::max(kBucketGrowth, k->capacity / 2));
    if (grown <= k->capacity) {
      error_message2d(kNoMemory);
      return;
    }
    auto* items = static_cast<BCntElement**>(alloc2d(sizeof(BCntElement*) * grown));
    if (!items) {
      error_message2d(kNoMemory);
      return;
    }
    if (k->count) std::memcpy(items, k->items, sizeof(BCntElement*) * k->count);
    free2d(k->items);
    k->items = items;
    k->capacity = static_cast<uint16_t>(grown);
  }
  k->items[k->count++] = e;
}

int OverlapsNeighbourPass(const BCntElement* e, int levels) {
  if (!buckets().table || e->codeOut == e->codeIn || !e->prev) return 0;
  const double mx = 0.5 * (e->prev->x + e->x), my = 0.5 * (e->prev->y + e->y);
  int id = e->codeOut;
  Bucket* b = bucket_of(id);
  if (!b) return 0;
  bool fallback = false;
  if (!b->count && id < levels) {
    b = bucket_of(++id);
    fallback = true;
    if (!b) return 0;
  }
  const double t = tol(), g = 10 * t;  // the box grows by ten tolerances
  if (b->count) {
    for (int i = 0; i < b->count; ++i) {
      const BCntElement* n = b->items[i];
      if (n->prev && near_pass(boxed_distance(mx, my, n->prev, n, g), t)) return 1;
      if (n->next && near_pass(boxed_distance(mx, my, n, n->next, g), t)) return 1;
    }
    return 0;
  }
  if (!fallback || id <= 1) return 0;
  b = bucket_of(id - 1);
  for (int i = 0; b && i < b->count; ++i) {
    const BCntElement* n = b->items[i];
    if (n->prev && near_pass(segment_inner_distance(mx, my, n->prev->x, n->prev->y, n->x, n->y), t)) return 1;
  }
  return 0;
}

void WriteVCarveContours(BCnt* list, int mode, int levels) {
  join_chains(list);
  if (mode && (levels <= 1 || BeginPassSegmentBuckets(levels))) mode = 0;
  const double t = tol(), top = pass_tool_geometry().top;
  Emission out;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first) continue;
    BCntElement* s = c->first;
    if (mode == 2 && out.started && !(s = uncut_start(c, levels))) continue;
    out.link(s->x, s->y, top);
    double z = s->z;
    const BCntElement* n = s->next;
    if (n && std::fabs(n->x - s->x) <= t && std::fabs(n->y - s->y) <= t && n->z < s->z - t) z = n->z;
    out.point(s->x, s->y, z, 0);
    const BCntElement* resume = nullptr;
    for (BCntElement* e = s->next; e; e = e->next) {
      extend_exit(out.x, out.y, out.z, e);
      e->kind = 4;
      if (mode) {
        if (is_arc(e) || !OverlapsNeighbourPass(e, levels)) e->kind = 5;
        RecordPassSegment(e);
      }
      if (mode == 2) {
        if (e->kind == 4) {
          resume = e;
          continue;
        }
        if (resume) {
          if (out.apart(resume->x, resume->y)) PathAddM9(resume->x, resume->y, top);
          out.point(resume->x, resume->y, resume->z, 6);
          resume = nullptr;
        }
      }
      out.element(e, e->kind);
    }
  }
  EndPassSegmentBuckets();
}

void WriteVCarveContoursOrdered(BCnt* list) {
  join_chains(list);
  const double t = tol();
  const double lift = pass_tool_geometry().top + pass_tool_geometry().exit;
  Emission out;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first) continue;
    bool emitting = false;
    BCntElement* p = c->first;
    for (BCntElement* e = c->first; e; e = e->next) {
      if ((!emitting && e->z > p->z + t) || (emitting && e->z > p->z - 2 * t)) {
        extend_exit(p->x, p->y, p->z, e);
        if (!emitting) {
          out.link(p->x, p->y, lift);
          out.point(p->x, p->y, p->z, 0);
          emitting = true;
        } else {
          out.point(p->x, p->y, p->z, 4);
        }
        if (!e->next) out.point(e->x, e->y, e->z, 4);
      } else if (emitting && e->z <= p->z - 2 * t) {
        out.point(p->x, p->y, p->z, 4);
        emitting = false;
      }
      p = e;
    }
  }
}

void WriteContoursAtDepth(BCnt* list, double z, int kind) {
  const double top = pass_tool_geometry().top;
  bool first = true;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first) continue;
    if (first) PathAddM6(c->first->x, c->first->y, top);
    else PathAddM9(c->first->x, c->first->y, top);
    first = false;
    BCntElement* last = c->first;
    for (BCntElement* e = c->first; e; e = e->next) {
      if (is_arc(e)) {
        e->z = z;
        PathAddElementAs(1, kind, e);
      } else {
        PathAddXYZ(e->x, e->y, z, kind);
      }
      last = e;
    }
    PathAddXYZ(last->x, last->y, z, kind);
  }
}

void WriteFootPointContours(BCnt* list, double minDistance) {
  const double top = pass_tool_geometry().top;
  auto far_from_foot = [&](const BCntElement* e) { return std::hypot(e->x - e->param, e->y - e->paramIn) >= minDistance; };
  Emission out;
  for (BCnt* c = list; c; c = c->next) {
    BCntElement* s = c->first;
    while (s && !far_from_foot(s)) s = s->next;
    if (!s) continue;
    out.link(s->param, s->paramIn, top);
    out.point(s->param, s->paramIn, s->z, 0);
    for (BCntElement* e = s->next; e; e = e->next) {
      if (!far_from_foot(e) || e->z > -kZero) continue;
      e->kind = 4;
      out.point(e->param, e->paramIn, e->z, 4);
    }
  }
}

void WriteSpiderContours(BCnt* list, double z, int mode, int levels, int flag3D) {
  if (mode && (levels <= 1 || BeginPassSegmentBuckets(levels))) mode = 0;
  const double t = tol();
  const SpiderOutput out{flag3D, pass_tool_geometry().top};
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first) continue;
    BCntElement* s = spider_start(c);
    if (!s) continue;
    s->z = z;
    out.start(s->x, s->y, z);
    if (mode) RecordPassSegment(s);
    bool skipped = false;
    for (BCntElement* e = s->next; e; e = e->next) {
      e->z = z;
      if (std::hypot(e->x - e->prev->x, e->y - e->prev->y) <= t) continue;
      e->kind = 4;
      if (mode) {
        if (!OverlapsNeighbourPass(e, levels)) e->kind = 5;
        RecordPassSegment(e);
      }
      if (mode == 2 && e->kind == 4) {
        skipped = true;
        continue;
      }
      if (skipped) out.resume(e->prev->x, e->prev->y, z);
      skipped = false;
      out.move(e->x, e->y, z, e->kind);
    }
  }
  EndPassSegmentBuckets();
}

}  // namespace zor2d
