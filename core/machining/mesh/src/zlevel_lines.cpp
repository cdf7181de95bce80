// The result lines of the Z-level sections: sizing the element and line
// forms, turning elements into a line, reading a line element by element,
// dividing it into points and drawing a list of lines as polylines.
#include <cmath>
#include <cstdlib>

#include "base/messages.h"
#include "line_drawing.h"
#include "mesh/zlevel.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"

namespace zor::mesh {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kErrNoMemory = 201;

template <class T>
T* Block(int n) {
  return static_cast<T*>(MeshAlloc(sizeof(T) * static_cast<std::size_t>(n)));
}

// New blocks keeping the first `keep` entries of the old ones; all or
// nothing.
template <class T, std::size_t N>
bool GrowBlocks(T* (&blocks)[N], const int (&sizes)[N], const int (&keeps)[N], T** (&targets)[N]) {
  // All new blocks are allocated and filled before an old one is freed, so a failed allocation
  // leaves the caller's arrays untouched. Each keep must not exceed the old or the new length.
  T* fresh[N] = {};
  for (std::size_t b = 0; b < N; ++b) {
    fresh[b] = Block<T>(sizes[b]);
    if (!fresh[b]) {
      for (std::size_t c = 0; c < b; ++c) std::free(fresh[c]);
      return false;
    }
    if (keeps[b] > 0 && blocks[b]) {
      for (int k = 0; k < keeps[b]; ++k) fresh[b][k] = blocks[b][k];
    }
  }
  for (std::size_t b = 0; b < N; ++b) {
    std::free(*targets[b]);
    *targets[b] = fresh[b];
  }
  return true;
}

// Pointers and count are reset together, so the object can be sized again or destroyed without a
// second free of the same block.
void FreeSegments(ZLevelSegments* s) {
  for (double** a : {&s->R, &s->A, &s->B, &s->C, &s->D}) {
    std::free(*a);
    *a = nullptr;
  }
  s->count = 0;
}

void FreeLine(ZLevelLine* l) {
  for (double** a : {&l->X, &l->Y, &l->CX, &l->CY}) {
    std::free(*a);
    *a = nullptr;
  }
  std::free(l->Dir);
  l->Dir = nullptr;
  l->count = 0;
}

int SizeSegments(ZLevelSegments* s, int n, int keep) {
  if (n < 1) {
    FreeSegments(s);
    return 0;
  }
  double* old[5] = {s->R, s->A, s->B, s->C, s->D};
  const int sizes[5] = {n, n, n, n, n};
  const int keeps[5] = {keep, keep, keep, keep, keep};
  double** targets[5] = {&s->R, &s->A, &s->B, &s->C, &s->D};
  if (!GrowBlocks(old, sizes, keeps, targets)) return 1;
  s->count = n;
  return 0;
}

// A line of n elements has n + 1 points in X and Y, since neighbours share one, but n entries in
// CX, CY and Dir. The new Dir block is obtained first and released if the others fail, so the line
// changes as a whole or not at all.
int SizeLine(ZLevelLine* l, int n, int keep) {
  if (n < 1) {
    FreeLine(l);
    return 0;
  }
  int* dir = Block<int>(n);
  if (!dir) return 1;
  double* old[4] = {l->X, l->Y, l->CX, l->CY};
  const int sizes[4] = {n + 1, n + 1, n, n};
  // Keeping 3 elements means keeping 4 points, because element 2 ends at X[3]. With nothing to
  // keep, no point is copied either.
  const int keeps[4] = {keep > 0 ? keep + 1 : 0, keep > 0 ? keep + 1 : 0, keep, keep};
  double** targets[4] = {&l->X, &l->Y, &l->CX, &l->CY};
  if (!GrowBlocks(old, sizes, keeps, targets)) {
    std::free(dir);
    return 1;
  }
  for (int k = 0; k < keep && l->Dir; ++k) dir[k] = l->Dir[k];
  std::free(l->Dir);
  l->Dir = dir;
  l->count = n;
  return 0;
}

}  // namespace

// The old contents are dropped unless n equals the present count, in which case the values stay.
// If the allocation fails, the arrays are gone and the count is 0.
int ZLevelSegmentsResize(ZLevelSegments* s, int n) {
  if (n == s->count) return 0;
  FreeSegments(s);
  return SizeSegments(s, n, 0);
}

int ZLevelSegmentsGrow(ZLevelSegments* s, int n) { return SizeSegments(s, n, s->count < n ? s->count : n); }

int ZLevelLineResize(ZLevelLine* l, int n) {
  if (n == l->count) return 0;
  FreeLine(l);
  return SizeLine(l, n, 0);
}

// Shrinking works too: the smaller of the two counts is kept. Unlike the resize, a failure here
// leaves the line as it was.
int ZLevelLineGrow(ZLevelLine* l, int n) { return SizeLine(l, n, l->count < n ? l->count : n); }

// R tells the two element forms apart. With R = 0 the element is straight from (A, B) to (C, D);
// otherwise (A, B) is the centre, |R| the radius, and C and D the start and end angles. R = 2
// about the origin with C = 0 and D = pi/2 gives the points (2, 0) and (0, 2) with Dir 1. Only the
// first element's start is stored, so each later element must begin where the one before it ends.
int SegmentsToLine(ZLevelLine* line, const ZLevelSegments* segs) {
  const int m = segs->count;
  if (m != line->count && ZLevelLineResize(line, m)) return 1;
  if (m < 1) return 0;
  const double r0 = std::fabs(segs->R[0]);
  if (r0 != 0.0) {
    line->X[0] = segs->A[0] + r0 * std::cos(segs->C[0]);
    line->Y[0] = segs->B[0] + r0 * std::sin(segs->C[0]);
  } else {
    line->X[0] = segs->A[0];
    line->Y[0] = segs->B[0];
  }
  for (int k = 0; k < m; ++k) {
    const double r = std::fabs(segs->R[k]);
    if (r != 0.0) {
      line->X[k + 1] = segs->A[k] + r * std::cos(segs->D[k]);
      line->Y[k + 1] = segs->B[k] + r * std::sin(segs->D[k]);
      line->CX[k] = segs->A[k];
      line->CY[k] = segs->B[k];
      line->Dir[k] = segs->D[k] >= segs->C[k] ? 1 : -1;
    } else {
      line->X[k + 1] = segs->C[k];
      line->Y[k + 1] = segs->D[k];
      line->CX[k] = 0.0;
      line->CY[k] = 0.0;
      line->Dir[k] = 0;
    }
  }
  // Ends that differ by rounding alone are made identical. ZLevelLineArcAt compares end angles
  // exactly, and a full circle whose end fell slightly past its start would otherwise read as a
  // tiny arc.
  if (std::fabs(line->X[m] - line->X[0]) < 1e-8 && std::fabs(line->Y[m] - line->Y[0]) < 1e-8) {
    line->X[m] = line->X[0];
    line->Y[m] = line->Y[0];
  }
  return 0;
}

// The radius is measured from the stored centre, so r means something only when dir is not 0:
// SegmentsToLine gives straight elements the centre (0, 0).
int ZLevelLineAt(const ZLevelLine* line, int i, double* x0, double* y0, double* x1, double* y1, double* r, double* cx,
                 double* cy, int* dir) {
  if (i < 0 || i >= line->count) return 2;
  *x0 = line->X[i];
  *y0 = line->Y[i];
  *x1 = line->X[i + 1];
  *y1 = line->Y[i + 1];
  *cx = line->CX[i];
  *cy = line->CY[i];
  *r = std::hypot(*x0 - *cx, *y0 - *cy);
  *dir = line->Dir[i];
  return 0;
}

int ZLevelLineArcAt(const ZLevelLine* line, int i, double* r, double* ax, double* ay, double* p, double* q) {
  if (i < 0 || i >= line->count) return 2;
  const int dir = line->Dir[i];
  if (dir == 0) {
    *r = 0.0;
    *ax = line->X[i];
    *ay = line->Y[i];
    *p = line->X[i + 1];
    *q = line->Y[i + 1];
    return 0;
  }
  const double cx = line->CX[i], cy = line->CY[i];
  *r = std::hypot(line->X[i] - cx, line->Y[i] - cy);
  *ax = cx;
  *ay = cy;
  double a = std::atan2(line->Y[i] - cy, line->X[i] - cx);
  double b = std::atan2(line->Y[i + 1] - cy, line->X[i + 1] - cx);
  // atan2 jumps by a full turn at pi, so the end angle is shifted to lie on the side Dir asks for.
  // From 170 to -170 degrees with dir 1, the end becomes 190 and the sweep 20. Equal angles give a
  // full circle.
  if (dir == 1 && b <= a) b += kTwoPi;
  if (dir == -1 && b >= a) b -= kTwoPi;
  *p = a;
  *q = b;
  return 0;
}

namespace {

// The array's count is its capacity here; *m is the number of points in use.
int PushPoint(Point2Array* pts, int* m, double x, double y) {
  if (*m >= pts->count && Point2ArrayGrow(*pts, pts->count + 100)) return 1;
  pts->data[(*m)++] = Point2{x, y};
  return 0;
}

}  // namespace

int LineToPoints(const ZLevelLine* line, double tol, int* m, Point2Array* pts) {
  *m = 0;
  if (pts->count == 0 && Point2ArrayGrow(*pts, 100)) return 1;
  if (line->count < 1 || !line->X) return 0;
  if (PushPoint(pts, m, line->X[0], line->Y[0])) return 1;
  for (int i = 0; i < line->count; ++i) {
    double r = 0, cx = 0, cy = 0, p = 0, q = 0;
    ZLevelLineArcAt(line, i, &r, &cx, &cy, &p, &q);
    if (line->Dir[i] != 0 && r > 0.0 && tol > 0.0) {
      // A chord over angle w strays from its arc by about r * w * w / 8, so w may be up to sqrt(8
      // * tol / r). For r = 1 and tol = 0.02 that is 0.4; a quarter turn of 1.571 gives
      // floor(3.93) + 1 = 4 chords, hence 3 inner points.
      const int s = static_cast<int>(std::floor(std::fabs(q - p) / std::sqrt(8.0 * tol / r))) + 1;
      for (int k = 1; k < s; ++k) {
        const double a = p + k * (q - p) / s;
        if (PushPoint(pts, m, cx + r * std::cos(a), cy + r * std::sin(a))) return 1;
      }
    }
    // The end comes from the stored point, not from the angle, so neighbouring elements meet
    // without a rounding gap.
    if (PushPoint(pts, m, line->X[i + 1], line->Y[i + 1])) return 1;
  }
  return 0;
}

namespace {

// Returns 1 on success and 0 on failure, the reverse of the sizing functions above. The list takes
// the polyline when the prepend succeeds; otherwise it is deleted here.
template <class PointAt>
int PrependPoints(EntListNode** list, int m, PointAt pointAt) {
  Obj3D* poly = Obj3D_CreatePolyline(m);
  if (!poly) return 0;
  {
    // The lock covers the points, the count and the extent, so that they change together as far as
    // other holders of the lock can see.
    model::DisplayLock lock;
    CurveRecord* c = CurveOf(poly);
    for (int i = 0; i < m; ++i) c->points[i] = pointAt(i);
    c->count = m;
    Obj3D_UpdateExtent(poly);
  }
  if (EntList_Prepend(list, poly)) return 1;
  Obj3D_Delete(poly);
  zor_error_message(kErrNoMemory);
  return 0;
}

}  // namespace

int PrependPolyline(EntListNode** list, const Point2Array& pts, int m, double z) {
  return PrependPoints(list, m, [&](int i) { return Point3d{pts[i].u, pts[i].v, z}; });
}

int PrependPolyline(EntListNode** list, const PointArray& pts, int m) {
  return PrependPoints(list, m, [&](int i) { return Point3d{pts[i].x, pts[i].y, pts[i].z}; });
}

EntListNode* DrawZLevelLines(ZLevelLine* list, double tol, int* count) {
  return DrawLineList(list, tol, count, LineToPoints);
}

}  // namespace zor::mesh
