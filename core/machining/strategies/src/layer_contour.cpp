// Contour mode of the layer engine: the cutter follows the part's section
// contours inside the area instead of filling the regions. The pieces are
// numbered into columns through the layers like the regions, so that a
// piece continues the column of the piece above it; the contour module
// gives each an entry and an exit, and the driver emits them one piece (by
// regions) or one layer (by layers) at a time.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clip.h"
#include "contour/clone.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "passes/pass_module_c.h"
#include "strategies/layer_engine.h"
#include "layer_order.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr int kNoOrder = 32000;
constexpr int kMsgLayerPieces = 686;
constexpr int kMsgPieces = 959;

std::vector<BCnt*> list_of(BCnt* list) {
  std::vector<BCnt*> v;
  for (BCnt* c = list; c; c = c->next) v.push_back(c);
  return v;
}

// The region contours of a layer by region position: outer, then islands.
std::vector<std::vector<BCnt*>> region_contours(const LayerRecord* l) {
  std::vector<std::vector<BCnt*>> v;
  for (BCntRegion* r = l->regions; r; r = r->next) {
    v.emplace_back();
    if (r->outer) v.back().push_back(r->outer);
    for (BCnt* i = r->islands; i; i = i->next) v.back().push_back(i);
  }
  return v;
}

void mid_point(const BCnt* c, double* x, double* y) {
  PointAtLength(c->first, ChainLength(c->first) / 2, x, y, nullptr);
}

double distance_to(const BCnt* c, double x, double y) {
  double d = 0, px = 0, py = 0, pos = 0;
  NearestPointOnContour(x, y, c->first, &d, &px, &py, &pos, nullptr);
  return d;
}

double position_on(const BCnt* c, double x, double y) {
  double d = 0, px = 0, py = 0, pos = 0;
  NearestPointOnContour(x, y, c->first, &d, &px, &py, &pos, nullptr);
  return pos;
}

bool near_any(const BCnt* list, double x, double y, double limit) {
  for (const BCnt* c = list; c; c = c->next)
    if (c->first && NearestPointNearer(x, y, c->first, limit)) return true;
  return false;
}

// An open piece's ends that come too near a boundary or an extra contour
// are cut back. False when nothing of the piece is left (or out of memory,
// *failed set).
bool trim_open_piece(BCnt* piece, const BCnt* boundaries, const BCnt* extra, double accuracy, double far,
                     bool* failed) {
  const double limit = 2 * accuracy, back = std::max(far, accuracy);
  const double length = ChainLength(piece->first);
  auto near = [&](double x, double y) { return near_any(boundaries, x, y, limit) || near_any(extra, x, y, limit); };
  const bool cut_start = near(piece->first->x, piece->first->y);
  const bool cut_end = near(piece->last->x, piece->last->y);
  if (!cut_start && !cut_end) return true;
  const double s1 = cut_start ? back : 0.0, s2 = cut_end ? length - back : length;
  if (s1 + far > s2) return false;
  BCntElement* cut = nullptr;
  if (CutBCntBetween(piece, s1, s2, &cut)) {
    *failed = true;
    return false;
  }
  if (!cut) return false;
  FreeBCntElements(&piece->first);
  piece->first = cut;
  UpdateBCnt(piece);
  return true;
}

// The region whose contour lies nearest to the piece's middle, and that
// contour; only closed contours count.
int nearest_region(const std::vector<std::vector<BCnt*>>& contours, const BCnt* piece, BCnt** along) {
  double x = 0, y = 0;
  mid_point(piece, &x, &y);
  double far = 0, acc = 0;
  GetEngineTolerances(&acc, &far);
  int best = -1;
  double bestD = std::numeric_limits<double>::max();
  for (size_t r = 0; r < contours.size(); ++r)
    for (BCnt* c : contours[r]) {
      if (!c->closed || !c->first) continue;
      const double d = distance_to(c, x, y);
      if (d < bestD) bestD = d, best = static_cast<int>(r), *along = c;
      if (d < far) return best;
    }
  return best;
}

// A closed piece starts where its region contour starts; an open one stays,
// but its region contour starts at the piece's end when the piece runs
// backwards along it.
int restart_piece(BCnt* piece, BCnt* along, double accuracy) {
  if (piece->closed) {
    if (RestartAtNearestPoint(along->first->x, along->first->y, &piece->first)) return kLayerFailed;
    UpdateBCnt(piece);
    return kLayerOk;
  }
  const double s0 = position_on(along, piece->first->x, piece->first->y);
  const double s1 = position_on(along, piece->last->x, piece->last->y);
  if (s1 > s0 + accuracy) return kLayerOk;
  double d = 0, px = 0, py = 0, pos = 0;
  NearestPointOnContour(piece->last->x, piece->last->y, along->first, &d, &px, &py, &pos, nullptr);
  if (RestartAtLength(pos, &along->first)) return kLayerFailed;
  UpdateBCnt(along);
  return kLayerOk;
}

// The pieces of one layer in their list order, and the layers' lists.
struct PieceTable {
  std::vector<LayerRecord*> layers;
  std::vector<std::vector<BCnt*>> pieces;
};

PieceTable piece_table() {
  PieceTable t;
  for (LayerRecord* l = layer_mill_state().layers; l; l = l->next) {
    t.layers.push_back(l);
    t.pieces.push_back(list_of(l->pieces));
  }
  return t;
}

// The first layer's numbers: by the order of the regions, then outer
// contour before islands, then along the contour.
void number_first_layer(const PieceTable& t, size_t k) {
  LayerMillState& st = layer_mill_state();
  const std::vector<std::vector<BCnt*>> contours = region_contours(t.layers[k]);
  struct Key {
    int region_order, contour;
    double position;
    size_t index;
  };
  std::vector<Key> keys;
  for (size_t i = 0; i < t.pieces[k].size(); ++i) {
    const int r = st.piece_region[k][i];
    const BCnt* piece = t.pieces[k][i];
    int ci = 0;
    double pos = 0.0;
    if (r >= 0) {
      double bestD = std::numeric_limits<double>::max();
      for (size_t j = 0; j < contours[r].size(); ++j) {
        const double d = distance_to(contours[r][j], piece->first->x, piece->first->y);
        if (d < bestD) bestD = d, ci = static_cast<int>(j), pos = position_on(contours[r][j], piece->first->x, piece->first->y);
      }
    }
    const int ro = r >= 0 && k < st.order.size() && static_cast<size_t>(r) < st.order[k].size() ? st.order[k][r] : kNoOrder;
    keys.push_back({ro, ci, pos, i});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.region_order != b.region_order) return a.region_order < b.region_order;
    if (a.contour != b.contour) return a.contour < b.contour;
    return a.position < b.position;
  });
  int base = 0;
  for (size_t j = 0; j < k; ++j)
    for (int n : st.piece_order[j]) base = std::max(base, n);
  for (size_t j = 0; j < keys.size(); ++j) st.piece_order[k][keys[j].index] = base + static_cast<int>(j) + 1;
}

// A later layer's pieces continue the columns of the pieces above that run
// along the parent region; the nearest to each piece's middle is its parent.
std::vector<int> piece_parents(const PieceTable& t, size_t k) {
  const LayerMillState& st = layer_mill_state();
  const std::vector<BCnt*>& mine = t.pieces[k];
  const std::vector<BCnt*>& above = t.pieces[k - 1];
  std::vector<int> parent(mine.size(), -1);
  for (size_t i = 0; i < mine.size(); ++i) {
    const int r = st.piece_region[k][i];
    const int pr = r >= 0 && static_cast<size_t>(r) < st.parent[k].size() ? st.parent[k][r] : -1;
    double x = 0, y = 0;
    mid_point(mine[i], &x, &y);
    double bestD = std::numeric_limits<double>::max();
    for (size_t j = 0; j < above.size(); ++j) {
      if (pr >= 0 && st.piece_region[k - 1][j] != pr) continue;
      const double d = distance_to(above[j], x, y);
      if (d < bestD) bestD = d, parent[i] = static_cast<int>(j);
    }
  }
  return parent;
}

int link_contour_pieces(const PieceTable& t) {
  LayerMillState& st = layer_mill_state();
  ProgressPush();
  ProgressPush();
  ProgressPush();
  int r = ProgressStepAt(1, 1006, 0, 0, 0, 0.0) ? kLayerEsc : kLayerOk;
  bool first = true;
  for (size_t k = 0; k < t.layers.size() && !r; ++k) {
    if (ProgressStepAt(2, kMsgLayerPieces, 1, t.layers[k]->number, 0, 0.0)) r = kLayerEsc;
    if (t.pieces[k].empty()) continue;
    if (first || t.pieces[k - 1].empty()) {
      number_first_layer(t, k);
      first = false;
    } else {
      NumberColumns(st.piece_order, piece_parents(t, k), k);
    }
  }
  ProgressPop();
  ProgressPop();
  ProgressPop();
  return r;
}

// Every limit the entries must keep clear of: the boundary contours and
// the layer's extra contours.
int limit_contours(const LayerRecord* l, BCnt** out) {
  const LayerMillState& st = layer_mill_state();
  BCnt* a = nullptr;
  BCnt* b = nullptr;
  if (CloneBCntList(st.boundaries, &a) || CloneBCntList(l->extra, &b)) {
    FreeBCntList(&a);
    FreeBCntList(&b);
    return kLayerFailed;
  }
  BCnt** tail = &a;
  while (*tail) tail = &(*tail)->next;
  *tail = b;
  *out = a;
  return kLayerOk;
}

void set_module_params(const LayerMillParams& p, double D) {
  const int jumps = (p.options & 1) ? 0 : 2;
  PassCSetParams(0.0, p.entry_flags & 0x1f, p.slope_length, 10 * D, 0, nullptr, jumps, p.entry_kinds, p.normal_lead,
                 p.normal_lead, p.normal_lead, p.normal_lead, p.slope_length, p.slope_length, 0.0, p.arc_radius,
                 p.arc_angle, p.arc_radius, p.arc_angle, 1e-5, p.corner_flag, p.corner_length, p.corner_length);
}

BCntElement* lead_in(const BCnt* c) { return static_cast<BCntElement*>(c->owner); }
BCntElement* lead_out(const BCnt* c) { return reinterpret_cast<BCntElement*>(c->tag); }

void free_leads(BCnt* c) {
  BCntElement* in = lead_in(c);
  BCntElement* out = lead_out(c);
  FreeBCntElements(&in);
  FreeBCntElements(&out);
  c->owner = nullptr;
  c->tag = 0;
}

void free_all_leads() {
  for (LayerRecord* l = layer_mill_state().layers; l; l = l->next)
    for (BCnt* c = l->pieces; c; c = c->next) free_leads(c);
}

// The entry and exit of every piece, one module run a layer.
int run_contour_module(const PieceTable& t) {
  const LayerMillState& st = layer_mill_state();
  const double D = toolpath::path_writer_settings().D;
  for (size_t k = 0; k < t.layers.size(); ++k)
    for (BCnt* c : t.pieces[k]) {
      c->owner = nullptr;
      c->tag = 0;
    }
  ProgressPush();
  ProgressPush();
  ProgressPush();
  int r = ProgressStepAt(1, 1010, 0, 0, 0, 0.0) || ProgressStepAt(1, 1006, 0, 0, 0, 0.0) ? kLayerEsc : kLayerOk;
  for (size_t k = 0; k < t.layers.size() && !r; ++k) {
    LayerRecord* l = t.layers[k];
    if (!l->pieces) continue;
    for (BCnt* c : t.pieces[k]) c->id = ContourPieceCode(c, st.params.direction);
    set_module_params(st.params, D);
    if (ProgressStepAt(2, kMsgPieces, 3, static_cast<int>(k), static_cast<int>(t.layers.size()), 0.0)) {
      r = kLayerEsc;
      break;
    }
    BCnt* limits = nullptr;
    if (limit_contours(l, &limits)) {
      r = kLayerFailed;
      break;
    }
    BCnt* unused = nullptr;
    const int m = PassModuleCRun(l->pieces, 0, 0, limits, l->area, &unused);
    FreeBCntList(&limits);
    if (m) r = m == kPassCCancelled ? kLayerEsc : kLayerFailed;
  }
  ProgressPop();
  ProgressPop();
  ProgressPop();
  if (r) free_all_leads();
  return r;
}

// The pieces in column order (by regions) or layer by layer; each that got
// both an entry and an exit takes its place in that list as its number.
void list_contour_pieces(const PieceTable& t) {
  LayerMillState& st = layer_mill_state();
  const bool by_regions = st.params.flags & kLayerByRegions;
  std::vector<std::pair<size_t, size_t>> refs;
  if (by_regions) {
    int current = 1;
    for (;;) {
      int best = 0;
      std::pair<size_t, size_t> at{0, 0};
      for (size_t k = 0; k < t.pieces.size() && best != current; ++k)
        for (size_t i = 0; i < t.pieces[k].size(); ++i) {
          const int n = st.piece_order[k][i];
          if (n <= 0 || n >= kNoOrder || n < current) continue;
          if (!best || n < best) best = n, at = {k, i};
          if (n == current) break;
        }
      if (!best) break;
      st.piece_order[at.first][at.second] = 0;
      refs.push_back(at);
      current = best;
    }
  } else {
    for (size_t k = 0; k < t.pieces.size(); ++k)
      for (size_t i = 0; i < t.pieces[k].size(); ++i) refs.emplace_back(k, i);
  }
  for (auto& layer : st.piece_order) std::fill(layer.begin(), layer.end(), 0);
  for (size_t j = 0; j < refs.size(); ++j) {
    const BCnt* c = t.pieces[refs[j].first][refs[j].second];
    if (lead_in(c) && lead_out(c)) st.piece_order[refs[j].first][refs[j].second] = static_cast<int>(j) + 1;
  }
}

// One piece's cut into the path; false when it adds nothing.
int emit_piece(BCnt* c, int* first, BCnt** path, bool* added) {
  const LayerMillState& st = layer_mill_state();
  const BCntElement* in = lead_in(c);
  const BCntElement* out = lead_out(c);
  const BCntElement* in_end = in;
  while (in_end->next) in_end = in_end->next;
  const double in_pos = position_on(c, in_end->x, in_end->y);
  const double out_pos = position_on(c, out->x, out->y);
  if (!c->closed && out_pos < in_pos + st.params.accuracy) return kLayerOk;
  const int r = PathFromContour(c, first, in, in_pos, out, out_pos, path);
  if (r) return r == kPassCCancelled ? kLayerEsc : kLayerFailed;
  *added = true;
  return kLayerOk;
}

}  // namespace

int ContourPieceCode(BCnt* piece, int direction) {
  int code = 0;
  if (piece->closed) {
    const int sign = ContourOrientation(piece->first);
    code = sign > 0 ? (direction ? 15 : 9) : (direction ? 3 : 5);
  } else {
    code = direction ? 7 : 1;
  }
  if (!direction) {
    ReverseElements(&piece->first);
    UpdateBCnt(piece);
  }
  return code;
}

int ClipLayerPieces(LayerRecord* layer) {
  LayerMillState& st = layer_mill_state();
  if (!layer->part || !layer->area) return kLayerOk;
  BCnt* outside = nullptr;
  const int clip = ClipContoursByRegion(layer->part, layer->area, &layer->pieces, &outside);
  FreeBCntList(&outside);
  if (clip) return clip == kLayerEsc ? kLayerEsc : kLayerFailed;
  // The two link words of a piece hold its entry and exit chains from now
  // on: whatever the clip left there is no chain of the piece's own.
  for (BCnt* c = layer->pieces; c; c = c->next) {
    c->owner = nullptr;
    c->tag = 0;
  }
  double acc = 0.0, far = 0.0;
  GetEngineTolerances(&acc, &far);
  const std::vector<std::vector<BCnt*>> contours = region_contours(layer);
  std::vector<int> regions;
  try {
    for (BCnt** link = &layer->pieces; *link;) {
      BCnt* piece = *link;
      bool failed = false;
      const bool keep = piece->first && (piece->closed || trim_open_piece(piece, st.boundaries, layer->extra,
                                                                          st.params.accuracy, far, &failed));
      if (failed) return kLayerFailed;
      BCnt* along = nullptr;
      const int r = keep ? nearest_region(contours, piece, &along) : -1;
      if (r < 0) {
        *link = piece->next;
        piece->next = nullptr;
        FreeBCntList(&piece);
        continue;
      }
      if (restart_piece(piece, along, st.params.accuracy)) return kLayerFailed;
      regions.push_back(r);
      link = &piece->next;
    }
    st.piece_region.resize(static_cast<size_t>(layer->number));
    st.piece_region[layer->number - 1] = std::move(regions);
  } catch (const std::bad_alloc&) {
    return kLayerFailed;
  }
  return kLayerOk;
}

int PrepareContourPieces() {
  LayerMillState& st = layer_mill_state();
  EngineToleranceScope keep(2.384185791015625e-7, 1.1920928955078125e-6);
  try {
    const PieceTable t = piece_table();
    st.piece_region.resize(t.layers.size());
    st.piece_order.assign(t.layers.size(), {});
    for (size_t k = 0; k < t.layers.size(); ++k) {
      st.piece_region[k].resize(t.pieces[k].size(), -1);
      st.piece_order[k].assign(t.pieces[k].size(), 0);
    }
    if (const int r = link_contour_pieces(t)) return r;
    if (const int r = run_contour_module(t)) return r;
    list_contour_pieces(t);
  } catch (const std::bad_alloc&) {
    free_all_leads();
    return kLayerFailed;
  }
  st.current_piece = 1;
  return kLayerOk;
}

int EmitContourPieces(double* z, BCnt** path) {
  LayerMillState& st = layer_mill_state();
  const PieceTable t = piece_table();
  const bool by_regions = st.params.flags & kLayerByRegions;
  int first = 1;
  for (;;) {
    // The lowest number left is next: by regions one piece, by layers all
    // pieces of its layer.
    int best = 0;
    size_t bk = 0, bi = 0;
    for (size_t k = 0; k < t.pieces.size(); ++k)
      for (size_t i = 0; i < t.pieces[k].size(); ++i) {
        const int n = st.piece_order[k][i];
        if (n > 0 && n < kNoOrder && (!best || n < best)) best = n, bk = k, bi = i;
      }
    if (!best) {
      free_all_leads();
      return kLayerOk;
    }
    *z = t.layers[bk]->z;
    bool added = false;
    for (size_t i = by_regions ? bi : 0; i < (by_regions ? bi + 1 : t.pieces[bk].size()); ++i) {
      if (!st.piece_order[bk][i]) continue;
      st.piece_order[bk][i] = 0;
      if (const int r = emit_piece(t.pieces[bk][i], &first, path, &added)) {
        free_all_leads();
        return r;
      }
    }
    if (added) return kLayerOk;
  }
}

}  // namespace zor::strategies
