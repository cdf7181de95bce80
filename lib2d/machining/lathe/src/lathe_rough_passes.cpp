// Lathe roughing: the stock and the part profile trimmed to the stretch
// they share, the zone between them sliced into passes, and the passes cut
// level by level, each entered and left through material already removed.
#include "lib2d/machining/lathe_rough_passes.h"

#include <cmath>
#include <vector>

#include "contour/chain_ops.h"
#include "lathe_rough_order.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

using namespace lathe_rough;

constexpr double kDegree = 0.017453292519943295;
constexpr double kCoincide = 0.001, kZero = 1e-5;

// Null when the index is past the end; CutChain relies on indices counted in the same chain.
BCntElement* At(BCntElement* chain, int index) {
  while (chain && index-- > 0) chain = chain->next;
  return chain;
}

// Keeps the elements from index `from` to index `to` of the chain.
void CutChain(BCntElement** chain, int from, int to) {
  BCntElement* first = At(*chain, from);
  BCntElement* last = At(*chain, to);
  // Unlinked before freeing, so that releasing the old head stops short of the part that is kept.
  if (first->prev) {
    first->prev->next = nullptr;
    first->prev = nullptr;
    FreeBCntElements(chain);
  }
  if (last->next) {
    BCntElement* rest = last->next;
    rest->prev = nullptr;
    last->next = nullptr;
    FreeBCntElements(&rest);
  }
  // The segment that led to this element is gone, so it becomes a plain start point.
  first->kind = 0, first->arcDir = 0;
  *chain = first;
}

// An arc whose ends moved gets a centre that fits them again.
void RefitStockArc(const BCntElement* from, BCntElement* e) {
  if (!from || !e || e->arcDir == 0) return;
  const double r = e->radius;
  if (std::fabs(std::hypot(from->x - e->cx, from->y - e->cy) - r) <= kZero &&
      std::fabs(std::hypot(e->x - e->cx, e->y - e->cy) - r) <= kZero)
    return;
  const double l = std::hypot(e->x - from->x, e->y - from->y);
  const double mx = (from->x + e->x) / 2, my = (from->y + e->y) / 2;
  if (l < kCoincide) {
    e->arcDir = 0, e->kind = 1, e->radius = 0;
    return;
  }
  const double nx = -(e->y - from->y) / l, ny = (e->x - from->x) / l;
  const double side = (e->cx - mx) * nx + (e->cy - my) * ny;
  // Keeps the radius and the centre's side of the chord if the chord fits the circle. For a chord
  // from (0,0) to (6,0), radius 5 and an old centre near (3.1,4.1), h is 4 and the centre moves to
  // (3,4). Otherwise a half circle over the chord takes its place.
  if (2 * r - kZero >= l && std::fabs(side) >= kZero) {
    const double h = std::sqrt(std::fmax(0.0, r * r - l * l / 4)) * (side > 0 ? 1 : -1);
    e->cx = mx + h * nx, e->cy = my + h * ny;
  } else {
    e->cx = mx, e->cy = my, e->radius = l / 2;
  }
}

void Turn(BCntElement* chain, int sign) {
  for (BCntElement* e = chain; e; e = e->next) {
    // Copies are needed because each new coordinate uses the other old one. Sign 1 takes (3,1) to
    // (-1,3), and sign -1 takes it back.
    const double x = e->x, y = e->y, cx = e->cx, cy = e->cy;
    e->x = -sign * y, e->y = sign * x;
    e->cx = -sign * cy, e->cy = sign * cx;
  }
}

// Angles half a turn apart describe the same line, so 135 becomes -45; 90 and -90 both stay.
double Normalized(double a) {
  while (a > 90) a -= 180;
  while (a < -90) a += 180;
  return a;
}

int BuildResult(const RoughPath& path, const Zone& zone, bool rotated, BCntElement** result) {
  BCntElement* last = nullptr;
  BCntElement* first = nullptr;
  for (const PathMove& m : path.Moves()) {
    double x, y, cx = 0, cy = 0;
    zone.frame.From(m.x, m.y, &x, &y);
    if (m.kind == 2) zone.frame.From(m.cx, m.cy, &cx, &cy);
    // The first element carries no segment, so its kind is 0 whatever the move says.
    const int kind = first ? m.kind : 0;
    if (AddBCntElement(&last, m.code, kind, kind == 2 ? m.dir : 0, x, y, 0, cx, cy, kind == 2 ? m.r : 0, 0, 0, 0,
                       0) != 0) {
      FreeBCntElements(&first);
      return kLatheRoughNoMemory;
    }
    if (!first) first = last;
  }
  // Undoes the quarter turn Rough gave the input, once the points are back in the drawing frame.
  if (rotated) Turn(first, -1);
  MeasureElements(first);
  *result = first;
  return 0;
}

int Rough(LatheRoughInput& in) {
  if (!in.part) return kLatheRoughNoPart;
  // Also covers a missing stock, which shares no points with the part. The heads in the input may
  // change here, and the caller frees them through the same structure.
  if (TrimLatheContours(&in.stock, &in.part) != 0) return kLatheRoughNoZone;
  if (in.rotated) Turn(in.stock, 1), Turn(in.part, 1);
  const double pass = Normalized(in.passAngle), lift = Normalized(in.liftAngle);
  if (in.followMode != 2 && pass > lift) return kLatheRoughAngles;
  Zone zone;
  // Directions 3 and 4 flip the side the zone is worked from, 1 and 4 the cutting direction; other
  // values leave both positive.
  zone.h = in.direction == 3 || in.direction == 4 ? -1 : 1;
  const int along = in.direction == 1 || in.direction == 4 ? -1 : 1;
  Frame drawing;
  AddEdges(in.part, kPartContour, drawing, &zone.edges);
  AddEdges(in.stock, kStockContour, drawing, &zone.edges);
  double xmin, ymin, xmax, ymax;
  EdgeExtents(zone.edges, &xmin, &ymin, &xmax, &ymax);
  zone.frame = {(xmin + xmax) / 2, (ymin + ymax) / 2, std::cos(pass * kDegree),
                std::sin(pass * kDegree)};
  // The first set of edges served only to find the middle of the extents, which becomes the origin
  // of the pass frame; the edges are then rebuilt in that frame.
  zone.edges.clear();
  AddEdges(in.part, kPartContour, zone.frame, &zone.edges);
  AddEdges(in.stock, kStockContour, zone.frame, &zone.edges);
  if (int r = SliceZone(zone, in.depth, in.allowance, in.overrun)) return r;
  double sx, sy;
  zone.frame.To(in.startX, in.startY, &sx, &sy);
  // The traverses run at the start position's level, or beyond the zone
  // when that level lies within it.
  const double clearance =
      zone.h > 0 ? std::fmax(sy, zone.ymax + in.overrun) : std::fmin(sy, zone.ymin - in.overrun);
  RoughPath path;
  path.Add(sx, sy, kLatheMoveStart);
  std::vector<Segment> segments = MakeSegments(zone);
  // Must come before grouping, which compares the ranks set here.
  OrderSegmentEnds(segments);
  GroupSegments(segments);
  PassOptions options;
  options.along = along, options.endOption = in.endOption, options.followMode = in.followMode;
  options.linkOption = in.linkOption, options.allowance = in.allowance, options.liftAngle = lift;
  options.clearance = clearance;
  if (int r = PassSequencer(zone, segments, options, path).Run()) return r;
  // A lone start point means that nothing was cut.
  if (path.Moves().size() < 2) return kLatheRoughNoPath;
  return BuildResult(path, zone, in.rotated != 0, in.result);
}

}  // namespace

int TrimLatheContours(BCntElement** stock, BCntElement** part) {
  const double tol = get_Zor_epsilon_2d();
  int s0 = -1, p0 = -1, s1 = -1, p1 = -1, i = 0;
  for (BCntElement* s = *stock; s; s = s->next, ++i) {
    int j = 0;
    for (BCntElement* p = *part; p; p = p->next, ++j) {
      // Compares element points only, so a crossing within an element does not count. The first
      // match in stock order and the last one bound the shared stretch.
      if (std::hypot(s->x - p->x, s->y - p->y) >= tol) continue;
      if (s0 < 0) s0 = i, p0 = j;
      s1 = i, p1 = j;
    }
  }
  if (s0 < 0 || s0 == s1 || p0 == p1) return kLatheRoughNoZone;
  if (p0 > p1) {
    const int n = CountElements(*part);
    ReverseElements(part);
    // Indices are mirrored along with the chain: of 6 elements, matches at 4 and 2 become 1 and 3.
    p0 = n - 1 - p0, p1 = n - 1 - p1;
  }
  CutChain(stock, s0, s1);
  CutChain(part, p0, p1);
  (*stock)->x = (*part)->x, (*stock)->y = (*part)->y;
  // Snapping the start onto the part may take it off its arc's circle.
  RefitStockArc(*stock, (*stock)->next);
  BCntElement* last = LastElement(*stock);
  RefitStockArc(last->prev, last);
  return 0;
}

// Takes ownership of both contours and frees them on success and failure alike, so the caller must
// not use them afterwards.
int LatheRoughPasses(LatheRoughInput in) {
  if (in.depth < 0.01) in.depth = 0.05;
  if (in.allowance < 0.001) in.allowance = 0.002;
  if (in.overrun < 0.001) in.overrun = 0.002;
  if (in.result) *in.result = nullptr;
  BCntElement* result = nullptr;
  BCntElement** out = in.result;
  // Rough writes through this pointer unconditionally, so a local stands in when the caller wants
  // no result. On failure the caller receives null.
  in.result = &result;
  const int r = Rough(in);
  FreeBCntElements(&in.stock);
  FreeBCntElements(&in.part);
  if (r != 0) FreeBCntElements(&result);
  if (out) *out = result;
  else FreeBCntElements(&result);
  return r;
}

}  // namespace zor2d
