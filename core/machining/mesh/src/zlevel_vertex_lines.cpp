// The vertex form of the section lines: every arc stands as its middle
// point between its two end vertices; sized, read, divided into points
// and drawn like the element form.
#include <cmath>
#include <cstdlib>

#include "line_drawing.h"
#include "mesh/zlevel.h"

namespace zor::mesh {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// Deleting a line deletes Next too, so a line must be unlinked before it is deleted alone.
ZLevelVertexLine::~ZLevelVertexLine() {
  std::free(X);
  std::free(Y);
  std::free(Mid);
  delete Next;
}

// Sets the count to exactly n: a smaller n cuts the tail, and n below 1 empties the line. The new
// arrays are all obtained before the old ones are released, so on return 1 the line is unchanged.
int VertexLineGrow(ZLevelVertexLine* l, int n) {
  if (n < 1) {
    std::free(l->X);
    std::free(l->Y);
    std::free(l->Mid);
    l->X = l->Y = nullptr;
    l->Mid = nullptr;
    l->count = 0;
    return 0;
  }
  auto* x = static_cast<double*>(MeshAlloc(sizeof(double) * static_cast<std::size_t>(n)));
  auto* y = static_cast<double*>(MeshAlloc(sizeof(double) * static_cast<std::size_t>(n)));
  auto* mid = static_cast<int*>(MeshAlloc(sizeof(int) * static_cast<std::size_t>(n)));
  if (!x || !y || !mid) {
    std::free(x);
    std::free(y);
    std::free(mid);
    return 1;
  }
  const int keep = l->count < n ? l->count : n;
  for (int k = 0; k < keep; ++k) x[k] = l->X[k], y[k] = l->Y[k], mid[k] = l->Mid[k];
  std::free(l->X);
  std::free(l->Y);
  std::free(l->Mid);
  l->X = x;
  l->Y = y;
  l->Mid = mid;
  l->count = n;
  return 0;
}

// A straight segment (R 0) has its ends in A, B and C, D; an arc has its centre in A, B and its
// start and end angles in C, D. Only the first segment's start is written, so each later one must
// begin where the previous one ended.
int SegmentsToVertexLine(ZLevelVertexLine* line, const ZLevelSegments* segs) {
  const int m = segs->count;
  if (m < 1) return VertexLineGrow(line, 0);
  // One start plus two vertices per arc is the most needed: an arc followed by a straight segment
  // reserves 5, fills 4, and count ends at 4.
  if (line->count < 2 * m + 1 && VertexLineGrow(line, 2 * m + 1)) return 1;
  int n = 0;
  auto put = [&](double x, double y, int mid) {
    line->X[n] = x;
    line->Y[n] = y;
    line->Mid[n++] = mid;
  };
  const double r0 = std::fabs(segs->R[0]);
  if (r0 != 0.0)
    put(segs->A[0] + r0 * std::cos(segs->C[0]), segs->B[0] + r0 * std::sin(segs->C[0]), 0);
  else
    put(segs->A[0], segs->B[0], 0);
  for (int k = 0; k < m; ++k) {
    const double r = std::fabs(segs->R[k]);
    if (r == 0.0) {
      put(segs->C[k], segs->D[k], 0);
      continue;
    }
    const double a = (segs->C[k] + segs->D[k]) / 2;
    put(segs->A[k] + r * std::cos(a), segs->B[k] + r * std::sin(a), 1);
    put(segs->A[k] + r * std::cos(segs->D[k]), segs->B[k] + r * std::sin(segs->D[k]), 0);
  }
  line->count = n;
  return 0;
}

int VertexArcAt(const ZLevelVertexLine* line, int i, double* r, double* cx, double* cy, int* dir) {
  if (i < 1 || i > line->count - 2 || !line->Mid[i]) return 2;
  const double x0 = line->X[i - 1], y0 = line->Y[i - 1], x1 = line->X[i], y1 = line->Y[i];
  const double x2 = line->X[i + 1], y2 = line->Y[i + 1];
  const double ax = x1 - x0, ay = y1 - y0, bx = x2 - x1, by = y2 - y1;
  const double cross = ax * by - ay * bx;
  // cross equals the divisor of t below, so nearly collinear vertices must leave here; they return
  // 0 with radius 0, which callers have to test.
  if (std::fabs(cross) < 1e-30) {
    *r = 0.0;
    *cx = *cy = 1e100;
    *dir = 0;
    return 0;
  }
  // The perpendicular bisectors of the two chords meet at the centre.
  const double m0x = (x0 + x1) / 2, m0y = (y0 + y1) / 2, m1x = (x1 + x2) / 2, m1y = (y1 + y2) / 2;
  const double t = ((m1x - m0x) * bx + (m1y - m0y) * by) / (-ay * bx + ax * by);
  *cx = m0x - t * ay;
  *cy = m0y + t * ax;
  *r = std::hypot(x1 - *cx, y1 - *cy);
  // The vertices (1,0), (0,1), (-1,0) give centre (0,0), radius 1 and side 1: the centre lies left
  // of the second chord, so dir is 1, counter-clockwise.
  const double side = bx * (*cy - y1) - by * (*cx - x1);
  if (side == 0.0) return 2;
  *dir = side < 0 ? -1 : 1;
  return 0;
}

int VertexArcAnglesAt(const ZLevelVertexLine* line, int i, double* r, double* cx, double* cy, int* dir, double* p,
                      double* q) {
  if (int rc = VertexArcAt(line, i, r, cx, cy, dir)) return rc;
  double a = std::atan2(line->Y[i - 1] - *cy, line->X[i - 1] - *cx);
  double b = std::atan2(line->Y[i + 1] - *cy, line->X[i + 1] - *cx);
  // atan2 jumps at pi, so b is shifted a full turn to lie beyond a in the running direction: a =
  // 3pi/4, b = -3pi/4 and dir 1 give b = 5pi/4, a sweep of pi/2.
  if (*dir == 1 && b <= a) b += kTwoPi;
  if (*dir == -1 && b >= a) b -= kTwoPi;
  *p = a;
  *q = b;
  return 0;
}

int VertexLineToPoints(const ZLevelVertexLine* line, double tol, int* m, Point2Array* pts) {
  *m = 0;
  auto push = [&](double x, double y) {
    if (*m >= pts->count && Point2ArrayGrow(*pts, pts->count + 100)) return 1;
    pts->data[(*m)++] = Point2{x, y};
    return 0;
  };
  if (pts->count == 0 && Point2ArrayGrow(*pts, 100)) return 1;
  if (line->count < 1) return 0;
  if (push(line->X[0], line->Y[0])) return 1;
  for (int i = 1; i < line->count; ++i) {
    double r = 0, cx = 0, cy = 0, p = 0, q = 0;
    int dir = 0;
    if (line->Mid[i] && i + 1 < line->count && VertexArcAnglesAt(line, i, &r, &cx, &cy, &dir, &p, &q) == 0 &&
        r > 0.0 && tol > 0.0) {
      // A chord over angle t strays from the arc by about r*t*t/8, hence the largest step
      // sqrt(8*tol/r). With r 10 and tol 0.0125 the step is 0.1, and a quarter circle gets 16
      // chords.
      const int s = static_cast<int>(std::floor(std::fabs(q - p) / std::sqrt(8.0 * tol / r))) + 1;
      for (int k = 1; k < s; ++k) {
        const double a = p + k * (q - p) / s;
        if (push(cx + r * std::cos(a), cy + r * std::sin(a))) return 1;
      }
      ++i;  // the arc spans the chords round its middle vertex
    } else if (line->Mid[i] && i + 1 < line->count) {
      // With no usable radius or tolerance the arc becomes two chords through its middle vertex.
      if (push(line->X[i], line->Y[i])) return 1;
      ++i;
    }
    if (push(line->X[i], line->Y[i])) return 1;
  }
  return 0;
}

EntListNode* DrawVertexLines(ZLevelVertexLine* list, double tol, int* count) {
  return DrawLineList(list, tol, count, VertexLineToPoints);
}

}  // namespace zor::mesh
