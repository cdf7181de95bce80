// The layer engine's data: its parameters, the machining area, the layers
// with the regions each leaves to machine, and the flattening of the arcs
// that enter it.
#include "strategies/layer_engine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "contour/records.h"

#include "base/shell_state.h"
#include "contour/chain_edit.h"
#include "contour/clone.h"
#include "contour/combine.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "strategies/layer_support.h"

namespace zor::strategies {
namespace {

// Holds one shared job state and fills it in a fixed order: parameters first, then the area, then
// layers one at a time. Incoming contour lists have their flatter arcs turned into chords and
// their elements tagged with a role before being stored. Each added layer gets its own area,
// either a copy of the common one or one built from its stock, and the part is subtracted from it
// to leave the regions to machine. The state owns the lists handed in, and a failure while setting
// the area or adding a layer empties the whole job.
constexpr double kTiny = 1.1920928955078125e-7;  // 2^-23
constexpr int kRolePart = 1;
constexpr int kRoleStock = 3;

// The role of a list: in the head's id and both side codes of every
// element.
void tag_role(BCnt* list, int role) {
  for (BCnt* c = list; c; c = c->next) {
    c->id = role;
    for (BCntElement* e = c->first; e; e = e->next) {
      e->codeIn = role;
      e->codeOut = role;
    }
  }
}

// The new element chain of an arc from `from` to e as n chords of equal arc
// length; the chords keep the arc's id and kind.
bool split_arc(BCntElement* from, BCntElement* e, int n) {
  // An element stores its end point, so the start angle comes from the element before it.
  double a0 = std::atan2(from->y - e->cy, from->x - e->cx);
  double a1 = std::atan2(e->y - e->cy, e->x - e->cx);
  // Unwraps the end angle so that interpolation runs the way the arc turns: from 170 to -170
  // degrees with positive arcDir, the end becomes 190. Equal angles give a full turn.
  if (e->arcDir > 0 && a1 <= a0) a1 += 2 * M_PI;
  if (e->arcDir < 0 && a1 >= a0) a1 -= 2 * M_PI;
  // The chords come from the engine's own records, which its lists free.
  BCntElement* cursor = from;
  for (int k = 1; k < n; ++k) {
    const double a = a0 + (a1 - a0) * k / n;
    if (AddBCntElement(&cursor, e->id, e->kind, 0, e->cx + e->radius * std::cos(a), e->cy + e->radius * std::sin(a),
                       e->z, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0))
      return false;
  }
  // The arc's own element becomes the last chord, so its end point stays exactly as given and only
  // n - 1 points are inserted.
  e->arcDir = 0;
  e->radius = 0.0;
  return true;
}

// Sweep in radians along the arc's direction, above 0 and at most a full turn; coincident end
// points count as a full circle.
double arc_sweep(const BCntElement* from, const BCntElement* e) {
  double a0 = std::atan2(from->y - e->cy, from->x - e->cx);
  double a1 = std::atan2(e->y - e->cy, e->x - e->cx);
  double s = e->arcDir > 0 ? a1 - a0 : a0 - a1;
  while (s <= 0.0) s += 2 * M_PI;
  return s;
}

bool flatten_contour(BCnt* c, double h, double R0) {
  bool changed = false;
  // The first element is only a start point, so the scan begins at the second. Points inserted by
  // a split lie before e and are not visited again.
  for (BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    if (!e->arcDir) continue;
    BCntElement* from = e->prev;
    const double R = e->radius;
    const double sweep = arc_sweep(from, e);
    const double sagitta = R * (1.0 - std::cos(std::min(sweep, M_PI) / 2));
    // A short arc becomes one chord whatever its radius, if it bulges less than h: radius 10 and
    // sweep 0.1 give about 0.0125. Past a half turn the chord shortens again, so such arcs are
    // excluded.
    if (sweep <= M_PI && sagitta < h) {
      e->arcDir = 0;
      e->radius = 0.0;
      changed = true;
      continue;
    }
    // With R at least h, the root below has a positive argument.
    if (R < R0 || R < h) continue;
    // Longest chord that stays within h of a circle of radius R.
    const double chord = 2 * std::sqrt((2 * R - h) * h);
    const double L = R * sweep;
    // Passing this test means L / chord is at least 1.25, so the split yields two chords or more.
    // With L 120 and chord 50 it gives three, each spanning an arc length of 40.
    if (chord > 0.8 * L) continue;
    if (!split_arc(from, e, static_cast<int>(L / chord) + 1)) return changed;
    changed = true;
  }
  return changed;
}

BCntRegion* contours_to_regions(CombineNode* res) {
  BCntRegion* out = nullptr;
  if (CombineResultToRegions(res, &out)) FreeBCntRegions(&out);
  return out;
}

// The area combined with the boundary contours (kept by the engine).
int with_boundaries(BCntRegion** area) {
  LayerMillState& st = layer_mill_state();
  if (!st.boundaries) return kLayerOk;
  CombineNode* res = nullptr;
  const int r = CombineBCntSets(*area, 0, st.params.combine_tolerance, st.boundaries, &res);
  BCntRegion* combined = r ? nullptr : contours_to_regions(res);
  FreeCombineResult(&res);
  if (r) return r == kLayerEsc ? kLayerEsc : kLayerFailed;
  FreeBCntRegions(area);
  *area = combined;
  return kLayerOk;
}

double outer_length(const BCntRegion* r) { return r->outer ? ChainLength(r->outer->first) : 0.0; }

// The regions of one new layer: its area, minus its part.
int compute_layer_regions(LayerRecord* layer) {
  LayerMillState& st = layer_mill_state();
  BCntRegion* area = nullptr;
  // With this flag the area comes from the layer's own stock and still needs the boundaries; the
  // common area already had them applied in LayerMillSetArea.
  if (st.params.flags & kLayerStockModel) {
    BCnt* copy = nullptr;
    if (CloneBCntList(layer->stock, &copy)) return kLayerFailed;
    int counter = -1;
    if (MakeBCntRegions(&copy, &counter, &area)) return kLayerFailed;
    if (const int r = with_boundaries(&area)) {
      FreeBCntRegions(&area);
      return r;
    }
  } else if (CloneRegionList(st.area, &area)) {
    return kLayerFailed;
  }
  // From here the layer owns the area, so the later error paths free only their local lists.
  layer->area = area;
  if (!area) return kLayerOk;
  BCntRegion* regions = nullptr;
  // The subtraction works on a copy, which keeps layer->area whole.
  if (CloneRegionList(area, &regions)) return kLayerFailed;
  if (layer->part) {
    BCnt* copy = nullptr;
    BCntRegion* part = nullptr;
    int counter = -1;
    if (CloneBCntList(layer->part, &copy) || MakeBCntRegions(&copy, &counter, &part)) {
      FreeBCntList(&copy);
      FreeBCntRegions(&regions);
      return kLayerFailed;
    }
    // The result refers to the input contours until it is converted.
    CombineNode* res = nullptr;
    const int r = BooleanBCntSets(regions, part, 2, &res);
    BCntRegion* left = r ? nullptr : contours_to_regions(res);
    FreeCombineResult(&res);
    FreeBCntRegions(&regions);
    FreeBCntRegions(&part);
    if (r) return r == kLayerEsc ? kLayerEsc : kLayerFailed;
    regions = left;
  }
  double acc = 0.0, far = 0.0;
  GetEngineTolerances(&acc, &far);
  // Walking by link lets a region be removed without tracking its predecessor: after a removal,
  // the same link already leads to the next one. Regions with no outer contour, or with an outline
  // shorter than twice the far tolerance, are dropped.
  for (BCntRegion** link = &regions; *link;) {
    BCntRegion* r = *link;
    if (!r->outer || outer_length(r) < 2 * far) {
      RemoveRegion(r, &regions);
      continue;
    }
    r->outer->owner = nullptr;
    link = &r->next;
  }
  layer->regions = regions;
  return st.params.mode == kLayerContour ? ClipLayerPieces(layer) : kLayerOk;
}

void free_layers() {
  LayerMillState& st = layer_mill_state();
  while (LayerRecord* l = st.layers) {
    st.layers = l->next;
    FreeBCntList(&l->part);
    FreeBCntList(&l->stock);
    FreeBCntList(&l->extra);
    // Leads hang on the pieces, so they are released while the pieces can still be walked.
    for (BCnt* c = l->pieces; c; c = c->next) FreePieceLeads(c);
    FreeBCntList(&l->pieces);
    FreeBCntRegions(&l->regions);
    FreeBCntRegions(&l->area);
    delete l;
  }
  st.layer_count = 0;
  st.order.clear();
  st.parent.clear();
  st.start.clear();
  st.piece_region.clear();
  st.piece_along.clear();
  st.piece_order.clear();
}

}  // namespace

LayerMillState& layer_mill_state() {
  // Built on the first call and shared by all callers, so there is one job at a time.
  static LayerMillState state;
  return state;
}

double FlatArcRadius(double accuracy) {
  const double h = std::max(accuracy / 2, kTiny);
  return (h * h + 625.0) / (2 * h);
}

void FlattenFlatArcs(BCnt* list, double accuracy) {
  const double h = std::max(accuracy / 2, kTiny);
  const double R0 = FlatArcRadius(accuracy);
  for (BCnt* c = list; c; c = c->next)
    if (flatten_contour(c, h, R0)) UpdateBCnt(c);
}

int LayerMillSetParams(const LayerMillSetup& s) {
  // Drops the previous job first, then resets the parameters so that no old value survives.
  LayerMillFree();
  LayerMillState& st = layer_mill_state();
  LayerMillParams& p = st.params;
  p = LayerMillParams{};
  p.combine_tolerance = s.combine_tolerance;
  // Taken from the model, not from the setup; flattening and the engine tolerances of the later
  // calls derive from it, so this function must run before them.
  p.accuracy = LayerModelTolerance();
  p.flags = s.flags;
  p.mode = s.mode;
  p.options = s.options;
  p.direction = s.direction;
  p.step = s.step;
  p.boundary_allowance = s.boundary_allowance;
  p.hatch_angle = s.hatch_angle;
  p.entry_flags = s.entry_flags;
  p.start[0] = s.start[0];
  p.start[1] = s.start[1];
  p.second[0] = s.second[0];
  p.second[1] = s.second[1];
  p.corner_length = s.corner_length;
  p.corner_flag = s.corner_length > kTiny ? 1 : 0;
  p.normal_lead = s.normal_lead;
  // The two options add up: both give 10, one alone 2 or 8, and neither falls back to 1.
  p.entry_kinds = (s.io_norm ? 2 : 0) + (s.io_arc ? 8 : 0);
  if (!p.entry_kinds) p.entry_kinds = 1;
  p.arc_radius = s.arc_radius;
  p.arc_angle = s.arc_angle;
  p.slope_length = s.slope_length;
  st.first_call = true;
  st.current_order = 0;
  return kLayerOk;
}

// Takes ownership of both lists, also on failure. They must not be the lists already stored, which
// are freed here. Layers added earlier are not recomputed, so the area has to be set before them.
int LayerMillSetArea(BCnt* boundaries, BCnt* stock_outline) {
  LayerMillState& st = layer_mill_state();
  EngineToleranceScope keep(0.1 * st.params.accuracy, 0.3 * st.params.accuracy);
  FlattenFlatArcs(stock_outline, st.params.accuracy);
  FlattenFlatArcs(boundaries, st.params.accuracy);
  tag_role(stock_outline, kRoleStock);
  tag_role(boundaries, kRolePart);
  FreeBCntList(&st.stock_outline);
  FreeBCntList(&st.boundaries);
  FreeBCntRegions(&st.area);
  st.stock_outline = stock_outline;
  st.boundaries = boundaries;
  if (stock_outline) {
    // The outlines grouped by nesting: an outline inside another is a hole
    // of the stock.
    BCnt* copy = nullptr;
    int counter = -1;
    // Regions are built from a copy because the engine keeps the original outline as well.
    if (CloneBCntList(stock_outline, &copy) || MakeBCntRegions(&copy, &counter, &st.area)) {
      FreeBCntList(&copy);
      LayerMillFree();
      return kLayerFailed;
    }
  }
  if (const int r = with_boundaries(&st.area)) {
    LayerMillFree();
    return r;
  }
  return kLayerOk;
}

// Takes ownership of the three lists, also on failure, and an error discards every layer, not just
// this one. Layers keep the order of the calls and are numbered from 1.
int LayerMillAddLayer(double z, BCnt* part, BCnt* stock, BCnt* extra, int* exhausted) {
  LayerMillState& st = layer_mill_state();
  EngineToleranceScope keep(0.1 * st.params.accuracy, 0.3 * st.params.accuracy);
  *exhausted = 0;
  auto* layer = new (std::nothrow) LayerRecord;
  if (!layer) {
    FreeBCntList(&part);
    FreeBCntList(&stock);
    FreeBCntList(&extra);
    LayerMillFree();
    return kLayerFailed;
  }
  FlattenFlatArcs(part, st.params.accuracy);
  FlattenFlatArcs(stock, st.params.accuracy);
  FlattenFlatArcs(extra, st.params.accuracy);
  tag_role(part, kRolePart);
  tag_role(stock, kRoleStock);
  tag_role(extra, kRolePart);
  layer->part = part;
  layer->stock = stock;
  layer->extra = extra;
  layer->z = z;
  layer->number = ++st.layer_count;
  // Linked in before its regions are computed, so that LayerMillFree also releases this layer if
  // that fails.
  LayerRecord** tail = &st.layers;
  while (*tail) tail = &(*tail)->next;
  *tail = layer;
  if (const int r = compute_layer_regions(layer)) {
    LayerMillFree();
    return r;
  }
  // An exhausted layer is still a success: it stays in the list and keeps its number.
  if (!layer->regions) *exhausted = 1;
  return kLayerOk;
}

// Releases the geometry but leaves the parameters as they are; only LayerMillSetParams resets
// those.
void LayerMillFree() {
  LayerMillState& st = layer_mill_state();
  free_layers();
  FreeBCntList(&st.stock_outline);
  FreeBCntList(&st.boundaries);
  FreeBCntRegions(&st.area);
}

}  // namespace zor::strategies
