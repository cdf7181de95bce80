// Region order of the layer engine. A region's parent is the region of the
// layer above that holds it; the children of one region continue its
// column, so that everything below one region of the top layer is cut down
// to the bottom before the next region of the top layer begins. By layers,
// all regions of a layer come before the next layer.
#include "layer_order.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "contour/contour_distance.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "strategies/layer_engine.h"

namespace zor::strategies {
namespace {

// A region's place in this vector is its place in the layer's linked list, and the order, parent
// and start tables use that same index.
std::vector<BCntRegion*> regions_of(const LayerRecord* l) {
  std::vector<BCntRegion*> v;
  for (BCntRegion* r = l->regions; r; r = r->next) v.push_back(r);
  return v;
}

// The squared distance to the contour's bounding box, 0 inside it. For a box from 0 to 10 both
// ways and the point (13, 14) it is 9 + 16 = 25. The values are only compared with each other, so
// no root is taken.
double box_distance(const BCnt* c, double x, double y) {
  const double dx = std::max({c->xmin - x, 0.0, x - c->xmax});
  const double dy = std::max({c->ymin - y, 0.0, y - c->ymax});
  return dx * dx + dy * dy;
}

// The region of `above` that holds (x, y), else the nearest one.
int holder(const std::vector<BCntRegion*>& above, double x, double y) {
  // A lone region is the holder even when the point lies outside it, which spares the inside test.
  // The result is -1 when `above` is empty.
  if (above.size() == 1) return 0;
  int best = -1;
  double bestD = std::numeric_limits<double>::max();
  for (size_t i = 0; i < above.size(); ++i) {
    if (PointInRegion(x, y, above[i])) return static_cast<int>(i);
    const double d = box_distance(above[i]->outer, x, y);
    if (d < bestD) bestD = d, best = static_cast<int>(i);
  }
  return best;
}

// Opens a gap after `from` in the first `layers` layers, so that a new column can take the number
// from + 1. The layer being numbered is not touched.
void shift_above(std::vector<std::vector<int>>& order, size_t layers, int from) {
  for (size_t k = 0; k < layers; ++k)
    for (int& n : order[k])
      if (n > from) ++n;
}

// Gives 0 when nothing is numbered yet, so a caller that adds 1 starts at 1.
int max_number(const std::vector<std::vector<int>>& order, size_t layers) {
  int m = 0;
  for (size_t k = 0; k < layers; ++k)
    for (int n : order[k]) m = std::max(m, n);
  return m;
}

}  // namespace

// Needs k >= 1 and one parent entry for each region of layer k. With {1, 2} above and parents {0,
// 0, 1}, the first child takes 1, the second takes 2 and pushes the upper 2 up to 3, and the third
// then continues 3. The layers end as {1, 3} and {1, 2, 3}.
void NumberColumns(std::vector<std::vector<int>>& order, const std::vector<int>& parent, size_t k) {
  std::vector<int>& mine = order[k];
  if (mine.empty()) return;
  std::vector<char> done(mine.size(), 0);
  // The limit is worked out again on each turn because shift_above raises the numbers above while
  // the loop runs; a limit fixed beforehand would miss the columns that moved up.
  for (int n = 1; n <= max_number(order, k); ++n) {
    for (size_t p = 0; p < order[k - 1].size(); ++p) {
      if (order[k - 1][p] != n) continue;
      int children = 0;
      for (size_t i = 0; i < mine.size(); ++i) {
        if (done[i] || parent[i] != static_cast<int>(p)) continue;
        done[i] = 1;
        if (children == 0) {
          mine[i] = n;
        } else {
          // Numbers already given in this layer need no shift: n only rises, so they all lie below
          // the gap. For a third child of 4 the gap opens after 5 and the child becomes 6.
          shift_above(order, k, n + children - 1);
          mine[i] = n + children;
        }
        ++children;
      }
    }
  }
  // Both maxima are needed, since the last column may have split in this layer: one region above
  // with two children leaves 1 as the highest above but 2 in this layer, so a region without a
  // parent must start at 3.
  int next = std::max(max_number(order, k), *std::max_element(mine.begin(), mine.end()));
  for (size_t i = 0; i < mine.size(); ++i)
    if (!done[i]) mine[i] = ++next;
}

// Fills order, parent and start with one row per layer, empty layers included, so that a row
// number is also the layer's position in the list. The driver calls it before MarkStartRegions,
// which reads the parent and start rows.
int OrderLayerRegions() {
  LayerMillState& st = layer_mill_state();
  try {
    st.order.clear();
    st.parent.clear();
    st.start.clear();
    std::vector<BCntRegion*> above;
    bool first = true;
    for (LayerRecord* l = st.layers; l; l = l->next) {
      const std::vector<BCntRegion*> mine = regions_of(l);
      std::vector<int> parent(mine.size(), -1);
      // The first point of the outer contour alone decides the parent; a region that overlaps two
      // regions above still belongs to just one column.
      if (!above.empty())
        for (size_t i = 0; i < mine.size(); ++i)
          parent[i] = holder(above, mine[i]->outer->first->x, mine[i]->outer->first->y);
      // The row must exist before NumberColumns runs, as that writes into order[k]. A 0 means not
      // numbered, and next_region passes over it.
      st.order.emplace_back(mine.size(), 0);
      st.parent.push_back(parent);
      st.start.emplace_back(mine.size(), 0);
      const size_t k = st.order.size() - 1;
      const bool by_regions = (st.params.flags & kLayerByRegions) || st.params.mode == kLayerContour;
      if (mine.empty()) {
        // an empty layer keeps no column going
      } else if (first || !by_regions) {
        // Only the layers before k count for the base. Run layer by layer, layers of two and three
        // regions get 1, 2 and then 3, 4, 5.
        const int base = first ? 0 : max_number(st.order, k);
        for (size_t i = 0; i < mine.size(); ++i) st.order[k][i] = base + static_cast<int>(i) + 1;
      } else if (above.empty()) {
        // The layer above is empty, so there is no column to continue and each region opens a new
        // one after the highest number so far.
        const int base = max_number(st.order, k);
        for (size_t i = 0; i < mine.size(); ++i) st.order[k][i] = base + static_cast<int>(i) + 1;
      } else {
        NumberColumns(st.order, parent, k);
      }
      // Empty layers at the top leave this set, so the first layer that has regions is still
      // numbered from 1.
      if (!mine.empty()) first = false;
      above = mine;
    }
  } catch (const std::bad_alloc&) {
    st.order.clear();
    return kLayerFailed;
  }
  return kLayerOk;
}

// The tests run from cheap to costly: a start point inside the region passes at once for a plain
// entry or with bit 8 set. Otherwise the distances to the part, the extra contours and the
// boundaries decide, and one that is too near refuses the entry.
bool StartEntryClear(const LayerRecord* l, const BCntRegion* region) {
  const LayerMillState& st = layer_mill_state();
  const LayerMillParams& p = st.params;
  const double x = p.start[0], y = p.start[1];
  const bool inside = PointInRegion(x, y, region);
  const bool plain = !(p.entry_flags & 1) && !(p.entry_flags & 16);
  if (inside && ((p.entry_flags & 8) || plain)) return true;
  // Where the cutter enters the region: the start point itself when it lies
  // inside, else the nearest point of the region's contours.
  double ex = x, ey = y;
  if (!inside) {
    double best = std::numeric_limits<double>::max();
    // Keeps the nearest point over the outer contour and the islands together; contours without
    // elements are passed over.
    auto look = [&](const BCnt* c) {
      if (!c || !c->first) return;
      double d = 0, px = 0, py = 0, pos = 0;
      NearestPointOnContour(x, y, c->first, &d, &px, &py, &pos, nullptr);
      if (d < best) best = d, ex = px, ey = py;
    };
    look(region->outer);
    for (const BCnt* i = region->islands; i; i = i->next) look(i);
  }
  const BCnt* sets[3] = {l->part, l->extra, st.boundaries};
  for (const BCnt* set : sets) {
    if (!set) continue;
    double d = 1e10;
    if (PointContoursDistance(ex, ey, 0, set, &d) == 0 && d < 2 * p.accuracy) return false;
    // With bit 16 set the room is measured round the start point itself, not the entry point: a
    // slope length of 10 and an accuracy of 0.1 refuse anything nearer than 4.9. This bit goes
    // before bit 1 when both are set.
    if (p.entry_flags & 16) {
      d = 1e10;
      if (PointContoursDistance(x, y, 0, set, &d) == 0 && d < p.slope_length / 2 - p.accuracy) return false;
    } else if (p.entry_flags & 1) {
      d = 1e10;
      if (SegmentContoursDistance(x, y, p.second[0], p.second[1], 1, set, &d) == 0 && d < 1e-9) return false;
    }
  }
  return true;
}

// Follows one column down from the first layer and marks at most one region per layer. The first
// layer with no child of the marked region, or with an entry that is not clear, ends the walk, and
// the layers below it stay unmarked.
void MarkStartRegions() {
  LayerMillState& st = layer_mill_state();
  if (!(st.params.entry_flags & 4)) return;
  const double x = st.params.start[0], y = st.params.start[1];
  int taken = -1;
  size_t k = 0;
  for (LayerRecord* l = st.layers; l; l = l->next, ++k) {
    const std::vector<BCntRegion*> mine = regions_of(l);
    std::vector<BCntRegion*> choice;
    // Maps a place in the filtered `choice` back to the region's index in the layer, which the
    // start and parent rows need.
    std::vector<int> index;
    for (size_t i = 0; i < mine.size(); ++i)
      if (k == 0 || taken < 0 || st.parent[k][i] == taken) choice.push_back(mine[i]), index.push_back(static_cast<int>(i));
    if (choice.empty()) return;
    const int h = holder(choice, x, y);
    if (h < 0) return;
    if (!StartEntryClear(l, mine[index[h]])) return;
    taken = index[h];
    st.start[k][taken] = 1;
  }
}

// Indexes out of range, or a call before the rows are filled, give false. The sign is tested
// before the cast, since a negative number would turn into a huge size. The pocket driver clears
// entry bit 4 for a region that gives false here.
bool layer_region_is_start(int layer, int region) {
  const LayerMillState& st = layer_mill_state();
  return layer >= 0 && static_cast<size_t>(layer) < st.start.size() && region >= 0 &&
         static_cast<size_t>(region) < st.start[layer].size() && st.start[layer][region];
}

}  // namespace zor::strategies
