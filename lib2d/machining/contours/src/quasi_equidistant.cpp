// The area a tool of any outline covers: along a contour seen from its
// reference point (the quasi-equidistant), along a contour as placed, and
// at punch hits.
#include "lib2d/machining/quasi_equidistant.h"

#include <cmath>
#include <numbers>

#include "base/messages.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/contour_distance.h"
#include "contour/element_distance.h"
#include "contour/primitives.h"
#include "contour/progress.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "quasi_bands.h"
#include "lib2d/messages2d.h"

namespace zor2d {

namespace {

using quasi::Piece;
constexpr double kPi = std::numbers::pi;

// The caller's path and shape, copied: the preparation merges, splits and
// reverses elements, which must not reach the caller's contours.
struct Inputs {
  BCnt* path = nullptr;
  BCnt* shape = nullptr;
  bool convex = false;
  ~Inputs() {
    FreeBCntList(&path);
    FreeBCntList(&shape);
  }
};

// Flat arcs become lines; arcs longer than half their circle are split at
// their middle (a single sweep of a tool piece stays within half a turn).
// 0, or 1 when a split fails. `clockwise` is set when a real arc runs
// clockwise.
int straighten_and_split(BCnt* c, double w, bool* clockwise) {
  for (BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    if (!e->arcDir) continue;
    const BCntElement* p = e->prev;
    if (e->radius < w || ArcHeight(p->x, p->y, e) < w) {
      e->arcDir = 0;
      continue;
    }
    if (e->arcDir < 0) *clockwise = true;
    const double len = e->cumLength - p->cumLength;
    if (len > kPi * e->radius && SplitAtLength(p->cumLength + 0.5 * len, c->first)) return 1;
  }
  return UpdateBCnt(c) ? 4 : 0;
}

// No reflex vertex along the (counter-clockwise) shape.
bool without_reflex_vertex(const BCnt* shape) {
  const double t = gEngineTol.tolAccuracy;
  for (const BCntElement* e = shape->first->next; e; e = e->next) {
    const BCntElement* after = e->next ? e->next : shape->first->next;
    double a = JunctionAngle(e->prev, e, after);
    while (a < 0) a += 2 * kPi;
    while (a >= 2 * kPi) a -= 2 * kPi;
    if (a > kPi && std::fabs(a - kPi) > t && std::fabs(a - 2 * kPi) > t) return false;
  }
  return true;
}

// Validates, merges and straightens both inputs, turns the shape
// counter-clockwise and notes whether it is convex. 0, 1 or 4.
int prepare_inputs(Inputs* in, double w) {
  SetEngineTolerances(w, 3 * w);
  MergeElements(in->path->first);
  MergeElements(in->shape->first);
  if (UpdateBCnt(in->path) || UpdateBCnt(in->shape) || !in->shape->closed) return 4;
  const int orientation = ContourOrientation(in->shape->first);
  if (!orientation) return 4;
  SetEngineTolerances(0.01 * w, 0.03 * w);
  bool unused = false;
  if (int r = straighten_and_split(in->path, w, &unused)) return r;
  if (orientation < 0) {
    ReverseElements(&in->shape->first);
    if (UpdateBCnt(in->shape)) return 4;
  }
  bool clockwise = false;
  if (int r = straighten_and_split(in->shape, w, &clockwise)) return r;
  in->convex = !clockwise && without_reflex_vertex(in->shape);
  return 0;
}

int copy_inputs(const BCnt* path, const BCnt* shape, Inputs* in) {
  BCnt p = *path, s = *shape;
  p.next = s.next = nullptr;
  return CloneBCnt(&p, &in->path) || CloneBCnt(&s, &in->shape) ? 1 : 0;
}

// The tool as it moves: mirrored through R for the quasi-equidistant,
// moved by -R for the swept area.
std::vector<Piece> tool_pieces(const BCnt* shape, double rx, double ry, bool mirrored) {
  std::vector<Piece> tool = quasi::PiecesOf(shape->first);
  for (Piece& p : tool) p = mirrored ? quasi::MirroredThrough(p, 0.5 * rx, 0.5 * ry)
                                     : quasi::Moved(p, -rx, -ry);
  return tool;
}

// The area one path piece sweeps with the tool; the regions are added to
// `segments`.
int sweep_segment(const Piece& seg, const std::vector<Piece>& tool, bool convex, double w,
                  quasi::RegionUnion* segments) {
  if (convex && !seg.dir) {
    BCnt* hull = nullptr;
    if (int r = quasi::ConvexHullOutline(tool, seg.x0, seg.y0, seg.x1, seg.y1, w, &hull)) return r;
    return segments->AddOutline(hull);
  }
  ProgressScope outer;
  ProgressScope inner;
  if (int r = ProgressStepAt(1, 1016, 0, 0, 0, 0)) return r;
  quasi::RegionUnion bands(w, true);
  const int m = static_cast<int>(tool.size());
  std::vector<std::pair<Piece, Piece>> pairs;
  // Along a straight piece the bands of tool pieces that follow each other
  // and cross the piece the same way make one outline: fewer unions.
  std::vector<Piece> parts;
  for (int j = 0; j < m; ++j) {
    if (int r = ProgressStep(959, 3, j + 1, m, 0)) return r;
    pairs.clear();
    quasi::SweepPairs(seg, tool[j], w, &pairs);
    for (const auto& [a, b] : pairs) {
      if (!seg.dir) parts.push_back(b);
      else if (int r = bands.AddOutline(quasi::PairOutline(a, b))) return r;
    }
  }
  std::vector<BCnt*> runs;
  if (!parts.empty()) quasi::RunOutlines(seg, parts, &runs);
  for (size_t k = 0; k < runs.size(); ++k) {
    if (int r = bands.AddOutline(runs[k])) {
      for (size_t rest = k + 1; rest < runs.size(); ++rest) FreeBCntList(&runs[rest]);
      return r;
    }
  }
  BCntRegion* list = nullptr;
  if (int r = bands.Take(&list)) return r;
  return segments->Add(list);
}

// The union of the sweeps of every path piece.
int sweep_path(const Inputs& in, double rx, double ry, bool mirrored, double w,
               BCntRegion** out) {
  const std::vector<Piece> tool = tool_pieces(in.shape, rx, ry, mirrored);
  const std::vector<Piece> path = quasi::PiecesOf(in.path->first);
  quasi::RegionUnion segments(w, false);
  const int n = static_cast<int>(path.size());
  for (int i = 0; i < n; ++i) {
    if (int r = ProgressStep(959, 3, i + 1, n, 0)) return r;
    if (int r = sweep_segment(path[i], tool, in.convex, w, &segments)) return r;
  }
  return segments.Take(out);
}

// Islands that come within w of their outer contour are slivers of the
// union, not room inside the path.
int clean_islands(BCntRegion* list, double w) {
  for (BCntRegion* r = list; r; r = r->next) {
    for (BCnt* island = r->islands; island;) {
      BCnt* next = island->next;
      double d = w;
      const double len = island->last ? island->last->cumLength : 0;
      BCnt* outer = r->outer;
      if (int code = PieceContoursDistance(island, 0, 0, len, outer, &d)) return code;
      if (d <= w) {
        RemoveBCnt(island, &r->islands);
        FreeBCnt(island);
      }
      island = next;
    }
  }
  return 0;
}

void keep_boundaries(BCntRegion* list, int keep) {
  for (BCntRegion* r = list; r; r = r->next) {
    if (keep == 1) FreeBCntList(&r->outer);
    else if (keep == 2) FreeBCntList(&r->islands);
  }
}

void finish_result(BCntRegion** regions, BCnt** out) {
  FlattenRegions(regions, out);
  for (BCnt* c = *out; c; c = c->next) SetElementKinds(c->first);
}

void report_failure(int code) {
  if (code == 10) error_message2d(702);
  else if (code == 1) error_message2d(201);
  else if (code == 4) error_message2d(806);
}

int sweep_operation(const BCnt* path, const BCnt* shape, double rx, double ry, int keep,
                    bool quasi, BCnt** out) {
  *out = nullptr;
  if (!path || !shape) return 0;
  // A path of one point has no segment: nothing is covered.
  if (path->first && !path->first->next) return 0;
  if (!path->first || !shape->first) {
    report_failure(5);
    return 5;
  }
  EngineToleranceScope restore;
  double a = 0, f = 0;
  GetEngineTolerances(&a, &f);
  const double w = quasi ? 100 * SetEngineTolerances(0.01 * a, 0.01 * f) : 100 * a;
  if (!quasi) SetEngineTolerances(0.01 * a, 0.01 * f);
  Inputs in;
  int code = copy_inputs(path, shape, &in);
  if (!code && quasi && (UpdateBCnt(in.shape) || UpdateBCnt(in.path))) code = 5;
  BCntRegion* regions = nullptr;
  if (!code) {
    ProgressScope l1, l2, l3;
    code = ProgressStepAt(2, 1014, 0, 0, 0, 0);
    if (!code) code = ProgressStepAt(1, 1015, 0, 0, 0, 0);
    if (!code) code = prepare_inputs(&in, w);
    if (!code) {
      SetEngineTolerances(0.01 * w, 0.03 * w);
      code = sweep_path(in, rx, ry, quasi, w, &regions);
    }
    if (!code && quasi) code = clean_islands(regions, w);
  }
  if (!code) {
    if (quasi) keep_boundaries(regions, keep);
    finish_result(&regions, out);
  }
  FreeBCntRegions(&regions);
  if (code) {
    FreeBCntList(out);
    report_failure(code);
  }
  return code;
}

}  // namespace

int QuasiEquidistant(const BCnt* path, const BCnt* shape, double rx, double ry, int keep,
                     BCnt** out) {
  return sweep_operation(path, shape, rx, ry, keep, true, out);
}

int SweepBCntAlongPath(const BCnt* path, const BCnt* shape, double rx, double ry, BCnt** out) {
  return sweep_operation(path, shape, rx, ry, 0, false, out);
}

int StampBCntAtPoints(const BCntElement* points, const BCnt* shape, double rx, double ry,
                      BCnt** out) {
  *out = nullptr;
  if (!shape) return 1;
  BCnt* work = nullptr;
  {
    BCnt s = *shape;
    s.next = nullptr;
    if (CloneBCnt(&s, &work)) return 1;
  }
  if (UpdateBCnt(work) || !work->closed) {
    FreeBCntList(&work);
    return 1;
  }
  EngineToleranceScope restore;
  double a = 0, f = 0;
  GetEngineTolerances(&a, &f);
  SetEngineTolerances(0.01 * a, 0.01 * f);
  const double w = 100 * a;
  SetEngineTolerances(0.01 * w, 0.03 * w);
  quasi::RegionUnion hits(w, false);
  double x = rx, y = ry;
  int code = 0;
  for (const BCntElement* p = points; p && !code; p = p->next) {
    ElementsToFrame(work->first, p->x - x, p->y - y, 0, 1);
    x = p->x;
    y = p->y;
    BCnt* copy = nullptr;
    code = CloneBCnt(work, &copy);
    if (!code && UpdateBCnt(copy)) FreeBCntList(&copy);
    if (!code) code = hits.AddOutline(copy);
  }
  FreeBCntList(&work);
  BCntRegion* regions = nullptr;
  if (!code) code = hits.Take(&regions);
  if (!code) finish_result(&regions, out);
  FreeBCntRegions(&regions);
  return code;
}

}  // namespace zor2d
