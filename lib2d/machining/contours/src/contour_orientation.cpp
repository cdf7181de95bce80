// Orientation, containment and mass properties of machining contours.
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/context2d.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "base/messages.h"
#include "contour/chain_ops.h"
#include "contour/element_distance.h"
#include "contour/primitives.h"
#include "lib2d/geometry2d.h"
#include "lib2d/group_list2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23

// The work arrays of OrientOutersAndIslands, one entry per contour.
struct OrientationArrays {
  std::vector<int> orientation, count;
};
// The arrays live in the session context, so each session has its own pair.
OrientationArrays& orientation_arrays() {
  return session_context2d().parts.get<OrientationArrays>();
}

// Counter-clockwise numbering with half-open bounds, so a vector on an axis belongs to exactly one
// quadrant: (1,0) to 0, (0,1) to 1, (-1,0) to 2 and (0,-1) to 3.
int quadrant(double dx, double dy) {
  if (dx > 0 && dy >= 0) return 0;
  if (dx <= 0 && dy > 0) return 1;
  if (dx < 0 && dy <= 0) return 2;
  return 3;
}

// One step of the quadrant walk from the previous vector (ax, ay) to (bx,
// by): the quadrant difference, or kOnBoundary when the cross value is
// within `crossTol` of 0 on a half turn.
constexpr int kOnBoundary = 100;
int quadrant_step(int prevQ, int q, double ax, double ay, double bx, double by, double crossTol) {
  int d = q - prevQ;
  // Going from quadrant 0 to 3 is one step back, not three forward; the next case is the reverse.
  if (d == 3) d = -1;
  else if (d == -3) d = 1;
  else if (d == 2 || d == -2) {
    // Opposite quadrants leave the turning side open, and the cross product of the two vectors
    // settles it. From (1,1) to (-1,-0.5) it is 0.5, so +2; from (1,1) to (-1,-1) it is 0, so the
    // edge runs through the point.
    const double v = (by - ay) * ax - (bx - ax) * ay;
    if (std::fabs(v) <= crossTol) return kOnBoundary;
    d = v > 0 ? 2 : -2;
  }
  return d;
}

// Distance from (x, y) to the segment (clamped to its ends), as the
// contour engine measures it.
double seg_dist(double x, double y, double x1, double y1, double x2, double y2) {
  double d;
  PointLineDistance(x, y, x1, y1, x2, y2, &d);
  return d;
}

// The quadrant walk of a point q around a ring of vertices, started from
// the ring's last vertex: the winding sum grows by the quadrant steps; a
// vertex within `vertexNear`, an edge within `edgeNear` (when tested) or a
// half turn through q puts q on the boundary.
struct QuadrantWalk {
  // The point q, then the vector from q to the vertex visited last. The constructor derives prevQ
  // from ax and ay, so prevQ must stay declared after them.
  double x, y, ax, ay;
  int prevQ;
  int16_t sum = 0;
  QuadrantWalk(double qx, double qy, double lastX, double lastY)
      : x(qx), y(qy), ax(lastX - qx), ay(lastY - qy), prevQ(quadrant(ax, ay)) {}
  // false when q lies on the boundary at this vertex or the edge to it.
  bool visit(double px, double py, double vertexNear, double edgeNear, bool edge, double fromX,
             double fromY);
  // One full turn is four quadrant steps. Sums of 4 and -4 both count as inside, which makes the
  // test independent of the ring's direction.
  bool inside() const { return sum / 4 != 0; }
};

// True when the point is outside the stored box widened by tol. The box must be current, so
// UpdateBCntBox has to follow edits of the contour.
bool walk_closed_box(double x, double y, const BCnt* c, double tol) {
  return x > c->xmax + tol || x < c->xmin - tol || y > c->ymax + tol || y < c->ymin - tol;
}

bool QuadrantWalk::visit(double px, double py, double vertexNear, double edgeNear, bool edge,
                         double fromX, double fromY) {
  // Vertices are tested by a square of half side vertexNear, not by a circle.
  if (std::fabs(px - x) <= vertexNear && std::fabs(py - y) <= vertexNear) return false;
  if (edge && seg_dist(x, y, fromX, fromY, px, py) <= edgeNear) return false;
  const double bx = px - x, by = py - y;
  const int q = quadrant(bx, by);
  const int d = quadrant_step(prevQ, q, ax, ay, bx, by, 1e-13);
  if (d == kOnBoundary) return false;
  // The walk advances only after the boundary checks; once visit has returned false the sum is
  // incomplete and inside() must not be used.
  sum = static_cast<int16_t>(sum + d);
  prevQ = q;
  ax = bx;
  ay = by;
  return true;
}

// The trapezoid sum over the contour's chords: minus its signed area.
double chord_trapezoid_sum(const BCnt* contour) {
  double s = 0;
  // The chain must not be empty. Arcs count by their chords, and no chord is added from the last
  // point back to the first.
  for (const BCntElement* e = contour->first; e->next; e = e->next)
    s += (e->next->x - e->x) * (e->next->y + e->y) / 2;
  return s;
}

int count_contours(const BCnt* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

}  // namespace

// Gives 1 for counter-clockwise, -1 for clockwise and 0 for a null, empty or zero-area contour.
// The unit square run counter-clockwise sums to -1 and so yields 1.
int BCntOrientation(const BCnt* contour) {
  if (!contour || !contour->first) return 0;
  const double s = chord_trapezoid_sum(contour);
  return s < 0 ? 1 : (s > 0 ? -1 : 0);
}

// The -1.0 sets a null or empty contour apart from one whose area really is 0.
double BCntChordArea(const BCnt* contour) {
  if (!contour || !contour->first) return -1.0;
  return std::fabs(chord_trapezoid_sum(contour));
}

void RenumberBCntElements(BCnt* contour) {
  if (!contour || !contour->first || !contour->last) return;
  // Starting at the smaller end id keeps the contour in its own id range after a reversal: 7, 6, 5
  // becomes 5, 6, 7.
  int a = contour->last->id < contour->first->id ? contour->last->id : contour->first->id;
  for (BCntElement* e = contour->first; e; e = e->next) e->id = a++;
}

void ReverseBCnt(BCnt* contour) {
  if (!contour || !contour->first) return;
  BCntElement* oldFirst = contour->first;
  BCntElement* chain = oldFirst;
  ReverseElements(&chain);
  ToggleOwnerOrientation(chain);
  contour->first = chain;
  // Reversal relinks the same elements, so the former first one is now the last. Both pointers
  // must be set before the renumbering, which reads the ids at both ends.
  contour->last = oldFirst;
  RenumberBCntElements(contour);
}

void MakeBuilderBCntsCCW() {
  for (BCnt* c = bcnt_builder().head; c; c = c->next)
    if (BCntOrientation(c) == -1) ReverseBCnt(c);
}

int ReverseBuilderBCnts() {
  BCnt* list = bcnt_builder().head;
  for (BCnt* c = list; c; c = c->next) ReverseBCnt(c);
  return list ? 1 : 0;
}

void FreeOrientationArrays() {
  auto& a = orientation_arrays();
  // Clearing alone would keep the capacity allocated for as long as the session holds the arrays.
  a.orientation.clear();
  a.orientation.shrink_to_fit();
  a.count.clear();
  a.count.shrink_to_fit();
}

// Contours at even nesting depth end up counter-clockwise, those at odd depth clockwise. Returns 0
// for an empty list or when memory runs out, with no contour changed.
int OrientOutersAndIslands(BCnt* list) {
  if (!list) return 0;
  if (!list->next) {
    if (BCntOrientation(list) == -1) ReverseBCnt(list);
    return 1;
  }
  const int n = count_contours(list);
  auto& a = orientation_arrays();
  try {
    a.orientation.assign(n, 0);
    a.count.assign(n, 0);
  } catch (const std::bad_alloc&) {
    FreeOrientationArrays();
    return 0;
  }
  int i = 0;
  for (const BCnt* ci = list; ci; ci = ci->next, ++i) {
    a.orientation[i] = BCntOrientation(ci);
    int j = 0;
    for (const BCnt* cj = list; cj; cj = cj->next, ++j) {
      // Contours with equal ids are treated as one and the same, so ids must be distinct, as
      // NumberBCntList assigns them.
      if (cj == ci || cj->id == ci->id) continue;
      if (!ci->closed || !cj->closed || !ci->first || !cj->first) continue;
      // The count for j grows by one for each closed contour around it; a contour of zero area
      // encloses nothing.
      if (LocateBCntInBCnt(cj, ci) == 1 && a.orientation[i] != 0) ++a.count[j];
    }
  }
  // Reversing waits for this second pass, after all directions and depths are known. Three nested
  // squares have counts 0, 1 and 2 and become counter-clockwise, clockwise, counter-clockwise.
  int j = 0;
  for (BCnt* c = list; c; c = c->next, ++j) {
    const bool even = a.count[j] % 2 == 0;
    if (even ? a.orientation[j] == -1 : a.orientation[j] != -1) ReverseBCnt(c);
  }
  FreeOrientationArrays();
  return 1;
}

// Returns 1 inside, 0 on the boundary within the tolerance, and -1 outside or for an empty
// contour. The contour is read as a polygon through its element points, so arcs count as chords.
int LocatePointInBCnt(double x, double y, const BCnt* c) {
  if (!c || !c->first) return -1;
  const double tol = get_Zor_epsilon_2d();
  if (walk_closed_box(x, y, c, tol)) return -1;
  const BCntElement* last = c->first;
  while (last->next) last = last->next;
  // Starting from the last vertex makes the first visit count the step that closes the ring.
  QuadrantWalk walk(x, y, last->x, last->y);
  const BCntElement* from = c->first;
  for (const BCntElement* e = c->first; e; from = e, e = e->next)
    if (!walk.visit(e->x, e->y, tol, tol, true, from->x, from->y)) return 0;
  return walk.inside() ? 1 : -1;
}

// The first vertex of j that is clearly inside or outside decides for the whole contour, which
// presumes that the two do not cross. Vertices on the boundary are passed over; 0 means that none
// decided.
int LocateBCntInBCnt(const BCnt* j, const BCnt* i) {
  for (const BCntElement* e = j ? j->first : nullptr; e; e = e->next)
    if (const int r = LocatePointInBCnt(e->x, e->y, i)) return r;
  return 0;
}

// Unlike LocatePointInBCnt, this counts a point on the boundary as inside, and it uses neither a
// stored box nor a distance to the edges.
int PointInElementChain(double x, double y, const BCntElement* chain) {
  if (!chain) return 0;
  const BCntElement* last = chain;
  while (last->next) last = last->next;
  QuadrantWalk walk(x, y, last->x, last->y);
  for (const BCntElement* e = chain; e; e = e->next)
    if (!walk.visit(e->x, e->y, 1e-13, 0, false, 0, 0)) return 1;
  return walk.inside() ? 1 : 0;
}

namespace {

// The quadrant walk over the corners P0..P4 of a pass quadrilateral.
int locate_in_quad_walk(double x, double y, const double xs[5], const double ys[5], double tol) {
  // The box spans P0 to P3; P4 serves as the closing point from which the walk starts.
  double xmin = xs[0], xmax = xs[0], ymin = ys[0], ymax = ys[0];
  for (int k = 1; k < 4; ++k) {
    xmin = std::fmin(xmin, xs[k]);
    xmax = std::fmax(xmax, xs[k]);
    ymin = std::fmin(ymin, ys[k]);
    ymax = std::fmax(ymax, ys[k]);
  }
  if (x < xmin - 2 * tol || x > xmax + 2 * tol || y < ymin - 2 * tol || y > ymax + 2 * tol) return -1;
  const double near = 0.1 * tol;
  QuadrantWalk walk(x, y, xs[4], ys[4]);
  for (int k = 0; k < 5; ++k)
    if (!walk.visit(xs[k], ys[k], near, near, k > 0, xs[k > 0 ? k - 1 : 0], ys[k > 0 ? k - 1 : 0]))
      return 0;
  return walk.inside() ? 1 : -1;
}

bool near_segment(double x, double y, double x1, double y1, double x2, double y2, double d) {
  return seg_dist(x, y, x1, y1, x2, y2) <= d;
}

}  // namespace

int LocatePointInPassQuad(double x, double y, const double xs[5], const double ys[5]) {
  const double tol = get_Zor_epsilon_2d();
  // When P2 and P3 coincide the quadrilateral shrinks to a sector about P3, with P0 and P1 as the
  // ends of its arc. It is treated as such only if both radii agree within the tolerance.
  if (std::fabs(xs[2] - xs[3]) + std::fabs(ys[2] - ys[3]) < 0.1 * tol) {
    if (std::fabs(xs[1] - xs[0]) + std::fabs(ys[1] - ys[0]) < kEps) return -1;
    const double r03 = std::hypot(xs[3] - xs[0], ys[3] - ys[0]);
    const double r12 = std::hypot(xs[2] - xs[1], ys[2] - ys[1]);
    if (std::fabs(r03 - r12) < tol) {
      if (near_segment(x, y, xs[0], ys[0], xs[3], ys[3], 2 * tol) ||
          near_segment(x, y, xs[1], ys[1], xs[2], ys[2], 2 * tol))
        return 0;
      const double d = std::hypot(xs[3] - x, ys[3] - y);
      if (d > r03 + kEps) return -1;
      if (d < kEps) return 1;
      const double r = std::fmax(r03, r12);
      // Pushes the point out to the arc along its radius; the side of the chord P0-P1 then tells
      // whether its direction lies in the sector. With centre (0,0), P0 (1,0) and P1 (0,1), the
      // direction (-1,0) gives -2 and is outside. P0 to P1 must run counter-clockwise.
      const double qx = xs[3] + (x - xs[3]) * r / d, qy = ys[3] + (y - ys[3]) * r / d;
      return (ys[1] - ys[0]) * (qx - xs[0]) - (xs[1] - xs[0]) * (qy - ys[0]) < 0 ? -1 : 1;
    }
  }
  return locate_in_quad_walk(x, y, xs, ys, tol);
}

int LocatePointInPassSector(double x, double y, const double xs[4], const double ys[4]) {
  const double tol = get_Zor_epsilon_2d();
  if (near_segment(x, y, xs[0], ys[0], xs[3], ys[3], 2 * tol) ||
      near_segment(x, y, xs[1], ys[1], xs[2], ys[2], 2 * tol))
    return 0;
  const double r = std::hypot(xs[1] - xs[3], ys[1] - ys[3]);
  const double t = std::hypot(x - xs[3], y - ys[3]);
  if (t > tol + r) return -1;
  // Also keeps t away from 0 for the division that follows.
  if (t < tol) return 0;
  const double qx = xs[3] + (x - xs[3]) * r / t, qy = ys[3] + (y - ys[3]) * r / t;
  // Positive when the path P0, q, P1 turns left, that is when q lies on the arc between them.
  return (ys[1] - qy) * (qx - xs[0]) - (xs[1] - qx) * (qy - ys[0]) > kEps ? 1 : -1;
}

// The winding test of LocatePointInBCnt does not depend on the outer
// contour's direction, so the outer contour is read as it is and the
// caller's contour is never reversed.
int BCntInsideBCnt(const BCnt* inner, const BCnt* outer) {
  if (!inner || !outer || !inner->first) return 0;
  // Every vertex has to pass, and one on the outer boundary still counts as inside.
  for (const BCntElement* e = inner->first; e; e = e->next)
    if (LocatePointInBCnt(e->x, e->y, outer) < 0) return 0;
  return 1;
}

int SegmentCrossesElements(double x1, double y1, double x2, double y2, const BCntElement* first) {
  if (!first) return 0;
  // The first element supplies only the start point; each later one is the line or arc that ends
  // at its own point.
  double px = first->x, py = first->y;
  for (const BCntElement* e = first->next; e; e = e->next) {
    int crosses;
    if (e->arcDir != 0 || e->kind == 2) {
      double mx, my;
      ArcMidpoint(px, py, e, &mx, &my);
      crosses = SegmentArcCrossing2D(x1, y1, x2, y2, px, py, e->x, e->y, e->cx, e->cy, e->radius, mx, my);
    } else {
      crosses = SegmentSegmentCrossing2D(x1, y1, x2, y2, px, py, e->x, e->y);
    }
    if (crosses) return 1;
    px = e->x;
    py = e->y;
  }
  return 0;
}

void NumberBCntList(BCnt* list) {
  const double tol = get_Zor_epsilon_2d();
  int contourId = 0, elementId = 0;
  for (BCnt* c = list; c; c = c->next) {
    c->id = contourId++;
    BCntElement* last = nullptr;
    for (BCntElement* e = c->first; e; e = e->next) {
      e->id = elementId++;
      last = e;
    }
    c->last = last;
    // A contour of one element stays open. For an empty one last is null, which stops the test
    // before the first element is read.
    c->closed = last && last != c->first && std::hypot(last->x - c->first->x, last->y - c->first->y) < tol;
  }
}

}  // namespace zor2d
