// The obstacle sweep's lookups: elements by id, the bucket runs of every
// contour with their block boxes, and the grid of the contours' boxes.
#include "cell_sweep_index.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zor2d {

namespace {

// Builds and frees the lookups held in cell_state().index and walks contours outward from a site.
// BuildCellSweepIndex lists the builder's contours, then IndexRuns cuts each one into bucket runs
// with stacked boxes and IndexContourGrid sorts the contour boxes into square cells.
// IndexElementSpans fills the capsules later, per contour. VisitNearContours records met contours
// in the shared stamp array, so a second walk started from inside a visit would overwrite those
// marks and break the once-only rule.
CellSweepIndex::Box Unite(const CellSweepIndex::Box& a, const CellSweepIndex::Box& b) {
  if (a.empty) return b;
  if (b.empty) return a;
  return {std::fmin(a.xmin, b.xmin), std::fmax(a.xmax, b.xmax), std::fmin(a.ymin, b.ymin), std::fmax(a.ymax, b.ymax),
          false};
}

void IndexRuns(CellSweepIndex* index, BCnt* c, CellSweepIndex::Contour* k) {
  BCntElement* runStart = nullptr;
  for (BCntElement* e = c->first; e; e = e->next) {
    // emplace keeps the first entry, so of two elements with the same id the earlier one in list
    // order is found.
    index->byId.emplace(e->id, std::make_pair(e, c));
    ++k->size;
    // A run starts where segLink2 differs from the previous element's and ends where the next one
    // differs. Buckets A A B give run 0, keyed by the first element and ending at the second, and
    // run 1, which starts and ends at the third.
    if (!e->prev || e->segLink2 != e->prev->segLink2) runStart = e;
    if (!e->next || e->next->segLink2 != e->segLink2) {
      index->runOf[runStart] = {k, static_cast<int>(k->runs.size())};
      k->runs.push_back({e, static_cast<const BCntPointBucket*>(e->segLink2)});
    }
  }
  std::vector<CellSweepIndex::Box> level;
  for (const CellSweepIndex::Run& r : k->runs)
    level.push_back(r.bucket ? CellSweepIndex::Box{r.bucket->xmin, r.bucket->xmax, r.bucket->ymin, r.bucket->ymax, false}
                             : CellSweepIndex::Box{0, 0, 0, 0, true});
  // Only full pairs go up a level, so an odd last box has no parent: 5 runs give levels of 5, 2
  // and 1 boxes, and run 4 is covered by level 0 alone.
  while (level.size() > 1) {
    k->blocks.push_back(level);
    std::vector<CellSweepIndex::Box> up;
    for (size_t i = 0; i + 1 < level.size(); i += 2) up.push_back(Unite(level[i], level[i + 1]));
    level = std::move(up);
  }
  k->blocks.push_back(level);
}

void IndexContourGrid(CellSweepIndex* index) {
  const std::vector<BCnt*>& list = index->list;
  const int n = static_cast<int>(list.size());
  index->stamp.assign(list.size(), 0);
  if (n == 0) return;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const BCnt* c : list) {
    if (!(c->xmin <= c->xmax && c->ymin <= c->ymax)) continue;  // no box yet
    x0 = std::fmin(x0, c->xmin), y0 = std::fmin(y0, c->ymin);
    x1 = std::fmax(x1, c->xmax), y1 = std::fmax(y1, c->ymax);
  }
  // About one cell per contour. With 100 contours over 200 by 50 the side is 10 and the cell 20,
  // giving 10 columns and 3 rows. The 1e-9 floor keeps the division defined when the extent is
  // zero.
  const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 1, 1024);
  const double size = std::fmax(std::fmax(x1 - x0, y1 - y0) / side, 1e-9);
  // Without a finite common extent all contours become wide and gw stays 0, which
  // VisitNearContours reads as having no grid.
  if (!(x0 <= x1 && y0 <= y1) || !std::isfinite(size) || !std::isfinite(x0) || !std::isfinite(y0)) {
    for (int i = 0; i < n; ++i) index->wide.push_back(i);
    return;
  }
  index->gx0 = x0, index->gy0 = y0, index->cell = size;
  index->gw = std::min(side, static_cast<int>((x1 - x0) / size) + 1);
  index->gh = std::min(side, static_cast<int>((y1 - y0) / size) + 1);
  index->grid.assign(static_cast<size_t>(index->gw) * index->gh, {});
  for (int i = 0; i < n; ++i) {
    const BCnt* c = list[i];
    auto col = [&](double x) { return std::clamp(static_cast<int>((x - x0) / size), 0, index->gw - 1); };
    auto row = [&](double y) { return std::clamp(static_cast<int>((y - y0) / size), 0, index->gh - 1); };
    const int a0 = col(c->xmin), a1 = col(c->xmax), b0 = row(c->ymin), b1 = row(c->ymax);
    // At most 64 cells are filled per contour: 8 by 8 still goes into the grid, 9 by 8 goes to the
    // wide list.
    if (!(c->xmin <= c->xmax && c->ymin <= c->ymax) || (a1 - a0 + 1) * (b1 - b0 + 1) > 64) {
      index->wide.push_back(i);
      continue;
    }
    for (int b = b0; b <= b1; ++b)
      for (int a = a0; a <= a1; ++a) index->grid[static_cast<size_t>(b) * index->gw + a].push_back(i);
  }
}

}  // namespace

void IndexElementSpans(CellSweepIndex* index, BCnt* c, CellSweepIndex::Contour* k) {
  if (k->spansMade) return;
  k->spansMade = true;
  std::vector<CellReachDisks::Capsule> spans;
  // Each segment runs from the previous element to this one, so the first element has none and
  // gets no elementOf entry.
  for (BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    index->elementOf[e] = {k, static_cast<int>(k->elements.size())};
    k->elements.push_back(e);
    spans.push_back({e->prev->x, e->prev->y, e->x, e->y, 0});
  }
  while (!spans.empty()) {
    k->spans.push_back(spans);
    if (spans.size() == 1) break;
    std::vector<CellReachDisks::Capsule> up;
    for (size_t i = 0; i + 1 < spans.size(); i += 2) up.push_back(BoundingCapsule(spans[i], spans[i + 1]));
    spans = std::move(up);
  }
}

void BuildCellSweepIndex() {
  FreeCellSweepIndex();
  auto* index = new CellSweepIndex;
  for (BCnt* c = bcnt_builder().head; c; c = c->next) {
    index->position[c] = static_cast<int>(index->list.size());
    index->list.push_back(c);
  }
  // Sized before IndexRuns stores addresses of these entries in runOf; a later resize would leave
  // those pointers dangling.
  index->contours.resize(index->list.size());
  for (size_t i = 0; i < index->list.size(); ++i) IndexRuns(index, index->list[i], &index->contours[i]);
  IndexContourGrid(index);
  BuildCellObstacleTree(&index->tree, index->list);
  cell_state().index = index;
}

void FreeCellSweepIndex() {
  delete cell_state().index;
  cell_state().index = nullptr;
}

void VisitNearContours(CellSweepIndex& index, const BCnt* K, const double site[4], const std::function<double()>& reach,
                       const std::function<void(int)>& visit) {
  if (++index.query == 0) {
    std::fill(index.stamp.begin(), index.stamp.end(), 0);
    index.query = 1;
  }
  const int query = index.query;
  // True once per contour and query. Comparing with the query number saves clearing the whole
  // array for each site.
  auto fresh = [&](int i) {
    if (index.stamp[i] == query) return false;
    index.stamp[i] = query;
    return true;
  };
  auto it = index.position.find(K);
  if (it != index.position.end() && fresh(it->second)) visit(it->second);
  for (int i : index.wide)
    if (fresh(i)) visit(i);
  const bool usable = std::isfinite(site[0]) && std::isfinite(site[1]) && std::isfinite(site[2]) &&
                      std::isfinite(site[3]) && index.gw > 0;
  if (!usable) {  // every contour, in list order
    for (size_t i = 0; i < index.list.size(); ++i)
      if (fresh(static_cast<int>(i))) visit(static_cast<int>(i));
    return;
  }
  auto cellOf = [&](double v, double origin, int n) {
    // Clamped as a double before the cast, so a site far outside the grid lands in a border cell
    // instead of overflowing int.
    return static_cast<int>(std::clamp(std::floor((v - origin) / index.cell), 0.0, n - 1.0));
  };
  const int a0 = cellOf(site[0], index.gx0, index.gw), a1 = cellOf(site[1], index.gx0, index.gw);
  const int b0 = cellOf(site[2], index.gy0, index.gh), b1 = cellOf(site[3], index.gy0, index.gh);
  // The gap between the site's box and a contour's box.
  auto gap = [&](int i) {
    const BCnt* c = index.list[i];
    const double dx = std::fmax(0.0, std::fmax(c->xmin - site[1], site[0] - c->xmax));
    const double dy = std::fmax(0.0, std::fmax(c->ymin - site[3], site[2] - c->ymax));
    return std::fmax(dx, dy);
  };
  std::vector<std::pair<double, int>> ring;
  // The site's edge may lie anywhere in its cell, hence k - 1: with cells of 20, ring 3 is at
  // least 40 away and is skipped once the reach is below 40. The reach is asked again per ring
  // because visits may have shortened it.
  for (int k = 0;; ++k) {
    // The cells of ring k lie at least (k - 1) cells from the site's box.
    if (k > 0 && (k - 1) * index.cell > reach()) return;
    const int x0 = a0 - k, x1 = a1 + k, y0 = b0 - k, y1 = b1 + k;
    if (x0 < 0 && y0 < 0 && x1 >= index.gw && y1 >= index.gh) return;
    ring.clear();
    auto take = [&](int a, int b) {
      if (a < 0 || a >= index.gw) return;
      for (int i : index.grid[static_cast<size_t>(b) * index.gw + a])
        if (fresh(i)) ring.push_back({gap(i), i});
    };
    // Ring 0 is the whole block of the site's cells. Later rings take full top and bottom rows and
    // just the two end columns between; take drops columns outside the grid, this loop the rows.
    for (int b = std::max(y0, 0); b <= std::min(y1, index.gh - 1); ++b) {
      if (k == 0 || b == y0 || b == y1) {
        for (int a = std::max(x0, 0); a <= std::min(x1, index.gw - 1); ++a) take(a, b);
      } else {
        take(x0, b);
        take(x1, b);
      }
    }
    // Equal gaps fall back to the list index, which keeps the visiting order repeatable.
    std::sort(ring.begin(), ring.end());
    for (const auto& g : ring) visit(g.second);
  }
}

}  // namespace zor2d
