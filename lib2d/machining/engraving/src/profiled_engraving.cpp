// Profiled engraving passes: boundary stretches, centre pieces and offsets
// of a centre line with a depth and width profile.
#include "lib2d/machining/profiled_engraving.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/contour_distance.h"
#include "contour/cross_list.h"
#include "contour/offset.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "lib2d/machining/contour_list_services.h"

namespace zor2d {
namespace {

// kA is the distance under which two points coincide; kF is the shortest length along a contour
// that still counts.
constexpr double kA = 0.00001, kF = 0.00005;
constexpr double kPi = 3.141592653589793;
// Stands for the slope of a vertical wall; region_pieces skips the wall limit for slopes of 1e9
// and more.
constexpr double kNoWall = 1e10;
constexpr int kNoMemory = 1;
constexpr int kMaxOffsetSteps = 100000;

// The number is 0 for the centre line, 1, 3, 5... for offsets of the first family, 2, 4, 6... for
// the second, and -1 or -2 for boundary stretches. Levels count from 1 at the top. The contour is
// owned by the run's pass list.
struct Pass {
  BCnt* contour;
  int number, level;
};

struct Run {
  const BCnt* C = nullptr;  // the centre line's first contour
  BCnt* boundaries = nullptr;
  BCntRegion* regions = nullptr;
  std::vector<Pass> passes;
  // d0 is the depth at a boundary and T the depth gained per unit of distance from it. entry and
  // exit are ramp lengths per unit of depth.
  double d0 = 0, T = kNoWall, maxDepth = 0, layerStep = 0, wHigh = 0, wLow = 0, entry = 0, exit = 0;
};

// Reads the stored cumLength, so the contour must have been updated since its last edit.
double length_of(const BCnt* c) { return c && c->first ? LastElement(c->first)->cumLength : 0; }

// The height of the contour at the position s, linear along its elements.
double height_at(const BCnt* c, double s) {
  // With z 0 at length 0 and z -2 at length 10, s = 4 gives -0.8. An element shorter than kF gives
  // its own height, which avoids dividing by almost nothing, and a position past the end gives the
  // last height.
  const BCntElement* prev = nullptr;
  for (const BCntElement* e = c->first; e; prev = e, e = e->next) {
    if (e->cumLength < s) continue;
    if (!prev || e->cumLength - prev->cumLength < kF) return e->z;
    return prev->z + (e->z - prev->z) * (s - prev->cumLength) / (e->cumLength - prev->cumLength);
  }
  return prev ? prev->z : 0;
}

// The crossings of two chains as (position on a, position on b), by a.
int crossings(BCntElement* a, BCntElement* b, std::vector<std::pair<double, double>>* out) {
  CrossNode* list = nullptr;
  if (int r = CrossElementChains(a, b, &list)) return r;
  while (list && list->prev) list = list->prev;
  for (CrossNode* n = list; n; n = n->next) out->emplace_back(n->posA, n->posB);
  FreeCrossNodeList(&list);
  // Sorting by the position on a lets probe_boundary tell left from right by order alone.
  std::sort(out->begin(), out->end());
  return 0;
}

BCnt* new_head(BCntElement* chain) {
  BCnt* h = nullptr;
  if (AddBCnt(&h, 0, chain, chain ? LastElement(chain) : nullptr, 0)) return nullptr;
  return h;
}

// A point before the chain's first element or after its last.
int add_before(BCnt* p, double x, double y, double z) {
  BCntElement* e = nullptr;
  if (AddBCntElement(&e, 0, 0, 0, x, y, z, 0, 0, 0, 0, 0, 0, 0)) return kNoMemory;
  // A chain starts with kind 0 and goes on with kind 1, so the former first point changes kind.
  // Lengths are stale until the UpdateBCnt at the end of add_ramps.
  p->first->kind = 1;
  e->next = p->first;
  p->first->prev = e;
  p->first = e;
  return 0;
}
int add_after(BCnt* p, double x, double y, double z) {
  BCntElement* last = LastElement(p->first);
  return AddBCntElement(&last, 0, 1, 0, x, y, z, 0, 0, 0, 0, 0, 0, 0) ? kNoMemory : 0;
}

// A stretch of the pass with heights running from z0 to z1 along it.
BCntElement* ramp_stretch(const BCnt* p, double from, double to, double z0, double z1) {
  // The heights follow the length: over a stretch of length 4 from 0 to -2, the point at length 1
  // gets -0.5. Null means that the cut failed or was empty, and the caller then goes without this
  // ramp.
  BCntElement* s = nullptr;
  if (CutBCntBetween(p, from, to, &s) || !s) return nullptr;
  NormalizeElements(s);
  const double L = LastElement(s)->cumLength;
  for (BCntElement* e = s; e; e = e->next) e->z = L > 0 ? z0 + (z1 - z0) * e->cumLength / L : z1;
  return s;
}

// Brings the pass from height 0 down to its start and from its end back up to 0. An open pass is
// extended straight beyond its ends; a closed one overlaps itself, coming in along its last
// stretch and going out along its first.
int add_ramps(Run& run, BCnt* p) {
  if (UpdateBCnt(p) || !p->first) return 0;
  const double L = length_of(p);
  const BCntElement* last = LastElement(p->first);
  const double z0 = p->first->z, z1 = last->z;
  // The ramp grows with the depth: at an entry angle of 60 degrees the factor is 1.732, so a start
  // at depth 2 gets a ramp 3.46 long.
  const double A = std::fabs(z0) * run.entry, B = std::fabs(z1) * run.exit;
  const bool open = std::hypot(last->x - p->first->x, last->y - p->first->y) >= kA;
  if (open) {
    double x = 0, y = 0;
    // Both outer points are computed before either is added, because L is measured on the
    // unextended chain.
    PointAtLengthEx(p->first, 0, A, kPi, &x, &y);
    double ex = 0, ey = 0;
    PointAtLengthEx(p->first, L, B, 0, &ex, &ey);
    if (add_before(p, x, y, 0) || add_after(p, ex, ey, 0)) return kNoMemory;
  } else {
    // Both stretches are cut from p before either is linked to it; otherwise the second would be
    // cut from a chain already lengthened. Each is at most one full lap.
    BCntElement* pre = A > kF ? ramp_stretch(p, std::max(0.0, L - A), L, 0, z0) : nullptr;
    BCntElement* post = B > kF ? ramp_stretch(p, 0, std::min(L, B), z1, 0) : nullptr;
    if (pre) {
      BCntElement* end = LastElement(pre);
      p->first->kind = 1;
      end->next = p->first, p->first->prev = end, p->first = pre;
    }
    if (post) {
      BCntElement* end = LastElement(p->first);
      post->kind = 1;
      end->next = post, post->prev = end;
    }
  }
  UpdateBCnt(p);
  return 0;
}

// Takes over p whatever the outcome: it is freed when empty or on an error, and otherwise belongs
// to run.passes. Callers must not free it.
int keep_pass(Run& run, BCnt* p, int number, int level) {
  if (!p->first) {
    FreeBCnt(p);
    return 0;
  }
  if (int r = add_ramps(run, p)) {
    FreeBCnt(p);
    return r;
  }
  p->id = number;
  run.passes.push_back({p, number, level});
  return 0;
}

// ---- Boundary stretches ----

// The ray across the centre line at the length s, its ends R to either side.
void lay_ray(const Run& run, BCntElement* ray, double s, double R) {
  // The ray starts on the left of the centre line and ends on the right, so left crossings have
  // the smaller positions along it.
  BCntElement* b = ray->next;
  PointAtLengthEx(run.C->first, s, R, kPi / 2, &ray->x, &ray->y);
  PointAtLengthEx(run.C->first, s, R, -kPi / 2, &b->x, &b->y);
  NormalizeElements(ray);
}

// The first and the last ray's crossings with B: (left, right) positions on B.
int probe_boundary(Run& run, BCntElement* ray, BCnt* B, double* pL, double* pR, double* qL, double* qR,
                   bool* found) {
  // Walks along the centre line with a ray across it. F keeps the crossings of the first ray that
  // meets B, G those of the last; where a ray misses, the gap to the neighbouring element is
  // probed once more at the measured distance.
  std::vector<std::pair<double, double>> F, G;
  double R = 1.0;
  BCnt* keepNext = B->next;
  // B is taken out of its list so that the distance below is measured to this boundary alone; the
  // link is put back before returning.
  B->next = nullptr;
  int result = 0;
  auto cross = [&](double s, std::vector<std::pair<double, double>>* into) {
    lay_ray(run, ray, s, R);
    into->clear();
    return crossings(ray, B->first, into);
  };
  auto ray_distance = [&](double* D) {
    return SegmentContoursDistance(ray->x, ray->y, ray->next->x, ray->next->y, 1, B, D);
  };
  for (const BCntElement* e = run.C->first; e && !result; e = e->next) {
    const double s = e->cumLength;
    // One more than the distance to the farthest corner of B's box, so the ray reaches past B in
    // either direction. If that corner lies 5 away, R is 6.
    R = 1.0 + std::max({std::hypot(B->xmin - e->x, B->ymin - e->y), std::hypot(B->xmin - e->x, B->ymax - e->y),
                        std::hypot(B->xmax - e->x, B->ymin - e->y), std::hypot(B->xmax - e->x, B->ymax - e->y)});
    std::vector<std::pair<double, double>> hit;
    // The ray stands slightly past the element's end, not on the vertex itself.
    if ((result = cross(s + 1.5 * kA, &hit))) break;
    if (!hit.empty()) {
      (F.empty() ? F : G) = hit;
      continue;
    }
    double D = 0;
    if (F.empty()) {
      if (!e->next) break;
      const double g = e->next->cumLength - s - kF;
      if ((result = ray_distance(&D))) break;
      // B may begin between this element and the next. If it is nearer than the next element, the
      // ray is moved on by that distance and just over it.
      if (D <= g && !(result = cross(s + kF + D, &hit)) && !hit.empty()) F = hit;
      continue;
    }
    // B was met before and is missed now, so it ended since the previous element. The ray steps
    // back by the distance to B, and a crossing there replaces G.
    const double g = s - (e->prev ? e->prev->cumLength : 0) - kF;
    if ((result = ray_distance(&D))) break;
    if (D > g) continue;
    if (!(result = cross(s - D - kF, &hit)) && !hit.empty()) G = hit;
    break;
  }
  B->next = keepNext;
  *found = !F.empty() && !G.empty();
  // The crossings are sorted from left to right, so the first is the left side and the second the
  // right. A single crossing serves for both sides, and further ones are ignored.
  if (*found) {
    *pL = F.front().second, *pR = F.size() > 1 ? F[1].second : *pL;
    *qL = G.front().second, *qR = G.size() > 1 ? G[1].second : *qL;
  }
  return result;
}

// B's stretch from the first ray to the last, in the direction of the centre line.
int boundary_stretch(Run& run, const BCnt* B, double p, double q, bool left) {
  BCnt* copy = nullptr;
  if (CloneBCnt(B, &copy)) return kNoMemory;
  UpdateBCnt(copy);
  const double Lb = length_of(copy);
  const int orient = ContourOrientation(copy->first);
  // The side and the orientation together tell whether B runs against the centre line. If so, the
  // stretch is cut from q to p along B and reversed afterwards.
  const bool backwards = left ? orient == 1 : orient == -1;
  double from = backwards ? q : p, span = 0;
  // The span wraps over B's start: on a boundary of length 10, going forward from 8 to 3 is 10 - 8
  // + 3 = 5. Equal positions give a full lap.
  if (backwards) span = p > q ? p - q : Lb - q + p;
  else span = p < q ? q - p : Lb - p + q;
  BCntElement* stretch = nullptr;
  // Moving B's start to the beginning of the stretch turns a wrapping span into a plain cut from
  // 0.
  int r = RestartAtLength(from, &copy->first);
  if (!r) r = UpdateBCnt(copy);
  if (!r) r = CutBCntBetween(copy, 0, span, &stretch);
  if (r) {
    FreeBCnt(copy);
    return r;
  }
  if (backwards && stretch) ReverseElements(&stretch);
  // The cut has elements of its own, so the rest of the copy is freed and its head reused for the
  // stretch.
  FreeBCntElements(&copy->first);
  copy->first = stretch, copy->last = stretch ? LastElement(stretch) : nullptr;
  if (UpdateBCnt(copy) || !copy->first) {
    FreeBCnt(copy);
    return 0;
  }
  for (BCntElement* e = copy->first; e; e = e->next) e->z = -run.d0;
  return keep_pass(run, copy, left ? -1 : -2, 1);
}

int boundary_passes(Run& run) {
  const BCntElement* last = LastElement(run.C->first);
  // A centre line closed on itself has no ends to limit a stretch, so whole boundaries become
  // passes, numbered -1.
  if (std::hypot(last->x - run.C->first->x, last->y - run.C->first->y) < kA) {
    for (const BCnt* B = run.boundaries; B; B = B->next) {
      BCnt* copy = nullptr;
      if (CloneBCnt(B, &copy)) return kNoMemory;
      for (BCntElement* e = copy->first; e; e = e->next) e->z = -run.d0;
      if (int r = keep_pass(run, copy, -1, 1)) return r;
    }
    return 0;
  }
  BCntElement* ray = nullptr;
  BCntElement* end = nullptr;
  // One two-point ray serves all boundaries; lay_ray overwrites the coordinates given here.
  if (AddBCntElement(&end, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)) return kNoMemory;
  ray = end;
  if (AddBCntElement(&end, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)) {
    FreeBCntElements(&ray);
    return kNoMemory;
  }
  int r = 0;
  for (BCnt* B = run.boundaries; B && !r; B = B->next) {
    double pL = 0, pR = 0, qL = 0, qR = 0;
    bool found = false;
    r = probe_boundary(run, ray, B, &pL, &pR, &qL, &qR, &found);
    // A boundary that lacks a first or a last crossing gives no pass, which is not an error.
    if (r || !found) continue;
    r = boundary_stretch(run, B, pL, qL, true);
    if (!r) r = boundary_stretch(run, B, pR, qR, false);
  }
  FreeBCntElements(&ray);
  return r;
}

// ---- Centre and offset pieces ----

double wall_distance(double x, double y, const BCntRegion* region) {
  double D = 0, px, py, pos;
  BCntElement* e = nullptr;
  NearestPointOnContour(x, y, region->outer->first, &D, &px, &py, &pos, &e);
  // A point already on the outer contour needs no look at the islands.
  if (D > kA)
    for (const BCnt* is = region->islands; is; is = is->next) {
      double d = 0;
      NearestPointOnContour(x, y, is->first, &d, &px, &py, &pos, &e);
      D = std::min(D, d);
    }
  return D;
}

// The piece as passes: level i cuts the stretches below -(i - 1) x step,
// no deeper than -i x step.
int layer_passes(Run& run, BCnt* piece, int n) {
  double zmin = 0;
  for (const BCntElement* e = piece->first; e; e = e->next) zmin = std::min(zmin, e->z);
  // With a lowest height of -2.5 and a step of 1 this gives 3 levels. At exactly -2 it also gives
  // 3, but the third finds nothing below its top and adds no pass.
  const int N = static_cast<int>(std::fabs(zmin) / run.layerStep) + 1;
  if (N < 1 || length_of(piece) <= kF) return 0;
  for (int i = 1; i <= N; ++i) {
    const double top = -(i - 1) * run.layerStep, floor = -i * run.layerStep;
    // The stretches below the top: cut where the height crosses it.
    std::vector<std::pair<double, double>> spans;
    double start = -1;
    const BCntElement* prev = nullptr;
    for (const BCntElement* e = piece->first; e; prev = e, e = e->next) {
      // The first level takes the whole piece, whatever its heights. Further down, the kF margin
      // keeps points lying on the top out of the level.
      const bool below = i == 1 || e->z < top - kF;
      double s = e->cumLength;
      // The cut lies where the height passes the top: from -0.5 at length 0 to -1.5 at length 10,
      // a top of -1 is met at length 5.
      if (prev && (prev->z < top - kF) != (e->z < top - kF) && std::fabs(e->z - prev->z) > 0)
        s = prev->cumLength + (e->cumLength - prev->cumLength) * (top - prev->z) / (e->z - prev->z);
      if (below && start < 0) start = prev ? s : e->cumLength;
      if (!below && start >= 0) spans.emplace_back(start, s), start = -1;
    }
    // A span still open at the piece's end runs to that end.
    if (start >= 0) spans.emplace_back(start, length_of(piece));
    for (auto [a, b] : spans) {
      if (b - a <= kF) continue;
      BCntElement* chain = nullptr;
      if (CutBCntBetween(piece, a, b, &chain)) return kNoMemory;
      if (!chain) continue;
      // What lies deeper than this level's floor is left to the levels below.
      for (BCntElement* e = chain; e; e = e->next) e->z = std::max(e->z, floor);
      // From the second level on, both ends are put at the top, so add_ramps works out its ramps
      // from that height.
      if (i > 1) chain->z = top, LastElement(chain)->z = top;
      BCnt* p = new_head(chain);
      if (!p) return kNoMemory;
      if (int r = keep_pass(run, p, n, i)) return r;
    }
  }
  return 0;
}

// Splits K at its crossings with the boundaries and passes on the sections inside a region.
// *inside reports whether there was one, which offset_family uses to know when to stop. K's
// heights are changed.
int region_pieces(Run& run, BCnt* K, int n, int* inside) {
  *inside = 0;
  if (!K || !K->first || UpdateBCnt(K)) return 0;
  const double L = length_of(K);
  std::vector<double> at{L};
  for (BCnt* B = run.boundaries; B; B = B->next) {
    CrossNode* list = nullptr;
    if (int r = CrossBCnts(K, B, &list)) return r;
    while (list && list->prev) list = list->prev;
    for (CrossNode* c = list; c; c = c->next) at.push_back(c->posA);
    FreeCrossNodeList(&list);
  }
  std::sort(at.begin(), at.end());
  std::vector<const BCntRegion*> mark(at.size(), nullptr);
  double w = 0;
  bool any = false;
  // w is the end of the previous section. It moves on in the loop header, so a skipped section
  // still advances it.
  for (size_t i = 0; i < at.size(); w = at[i], ++i) {
    if (at[i] - w < 2 * kF) continue;
    double x = 0, y = 0;
    BCntElement* e = nullptr;
    // No boundary crosses a section between its ends, so its middle point decides for the whole of
    // it.
    PointAtLength(K->first, (w + at[i]) / 2, &x, &y, &e);
    for (const BCntRegion* r = run.regions; r; r = r->next)
      if (PointInRegion(x, y, r)) {
        mark[i] = r, any = true;
        break;
      }
  }
  if (!any) return 0;
  *inside = 1;
  for (BCntElement* e = K->first; e; e = e->next) e->z = std::max(e->z, -run.maxDepth);
  w = 0;
  for (size_t i = 0; i < at.size(); w = at[i], ++i) {
    if (at[i] - w < 2 * kF || !mark[i]) continue;
    BCntElement* chain = nullptr;
    if (CutBCntBetween(K, w, at[i], &chain)) return kNoMemory;
    if (!chain) continue;
    // The ends of the cut get their heights from K by interpolation, as they need not fall on its
    // points.
    chain->z = height_at(K, w), LastElement(chain)->z = height_at(K, at[i]);
    BCnt* piece = new_head(chain);
    if (!piece) return kNoMemory;
    if (UpdateBCnt(piece) || !piece->first) {
      FreeBCnt(piece);
      continue;
    }
    // The centre line, number 0, keeps its own depth; just the offsets are held back by the wall.
    if (run.T < 1e9 && n != 0)
      for (BCntElement* e = piece->first; e; e = e->next) {
        // The allowed depth grows away from the wall: with a slope of 1 and d0 = 0.2, a point 0.5
        // from the wall may go down to 0.7.
        const double limit = run.T * wall_distance(e->x, e->y, mark[i]) + run.d0;
        if (std::fabs(e->z) > limit) e->z = -limit;
      }
    const int r = layer_passes(run, piece, n);
    // The layers were cut as separate chains, so the piece is no longer needed.
    FreeBCnt(piece);
    if (r) return r;
  }
  return 0;
}

// Gives the offset points the height of the centre line at their nearest position, interpolated
// between its points, or -d0 where no nearest element is found.
void offset_heights(Run& run, BCnt* list) {
  for (BCnt* c = list; c; c = c->next) {
    for (BCntElement* q = c->first; q; q = q->next) {
      double d = 0, px = 0, py = 0, pos = 0;
      BCntElement* E = nullptr;
      NearestPointOnContour(q->x, q->y, run.C->first, &d, &px, &py, &pos, &E);
      if (!E) q->z = -run.d0;
      else if (std::fabs(pos - E->cumLength) < kF || !E->prev || E->cumLength - E->prev->cumLength < kF) q->z = E->z;
      else
        q->z = E->prev->z + (E->z - E->prev->z) * (pos - E->prev->cumLength) / (E->cumLength - E->prev->cumLength);
    }
    // Heights come first, because the simplification judges straightness in three dimensions.
    SimplifyStraightRuns(c->first);
    UpdateBCnt(c);
  }
}

// Builds wider and wider offsets on one side of the centre line until an offset is empty or has no
// section inside a region. The second family works on a reversed copy to reach the other side.
int offset_family(Run& run, bool second) {
  double wmax = 0;
  for (const BCntElement* e = run.C->first; e; e = e->next) wmax = std::max(wmax, e->param);
  double hi = 0, lo = 0;
  int k = second ? 0 : -1, inside = 1;
  for (int step = 0; inside && step < kMaxOffsetSteps; ++step) {
    BCnt* copy = nullptr;
    if (CloneBCnt(run.C, &copy)) return kNoMemory;
    hi += run.wHigh, lo += run.wLow, k += 2;
    // The widths keep the centre line's proportions but do not fall below lo. With a widest param
    // of 0.4 and hi = 0.3, a param of 0.3 becomes 0.225. A centre line with practically no width
    // uses lo throughout.
    for (BCntElement* e = copy->first; e; e = e->next) e->param = std::max(wmax > 0.001 ? e->param / wmax * hi : lo, lo);
    if (second) ReverseElements(&copy->first), UpdateBCnt(copy);
    else SetOffsetAlgorithm(1);
    BCnt* result = nullptr;
    // When hi and lo agree, the scaling and the lower limit leave the same width everywhere, so a
    // constant offset will do.
    const bool constant = !second && std::fabs(hi - lo) < kA;
    int r = OffsetContoursAlt(0, 0.0001, constant ? 1 : 11, 0, 0, constant ? lo : 0, constant ? lo : 0, 0.0, 90.0,
                              &copy, &result);
    if (!r && result) {
      // Turned back, so that these passes run along the centre line like those of the first
      // family.
      if (second) ReverseElements(&result->first), UpdateBCnt(result);
      offset_heights(run, result);
      r = region_pieces(run, result, k, &inside);
    } else if (!r) {
      inside = 0;
    }
    FreeBCntList(&copy);
    FreeBCntList(&result);
    if (r) return r;
  }
  return 0;
}

// ---- Order and output ----

int add_marker(BCnt* out, BCntElement** cursor, const BCntElement* at) {
  // A pass in the output opens with an element of id -4 and kind 2 at its first point;
  // write_output gives the pass's own elements id 1 and kind 1.
  if (AddBCntElement(cursor, -4, 2, 0, at->x, at->y, at->z, 0, 0, 0, 0, 0, 0, 0)) return kNoMemory;
  if (!out->first) out->first = *cursor;
  out->last = *cursor;
  return 0;
}

// Chains the passes in the given order into a single contour, moving their elements rather than
// copying them.
int write_output(Run& run, const std::vector<int>& order, BCnt** out) {
  if (AddBCnt(out, 0, nullptr, nullptr, 0)) return kNoMemory;
  BCntElement* cursor = nullptr;
  for (int idx : order) {
    BCnt* p = run.passes[idx].contour;
    if (!p->first) continue;
    BCntElement* marker = cursor;
    if (add_marker(*out, &marker, p->first)) return kNoMemory;
    for (BCntElement* e = p->first; e; e = e->next) {
      e->id = 1, e->kind = 1;
      double qx = 0, qy = 0;
      // param becomes the direction of travel in radians: 0 along +x, pi/2 along +y. It is taken
      // just before the point, so at a corner it is the direction of arrival.
      PointAtLengthEx(p->first, e->cumLength - 1.1 * kA, 1.0, 0, &qx, &qy);
      e->param = std::atan2(qy - e->y, qx - e->x);
    }
    // Nothing leads to the first point, so it borrows the direction of the second.
    if (p->first->next) p->first->param = p->first->next->param;
    BCntElement* last = LastElement(p->first);
    marker->next = p->first, p->first->prev = marker;
    cursor = last;
    // The elements now belong to the output; clearing the pointers keeps the later FreeBCnt of
    // this pass from freeing them.
    p->first = p->last = nullptr;
  }
  return 0;
}

}  // namespace

// Drops inner points of straight runs that lie close to the chord from the last kept point, the
// anchor. Arcs and the points next to them stay. The first element is not removed, so the caller's
// pointer remains valid.
void SimplifyStraightRuns(BCntElement* chain) {
  if (!chain || !chain->next) return;
  auto continues = [](const BCntElement* e) { return !e->arcDir && e->next && !e->next->arcDir; };
  BCntElement* anchor = chain;
  bool inside = false;
  // Keeps k as the new anchor and frees what lies between. The chain is ended before k first, so
  // that the freeing stops there.
  auto cut = [&](BCntElement* k) {
    if (anchor->next != k) {
      BCntElement* gone = anchor->next;
      k->prev->next = nullptr;
      FreeBCntElements(&gone);
    }
    anchor->next = k, k->prev = anchor, anchor = k, inside = false;
  };
  for (BCntElement* e = chain->next; e;) {
    if (!inside) {
      if (continues(e)) inside = true;
      else anchor = e;
      e = e->next;
      continue;
    }
    // The run ends at e. The point before it is kept as well, and the next turn handles e again as
    // a plain anchor.
    if (!continues(e)) {
      BCntElement* p = e->prev;
      if (p == anchor || p == anchor->next) anchor = p, inside = false;
      else cut(p);
      continue;
    }
    const double dx = e->x - anchor->x, dy = e->y - anchor->y, dz = e->z - anchor->z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    // A chord this short has no usable direction, and dividing by its square below would fail on
    // zero.
    if (std::sqrt(d2) <= kF) {
      e = e->next;
      continue;
    }
    bool far = false;
    for (const BCntElement* q = anchor->next; q != e && !far; q = q->next) {
      const double qx = q->x - anchor->x, qy = q->y - anchor->y, qz = q->z - anchor->z;
      const double cx = dy * qz - dz * qy, cy = dz * qx - dx * qz, cz = dx * qy - dy * qx;
      // This is the squared distance from the chord, so the limit of 0.00001 corresponds to a
      // deviation of about 0.0032.
      far = (cx * cx + cy * cy + cz * cz) / d2 > kA;
    }
    // The chord to e cuts off too much, so the run is closed at the point before. e is not
    // advanced and starts again from the new anchor.
    if (far) cut(e->prev);
    else e = e->next;
  }
  NormalizeElements(chain);
}

// Finds the highest or the least number of the wanted parity; level 0 accepts any level. Of 1, 3
// and 5 it gives 5 or 1. Negative numbers are passed over, and -1 is returned when nothing fits.
int ProfiledPassNumber(const ProfilePassKey* passes, int count, int highest, int odd, int level) {
  int best = -1, least = -1;
  for (int i = 0; i < count; ++i) {
    const ProfilePassKey& p = passes[i];
    if (p.number < 0 || (p.number % 2 != 0) != (odd != 0) || (level && p.level != level)) continue;
    if (best < 0 || p.number > best) best = p.number;
    if (least < 0 || p.number < least) least = p.number;
  }
  return !highest && best > 0 ? least : best;
}

void ProfiledPassOrder(ProfilePassKey* passes, int count, int oddFirst, int orderKind, int byLevel, int* order,
                       int* ordered) {
  *ordered = 0;
  int b = 0, M = 1;
  for (int i = 0; i < count; ++i) b = std::max(b, passes[i].number), M = std::max(M, passes[i].level);
  // Boundary stretches are numbered past the offsets with the parity of their side. With a highest
  // number of 5, b becomes 6, the left stretch 7 and the right one 8. This must come before the
  // picking, where -1 marks a pass as taken.
  if (b % 2) ++b;
  for (int i = 0; i < count; ++i)
    if (passes[i].number == -1) passes[i].number = b + 1;
    else if (passes[i].number == -2) passes[i].number = b + 2;
  // (highest, odd) of the first and the second pick.
  int picks[2][2];
  const int o = oddFirst ? 1 : 0;
  // The second pick is used once the first finds nothing. For numbers 0 to 4 with the odd side
  // first, kind 0 gives 3, 1, 0, 2, 4; kind 1 gives 3, 1, 4, 2, 0; kind 2 gives 1, 3, 0, 2, 4.
  // Other kinds order nothing.
  switch (orderKind) {
    case 0: picks[0][0] = 1, picks[0][1] = o, picks[1][0] = 0, picks[1][1] = !o; break;
    case 1: picks[0][0] = 1, picks[0][1] = o, picks[1][0] = 1, picks[1][1] = !o; break;
    case 2: picks[0][0] = 0, picks[0][1] = o, picks[1][0] = 0, picks[1][1] = !o; break;
    default: return;
  }
  auto pick = [&](int level) {
    const int d = ProfiledPassNumber(passes, count, picks[0][0], picks[0][1], level);
    return d >= 0 ? d : ProfiledPassNumber(passes, count, picks[1][0], picks[1][1], level);
  };
  auto take = [&](int d, int level) {
    // Pieces sharing a number and level are taken together in list order. Marking them -1 uses up
    // the caller's keys and makes the outer loop end.
    for (int i = 0; i < count; ++i)
      if (passes[i].number == d && passes[i].level == level) order[(*ordered)++] = i, passes[i].number = -1;
  };
  for (;;) {
    if (!byLevel) {
      const int d = pick(0);
      if (d < 0) return;
      // Without byLevel, a number is finished from its top level down before the next number is
      // picked.
      for (int c = 1; c <= M; ++c) take(d, c);
      continue;
    }
    bool found = false;
    // With byLevel, the shallowest level that still has passes is emptied first, one number per
    // round.
    for (int c = 1; c <= M && !found; ++c)
      if (const int d = pick(c); d >= 0) take(d, c), found = true;
    if (!found) return;
  }
}

int ProfiledEngravingPasses(const BCnt* centre, const BCnt* boundaries, const ProfileSettings& s, BCnt** out) {
  *out = nullptr;
  if (!centre || !boundaries || !centre->first) return 0;
  // Steps that never grow the offsets or the layers would run for ever.
  if (!(s.layerStep > 0) || (s.mode == 2 && (!(s.widthStepHigh > 0) || !(s.widthStepLow > 0)))) return kProfileBadStep;
  EngineToleranceScope tolerances(kA, kF);
  Run run;
  run.d0 = std::fabs(s.depth);
  // The tangent grows without bound near 90 degrees, so a vertical wall gets kNoWall instead. A
  // wall at 45 degrees gives a slope of 1.
  run.T = std::fabs(s.angle - 90.0) < 0.1 ? kNoWall : std::tan(s.angle * kPi / 180);
  run.maxDepth = s.maxDepth, run.layerStep = s.layerStep, run.wHigh = s.widthStepHigh, run.wLow = s.widthStepLow;
  run.entry = std::tan(s.entryAngle * kPi / 180), run.exit = std::tan(s.exitAngle * kPi / 180);
  BCnt* centreCopy = nullptr;
  int r = CloneBCnt(centre, &centreCopy);
  if (!r) r = UpdateBCnt(centreCopy);
  run.C = centreCopy;
  BCnt* list = nullptr;
  if (!r) r = CloneBCntList(boundaries, &list);
  // Empty boundaries dropped, open ones closed back to their first point.
  BCnt** tail = &run.boundaries;
  for (BCnt* c = list; c && !r;) {
    BCnt* next = c->next;
    c->next = nullptr;
    if (UpdateBCnt(c) || !c->first) {
      FreeBCnt(c);
    } else {
      // An open boundary gets a copy of its first point at its end, since the regions and
      // stretches rely on closed contours.
      if (!c->closed) {
        BCntElement* last = LastElement(c->first);
        r = AddBCntElement(&last, 0, 1, 0, c->first->x, c->first->y, 0, 0, 0, 0, 0, 0, 0, 0);
        UpdateBCnt(c);
      }
      *tail = c, tail = &c->next;
    }
    c = next;
  }
  if (!r) r = boundary_passes(run);
  // Boundary passes are made in each mode. A mode other than 0 adds the centre line, and mode 2
  // also adds both offset families, which need the regions built here.
  if (!r && s.mode != 0) {
    BCnt* copy = nullptr;
    int depth = -1;
    // The region builder gets a copy it may alter, as run.boundaries is still needed for crossings
    // and offsets.
    r = CloneBCntList(run.boundaries, &copy);
    if (!r) r = BuildBCntRegions(&copy, &depth, &run.regions);
    FreeBCntList(&copy);
    if (!r) {
      BCnt* centreCut = nullptr;
      // region_pieces limits the heights of what it cuts, while offset_heights later reads the
      // centre line's full heights; hence another copy.
      r = CloneBCnt(run.C, &centreCut);
      int inside = 0;
      if (!r) r = region_pieces(run, centreCut, 0, &inside);
      FreeBCntList(&centreCut);
    }
  }
  if (!r && s.mode == 2) r = offset_family(run, false);
  if (!r && s.mode == 2) r = offset_family(run, true);
  if (!r) {
    std::vector<ProfilePassKey> keys;
    // The keys stand in the same order as run.passes, so the resulting indices address the passes
    // directly.
    for (const Pass& p : run.passes) keys.push_back({p.number, p.level});
    std::vector<int> order(keys.size());
    int n = 0;
    ProfiledPassOrder(keys.data(), static_cast<int>(keys.size()), s.oddFirst, s.orderKind, s.byLevel, order.data(),
                      &n);
    order.resize(n);
    r = write_output(run, order, out);
  }
  // Passes that were written out are empty heads by now; those left out of the order still hold
  // their elements and go with them.
  for (Pass& p : run.passes) FreeBCnt(p.contour);
  FreeBCntList(&run.boundaries);
  FreeBCntRegions(&run.regions);
  FreeBCntList(&centreCopy);
  // On an error the caller gets no partly built output.
  if (r) FreeBCntList(out);
  return r;
}

// Overwrites both input lists in place: ids, kinds, heights and widths are cleared, while arcs
// keep their centre and radius. The centre line then gets a made-up profile and runs with the
// default settings.
int ProfiledEngravingTest(BCnt* centre, BCnt* boundaries, BCnt** out) {
  for (BCnt* list : {centre, boundaries})
    for (BCnt* c = list; c; c = c->next) {
      UpdateBCnt(c);
      for (BCntElement* e = c->first; e; e = e->next) {
        e->id = 0, e->kind = 0, e->z = 0, e->param = e->paramIn = e->paramOut = 0;
        if (!e->arcDir) e->cx = e->cy = e->radius = 0;
      }
    }
  if (centre && centre->first) {
    const double L = length_of(centre);
    for (BCntElement* e = centre->first; e; e = e->next) {
      const double s = e->cumLength;
      // r rises and falls twice along the line, reaching L/4 at one and at three quarters. Depth
      // and width run from 0.1 and 0.1 at the ends and the middle to 0.3 and 0.4 at those peaks.
      const double r = s < L / 4 ? s : s < L / 2 ? L / 2 - s : s < 3 * L / 4 ? s - L / 2 : L - s;
      e->z = -(0.8 * r / L + 0.1);
      e->param = 1.2 * r / L + 0.1;
    }
  }
  return ProfiledEngravingPasses(centre, boundaries, ProfileSettings{}, out);
}

}  // namespace zor2d
