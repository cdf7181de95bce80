// The contour link matrix over the builder's list.
#include "lib2d/machining/link_matrix.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/messages.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Keeps an n by n matrix that tells which contours of the builder's list belong together for
// machining. BuildNestingMatrix fills it from position and orientation, further passes clear
// pairs, and ContoursLinked and LabelNestingGroups read the result. A link needs a nonzero entry
// in both directions, which is why unlink clears both. Rows follow list positions while several
// passes index by contour id, so the ids must equal the positions.
int8_t& M(int8_t* m, int n, int i, int j) { return m[i * n + j]; }
int8_t V(const int8_t* m, int n, int i, int j) { return m[i * n + j]; }

std::vector<const BCnt*> contours_of(const BCnt* list) {
  std::vector<const BCnt*> v;
  for (; list; list = list->next) v.push_back(list);
  return v;
}

void unlink(int8_t* m, int n, int a, int b) { M(m, n, a, b) = M(m, n, b, a) = 0; }

}  // namespace

// Entry (i, j) is 1 when j lies on the side of i that its orientation encloses: inside for 1,
// outside for -1. An outer contour and an island in it give 1 and 1, two separate outer contours
// -1 and -1, and an outer contour inside another 1 and -1. Null comes back for no contour, for a
// single one and without memory; the count tells these apart.
int8_t* BuildNestingMatrix(int* count, int* elements, BCnt** outer) {
  BCnt* list = bcnt_builder().head;
  *count = *elements = 0;
  if (outer) *outer = nullptr;
  if (!list) return nullptr;
  int n = 0, total = 0;
  for (const BCnt* c = list; c; c = c->next, ++n) total += CountBCntElements(c->first);
  *count = n;
  *elements = total;
  if (n == 1) return nullptr;
  // The zeros matter: the diagonal and pairs with an open or empty contour are skipped below and
  // keep them.
  auto* m = static_cast<int8_t*>(std::calloc(static_cast<size_t>(n) * n, 1));
  if (!m) return nullptr;
  int cell = 0;
  for (BCnt* i = list; i; i = i->next) {
    const int o = BCntOrientation(i);
    int outside = 0;
    for (BCnt* j = list; j; j = j->next, ++cell) {
      if (j == i || !i->first || !j->first || !i->closed || !j->closed) continue;
      const int r = LocateBCntInBCnt(j, i);
      // The contour is emptied but stays in the list, so positions, ids and the matrix size don't
      // shift.
      if (r == 0) {
        error_message2d(315);
        FreeBCntElementChain(j->first);
        j->first = j->last = nullptr;
      } else if (r < 0) {
        m[cell] = static_cast<int8_t>(-o);
        ++outside;
      } else {
        m[cell] = static_cast<int8_t>(o);
      }
    }
    // Orientation 1 with no compared contour outside it marks the enclosing one.
    if (outside == 0 && o == 1 && outer) *outer = i;
  }
  return m;
}

void FreeLinkMatrix(int8_t** matrix) {
  std::free(*matrix);
  *matrix = nullptr;
}

// The values are in list order, so index k fits row k of the matrix. The array is null for an
// empty list or without memory and is released by FreeOrientationArray.
int* BuilderBCntOrientations() {
  auto v = contours_of(bcnt_builder().head);
  if (v.empty()) return nullptr;
  auto* o = static_cast<int*>(std::calloc(v.size(), sizeof(int)));
  if (!o) return nullptr;
  for (size_t k = 0; k < v.size(); ++k) o[k] = BCntOrientation(v[k]);
  return o;
}

void FreeOrientationArray(int** orientations) {
  std::free(*orientations);
  *orientations = nullptr;
}

void GroupNestingRegions(int8_t* m, int n, const int* O) {
  if (n <= 1 || !m || !O) return;
  std::vector<int> c(n), r(n, 0);
  // c becomes the number of outer contours around a contour, an outer one counting itself. Take
  // outer A with island B, and inside B an outer C with island D: A and B get 1, C and D get 2.
  for (int k = 0; k < n; ++k) c[k] = O[k] == 1 ? 1 : 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const int a = V(m, n, i, j), b = V(m, n, j, i);
      if (a == 1 && b == 1) {
        if (O[j] == 1) ++c[i];
        if (O[i] == 1) ++c[j];
      } else if (a == 1 && b == -1 && O[i] == 1 && O[j] == 1) {
        ++c[j];
      } else if (a == -1 && b == 1 && O[i] == 1 && O[j] == 1) {
        ++c[i];
      }
    }
  // An island and the outer contour at its own depth both take the outer one's index as their
  // region.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (V(m, n, i, j) == 1 && V(m, n, j, i) == 1 && c[i] == c[j]) {
        if (O[i] == 1) r[i] = r[j] = i;
        if (O[j] == 1) r[i] = r[j] = j;
      }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      // In the example above A and D were linked but differ in depth, 1 against 2, and are parted.
      // Islands of two separate outer contours have equal depth but different regions and are
      // parted too.
      if (V(m, n, i, j) == 1 && V(m, n, j, i) == 1 && (c[i] != c[j] || r[i] != r[j])) unlink(m, n, i, j);
      if (V(m, n, i, j) == -1 || V(m, n, j, i) == -1) unlink(m, n, i, j);
    }
}

void UnlinkDistantContours(const BCnt* list, int8_t* m, int n, double d) {
  if (n <= 1 || !m || !list) return;
  for (const BCnt* a = list; a; a = a->next)
    for (const BCnt* b = list; b; b = b->next) {
      if (a == b || a->id >= n || b->id >= n) continue;
      if (V(m, n, a->id, b->id) != 1 || V(m, n, b->id, a->id) != 1) continue;
      // Compares extents: with d = 10, a contour ending at x = 50 and one starting at 61 are
      // parted. Contours apart diagonally by more than d can stay linked, since each axis is
      // tested by itself.
      if (b->xmax + d < a->xmin || a->xmax + d < b->xmin || b->ymax + d < a->ymin ||
          a->ymax + d < b->ymin)
        unlink(m, n, a->id, b->id);
    }
}

namespace {

// A band between two islands across a gap along one axis: `lo` and `hi`
// bound it across, `gap` its width; `u` reads a contour's extents along the
// gap, `w` across it.
struct GapBand {
  bool exists = false;
  double from = 0, to = 0, width = 0, lo = 0, hi = 0;
  bool lowCovered = false, highCovered = false;
};

// Extents 0 to 10 and 16 to 30 give a gap from 10 to 16 of width 6. Overlapping extents leave
// exists false, and that axis is then ignored.
GapBand band_of(double aMin, double aMax, double bMin, double bMax, double acrossMin,
                double acrossMax) {
  GapBand g;
  if (aMax < bMin) g = GapBand{true, aMax, bMin, bMin - aMax};
  else if (bMax < aMin) g = GapBand{true, bMax, aMin, aMin - bMax};
  g.lo = acrossMin;
  g.hi = acrossMax;
  return g;
}

// Narrows the band by a third contour lying in the gap; true when the band
// is closed.
bool third_closes(GapBand& g, double cMin, double cMax) {
  // The band shrinks as contours are met, so a later one has to span just what is left. With a
  // band of 0 to 40, a contour from -5 to 20 raises lo to 20, and one from 15 to 50 then closes
  // it.
  if (cMax > g.hi && cMin < g.lo) return true;
  if (g.lo <= cMax && cMax <= g.hi && cMin <= g.hi && cMin < g.lo) {
    g.lo = cMax + (g.lowCovered ? g.width : 0);
    g.lowCovered = true;
  }
  if (g.lo <= cMin && cMin <= g.hi && cMax > g.hi) {
    g.hi = cMin - (g.highCovered ? g.width : 0);
    g.highCovered = true;
  }
  return g.lowCovered && g.highCovered && g.hi - g.lo < -(g.width + 0.01);
}

bool islands_apart(const BCnt* list, const BCnt* A, const BCnt* B, double R) {
  GapBand gx = band_of(A->xmin, A->xmax, B->xmin, B->xmax, 0, 0);
  GapBand gy = band_of(A->ymin, A->ymax, B->ymin, B->ymax, 0, 0);
  double sx = 0, sy = 0;
  for (auto [g, s] : {std::pair<GapBand*, double*>{&gx, &sx}, {&gy, &sy}}) {
    if (!g->exists) continue;
    // A gap wider than 2R lets a circle of radius R through, so the islands are apart at once. In
    // a narrower gap the circle dips in by R - sqrt(R*R - w*w/4): for R = 5 and width 6 that is 1.
    if (R < g->width / 2) return true;
    *s = std::fmax(0.0, R - std::sqrt(R * R - g->width * g->width / 4));
  }
  // The band spans both islands across the gap, less the depth the circle reaches at each end.
  gx.lo = std::fmin(A->ymin, B->ymin) + sx;
  gx.hi = std::fmax(A->ymax, B->ymax) - sx;
  gy.lo = std::fmin(A->xmin, B->xmin) + sy;
  gy.hi = std::fmax(A->xmax, B->xmax) - sy;
  for (const BCnt* C = list; C; C = C->next) {
    if (C == A || C == B) continue;
    // Contours count just when they lie wholly within the gap.
    if (gx.exists && C->xmin > gx.from && C->xmax < gx.to && third_closes(gx, C->ymin, C->ymax))
      return true;
    if (gy.exists && C->ymin > gy.from && C->ymax < gy.to && third_closes(gy, C->xmin, C->xmax))
      return true;
  }
  return false;
}

}  // namespace

void UnlinkPassableIslands(const BCnt* list, int8_t* m, const int* O, int n, double R) {
  if (n <= 1 || !m || !O) return;
  for (const BCnt* A = list; A; A = A->next)
    for (const BCnt* B = list; B && B->id <= 200; B = B->next) {
      if (A == B || A->id >= n || B->id >= n) continue;
      // Just pairs of islands, orientation -1, are examined; links to outer contours stay.
      if (O[A->id] != -1 || O[B->id] != -1) continue;
      if (V(m, n, A->id, B->id) != 1 || V(m, n, B->id, A->id) != 1) continue;
      if (islands_apart(list, A, B, R)) unlink(m, n, A->id, B->id);
    }
}

// Without a matrix a contour is linked to itself alone. With one, the zero diagonal means it is
// not linked to itself. Entries of -1 count as links here, so GroupNestingRegions has to clear
// them first.
int ContoursLinked(const BCnt* a, const BCnt* b, const int8_t* m, int n) {
  if (!m) return a == b ? 1 : 0;
  if (n <= 1) return 1;
  if (!a || !b || a->id < 0 || b->id < 0 || a->id >= n || b->id >= n) return 0;
  return V(m, n, a->id, b->id) != 0 && V(m, n, b->id, a->id) != 0 ? 1 : 0;
}

// Parts two contours when a third, facing both, has one on its enclosed side and the other on its
// opposite side. With A around island B and D deeper inside B, row B holds 1 for A and -1 for D,
// so A and D are parted. It has to run before GroupNestingRegions, which removes the -1 entries it
// looks for.
void PruneNestingByThirdContour(int8_t* m, int n) {
  if (!m) return;
  for (int i = 0; i < n; ++i)
    for (int k = i + 1; k < n; ++k) {
      if (V(m, n, i, k) != 1 || V(m, n, k, i) != 1) continue;
      for (int l = 0; l < n; ++l)
        if (l != i && l != k && V(m, n, i, l) == 1 && V(m, n, k, l) == 1 &&
            V(m, n, l, k) * V(m, n, l, i) == -1) {
          unlink(m, n, i, k);
          break;
        }
    }
}

// Labels start at 1. A group takes in the contours linked directly to its first member, not those
// reached through another. For n = 1 the matrix is not read and may be null.
void LabelNestingGroups(int n, const int8_t* m, uint8_t* labels) {
  for (int i = 0; i < n; ++i) labels[i] = 0;
  int g = 0;
  for (int i = 0; i < n; ++i) {
    if (labels[i]) continue;
    labels[i] = static_cast<uint8_t>(++g);
    for (int j = i + 1; j < n; ++j)
      if (V(m, n, i, j) && V(m, n, j, i)) labels[j] = static_cast<uint8_t>(g);
  }
}

}  // namespace zor2d
