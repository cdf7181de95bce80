// Linking of offset passes into one path.
#include "lib2d/machining/pass_linking.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "base/command_queries.h"
#include "contour/chain_edit.h"
#include "contour/clone.h"
#include "contour/cross_list.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "lib2d/machining/contour_list_services.h"
#include "passes/path_accumulator.h"

namespace zor2d {
namespace {

// Joins separate offset passes into one path, in three stages run by run_linking. BuildPassTree
// copies the passes into levels of regions and gives them parents by point-in-contour tests,
// OrderPasses turns the regions into a sequence of records, and a 2D or 3D writer sends these to
// the path accumulator with a link before each pass. LinkState carries the regions and records
// between the stages. The writers also depend on the accumulator's last point, which decides how
// the next link is made, so passes must be written strictly in record order.
constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
constexpr int kFailed = 1, kEsc = 10;

struct PassLevel;
// Regions are held by unique_ptr, so the plain parent pointers stay valid while the level vectors
// grow. Each region owns its contour and frees it as a single one, so the contour must not be
// chained to others.
struct PassRegion {
  BCnt* contour = nullptr;  // a copy of the pass
  int state = 0;            // 0 not yet ordered, 1 ordered, 2 reserved for the last phase
  // Counted at the start of OrderPasses and lowered by order_from as the regions below are
  // ordered.
  int children = 0;
  PassRegion* parent = nullptr;
  double mark = 0;  // 1 inside a region of its own level, 2 inside one of the next level
  int level = 0;    // index into the level list
  ~PassRegion() { FreeBCnt(contour); }
};
struct PassLevel {
  int number;
  std::vector<std::unique_ptr<PassRegion>> regions;
};
struct PassRecord {
  PassRegion* region;
  int unorderedChildren;
  int level;  // from 1; negated for the records of the main order
  double x, y;
};

struct LinkState {
  std::vector<PassLevel> levels;
  std::vector<PassRecord> records;
  // Also the limit on how far a walk up the parents may go.
  int regionCount = 0;
};

// Tests one point only, which is enough for passes that do not cross each other. An empty contour
// on either side counts as not inside.
bool first_point_inside(const PassRegion* a, const PassRegion* b) {
  const BCntElement* f = a->contour->first;
  return f && b->contour->first && PointInContour(f->x, f->y, b->contour->first);
}

// The region takes the clone before it joins the level, so an early return frees both.
int copy_region(const BCnt* source, LinkState& s, int level, PassRegion* parent) {
  auto r = std::make_unique<PassRegion>();
  if (CloneBCnt(source, &r->contour)) return kFailed;
  r->contour->next = nullptr;
  r->level = level;
  r->parent = parent;
  s.levels[level].regions.push_back(std::move(r));
  ++s.regionCount;
  return 0;
}

int build_first_level(BCnt* passes, LinkState& s) {
  BCnt* top = nullptr;
  BCnt* tail = nullptr;
  for (const BCnt* c = passes; c; c = c->next) {
    if (c->id != 1) continue;
    BCnt* copy = nullptr;
    if (CloneBCnt(c, &copy)) {
      FreeBCntList(&top);
      return kFailed;
    }
    copy->next = nullptr;
    if (tail) tail->next = copy;
    else top = copy;
    tail = copy;
  }
  // Every later level hangs from this one, so without a pass of id 1 there is nothing to link.
  if (!top) return kFailed;
  // Works on the whole chained list and may change its head, which is why the copies become
  // regions only afterwards.
  if (PrepareTopContours(1, &top)) {
    FreeBCntList(&top);
    return kFailed;
  }
  s.levels.push_back(PassLevel{1, {}});
  while (top) {
    BCnt* c = top;
    top = top->next;
    // Each copy is cut from the list before a region takes it over, since from then on the region
    // frees it alone.
    c->next = nullptr;
    c->id = 1;
    auto r = std::make_unique<PassRegion>();
    r->contour = c;
    s.levels[0].regions.push_back(std::move(r));
    ++s.regionCount;
  }
  return 0;
}

int BuildPassTree(BCnt** passes, LinkState& s) {
  if (int r = build_first_level(*passes, s)) return r;
  double progress = 20;
  if (ProgressStep(958, 0, 0, 0, progress) == kEsc) return kEsc;
  // Starts at 1 so the division below never meets zero. With three passes beyond the first level
  // each step adds 80 / 4 = 20, and progress ends at 80.
  int others = 1;
  for (const BCnt* c = *passes; c; c = c->next) others += c->id != 1;
  // Pass ids count from 1 and level indices from 0, so passes of id k go to index k - 1. The first
  // id that yields no region ends the loop, and passes with higher ids are then left out.
  for (int k = 2;; ++k) {
    const int prev = static_cast<int>(s.levels.size()) - 1;
    s.levels.push_back(PassLevel{k, {}});
    for (const BCnt* c = *passes; c; c = c->next) {
      if (c->id != k || !c->first) continue;
      PassRegion* container = nullptr;
      for (auto& r : s.levels[prev].regions) {
        if (zor_esc_hit()) return kEsc;
        if (PointInContour(c->first->x, c->first->y, r->contour->first)) {
          container = r.get();
          break;
        }
      }
      // A pass whose first point lies in no region of the level before is not copied and does not
      // reach the path.
      if (container && copy_region(c, s, prev + 1, container)) return kFailed;
      progress += 80.0 / others;
      if (ProgressStep(958, 0, 0, 0, progress) == kEsc || zor_esc_hit()) return kEsc;
    }
    if (s.levels.back().regions.empty()) {
      s.levels.pop_back();
      break;
    }
  }
  FreeBCntList(passes);
  for (auto& l : s.levels)
    for (auto& r : l.regions) r->mark = 0;
  // These two loops replace the parent set while copying. Where several regions contain the point
  // the last one tested wins, and a region of the next level wins over one of the same level.
  for (auto& l : s.levels)
    for (auto& a : l.regions)
      for (auto& b : l.regions)
        if (a != b && first_point_inside(a.get(), b.get())) {
          a->mark = 1;
          a->parent = b.get();
        }
  for (size_t li = 0; li + 1 < s.levels.size(); ++li)
    for (auto& a : s.levels[li].regions)
      for (auto& b : s.levels[li + 1].regions)
        if (first_point_inside(a.get(), b.get())) {
          a->mark = 2;
          a->parent = b.get();
        }
  return 0;
}

// A negative state counts children in any state. Levels outside the list give 0, so callers may
// ask for the level above or below without checking.
int count_children(const LinkState& s, const PassRegion* r, int level, int state) {
  if (level < 0 || level >= static_cast<int>(s.levels.size())) return 0;
  int n = 0;
  for (auto& c : s.levels[level].regions)
    if (c.get() != r && c->parent == r && (state < 0 || c->state == state)) ++n;
  return n;
}

PassRegion* first_child(LinkState& s, int level, const PassRegion* parent, int state) {
  if (level < 0 || level >= static_cast<int>(s.levels.size())) return nullptr;
  for (auto& c : s.levels[level].regions)
    if (c->state == state && c->parent == parent) return c.get();
  return nullptr;
}

// Climbs from r through parents on other levels with the given state, a
// mark and fewer than two children; null when a parent abandons r.
PassRegion* climb(PassRegion* r, int state) {
  PassRegion* t = r;
  // The climb ends at a region without a parent or with one on its own level. Marks are 0, 1 or 2,
  // so the 0.5 test below only asks whether a mark is set.
  while (t->parent && t->parent->level != t->level) {
    PassRegion* p = t->parent;
    if (p->state != state || p->mark <= 0.5 || p->children >= 2) return nullptr;
    t = p;
  }
  return t;
}

// Sets aside chains that start at a marked first-level region and climb through parents with a
// single branch. State 2 hides them from last_unordered and order_from, and emit_reserved writes
// them at the end.
void reserve(LinkState& s) {
  for (auto& r : s.levels[0].regions) {
    if (r->state != 0 || r->mark <= 0.5) continue;
    PassRegion* t = climb(r.get(), 0);
    if (!t) continue;
    t->state = 2;
    // Goes back down from the top of the chain one level at a time, reserving the first free child
    // on each.
    for (PassRegion* cur = t; cur->level > 0;) {
      PassRegion* next = first_child(s, cur->level - 1, cur, 0);
      if (!next) break;
      next->state = 2;
      cur = next;
    }
  }
}

int EmitPassRecord(LinkState& s, PassRegion* r, double x, double y) {
  try {
    // The child count is taken before r itself is marked as ordered, and only covers children on
    // the next level that are still waiting.
    s.records.push_back(PassRecord{r, count_children(s, r, r->level + 1, 0), r->level + 1, x, y});
  } catch (const std::bad_alloc&) {
    return kFailed;
  }
  r->state = 1;
  return 0;
}

int emit(LinkState& s, PassRegion* r) {
  if (zor_esc_hit()) return kEsc;
  double x, y;
  if (s.records.empty()) {
    x = r->contour->first->x;
    y = r->contour->first->y;
  } else {
    double d, pos;
    BCntElement* e = nullptr;
    // The pass is entered at the point nearest to the previous entry. A closed pass ends where it
    // was entered, so this keeps the link short.
    NearestPointOnContour(s.records.back().x, s.records.back().y, r->contour->first, &d, &x, &y,
                          &pos, &e);
  }
  if (EmitPassRecord(s, r, x, y)) return kFailed;
  // The sign tells the 3D writer which order a record comes from. A region at index 1 is stored as
  // level 2 and becomes -2 here.
  s.records.back().level = -s.records.back().level;
  return 0;
}

// Levels are scanned from first to last without stopping, so the result lies on the deepest level
// that still has an unordered region.
PassRegion* last_unordered(LinkState& s) {
  PassRegion* found = nullptr;
  for (auto& l : s.levels)
    for (auto& r : l.regions)
      if (r->state == 0) found = r.get();
  return found;
}

// The ancestor of `from` still to be ordered: its parent, or the first one
// up the parent chain with state 0; null when there is none.
PassRegion* unordered_ancestor(const LinkState& s, PassRegion* from) {
  PassRegion* a = from->parent;
  if (!a) return nullptr;
  PassRegion* start = a;
  for (int steps = 0; a->state != 0; ++steps) {
    a = a->parent;
    // Parents can form a ring. Returning to the start reveals one that includes it, and taking
    // more steps than there are regions reveals any other.
    if (!a || a == start || steps > s.regionCount) return nullptr;
  }
  return a;
}

// Continues the order upwards from the region just emitted until a region
// without an unordered ancestor.
int order_from(LinkState& s, PassRegion* cur) {
  for (;;) {
    PassRegion* anc = unordered_ancestor(s, cur);
    if (!anc) return 0;
    // An ancestor waits for its children. With two of them, the first leaves the count at 1 and
    // sends the search to the other branch, and the second brings it to 0, so the ancestor
    // follows.
    if (--anc->children < 1) {
      if (int r = emit(s, anc)) return r;
      cur = anc;
      continue;
    }
    PassRegion* parent = anc;
    PassRegion* found = nullptr;
    // Looks for an unordered child of the ancestor on the current level, then for a child of that
    // one on the next, and so on. The last one found is emitted, so a branch is started from its
    // far end.
    for (int li = cur->level; li < static_cast<int>(s.levels.size()); ++li) {
      PassRegion* f = first_child(s, li, parent, 0);
      if (!f) break;
      found = f;
      parent = f;
    }
    PassRegion* next = found ? found : anc;
    if (int r = emit(s, next)) return r;
    cur = next;
  }
}

int emit_reserved(LinkState& s) {
  for (auto& r : s.levels[0].regions) {
    if (r->state != 2 || r->mark <= 0.5) continue;
    PassRegion* t = climb(r.get(), 2);
    for (PassRegion* cur = t; cur;) {
      if (int st = emit(s, cur)) return st;
      cur = cur->level > 0 ? first_child(s, cur->level - 1, cur, 2) : nullptr;
    }
  }
  return 0;
}

int OrderPasses(LinkState& s, int orderFlag) {
  for (auto& l : s.levels)
    for (auto& r : l.regions) r->state = 0;
  // A parent is always on the region's own level or a neighbouring one, so these three counts
  // together cover every child.
  for (auto& l : s.levels)
    for (auto& r : l.regions)
      r->children = count_children(s, r.get(), r->level, -1) +
                    count_children(s, r.get(), r->level + 1, -1) +
                    count_children(s, r.get(), r->level - 1, -1);
  for (;;) {
    // Repeated in each round because order_from lowers the child counts, which can let a chain
    // qualify that had too many branches before.
    reserve(s);
    PassRegion* r = last_unordered(s);
    if (!r) break;
    if (int st = emit(s, r)) return st;
    if (int st = order_from(s, r)) return st;
  }
  if (int st = emit_reserved(s)) return st;
  // Reverses the sequence but keeps each entry point. The records are made anew without the sign
  // change, so their levels are positive from here on.
  if (orderFlag && s.records.size() >= 2) {
    std::vector<PassRecord> old;
    old.swap(s.records);
    for (auto it = old.rbegin(); it != old.rend(); ++it)
      if (EmitPassRecord(s, it->region, it->x, it->y)) return kFailed;
  }
  return 0;
}

int restart_near(BCnt* c, double x, double y) {
  // Makes the entry point the start of the contour, which write_elements relies on.
  if (RestartAtNearestPoint(x, y, &c->first)) return kFailed;
  UpdateBCnt(c);
  return 0;
}

int write_elements(const BCnt* c, bool withZ) {
  // The first element is only the start point, which the link has already reached.
  for (const BCntElement* e = c->first->next; e; e = e->next) {
    int st = e->arcDir == 0 ? (withZ ? PathAddXYZ(e->x, e->y, e->z, 1) : PathAddXY(e->x, e->y, 1))
                            : AddPathArcFlagged(e, 1);
    if (st) return kFailed;
  }
  return 0;
}

int WriteLinkedPasses2D(LinkState& s, double d, BCnt** path) {
  if (PathPointsBegin(path)) return kFailed;
  const PassRegion* prev = nullptr;
  for (const PassRecord& rec : s.records) {
    BCnt* c = rec.region->contour;
    if (!c->first) continue;
    if (restart_near(c, rec.x, rec.y)) return kFailed;
    const double sx = c->first->x, sy = c->first->y;
    int st;
    if (!prev) {
      st = PathAddM1(sx, sy) || PathAddM2();
    } else {
      const PathAccumulatorState& a = GetPathAccumulatorState();
      // A direct line needs a parent on at least one side and a gap strictly below d, so a d of 0
      // allows none.
      if ((prev->parent || rec.region->parent) && std::hypot(sx - a.lastX, sy - a.lastY) < d)
        st = PathAddXY(sx, sy, 1);
      else
        st = PathAddM3(sx, sy) || PathAddM2();
    }
    if (st || write_elements(c, false)) return kFailed;
    prev = rec.region;
  }
  return 0;
}

// 0 short link, 1 no crossing, 2 crossing, -1 failure.
int CheckLinkCrossing(LinkState& s, double x, double y) {
  if (s.levels.empty() || s.levels[0].regions.empty()) return 1;
  const PathAccumulatorState& a = GetPathAccumulatorState();
  double accuracy, far;
  GetEngineTolerances(&accuracy, &far);
  if (std::sqrt((x - a.lastX) * (x - a.lastX) + (y - a.lastY) * (y - a.lastY) + a.lastZ * a.lastZ) <
      far)
    return 0;
  BCntElement* chain = nullptr;
  BCntElement* cur = nullptr;
  BCnt* link = nullptr;
  if (AddBCntElement(&cur, 0, 0, 0, a.lastX, a.lastY, 0, 0, 0, 0, 0, 0, 0, 0)) return -1;
  chain = cur;
  if (AddBCntElement(&cur, 1, 1, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0) ||
      AddBCnt(&link, 0, chain, nullptr, 0)) {
    // The elements belong to no contour yet, so they are freed on their own. After this point
    // freeing the link contour frees them too.
    FreeBCntElements(&chain);
    return -1;
  }
  if (UpdateBCnt(link)) {
    FreeBCntList(&link);
    return 0;
  }
  int result = 1;
  // Only first-level regions are tested as obstacles.
  for (auto& r : s.levels[0].regions) {
    CrossNode* list = nullptr;
    if (CrossElementChains(link->first, r->contour->first, &list)) {
      result = -1;
      break;
    }
    for (CrossNode* c = list; c && result == 1; c = c->next)
      if (std::hypot(c->xA - x, c->yA - y) >= far && std::hypot(c->xA - a.lastX, c->yA - a.lastY) >= far)
        result = 2;
    FreeCrossNodeList(&list);
    if (result != 1) break;
  }
  FreeBCntList(&link);
  return result;
}

int link_3d(LinkState& s, const PassRecord& rec, const PassRecord& before, const BCnt* prevC,
            double clearance, double lift) {
  BCnt* c = rec.region->contour;
  // The entry is taken nearest to the start of the previous pass as it was written, not from the
  // record's point as in 2D.
  if (restart_near(c, prevC->first->x, prevC->first->y)) return kFailed;
  const double sx = c->first->x, sy = c->first->y, sz = c->first->z;
  int e = CheckLinkCrossing(s, sx, sy);
  // A free link stays low only between certain neighbouring levels: -1 followed by -2 in the main
  // order, or 2 followed by 1 in the reversed one. Others go up to the clearance height, by case 3
  // for positive levels and case 2 for negative ones.
  if (e == 1 && before.level != rec.level + 1) e = rec.level >= 0 ? 3 : 2;
  const PathAccumulatorState& a = GetPathAccumulatorState();
  const double lx = a.lastX, ly = a.lastY, lz = a.lastZ;
  switch (e) {
    case 0:
      if (std::fabs(sx - lx) <= kEps && std::fabs(sy - ly) <= kEps)
        return PathAddXYZ(sx, sy, sz, 1) ? kFailed : 0;
      return 0;
    case 1: {
      // Lifts above the higher of the two ends. With ends at -4 and -6 and a lift of 1 the link
      // runs at -3.
      const double h = std::fmax(sz, lz) + lift;
      return PathAddXYZ(lx, ly, h, 1) || PathAddXYZ(sx, sy, h, 1) || PathAddM10(sx, sy, sz) ? kFailed
                                                                                              : 0;
    }
    case 2: return PathAddM8(sx, sy, clearance) || PathAddM10(sx, sy, sz) ? kFailed : 0;
    case 3:
      return PathAddXYZ(lx, ly, clearance, 2) || PathAddXYZ(sx, sy, clearance, 1) ||
                     PathAddM10(sx, sy, sz)
                 ? kFailed
                 : 0;
    // Reached when the crossing check itself failed with -1.
    default: return kFailed;
  }
}

int WriteLinkedPasses3D(LinkState& s, double clearance, double lift, BCnt** path) {
  if (PathPointsBegin(path)) return kFailed;
  const PassRecord* prev = nullptr;
  for (const PassRecord& rec : s.records) {
    BCnt* c = rec.region->contour;
    // Empty passes are skipped before prev is set, so the next link starts from the last pass
    // really written.
    if (!c->first) continue;
    if (!prev) {
      const BCntElement* f = c->first;
      if (PathAddM6(f->x, f->y, clearance) || PathAddM7(f->z)) return kFailed;
    } else if (int st = link_3d(s, rec, *prev, prev->region->contour, clearance, lift)) {
      return st;
    }
    if (write_elements(c, true)) return kFailed;
    prev = &rec;
  }
  return 0;
}

// The frame of a linking call: the state, the progress level and the
// clean-up of the input on every exit.
template <class Write>
int run_linking(int orderFlag, BCnt** passes, BCnt** path, Write write) {
  *path = nullptr;
  LinkState s;
  ProgressPush();
  int r;
  // Allocation failures in the tree and the ordering arrive here as exceptions and become an
  // ordinary error code, so the clean-up below runs for them too.
  try {
    r = BuildPassTree(passes, s);
    if (r == 0) r = OrderPasses(s, orderFlag);
    if (r == 0) r = write(s);
  } catch (const std::bad_alloc&) {
    r = kFailed;
  }
  FreeBCntList(passes);
  // A partial path is never handed out: after a failure or Esc the caller gets null.
  if (r != 0) {
    PathPointsFree(path);
    *path = nullptr;
  }
  ProgressPop();
  return r;
}

}  // namespace

// Returns 0, 1 on failure or 10 on Esc. The input passes are freed in every case, so the caller
// must not use them afterwards.
int LinkPasses2D(double directLink, int orderFlag, BCnt** passes, BCnt** path) {
  return run_linking(orderFlag, passes, path,
                     [&](LinkState& s) { return WriteLinkedPasses2D(s, directLink, path); });
}

int LinkPasses3D(double, int orderFlag, double clearance, double lift, BCnt** passes, BCnt** path) {
  return run_linking(orderFlag, passes, path, [&](LinkState& s) {
    return WriteLinkedPasses3D(s, clearance, lift, path);
  });
}

}  // namespace zor2d
