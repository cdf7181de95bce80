// The distance check at a junction of two offset pieces that do not cross:
// whatever part of either piece comes nearer to the source contour than the
// (slightly shrunken) offset distance is cut out of its kept spans.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "contour/crossings.h"
#include "contour/element_distance.h"
#include "offset_stages.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "box_runs.h"
#include "segment_bounds.h"
#include "geom_util.h"

using namespace cgeom;

namespace {


// Removes [lo, hi] from the buffer.
int SubtractStretch(double lo, double hi, SpanBuffer* b) {
  // The buffer holds start and end pairs in ascending order. Overlaps within the tolerance are
  // ignored, so touching spans are not nibbled at, and 1 is returned just when memory runs out.
  const double ta = T().tolAccuracy;
  if (hi - lo < ta) return 0;
  for (int i = 0; i + 1 < b->count;) {
    double u = b->positions[i], v = b->positions[i + 1];
    double u2 = u + ta, v2 = v - ta;
    if (v2 < lo || hi < u2) {
      i += 2;
      continue;
    }
    // The stretch covers this span, so the pair is closed up and i stays put, since the next pair
    // has moved into its place.
    if (lo < u2 && v2 < hi) {
      std::memmove(b->positions + i, b->positions + i + 2, sizeof(double) * (b->count - i - 2));
      b->count -= 2;
      continue;
    }
    // A stretch inside one span splits it: [0, 10] less [3, 5] becomes 0, 3, 5, 10. No other span
    // can be touched, hence the return.
    if (lo > u2 && v2 > hi) {
      // The split adds two positions, so the buffer grows first. The old array goes to std::free,
      // so positions must come from the C heap.
      if (b->count > b->capacity - 3) {
        int cap = std::max(2 * b->capacity, 8);
        auto* grown = static_cast<double*>(std::calloc(cap, sizeof(double)));
        if (!grown) return 1;
        std::memcpy(grown, b->positions, sizeof(double) * b->count);
        std::free(b->positions);
        b->positions = grown;
        b->capacity = cap;
      }
      std::memmove(b->positions + i + 3, b->positions + i + 1,
                   sizeof(double) * (b->count - i - 1));
      b->positions[i + 1] = lo;
      b->positions[i + 2] = hi;
      b->count += 2;
      return 0;
    }
    // The stretch takes the tail of this span and may run on into later ones, so the loop
    // continues.
    if (u2 <= lo || v2 <= hi) {
      if (u2 < lo || v2 < hi) b->positions[i + 1] = lo;
      i += 2;
      continue;
    }
    // Just the head of the span is cut, and later spans start beyond hi.
    b->positions[i] = hi;
    return 0;
  }
  return 0;
}

}  // namespace

// Turns the outcome of a disc test into cuts. A kind of 1 or 2 counts the crossings, -1 means the
// whole element is too near, and 0 removes nothing. With one crossing, flag says the near part is
// at the element's start; with two, it says the near parts are the outer ends instead of the
// middle.
int SubtractSpans(int kind, double x1, int flag, double x2, double elementStart,
                  double elementEnd, SpanBuffer* buffer) {
  switch (kind) {
    case 1:
      return flag ? SubtractStretch(elementStart, x1, buffer)
                  : SubtractStretch(x1, elementEnd, buffer);
    case 2:
      if (!flag) return SubtractStretch(x1, x2, buffer);
      if (SubtractStretch(elementStart, x1, buffer)) return 1;
      return SubtractStretch(x2, elementEnd, buffer);
    case -1: return SubtractStretch(elementStart, elementEnd, buffer);
    default: return 0;
  }
}

// Finds the part of a line element within r of a point by projecting the point onto the line and
// taking half the chord the disc cuts from it. Positions are returned as lengths along the whole
// piece, so the predecessor's cumLength is added. For a line of length 10 with the point 3 aside
// at t = 4 and r = 5, the disc covers 0 to 8, giving kind 1, x1 at 8 and flag 1.
void LineVertexDiscTest(double vx, double vy, double r, const BCntElement* p, int* kind,
                        double* x1, int* flag, double* x2) {
  const double ta = T().tolAccuracy, tn = T().tolNear;
  const BCntElement* A = p->prev;
  const double a0 = A->cumLength, b0 = p->cumLength, L = b0 - a0;
  *x1 = a0;
  *x2 = b0;
  *flag = 0;
  *kind = 0;
  // A line of no length has no direction to project on, so its point alone decides.
  if (L < ta) {
    *kind = Dist(p->x, p->y, vx, vy) < r ? -1 : 0;
    return;
  }
  double chord = Dist(A->x, A->y, p->x, p->y);
  if (chord <= 0) return;
  double ux = (p->x - A->x) / chord, uy = (p->y - A->y) / chord;
  double t = Dot(vx - A->x, vy - A->y, ux, uy);
  double s = Cross(ux, uy, vx - A->x, vy - A->y);
  if (std::fabs(s) > r - tn) return;
  double h = std::sqrt(std::fmax(0.0, r * r - s * s));
  double t1 = t - h, t2 = t + h;
  if (t1 > L - tn || t2 < tn) return;
  if (t1 < tn && t2 > L - tn) {
    *kind = -1;
    return;
  }
  if (t1 > ta) {
    *kind = 1;
    *x1 = a0 + t1;
  }
  if (t2 < L - ta) {
    ++*kind;
    if (*kind == 2) {
      *x2 = a0 + t2;
    } else {
      *x1 = a0 + t2;
      *flag = 1;
    }
  }
}

// Does the same for an arc by intersecting its circle with the disc's circle and measuring the
// crossings along the arc from its start. Lines and arcs of tiny radius go to the line test.
void ArcVertexDiscTest(double vx, double vy, double r, const BCntElement* p, int* kind,
                       double* x1, int* flag, double* x2) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  if (p->arcDir == 0 || p->radius < tf) {
    LineVertexDiscTest(vx, vy, r, p, kind, x1, flag, x2);
    return;
  }
  const BCntElement* A = p->prev;
  const double a0 = A->cumLength, b0 = p->cumLength, R = p->radius;
  *x1 = a0;
  *x2 = b0;
  *flag = 0;
  *kind = 0;
  const double D = Dist(p->cx, p->cy, vx, vy);
  if (D < ta) {
    *kind = R - ta < r ? -1 : 0;
    return;
  }
  if (D > r + R - ta) return;
  if (D < r - R + ta) {
    *kind = -1;
    return;
  }
  // Here m is the distance from the vertex to the common chord and h half that chord: r = 5, R = 5
  // and D = 6 give m = 3 and h = 4. For a disc wholly inside the circle h is clamped to 0, both
  // crossings coincide and nothing is cut.
  double m = (D * D + r * r - R * R) / (2 * D);
  double h = std::sqrt(std::fmax(0.0, r * r - m * m));
  double ex = (p->cx - vx) / D, ey = (p->cy - vy) / D;
  double mx = vx + m * ex, my = vy + m * ey;
  double X1x = mx - h * ey, X1y = my + h * ex, X2x = mx + h * ey, X2y = my - h * ex;
  double t1 = CircleArcLength(A->x, A->y, X1x, X1y, p->cx, p->cy, R, p->arcDir);
  double t2 = CircleArcLength(A->x, A->y, X2x, X2y, p->cx, p->cy, R, p->arcDir);
  if (t1 > t2) std::swap(t1, t2);
  const double La = b0 - a0;
  auto inside = [&](double x, double y) { return Dist(x, y, vx, vy) < r; };
  // Both crossings lie beyond the arc's end, so the arc is wholly in or wholly out and one end
  // settles it.
  if (t1 > La) {
    *kind = inside(A->x, A->y) ? -1 : 0;
    return;
  }
  if (t2 > La) {
    *kind = 1;
    *x1 = a0 + t1;
    // The end farther from the crossing is tested, because close to the crossing rounding could
    // decide the answer.
    if (t1 <= La / 2) *flag = inside(p->x, p->y) ? 0 : 1;
    else *flag = inside(A->x, A->y) ? 1 : 0;
    return;
  }
  *kind = 2;
  *x1 = a0 + t1;
  *x2 = a0 + t2;
  // The longer part gives the firmest test point: the middle of the stretch between the crossings
  // if that exceeds half the arc, otherwise the end with the longer outer part.
  if (t2 - t1 > La / 2) {
    double hx, hy;
    PointAlongArc(A->x, A->y, p, 0.5 * (t1 + t2), &hx, &hy);
    *flag = inside(hx, hy) ? 0 : 1;
  } else {
    bool useB = t1 < La - t2;
    *flag = useB ? (inside(p->x, p->y) ? 1 : 0) : (inside(A->x, A->y) ? 1 : 0);
  }
}

namespace {

// Merges the spans left by the distance check into the kept spans of X. The result is 0 when
// nothing changed, 1 when the spans were replaced and 2 when none are left; the return value
// reports just memory failure.
int ApplySpanBuffer(BCnt* X, int side, SpanBuffer* b, int* result) {
  const double ta = T().tolAccuracy;
  KeptSpans* K = SpansOf(X);
  const double L = X->last ? X->last->cumLength : 0;
  if (!K) {
    *result = 2;
    return 0;
  }
  if (b->count < 2) {
    FreeSpansOf(X);
    *result = 2;
    return 0;
  }
  // The buffer began as the whole piece, so the gaps already in the kept spans are cut from it
  // too. This first cut starts at 0 and cannot split a span, so it needs no memory and its status
  // can be ignored.
  if (K->positions[0] > ta) SubtractStretch(0, K->positions[0], b);
  for (int i = 1; i < K->count && b->count >= 2; i += 2) {
    double gapEnd = i + 1 < K->count ? K->positions[i + 1] : L;
    if (gapEnd - K->positions[i] > ta)
      if (SubtractStretch(K->positions[i], gapEnd, b)) return 1;
  }
  if (b->count < 2) {
    FreeSpansOf(X);
    *result = 2;
    return 0;
  }
  bool same = true;
  for (int i = 0; i + 1 < K->count && same; i += 2) {
    bool hit = false;
    for (int j = 0; j + 1 < b->count && !hit; j += 2)
      hit = std::fabs(b->positions[j] - K->positions[i]) < ta &&
            std::fabs(b->positions[j + 1] - K->positions[i + 1]) < ta;
    // The buffer now lies within the old spans, so finding each old span in it is enough to show
    // that nothing was lost.
    same = hit;
  }
  if (same) {
    *result = 0;
    return 0;
  }
  // A stretch the check cut down below three accuracies (the gap the span
  // assembly bridges by a line) is no part of the result: left standing,
  // such slivers of a corner whose offset inverts at exactly its radius
  // cross each other by the thousand.
  const double sliver = 3 * gOffsetII.accuracy;
  for (int j = 0; j + 1 < b->count;) {
    bool kept = false;
    for (int i = 0; i + 1 < K->count && !kept; i += 2)
      kept = std::fabs(b->positions[j] - K->positions[i]) < ta &&
             std::fabs(b->positions[j + 1] - K->positions[i + 1]) < ta;
    // A short span that was already kept unchanged stays; just those the check has shortened are
    // dropped.
    if (!kept && b->positions[j + 1] - b->positions[j] < sliver) {
      std::memmove(b->positions + j, b->positions + j + 2, sizeof(double) * (b->count - j - 2));
      b->count -= 2;
    } else {
      j += 2;
    }
  }
  if (b->count < 2) {
    FreeSpansOf(X);
    *result = 2;
    return 0;
  }
  const double small = 0.1 * gOffsetII.layerDistance;
  // At a direct junction, a remnant touching the joined end and shorter than a tenth of the offset
  // distance is dropped, for example below 0.2 at a distance of 2. Side 1 is the start of the
  // piece, side 2 its end.
  if (side == 1 && b->positions[0] < ta && b->positions[1] < small) {
    std::memmove(b->positions, b->positions + 2, sizeof(double) * (b->count - 2));
    b->count -= 2;
  } else if (side == 2 && b->count >= 2 && std::fabs(b->positions[b->count - 1] - L) < ta &&
             b->positions[b->count - 1] - b->positions[b->count - 2] < small) {
    b->count -= 2;
  }
  // The old list is freed before the new one is built, so a failed insert leaves X without spans
  // and returns 1.
  FreeSpansOf(X);
  K = nullptr;
  if (b->count < 2) {
    *result = 2;
    return 0;
  }
  for (int i = 0; i < b->count; ++i)
    if (SpanListInsert(&K, i, b->positions[i])) {
      SpanListFree(&K);
      return 1;
    }
  SetSpans(X, K);
  *result = 1;
  return 0;
}

// A box around every point of the element p (from its predecessor's point).
RunBox ElementBox(const BCntElement* p) { return StretchBox(p->prev->x, p->prev->y, p, p->x, p->y); }

// The elements of a piece in order, with their boxes.
void GatherElements(const BCnt* X, BoxRuns<const BCntElement*>* elements) {
  elements->Clear();
  // The first element just holds the starting point and has no predecessor to form a box with, so
  // the walk begins at the second.
  for (const BCntElement* p = X->first->next; p; p = p->next) elements->Add(p, ElementBox(p));
  elements->Close();
}

// How far from a source vertex and its element the disc and band tests can
// reach: the offset distance with a margin for every tolerance the tests
// allow; negative where no bound holds (bands of varying distance reach
// along their lines beyond their ends).
double SourceReach() {
  if (gOffsetII.distanceMode) return -1;
  const double h = std::fabs(gOffsetII.layerDistance);
  // Too small a bound would skip elements the tests would cut, while too large a one just costs
  // time.
  return h * (1 + 1e-6) + 1e-6 + 10 * T().tolAccuracy;
}

// Falls back to the first element when no element is found at the position, so callers can use the
// result without a null check.
const BCntElement* ElementAt(const BCnt* S, double pos) {
  double x, y;
  BCntElement* e = nullptr;
  PointAtLength(S->first, pos, &x, &y, &e);
  return e ? e : S->first;
}

}  // namespace

// Checks N first, then P, against a range of source elements, cutting each piece's buffer and then
// merging it into the kept spans. The caller's buffer must already have room for two positions, as
// they are written without growing it.
int CheckJunctionDistance(BCnt* list, BCnt* P, BCnt* N, SpanBuffer* buffer, int* resultP,
                          int* resultN) {
  *resultP = *resultN = 0;
  if (!P || !N || P == N) return 0;
  const double ta = T().tolAccuracy, tf = T().tolFar;
  BCnt* S = static_cast<BCnt*>(P->owner);
  if (!S || !S->first || !S->first->next) return 0;
  const BCntElement* sLast = S->last ? S->last : LastElement(S->first);
  // The list is treated as closed, so its last piece also adjoins its head.
  bool adjacent = P->next == N || (N == list && !P->next);
  BoxRuns<const BCntElement*> elements;
  bool nBeforeP = true;
  for (BCnt* q = P; q; q = q->next)
    if (q == N) nBeforeP = false;
  for (int which = 0; which < 2; ++which) {
    BCnt* X = which == 0 ? N : P;
    int* result = which == 0 ? resultN : resultP;
    if (!SpansOf(X)) {
      *result = 2;
      continue;
    }
    int side = adjacent ? (which == 0 ? 1 : 2) : 0;
    // When P already leads to N as its next partner, P is not checked and its result stays 0.
    if (which == 1 && SpansOf(P)->nextPartner == N) continue;
    const BCntElement* A;
    const BCntElement* B;
    bool reversed;
    if (which == 0) {
      double pa = P->first->paramOut;
      A = ElementAt(S, pa);
      // When the element does not end at pa, the scan starts from the vertex where that element
      // begins.
      if (std::fabs(A->cumLength - pa) > tf && A->prev) A = A->prev;
      if (BCnt* Q = SpansOf(N)->previousPartner) {
        B = ElementAt(S, Q->first->paramIn);
        reversed = B->cumLength - ta <= A->cumLength;
      } else {
        B = ElementAt(S, N->first->paramIn);
        reversed = nBeforeP;
      }
    } else {
      B = ElementAt(S, LastElement(N->first)->paramIn);
      if (BCnt* Q = SpansOf(P)->nextPartner) {
        A = ElementAt(S, Q->first->paramOut);
        reversed = B->cumLength - ta <= A->cumLength;
      } else {
        A = ElementAt(S, LastElement(P->first)->paramIn);
        reversed = nBeforeP;
      }
    }
    const double L = X->last ? X->last->cumLength : 0;
    buffer->count = 2;
    buffer->positions[0] = 0;
    buffer->positions[1] = L;
    // The distance is shrunk by 1.7 tolerances so that points lying just at the offset distance
    // are not cut by rounding.
    double d = gOffsetII.layerDistance - 1.7 * ta;
    // The runs of source elements to scan.
    const BCntElement* runs[2][2] = {{A, B}, {nullptr, nullptr}};
    int nruns = 1;
    // With B at or before A, the two runs together take in the whole source. Elements scanned
    // twice do no harm, as cutting a stretch already removed changes nothing.
    if (reversed) {
      runs[0][0] = S->first;
      runs[0][1] = A;
      runs[1][0] = B;
      runs[1][1] = sLast;
      nruns = 2;
    }
    bool empty = false;
    int status = 0;
    GatherElements(X, &elements);
    const double reach = SourceReach();
    auto apart = [reach](const RunBox& u, const RunBox& v) {
      return reach >= 0 && RunBoxesApart(u, v, reach);
    };
    BCntElement vertex{};  // a source vertex as a line of no length
    for (int r = 0; r < nruns && !empty; ++r) {
      for (const BCntElement* e = runs[r][0]; e && !empty; e = e->next) {
        if (gOffsetII.distanceMode) d = e->param - 1.7 * ta;
        // The first element of a run counts just by its end vertex, since its body lies before the
        // range.
        const bool band = e != runs[r][0];
        RunBox reachOf{e->x, e->y, e->x, e->y};
        if (band && e->prev) reachOf.Widen(ElementBox(e));
        // The source element (or, without its band, its vertex) as a chord.
        const bool withElement = band && e->prev;
        if (!withElement) {
          vertex.x = e->x;
          vertex.y = e->y;
        }
        const BCntElement* se = withElement ? e : &vertex;
        const double sx = withElement ? e->prev->x : e->x, sy = withElement ? e->prev->y : e->y;
        segment_bounds::Chord sourceChord;
        const bool chorded = reach >= 0 && segment_bounds::ChordOf(sx, sy, se, &sourceChord);
        // The callback returns true to go on to the next piece element and false to stop the
        // search, either on failure or once nothing of the piece is left.
        elements.ForNear(reachOf, apart, [&](const BCntElement* p) {
          // A piece element beyond the tests' reach of the source element
          // and its vertex loses nothing to them.
          if (reach >= 0) {
            segment_bounds::Chord pc;
            if (chorded && segment_bounds::ChordOf(p->prev->x, p->prev->y, p, &pc) &&
                segment_bounds::ChordsApart(sourceChord, pc, reach))
              return true;
            if (segment_bounds::ArcPairApart(sx, sy, se, p->prev->x, p->prev->y, p, reach))
              return true;
          }
          int kind, flag;
          double x1, x2;
          if (p->arcDir) ArcVertexDiscTest(e->x, e->y, d, p, &kind, &x1, &flag, &x2);
          else LineVertexDiscTest(e->x, e->y, d, p, &kind, &x1, &flag, &x2);
          if ((status = SubtractSpans(kind, x1, flag, x2, p->prev->cumLength, p->cumLength,
                                      buffer)))
            return false;
          if (band)
            if ((status = ElementBandTest(e, p, buffer))) return false;
          if (buffer->count == 0) {
            empty = true;
            return false;
          }
          return true;
        });
        // Leaving here skips the merge, so a failure keeps the spans of X as they were.
        if (status) return status;
        if (e == runs[r][1]) break;
      }
    }
    if (int st = ApplySpanBuffer(X, side, buffer, result)) return st;
  }
  return 0;
}
