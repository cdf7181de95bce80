// Contour mode of the layer engine: the cutter follows the part's section
// contours inside the area instead of filling the regions. The pieces are
// numbered into columns through the layers like the regions, so that a
// piece continues the column of the piece above it; the contour module
// gives each an entry and an exit, and the driver emits them one piece (by
// regions) or one layer (by layers) at a time.
#include <algorithm>
#include <cmath>
#include <cstdint>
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
constexpr int kMsgLinking = 1006;
constexpr int kMsgEntries = 1010;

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

// Numbers greater than `above` in the layers before `end` move up by `by`.
void raise_numbers(std::vector<std::vector<int>>& order, size_t end, int above, int by) {
  for (size_t k = 0; k < end && k < order.size(); ++k)
    for (int& n : order[k])
      if (n > above) n += by;
}

int highest(const std::vector<int>& numbers) {
  int m = 0;
  for (int n : numbers) m = std::max(m, n);
  return m;
}

// The stretch of its region contour a piece covers, from its first point
// in the direction that holds its middle (a closed piece covers it all).
struct Range {
  double s0 = 0.0, s1 = 0.0;
};

Range piece_range(const BCnt* piece, const BCnt* along) {
  const double L = ChainLength(along->first);
  if (piece->closed) return {0.0, L};
  const double a = position_on(along, piece->first->x, piece->first->y);
  const double b = position_on(along, piece->last->x, piece->last->y);
  double mx = 0, my = 0;
  mid_point(piece, &mx, &my);
  const double m = position_on(along, mx, my);
  if (!along->closed || L <= 0.0) return {std::min(a, b), std::max(a, b)};
  auto ahead = [L](double from, double to) { return std::fmod(std::fmod(to - from, L) + L, L); };
  if (ahead(a, m) <= ahead(a, b)) return {a, a + ahead(a, b)};
  return {b, b + ahead(b, a)};
}

// The first layer's numbers: by the order of the regions, then outer
// contour before islands, then along the contour from its start.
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
    const BCnt* along = st.piece_along[k][i];
    int ci = 0;
    double pos = 0.0;
    if (r >= 0 && along) {
      const auto& own = contours[static_cast<size_t>(r)];
      ci = static_cast<int>(std::find(own.begin(), own.end(), along) - own.begin());
      pos = piece_range(t.pieces[k][i], along).s0;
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
  for (size_t j = 0; j < k; ++j) base = std::max(base, highest(st.piece_order[j]));
  for (size_t j = 0; j < keys.size(); ++j) st.piece_order[k][keys[j].index] = base + static_cast<int>(j) + 1;
}

// The contour of the layer above that a region contour continues: the
// parent region's outer contour for an outer contour; for an island, the
// island of the parent region that holds its first point, else the
// nearest one.
BCnt* parent_contour(const PieceTable& t, size_t k, size_t region, size_t j, const BCnt* contour) {
  const LayerMillState& st = layer_mill_state();
  if (k == 0 || k >= st.parent.size() || region >= st.parent[k].size()) return nullptr;
  const int p = st.parent[k][region];
  if (p < 0) return nullptr;
  const std::vector<std::vector<BCnt*>> above = region_contours(t.layers[k - 1]);
  if (static_cast<size_t>(p) >= above.size() || above[p].empty()) return nullptr;
  if (j == 0) return above[p][0];
  const double x = contour->first->x, y = contour->first->y;
  BCnt* nearest = nullptr;
  double best = std::numeric_limits<double>::max();
  for (size_t i = 1; i < above[p].size(); ++i) {
    BCnt* island = above[p][i];
    if (PointInContour(x, y, island->first)) return island;
    const double d = distance_to(island, x, y);
    if (d < best) best = d, nearest = island;
  }
  return nearest;
}

// The region contour starts where it comes nearest to its parent contour,
// found from the parent's start by projecting to and fro, so that
// positions along both contours count from matching points.
int restart_at_neighbour(BCnt* contour, const BCnt* parent, double far) {
  if (!contour->closed || !contour->first || !parent->first) return kLayerOk;
  double x = parent->first->x, y = parent->first->y, pos = -1.0;
  for (int i = 0; i < 10; ++i) {
    double d = 0, cx = 0, cy = 0, s = 0;
    NearestPointOnContour(x, y, contour->first, &d, &cx, &cy, &s, nullptr);
    const bool settled = pos >= 0.0 && std::fabs(s - pos) < far;
    pos = s;
    if (settled) break;
    double ps = 0;
    NearestPointOnContour(cx, cy, parent->first, &d, &x, &y, &ps, nullptr);
  }
  if (pos <= far || pos >= ChainLength(contour->first) - far) return kLayerOk;
  if (RestartAtLength(pos, &contour->first)) return kLayerFailed;
  UpdateBCnt(contour);
  return kLayerOk;
}

// Which pieces above each piece of the group runs beside: closed pieces by
// their position ranges (those above scaled to this contour's length),
// open ones by how near their middle and ends come to the pieces above.
std::vector<std::vector<char>> piece_overlaps(const std::vector<BCnt*>& mine, const std::vector<int>& group,
                                              const BCnt* contour, const std::vector<BCnt*>& upper,
                                              const std::vector<int>& above, const BCnt* parent, double accuracy) {
  const double L = ChainLength(contour->first), Lp = ChainLength(parent->first);
  const double scale = Lp > 0.0 ? L / Lp : 1.0;
  std::vector<Range> up;
  for (int a : above) {
    Range r = piece_range(upper[a], parent);
    up.push_back({r.s0 * scale, r.s1 * scale});
  }
  std::vector<std::vector<char>> out(group.size(), std::vector<char>(above.size(), 0));
  for (size_t g = 0; g < group.size(); ++g) {
    const BCnt* piece = mine[group[g]];
    if (piece->closed) {
      const Range r = piece_range(piece, contour);
      for (size_t a = 0; a < above.size(); ++a)
        out[g][a] = PieceRangesOverlap(r.s0, r.s1, up[a].s0, up[a].s1, L, contour->closed);
      continue;
    }
    double mx = 0, my = 0;
    mid_point(piece, &mx, &my);
    const double gap = distance_to(parent, mx, my) + accuracy;
    const double pts[3][2] = {{mx, my}, {piece->first->x, piece->first->y}, {piece->last->x, piece->last->y}};
    for (size_t a = 0; a < above.size(); ++a)
      for (const auto& q : pts)
        if (distance_to(upper[above[a]], q[0], q[1]) <= gap) out[g][a] = 1;
  }
  return out;
}

// A later layer: the pieces along each region contour that continues one of
// the layer above take over the numbers of the pieces along it there; what
// continues nothing starts new columns.
int number_later_layer(const PieceTable& t, size_t k) {
  LayerMillState& st = layer_mill_state();
  double acc = 0.0, far = 0.0;
  GetEngineTolerances(&acc, &far);
  const std::vector<BCnt*>& mine = t.pieces[k];
  const std::vector<std::vector<BCnt*>> contours = region_contours(t.layers[k]);
  std::vector<size_t> regions(contours.size());
  for (size_t r = 0; r < regions.size(); ++r) regions[r] = r;
  std::stable_sort(regions.begin(), regions.end(), [&](size_t a, size_t b) {
    const int na = a < st.order[k].size() ? st.order[k][a] : kNoOrder;
    const int nb = b < st.order[k].size() ? st.order[k][b] : kNoOrder;
    return na < nb;
  });
  std::vector<char> marked(mine.size(), 0);
  int done = 0;
  for (size_t r : regions)
    for (size_t j = 0; j < contours[r].size(); ++j) {
      BCnt* contour = contours[r][j];
      std::vector<int> group;
      for (size_t i = 0; i < mine.size(); ++i)
        if (st.piece_along[k][i] == contour) group.push_back(static_cast<int>(i));
      if (group.empty()) continue;
      const BCnt* parent = parent_contour(t, k, r, j, contour);
      if (!parent) continue;
      done += static_cast<int>(group.size());
      if (ProgressStepAt(0, kMsgPieces, 3, done, static_cast<int>(mine.size()), 0.0)) return kLayerEsc;
      if (group.size() >= 2 && restart_at_neighbour(contour, parent, far)) return kLayerFailed;
      std::vector<double> starts(mine.size(), 0.0);
      for (int g : group) starts[g] = piece_range(mine[g], contour).s0;
      std::stable_sort(group.begin(), group.end(), [&](int a, int b) { return starts[a] < starts[b]; });
      std::vector<int> above;
      if (ChainLength(parent->first) > far)
        for (size_t i = 0; i < t.pieces[k - 1].size(); ++i)
          if (st.piece_along[k - 1][i] == parent) above.push_back(static_cast<int>(i));
      const auto overlaps =
          piece_overlaps(mine, group, contour, t.pieces[k - 1], above, parent, st.params.accuracy);
      const bool single_closed = above.size() == 1 && t.pieces[k - 1][above[0]]->closed;
      RenumberPieceRuns(st.piece_order, k, group, above, overlaps, single_closed, marked);
    }
  // A piece along a contour that continues none above starts a column too.
  for (size_t i = 0; i < mine.size(); ++i)
    if (!st.piece_order[k][i]) marked[i] = 1;
  InsertMarkedPieces(st.piece_order, k, marked);
  return kLayerOk;
}

int link_contour_pieces(const PieceTable& t) {
  ProgressScope outer, middle, inner;
  if (ProgressStepAt(1, kMsgLinking, 0, 0, 0, 0.0)) return kLayerEsc;
  bool first = true;
  for (size_t k = 0; k < t.layers.size(); ++k) {
    if (ProgressStepAt(2, kMsgLayerPieces, 1, t.layers[k]->number, 0, 0.0)) return kLayerEsc;
    if (t.pieces[k].empty() || !t.layers[k]->regions) continue;
    if (first) {
      number_first_layer(t, k);
      first = false;
    } else if (const int r = number_later_layer(t, k)) {
      return r;
    }
  }
  MoveLateColumns(layer_mill_state().piece_order);
  return kLayerOk;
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

void set_module_params(const LayerMillParams& p, double D, BCntElement* start, int entry_flags) {
  const int jumps = (p.options & 1) ? 0 : 2;
  PassCSetParams(0.0, entry_flags & 0x1f, p.slope_length, 10 * D, 0, start, jumps, p.entry_kinds, p.normal_lead,
                 p.normal_lead, p.normal_lead, p.normal_lead, p.slope_length, p.slope_length, 0.0, p.arc_radius,
                 p.arc_angle, p.arc_radius, p.arc_angle, 1e-5, p.corner_flag, p.corner_length, p.corner_length);
}

BCntElement* lead_in(const BCnt* c) { return static_cast<BCntElement*>(c->owner); }
BCntElement* lead_out(const BCnt* c) { return reinterpret_cast<BCntElement*>(c->tag); }
bool has_leads(const BCnt* c) { return lead_in(c) && lead_out(c); }

void set_leads(BCnt* c, BCntElement* in, BCntElement* out) {
  c->owner = in;
  c->tag = reinterpret_cast<std::intptr_t>(out);
}

void free_all_leads() {
  for (LayerRecord* l = layer_mill_state().layers; l; l = l->next)
    for (BCnt* c = l->pieces; c; c = c->next) FreePieceLeads(c);
}

int module_code(int r) { return r == kPassCCancelled ? kLayerEsc : r ? kLayerFailed : kLayerOk; }

// The start point of the run as the module's one start point: the second
// point (the first move's direction) in its centre, and in its spare words
// the point the module tries besides it: the start point itself for a
// nearest or sloped entry, else the second point.
struct StartElement {
  BCntElement* element = nullptr;
  explicit StartElement(const LayerMillParams& p) {
    if (!(p.entry_flags & (4 | 8))) return;
    const bool alone = p.entry_flags & (8 | 16);
    const double ox = alone ? p.start[0] : p.second[0], oy = alone ? p.start[1] : p.second[1];
    BCntElement* cursor = nullptr;
    if (!AddBCntElement(&cursor, 0, 0, 0, p.start[0], p.start[1], 0.0, p.second[0], p.second[1], 0.0, ox, oy, 0.0,
                        0.0))
      element = cursor;
  }
  ~StartElement() { FreeBCntElements(&element); }
  StartElement(const StartElement&) = delete;
  StartElement& operator=(const StartElement&) = delete;
};

// Leads of a closed piece from a given point, clear of the layer's other
// pieces and inside its regions; kept only when both exist.
int entry_from_point(BCnt* c, const LayerRecord* l, const BCntElement* start, double ax, double ay, double bx,
                     double by) {
  if (PassModuleCSetContours(l->pieces, nullptr)) return kLayerFailed;
  PassModuleCSetLimits(1, l->regions);
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  double in_pos = 0, out_pos = 0;
  const int r = MakeEntryElements(0, c, start, ax, ay, bx, by, &in, &in_pos, &out, &out_pos);
  PassModuleCSetLimits(0, nullptr);
  PassModuleCFree();
  if (r || !in || !out) {
    FreeBCntElements(&in);
    FreeBCntElements(&out);
    return module_code(r);
  }
  set_leads(c, in, out);
  return kLayerOk;
}

// The module's own leads for the piece, planned on a copy of the layer's
// pieces with this one first.
int module_leads(BCnt* c, const std::vector<BCnt*>& layer, const LayerRecord* l) {
  BCnt* copy = nullptr;
  BCnt** tail = &copy;
  auto add = [&](const BCnt* piece) {
    if (CloneBCnt(piece, tail)) return false;
    if (*tail) {
      set_leads(*tail, nullptr, nullptr);  // the copy carries no chain of its own
      tail = &(*tail)->next;
    }
    return true;
  };
  bool ok = add(c);
  for (BCnt* other : layer)
    if (ok && other != c) ok = add(other);
  BCnt* limits = nullptr;
  if (!ok || (copy && limit_contours(l, &limits))) {
    FreeBCntList(&copy);
    return kLayerFailed;
  }
  if (!copy) return kLayerOk;
  BCnt* unused = nullptr;
  const int r = PassModuleCRun(copy, 1, 0, limits, l->area, &unused);
  FreeBCntList(&limits);
  if (!r) {
    set_leads(c, lead_in(copy), lead_out(copy));
    set_leads(copy, nullptr, nullptr);
  }
  for (BCnt* k = copy; k; k = k->next) FreePieceLeads(k);
  FreeBCntList(&copy);
  return module_code(r);
}

// A piece's code and turn; an open piece entered from a connection point
// starts at its end nearer to it (unless the passes all run one way).
void code_piece(BCnt* c, const LayerMillParams& p, bool connected, double cx, double cy) {
  if (c->closed || !connected || (p.options & 2)) {
    c->id = ContourPieceCode(c, p.direction);
    return;
  }
  const double to_first = std::hypot(c->first->x - cx, c->first->y - cy);
  const double to_last = std::hypot(c->last->x - cx, c->last->y - cy);
  if (to_last <= to_first) {
    ReverseElements(&c->first);
    UpdateBCnt(c);
    c->id = 1;
  } else {
    c->id = 7;
  }
}

using PieceRefs = std::vector<std::pair<size_t, size_t>>;

bool piece_in_start_region(size_t k, size_t i) {
  const LayerMillState& st = layer_mill_state();
  return layer_region_is_start(static_cast<int>(k), st.piece_region[k][i]);
}

// By regions, piece by piece: first the first open piece of the list (or
// the last piece), then backwards each piece before it towards the start
// of the piece after it, then forwards each piece after it from the end of
// the exit of the piece before it.
int module_by_regions(const PieceTable& t, const PieceRefs& refs, BCntElement* start, double D) {
  const LayerMillParams& p = layer_mill_state().params;
  const size_t n = refs.size();
  auto piece = [&](size_t j) { return t.pieces[refs[j].first][refs[j].second]; };
  size_t f = n - 1;
  for (size_t j = 0; j < n; ++j)
    if (!piece(j)->closed) {
      f = j;
      break;
    }
  std::vector<size_t> sequence{f};
  for (size_t j = f; j-- > 0;) sequence.push_back(j);
  for (size_t j = f + 1; j < n; ++j) sequence.push_back(j);
  int done = 0;
  for (size_t j : sequence) {
    const auto [k, i] = refs[j];
    BCnt* c = piece(j);
    const LayerRecord* l = t.layers[k];
    const bool connected = j != f;
    double cx = 0, cy = 0;
    if (j < f) {
      cx = piece(j + 1)->first->x, cy = piece(j + 1)->first->y;
    } else if (j > f) {
      const BCnt* before = piece(j - 1);
      const BCntElement* end = lead_out(before);
      while (end && end->next) end = end->next;
      if (!end) end = before->last;
      cx = end->x, cy = end->y;
    }
    if (ProgressStepAt(0, kMsgPieces, 3, ++done, static_cast<int>(n), 0.0)) return kLayerEsc;
    code_piece(c, p, connected, cx, cy);
    const bool starts_here = start && piece_in_start_region(k, i);
    set_module_params(p, D, starts_here ? start : nullptr, p.entry_flags);
    if (c->closed && starts_here)
      if (const int r = entry_from_point(c, l, start, p.start[0], p.start[1], p.second[0], p.second[1])) return r;
    set_module_params(p, D, nullptr, p.entry_flags);
    if (c->closed && connected && !has_leads(c)) {
      set_module_params(p, D, nullptr, p.entry_flags | 8);
      const int r = entry_from_point(c, l, nullptr, cx, cy, cx, cy);
      set_module_params(p, D, nullptr, p.entry_flags);
      if (r) return r;
    }
    if (!has_leads(c))
      if (const int r = module_leads(c, t.pieces[k], l)) return r;
    if (has_leads(c)) {
      BCntElement* in = lead_in(c);
      if (SwapPierceAndSwitch(in)) return kLayerFailed;
    } else {
      FreePieceLeads(c);
    }
  }
  return kLayerOk;
}

// By layers: one module run over all pieces of each layer.
int module_by_layers(const PieceTable& t, BCntElement* start, double D) {
  const LayerMillParams& p = layer_mill_state().params;
  for (size_t k = 0; k < t.layers.size(); ++k) {
    LayerRecord* l = t.layers[k];
    if (!l->pieces) continue;
    set_module_params(p, D, start, p.entry_flags);
    for (BCnt* c : t.pieces[k]) c->id = ContourPieceCode(c, p.direction);
    if (ProgressStepAt(0, kMsgPieces, 3, static_cast<int>(k), static_cast<int>(t.layers.size()), 0.0))
      return kLayerEsc;
    BCnt* limits = nullptr;
    if (limit_contours(l, &limits)) return kLayerFailed;
    BCnt* unused = nullptr;
    PassModuleCSetLimits(1, l->regions);
    const int m = PassModuleCRun(l->pieces, 0, 0, limits, l->area, &unused);
    PassModuleCSetLimits(0, nullptr);
    FreeBCntList(&limits);
    if (m) return module_code(m);
  }
  return kLayerOk;
}

// The entry and exit of every piece.
int run_contour_module(const PieceTable& t, const PieceRefs& refs) {
  const LayerMillState& st = layer_mill_state();
  const double D = toolpath::path_writer_settings().D;
  for (const auto& layer : t.pieces)
    for (BCnt* c : layer) {
      c->id = -1;
      set_leads(c, nullptr, nullptr);
    }
  StartElement start(st.params);
  if ((st.params.entry_flags & (4 | 8)) && !start.element) return kLayerFailed;
  int r = kLayerOk;
  {
    ProgressScope outer, middle, inner;
    if (ProgressStepAt(1, kMsgEntries, 0, 0, 0, 0.0) || ProgressStepAt(1, kMsgLinking, 0, 0, 0, 0.0)) r = kLayerEsc;
    if (!r && !refs.empty())
      r = (st.params.flags & kLayerByRegions) ? module_by_regions(t, refs, start.element, D)
                                              : module_by_layers(t, start.element, D);
  }
  // The module keeps no pointer to the start element past this run.
  set_module_params(st.params, D, nullptr, st.params.entry_flags);
  if (r) free_all_leads();
  return r;
}

// The pieces in column order (by regions: the current number searched from
// the top layer down, else the next larger one) or layer by layer; the
// numbers are cleared as the pieces are listed.
PieceRefs list_contour_pieces(const PieceTable& t) {
  LayerMillState& st = layer_mill_state();
  PieceRefs refs;
  if (st.params.flags & kLayerByRegions) {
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
  return refs;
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

void FreePieceLeads(BCnt* c) {
  BCntElement* in = lead_in(c);
  BCntElement* out = lead_out(c);
  FreeBCntElements(&in);
  FreeBCntElements(&out);
  set_leads(c, nullptr, nullptr);
}

int EmitContourPiece(const BCnt* c, int* first, BCnt** path, bool* added) {
  const LayerMillState& st = layer_mill_state();
  const BCntElement* in = lead_in(c);
  const BCntElement* out = lead_out(c);
  if (!in || !out) return kLayerOk;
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

bool PieceRangesOverlap(double a0, double a1, double b0, double b1, double length, bool closed) {
  auto overlap = [&](double shift) { return a0 < b1 + shift && b0 + shift < a1; };
  if (overlap(0.0)) return true;
  return closed && length > 0.0 && (overlap(length) || overlap(-length));
}

void RenumberPieceRuns(std::vector<std::vector<int>>& order, size_t k, const std::vector<int>& group,
                       const std::vector<int>& above, const std::vector<std::vector<char>>& overlaps,
                       bool single_closed_above, std::vector<char>& marked) {
  if (above.empty()) {
    for (int g : group) marked[g] = 1;
    return;
  }
  // Gives number n to the group's piece g, or the first number after n
  // that no piece of the layer holds yet, greater numbers moving up.
  auto give = [&](int g, int n) {
    int c = 0;
    while (std::find(order[k].begin(), order[k].end(), n + c) != order[k].end()) ++c;
    if (c) raise_numbers(order, k + 1, n + c - 1, 1);
    order[k][g] = n + c;
  };
  for (size_t j = 0; j < group.size(); ++j) {
    int n = 0;
    if (single_closed_above) {
      n = order[k - 1][above[0]];
    } else {
      for (size_t a = 0; a < above.size(); ++a)
        if (overlaps[j][a]) n = std::max(n, order[k - 1][above[a]]);
    }
    if (n > 0 && n < kNoOrder)
      give(group[j], n);
    else
      marked[group[j]] = 1;
  }
}

void InsertMarkedPieces(std::vector<std::vector<int>>& order, size_t k, const std::vector<char>& marked) {
  const int count = static_cast<int>(std::count(marked.begin(), marked.end(), 1));
  if (!count) return;
  int next = highest(order[k]);
  raise_numbers(order, k, next, count);
  for (size_t i = 0; i < marked.size(); ++i)
    if (marked[i]) order[k][i] = ++next;
}

void MoveLateColumns(std::vector<std::vector<int>>& order) {
  for (size_t k = 1; k < order.size(); ++k)
    for (size_t i = 0; i < order[k].size(); ++i) {
      const int n = order[k][i];
      if (n <= 0) continue;
      bool occurs = false, larger = false;
      for (size_t j = 0; j < k; ++j)
        for (int v : order[j]) occurs = occurs || v == n, larger = larger || v > n;
      if (occurs || !larger) continue;
      int top = 0;
      for (const auto& layer : order) top = std::max(top, highest(layer));
      for (size_t j = k; j < order.size(); ++j)
        for (int& v : order[j])
          if (v == n) v = top + 1;
    }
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
  std::vector<BCnt*> alongs;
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
      alongs.push_back(along);
      link = &piece->next;
    }
    st.piece_region.resize(static_cast<size_t>(layer->number));
    st.piece_along.resize(static_cast<size_t>(layer->number));
    st.piece_region[layer->number - 1] = std::move(regions);
    st.piece_along[layer->number - 1] = std::move(alongs);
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
    st.piece_along.resize(t.layers.size());
    st.piece_order.assign(t.layers.size(), {});
    for (size_t k = 0; k < t.layers.size(); ++k) {
      st.piece_region[k].resize(t.pieces[k].size(), -1);
      st.piece_along[k].resize(t.pieces[k].size(), nullptr);
      st.piece_order[k].assign(t.pieces[k].size(), 0);
    }
    if (const int r = link_contour_pieces(t)) return r;
    const PieceRefs refs = list_contour_pieces(t);
    if (const int r = run_contour_module(t, refs)) return r;
    // Each piece with both an entry and an exit is cut in its place in
    // the list; the others are never cut.
    for (size_t j = 0; j < refs.size(); ++j)
      if (has_leads(t.pieces[refs[j].first][refs[j].second]))
        st.piece_order[refs[j].first][refs[j].second] = static_cast<int>(j) + 1;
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
      if (const int r = EmitContourPiece(t.pieces[bk][i], &first, path, &added)) {
        free_all_leads();
        return r;
      }
    }
    if (added) return kLayerOk;
  }
}

}  // namespace zor::strategies
