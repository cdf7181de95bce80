/*
 * Represents a surface as 3n + 1 row curves running in u, stacked in v into n cubic spans. Each
 * span uses four rows and shares its edge rows, those with an index divisible by 3, with its
 * neighbours; breaks holds the v values of the edges. set_row fills the net, and is_valid tells
 * whether it is complete and consistent. To evaluate, locate picks the span and the local
 * parameter t, the four rows are evaluated at u, and the results become the hull of a giBezSeg
 * evaluated at t.
 */
#include "kernel/gibezsur.h"

#include <algorithm>
#include <new>
#include <vector>

#include "kernel/gibezseg.h"

GI_IMPLEMENT_CLASS(giBezSurf, giSurface)

giBezSurf::giBezSurf(int spans) {
  if (spans < 1) {
    GI_FAIL("invalid argument | too few patches");
    return;
  }
  // Two spans need 3 breaks and 7 rows. The rows start as null, so unfilled ones can be deleted
  // and detected, and n is set only once both arrays exist.
  breaks = new (std::nothrow) double[spans + 1];
  rows = new (std::nothrow) giCompCurve*[3 * spans + 1]();
  if (!breaks || !rows) {
    delete[] breaks;
    delete[] rows;
    breaks = nullptr;
    rows = nullptr;
    return;
  }
  n = spans;
  std::fill(breaks, breaks + n + 1, kUnset);
}

giBezSurf::~giBezSurf() {
  if (n < 1) GI_FAIL("too few patches");
  if (rows)
    for (int r = 0; r <= 3 * n; ++r) delete rows[r];
  delete[] rows;
  delete[] breaks;
}

void giBezSurf::set_row(const giCompCurve* curve, int row_index, double seg_param) {
  if (!curve) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (row_index < 0 || row_index > 3 * n || !rows) {
    GI_FAIL("invalid argument | row_index not in range");
    return;
  }
  const bool edge = row_index % 3 == 0, given = seg_param != kUnset;
  if (edge && !given) GI_FAIL("invalid argument | seg_param must be given explicitly for patch edge curves");
  if (!edge && given) GI_FAIL("invalid argument | seg_param must not be given explicitly for internal curves");
  if (given) {
    if (vs == kUnset || vs > seg_param) vs = seg_param;
    if (ve == kUnset || ve < seg_param) ve = seg_param;
    GI_CHECK(vs <= seg_param && seg_param <= ve, "not in range");
  }
  // The surface owns a copy of its own. Copying before the delete keeps the old row if the copy
  // fails, and lets curve be the very row being replaced.
  auto* copy = static_cast<giCompCurve*>(gi_cast(GI_CLASS(giCompCurve), curve->clone()));
  if (!copy) return;
  delete rows[row_index];
  rows[row_index] = copy;
  // The first row stored sets the u range; is_valid holds the others to it.
  if (us == kUnset) {
    us = copy->u_start();
    ue = copy->u_end();
  }
  // An internal row's value would overwrite the edge below it: ignored.
  if (edge && given) breaks[row_index / 3] = seg_param;
}

giCompCurve* giBezSurf::row(int row_index) const {
  if (row_index < 0 || row_index > 3 * n || !rows) {
    GI_FAIL("invalid argument | row_index not in range");
    return nullptr;
  }
  if (!is_valid()) GI_FAIL("invalid");
  return rows[row_index];
}

int giBezSurf::num_rows() const {
  if (!is_valid()) GI_FAIL("invalid");
  return 3 * n + 1;
}

int giBezSurf::find_span(double v) const {
  if (n < 1 || !breaks) return 0;
  if (v < breaks[0] || v > breaks[n]) GI_FAIL("invalid argument | invalid v");
  // Values outside the net take the end spans.
  if (!(v >= breaks[0])) return 0;
  if (!(v < breaks[n])) return n - 1;
  // Keeps breaks[lo] <= v < breaks[hi], so a v on an inner break belongs to the span above it:
  // with breaks 0, 1, 2, 3 and v = 1 the result is 1.
  int lo = 0, hi = n;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (v < breaks[mid])
      hi = mid;
    else
      lo = mid;
  }
  GI_CHECK(hi == lo + 1, "defect");
  return lo;
}

giSurface* giBezSurf::clone() const {
  auto* c = new (std::nothrow) giBezSurf(n);
  if (!c || n < 1) return c;
  c->us = us;
  c->ue = ue;
  c->vs = vs;
  c->ve = ve;
  std::copy(breaks, breaks + n + 1, c->breaks);
  // Rows not yet set stay null in the copy.
  for (int r = 0; r <= 3 * n; ++r)
    if (rows[r]) c->rows[r] = static_cast<giCompCurve*>(rows[r]->clone());
  return c;
}

void giBezSurf::transform(const Xform3&) { GI_FAIL("not implemented"); }

double giBezSurf::u_start() const {
  GI_CHECK(us != kUnset, "not initialized");
  return us;
}
double giBezSurf::u_end() const {
  GI_CHECK(ue != kUnset, "not initialized");
  return ue;
}
double giBezSurf::v_start() const {
  GI_CHECK(vs != kUnset, "not initialized");
  return vs;
}
double giBezSurf::v_end() const {
  GI_CHECK(ve != kUnset, "not initialized");
  return ve;
}

int giBezSurf::is_valid() const {
  if (n < 1 || !rows || us == kUnset || ue == kUnset || vs == kUnset || ve == kUnset) return 0;
  for (int k = 0; k <= n; ++k)
    if (breaks[k] == kUnset || (k > 0 && !(breaks[k] > breaks[k - 1]))) return 0;
  if (vs != breaks[0] || ve != breaks[n]) return 0;
  for (int r = 0; r <= 3 * n; ++r)
    if (!rows[r] || !rows[r]->is_valid()) return 0;
  if (rows[0]->u_start() != us || rows[0]->u_end() != ue) return 0;
  for (int r = 1; r <= 3 * n; ++r) {
    const giCompCurve* c = rows[r];
    if (c->u_start() != us) return 0;
    double t = us;
    // Walks the row piece by piece beside row 0; the piece ends must be equal to the last bit, so
    // that each patch is a single cubic in u. Ends 0, 1, 2 against 0, 1.5, 2 fail at the first
    // step. A piece end that does not advance is refused, as it would loop forever.
    while (c->u_end() > t) {
      const double next = c->piece_end(t);
      if (rows[0]->piece_end(t) != next || !(next > t)) return 0;
      t = next;
    }
    if (t != ue) return 0;
  }
  return 1;
}

bool giBezSurf::locate(double u, double v, int* k, double* t) const {
  if (u < us) GI_FAIL("invalid argument | u too small");
  if (u > ue) GI_FAIL("invalid argument | u too large");
  if (v < vs) GI_FAIL("invalid argument | v too small");
  if (v > ve) GI_FAIL("invalid argument | v too large");
  if (n < 1 || !rows) return false;
  *k = find_span(v);
  for (int i = 0; i < 4; ++i)
    if (!rows[3 * *k + i]) return false;
  // Breaks 2 and 4 with v = 2.5 give t = 0.25. A v outside the net is reported, then held to the
  // nearest end of the end span.
  const double w = breaks[*k + 1] - breaks[*k];
  *t = w != 0 ? (v - breaks[*k]) / w : 0.0;
  if (*t < 0 || *t > 1) {
    GI_FAIL("v not within range");
    *t = std::clamp(*t, 0.0, 1.0);
  }
  return true;
}

Vector3 giBezSurf::value(double u, double v) const {
  int k;
  double t;
  if (!locate(u, v, &k, &t)) return Vector3();
  giBezSeg seg;
  for (int i = 0; i < 4; ++i) seg.set_hull(i, rows[3 * k + i]->value(u));
  return seg.value(t);
}

void giBezSurf::derivs(Vector3 out[], int order, double u, double v) const {
  if (!out) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  int k;
  double t;
  if (order < 0 || !locate(u, v, &k, &t)) return;
  // segs[a] gets the a-th u derivatives of the four rows as its hull, so differentiating it b
  // times gives the mixed derivative.
  std::vector<giBezSeg> segs(order + 1);
  std::vector<Vector3> work(order + 1);
  for (int i = 0; i < 4; ++i) {
    rows[3 * k + i]->derivs(work.data(), order, u);
    for (int a = 0; a <= order; ++a) segs[a].set_hull(i, work[a]);
  }
  for (int a = 0; a <= order; ++a) {
    segs[a].derivs(work.data(), order - a, t);
    // Results are grouped by total order a + b, and by b within a group: for order 2, S, Su, Sv,
    // Suu, Suv, Svv at 0 to 5. out therefore needs (order + 1)(order + 2) / 2 entries; deriv1 and
    // deriv2 rely on this layout.
    for (int b = 0; b <= order - a; ++b) out[(a + b) * (a + b + 1) / 2 + b] = work[b];
  }
}

void giBezSurf::deriv1(Vector3& su, Vector3& sv, double u, double v) const {
  Vector3 d[3];
  derivs(d, 1, u, v);
  su = d[1];
  sv = d[2];
}

void giBezSurf::deriv2(Vector3& suu, Vector3& suv, Vector3& svv, double u, double v) const {
  Vector3 d[6];
  derivs(d, 2, u, v);
  suu = d[3];
  suv = d[4];
  svv = d[5];
}
