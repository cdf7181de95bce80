// The cell of the current site as the lower envelope of its bisector
// pieces: ordered, non-overlapping pieces over the site domain; every new
// piece wins where it is lower, split at the crossings.
#include <cmath>
#include <utility>
#include <cstdlib>

#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/settings2d.h"
#include "platform/fault_injection.h"

namespace zor2d {

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr double kSliver = 1.1920929e-6;
constexpr double kFar = 1000000.0;
constexpr double kTwoPi = 6.283185307179586;

CellSite& S() { return cell_state(); }

// Polar form rho (k + e cos(theta - phi)) = p.
struct Polar {
  double p, k, e, phi;
};
Polar PolarOf(const CellPiece* a) {
  if (a->kind == kCellPolarLine) return {a->c3, 0.0, 1.0, a->c1};
  if (a->kind == kCellPolarConic) return {a->c3, 1.0, a->c2, a->c1};
  return {a->c3, 1.0, 0.0, 0.0};
}

// Quadratic coefficients of a kind 1 or 2 piece.
void QuadOf(const CellPiece* a, double* qa, double* qb, double* qc) {
  if (a->kind == kCellQuadratic) {
    *qa = a->c1, *qb = a->c2, *qc = a->c3;
  } else {
    *qa = 0, *qb = a->c1, *qc = a->v0 - a->c1 * a->t0;
  }
}

double NormAngle(double t) {
  if (t < -kEps) t += kTwoPi;
  if (t >= kTwoPi) t -= kTwoPi;
  return t;
}

// Roots of circle (value pc) against a polar line or conic.
int CircleCross(double pc, const Polar& b, double r[2]) {
  if (std::fabs(b.e) < kEps || std::fabs(pc) < kEps) return 0;
  const double x = (b.p / pc - b.k) / b.e;
  if (std::fabs(x) > 1) return 0;
  const double a = std::acos(x);
  double r0 = b.phi + a, r1 = b.phi - a;
  if (r0 > kTwoPi) r0 -= kTwoPi;
  if (r1 < -kEps) r1 += kTwoPi;
  r[0] = r0, r[1] = r1;
  return 2;
}

int PolarCross(const Polar& A, const Polar& B, double r[2]) {
  const double al = B.p * A.e * std::cos(A.phi) - A.p * B.e * std::cos(B.phi);
  const double be = B.p * A.e * std::sin(A.phi) - A.p * B.e * std::sin(B.phi);
  const double ga = B.p * A.k - A.p * B.k;
  if (std::fabs(be) > (std::fabs(al) + 1) * kEps) {
    const double m = -al / be, n = -ga / be;
    const double qa = 1 + m * m, qb = 2 * m * n, qc = n * n - 1;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < kEps || (qb > 10000 && disc < qb * qb * kEps)) return 0;
    const double sq = std::sqrt(disc);
    for (int i = 0; i < 2; ++i) {
      const double c = (-qb + (i ? -sq : sq)) / (2 * qa);
      r[i] = NormAngle(std::atan2(m * c + n, c));
    }
    return 2;
  }
  if (std::fabs(al) < kEps || std::fabs(ga / al) > 1) return 0;
  r[0] = std::acos(-ga / al);
  r[1] = kTwoPi - r[0];
  return 2;
}

bool Inside(const CellPiece* p, double t) { return t > p->t0 + kEps && t < p->t1 - kEps; }

// A new piece record, or null (noted in the cell state: a cell that lacks a
// piece is too large, and the cutter would gouge).
CellPiece* NewPiece() {
  auto* n = plat::fault::fails(plat::fault::Point::allocation)
                ? nullptr
                : static_cast<CellPiece*>(std::malloc(sizeof(CellPiece)));
  if (!n) S().allocFailed = 1;
  return n;
}

}  // namespace

double CellPieceValue(const CellPiece* p, double t) {
  switch (p->kind) {
    case kCellLinear:
      return (t - p->t0) * p->c1 + p->v0;
    case kCellQuadratic:
      return (p->c1 * t + p->c2) * t + p->c3;
    case kCellPolarLine: {
      const double c = std::cos(t - p->c1);
      return c < kEps ? kFar : p->c3 / c;
    }
    case kCellPolarConic: {
      const double d = 1 + p->c2 * std::cos(t - p->c1);
      return std::fabs(d) < kEps ? kFar : p->c3 / d;
    }
    case kCellCircle:
      return p->c3;
    default:
      return 0.0;
  }
}

CellPiece CutCellPiece(const CellPiece& p, double t0, double t1) {
  CellPiece c = p;
  c.v0 = CellPieceValue(&p, t0);
  c.v1 = CellPieceValue(&p, t1);
  c.t0 = t0, c.t1 = t1;
  c.next = c.prev = nullptr;
  return c;
}

int CrossCellPieces(const CellPiece* a, const CellPiece* b, double t[2], double v[2]) {
  double r[2];
  int n = 0;
  if (a->kind == kCellLinear && b->kind == kCellLinear) {
    if (std::fabs(a->c1 - b->c1) < kEps) return 0;
    r[0] = (b->v0 - a->v0 + a->c1 * a->t0 - b->c1 * b->t0) / (a->c1 - b->c1);
    n = 1;
  } else if (a->kind <= kCellQuadratic && b->kind <= kCellQuadratic && a->kind >= 1 && b->kind >= 1) {
    double aa, ab, ac, ba, bb, bc;
    QuadOf(a, &aa, &ab, &ac);
    QuadOf(b, &ba, &bb, &bc);
    const double qa = aa - ba, qb = ab - bb, qc = ac - bc;
    if (std::fabs(qa) <= kEps) {
      if (std::fabs(qb) < kEps) return 0;
      r[0] = -qc / qb;
      n = 1;
    } else {
      const double h = qb / 2, disc = h * h - qa * qc;
      if (disc < kEps) return 0;
      r[0] = (std::sqrt(disc) - h) / qa;
      r[1] = (-h - std::sqrt(disc)) / qa;
      n = 2;
    }
  } else if (a->kind >= kCellPolarLine && b->kind >= kCellPolarLine && a->kind <= kCellCircle &&
             b->kind <= kCellCircle) {
    if (a->kind == kCellCircle && b->kind == kCellCircle) return 0;
    if (a->kind == kCellCircle)
      n = CircleCross(a->c3, PolarOf(b), r);
    else if (b->kind == kCellCircle)
      n = CircleCross(b->c3, PolarOf(a), r);
    else
      n = PolarCross(PolarOf(a), PolarOf(b), r);
  }
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (Inside(a, r[i]) && Inside(b, r[i])) {
      t[k] = r[i];
      v[k] = CellPieceValue(a, r[i]);
      ++k;
    }
  return k;
}

CellPiece* AddCellPiece(const CellPiece* p) {
  CellSite& s = S();
  ++s.cellVersion;
  if (!(p->t1 - p->t0 >= kEps)) return nullptr;
  CellPiece* n = NewPiece();
  if (!n) return nullptr;
  *n = *p;
  n->site = s.siteId;
  CellPiece* after = nullptr;  // the last piece that starts before n
  for (CellPiece* m = s.head; m && m->t0 < n->t0; m = m->next) after = m;
  n->prev = after;
  n->next = after ? after->next : s.head;
  if (n->next)
    n->next->prev = n;
  else
    s.tail = n;
  if (after)
    after->next = n;
  else
    s.head = n;
  return n;
}

CellPiece* AppendCellPiece(const CellPiece* p) {
  CellSite& s = S();
  ++s.cellVersion;
  if (s.tail && p->t0 < s.tail->t1 - kEps) return nullptr;
  CellPiece* n = NewPiece();
  if (!n) return nullptr;
  *n = *p;
  n->next = nullptr;
  n->prev = s.tail;
  if (s.tail)
    s.tail->next = n;
  else
    s.head = n;
  s.tail = n;
  return n;
}

void RemoveCellPiece(CellPiece* n) {
  CellSite& s = S();
  ++s.cellVersion;
  if (n->prev)
    n->prev->next = n->next;
  else
    s.head = n->next;
  if (n->next)
    n->next->prev = n->prev;
  else
    s.tail = n->prev;
  std::free(n);
}

void TagCellPiece(CellPiece* n) {
  CellSite& s = S();
  n->obstacle = s.obstacleId;
  const MillCore& m = mill_core();
  if (s.kind != 1 || !(s.span > m.mitreLimit)) return;
  const double mid = CellPieceValue(n, (n->t0 + n->t1) / 2);
  if (n->v0 >= m.radius - kEps && n->v1 >= m.radius - kEps && mid >= m.radius - kEps)
    n->obstacle = s.siteId;
  else if (n->v0 > m.radius || n->v1 > m.radius)
    SplitCellPieceAtRadius(n, m.radius);
}

namespace {

void AddTagged(const CellPiece& p) {
  if (CellPiece* n = AddCellPiece(&p)) TagCellPiece(n);
}

void AddKeeping(const CellPiece& p, int obstacle) {
  if (CellPiece* n = AddCellPiece(&p)) n->obstacle = obstacle;
}

void FillCellGap(double a, double b, const CellPiece* p) {
  if (a + kEps >= p->t1 || b + kEps <= p->t0) return;
  AddTagged(CutCellPiece(*p, std::fmax(a, p->t0), std::fmin(b, p->t1)));
}

// n's value minus P's at t.
double Diff(const CellPiece* n, const CellPiece* p, double t) { return CellPieceValue(n, t) - CellPieceValue(p, t); }

// P replaces the whole of n over [a, b] (no crossing, P lower).
void ReplacePiece(CellPiece* n, const CellPiece& P, double a, double b) {
  const CellPiece old = *n;
  CellPiece* prev = n->prev;
  CellPiece* next = n->next;
  *n = P;
  n->prev = prev, n->next = next;
  n->site = S().siteId;
  TagCellPiece(n);
  if (a - old.t0 > kEps) AddKeeping(CutCellPiece(old, old.t0, a), old.obstacle);
  if (old.t1 - b > kEps) AddKeeping(CutCellPiece(old, b, old.t1), old.obstacle);
}

// n and P cross at x[0..k-1] inside [a, b]; `pLowerAtA` tells which is
// lower from a on.
void SplitAtCrossings(CellPiece* n, const CellPiece& P, double a, double b, int k, const double x[2],
                      bool pLowerAtA) {
  const CellPiece old = *n;
  if (a - old.t0 <= kEps) {
    RemoveCellPiece(n);
  } else {
    *n = CutCellPiece(old, old.t0, a);
    n->prev = old.prev, n->next = old.next, n->site = old.site, n->obstacle = old.obstacle;
  }
  double ends[4] = {a, x[0], b, b};
  bool pTakes[3] = {pLowerAtA, !pLowerAtA, pLowerAtA};
  int parts = 2;
  if (k == 2) {
    ends[2] = x[1], ends[3] = b;
    parts = 3;
  } else {
    pTakes[1] = Diff(&old, &P, b) > 0;
  }
  for (int i = 0; i < parts; ++i) {
    if (ends[i + 1] - ends[i] < kEps) continue;
    if (pTakes[i])
      AddTagged(CutCellPiece(P, ends[i], ends[i + 1]));
    else
      AddKeeping(CutCellPiece(old, ends[i], ends[i + 1]), old.obstacle);
  }
  if (old.t1 - b > kEps) AddKeeping(CutCellPiece(old, b, old.t1), old.obstacle);
}

// n and P cross once inside [a, b], where the crossing solver found none;
// `pLowerAtA` tells which is lower from a on. The crossing is found by
// halving; one within the end tolerance leaves the stretch to the piece
// lower over the rest of it.
void SplitAtMissedCrossing(CellPiece* n, const CellPiece& P, double a, double b, bool pLowerAtA) {
  double lo = a, hi = b;
  for (int i = 0; i < 100 && hi - lo > kEps * 1e-3; ++i) {
    const double m = (lo + hi) / 2;
    if ((Diff(n, &P, m) > 0) == pLowerAtA)
      lo = m;
    else
      hi = m;
  }
  const double x[2] = {(lo + hi) / 2, 0};
  if (x[0] - a < kEps) {
    if (!pLowerAtA) ReplacePiece(n, P, a, b);  // P lower over all but the sliver at a
    return;
  }
  if (b - x[0] < kEps) {
    if (pLowerAtA) ReplacePiece(n, P, a, b);
    return;
  }
  SplitAtCrossings(n, P, a, b, 1, x, pLowerAtA);
}

void MergeCellPiece(CellPiece* n, const CellPiece* pin) {
  const CellSite& s = S();
  if (pin->t1 <= n->t0 + kEps || pin->t0 >= n->t1 - kEps) return;
  const double a = std::fmax(pin->t0, n->t0), b = std::fmin(pin->t1, n->t1);
  const CellPiece P = CutCellPiece(*pin, a, b);
  const double tol = s.cellTol;
  int k = -1;
  double x[2] = {0, 0}, y[2];
  // Two lines apart at both ends of n keep apart all along it; two
  // parabolas may cross twice between, so theirs are looked for below.
  if (n->kind == P.kind && P.kind == kCellLinear) {
    const double d0 = CellPieceValue(&P, n->t0) - n->v0, d1 = CellPieceValue(&P, n->t1) - n->v1;
    if (d0 >= -tol && d1 >= -tol) return;
    if (d0 <= -tol && d1 <= -tol) k = 0;
  }
  if (k < 0) {
    k = CrossCellPieces(n, &P, x, y);
    if (k == 2 && x[0] > x[1]) std::swap(x[0], x[1]);
  }
  double diff = Diff(n, &P, a);
  if (std::fabs(diff) < tol) {
    if (k > 0) {
      diff = Diff(n, &P, (a + x[0]) / 2);
      if (std::fabs(diff) < tol && k == 2) {
        diff = Diff(n, &P, (a + x[1]) / 2);
        x[0] = x[1];
        k = 1;
      }
    }
    if (std::fabs(diff) < tol) {
      diff = Diff(n, &P, (a + b) / 2);
      k = 0;
    }
  }
  if (std::fabs(diff) < 0.0001 * tol) return;
  if (k == 0) {
    // Lower at one end and higher at the other, the two cross where the
    // solver found no crossing (within its end tolerance of a steep
    // piece's end): the stretch is split there, or left to the piece lower
    // over all but a sliver of it.
    const double end = Diff(n, &P, b);
    if (diff < 0) {  // n lower
      if (end > tol) SplitAtMissedCrossing(n, P, a, b, false);
      return;
    }
    if (diff < 10 * tol && n->v1 < CellPieceValue(&P, n->t1) - get_Zor_epsilon_2d()) return;
    if (end < -tol) {
      SplitAtMissedCrossing(n, P, a, b, true);
      return;
    }
    ReplacePiece(n, P, a, b);
    return;
  }
  SplitAtCrossings(n, P, a, b, k, x, diff > 0);
}

}  // namespace

void InsertCellPiece(const CellPiece* p) {
  CellSite& s = S();
  ++s.cellVersion;
  if (!s.head || p->t0 >= s.tail->t1 || p->t1 <= s.head->t0) {
    AddTagged(*p);
    return;
  }
  double c = s.dom0;
  for (CellPiece* n = s.head; n;) {
    CellPiece* next = n->next;
    const double start = n->t0, end = n->t1;
    if (c < start - kEps) FillCellGap(c, start, p);
    MergeCellPiece(n, p);
    c = end;
    n = next;
  }
  if (c < s.dom1 - kEps) FillCellGap(c, s.dom1, p);
  CloseCellPieces();
}

void JoinCellPieces() {
  CellSite& s = S();
  ++s.cellVersion;
  for (CellPiece* n = s.head; n && n->next;) {
    CellPiece* m = n->next;
    const bool meet = std::fabs(n->t1 - m->t0) < kEps && std::fabs(n->v1 - m->v0) < kEps;
    if (!meet && m->t1 - m->t0 < kSliver) {
      n->t1 = m->t1;
      n->v1 = CellPieceValue(n, n->t1);
      RemoveCellPiece(m);
    } else if (meet && n->kind == m->kind && n->obstacle == m->obstacle && std::fabs(n->c1 - m->c1) < kEps &&
               std::fabs(n->c2 - m->c2) < kEps && std::fabs(n->c3 - m->c3) < kEps) {
      n->t1 = m->t1;
      n->v1 = m->v1;
      RemoveCellPiece(m);
    } else {
      n = m;
    }
  }
  FindCellPiecesTail();
}

void CloseCellPieces() {
  CellSite& s = S();
  JoinCellPieces();
  if (!s.head || s.head->t0 > s.dom0 + kEps || s.tail->t1 < s.dom1 - kEps) return;
  double M = 0;
  for (CellPiece* n = s.head; n; n = n->next) {
    if (n->next && n->next->t0 > n->t1 + kEps) return;
    M = std::fmax(M, std::fmax(n->v0, n->v1));
  }
  if (s.kind == 0) M *= s.scale;
  if (M > kEps && s.reach >= 2.1 * M) {
    s.reach = 2.1 * M;
    if (s.kind == 0) s.reachU = s.reach / s.scale, s.reachU1 = s.reachU + 1;
  }
}

void StoreSiteCell(BCntElement* e) {
  CellSite& s = S();
  if (!s.head) return;
  JoinCellPieces();
  CellPiece* old = nullptr;
  if (s.kind == 0) {
    old = LineCellOf(e);
    LineCellOf(e) = s.head;
    s.lastObstacleId = s.head->obstacle;
  } else {
    old = CornerCellOf(e);
    CornerCellOf(e) = s.head;
    s.lastObstacleId = s.tail->obstacle;
  }
  s.head = s.tail = nullptr;
  // A cell already stored there (not expected) is freed, not leaked.
  s.head = old;
  FreeCellPieces();
}

void FreeCellPieces() {
  CellSite& s = S();
  ++s.cellVersion;
  for (CellPiece* n = s.head; n;) {
    CellPiece* next = n->next;
    std::free(n);
    n = next;
  }
  s.head = s.tail = nullptr;
}

void FindCellPiecesTail() {
  CellSite& s = S();
  s.tail = s.head;
  while (s.tail && s.tail->next) s.tail = s.tail->next;
}

}  // namespace zor2d
