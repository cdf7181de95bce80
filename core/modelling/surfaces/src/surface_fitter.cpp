#include "modelling/surface_fitter.h"

#include <algorithm>
#include <new>

#include "kernel/giassert.h"
#include "kernel/gicurfit.h"
#include "modelling/percent_progress.h"

namespace {

constexpr const char* gi_assert_unit = "GISURFIT";

// Which parameter an iso-line holds fixed (giParametricCurve's flag).
constexpr int kFixU = 0;
constexpr int kFixV = 1;

// A frame segment seen from the cells beside it: the parameters on its
// exact iso-line of the points at 1/4, 1/2 and 3/4 of the segment, and the
// surface's unit tangent across the line at the middle one.
struct EdgeData {
  double t[3] = {0.0, 0.0, 0.0};
  Vector3 cross{0.0, 0.0, 0.0};
};

void report_curve_progress(double fraction) { curve_fit_progress().set(std::clamp(fraction, 0.0, 1.0)); }

// Runs one curve-set fitting as a third of the surface fitting's progress
// and moves that to `after`.
int fit_curve_set(const giCurve* const* curves, int n, double start, double end, double tol,
                  giCompBez* const* outputs, double after) {
  curve_fit_progress().start_sub(surface_fit_progress(), 0.33);
  const int result = giFitCurveSet(curves, n, start, end, tol, outputs, report_curve_progress);
  curve_fit_progress().active = 0;
  surface_fit_progress().set(after);
  return result;
}

// n iso-lines of `surface` at the given parameters with an empty fit each;
// false ("low on memory") when one cannot be made.
bool make_lines(const giSurface* surface, const double* params, int n, int which,
                std::vector<std::unique_ptr<giParametricCurve>>& lines,
                std::vector<std::unique_ptr<giCompBez>>& fits) {
  lines.clear();
  fits.clear();
  for (int i = 0; i < n; ++i) {
    lines.emplace_back(new (std::nothrow) giParametricCurve(surface, params[i], which));
    fits.emplace_back(new (std::nothrow) giCompBez(1));
    if (!lines.back() || !fits.back()) {
      GI_FAIL("low on memory");
      return false;
    }
  }
  return true;
}

template <class To, class T>
std::vector<To*> raw(const std::vector<std::unique_ptr<T>>& v) {
  std::vector<To*> out;
  for (const auto& p : v) out.push_back(p.get());
  return out;
}

// Edge data of segment `seg`, which approximates `line` over [a, b]; the
// line holds u (which == kFixU) or v fixed at `knot`.
EdgeData edge_data(const giSurface& surface, const giBezSeg& seg, const giCurve& line, double a,
                   double b, int which, double knot, double tol) {
  EdgeData e;
  const double eps = std::min(seg.hull_length(), tol);
  for (int k = 0; k < 3; ++k) {
    const double x = 0.25 * (k + 1);
    e.t[k] = (1.0 - x) * a + x * b;
    // A collapsed segment (a pole) has no point to search for: the quarter
    // points stand.
    if (eps > 1e-8) {
      double t = e.t[k];
      if (line.closest_point(&t, a, b, seg.value(x), eps)) e.t[k] = t;
    }
  }
  Vector3 tu(0.0, 0.0, 0.0), tv(0.0, 0.0, 0.0);
  if (which == kFixU) {
    surface.tangents(tu, tv, knot, e.t[1]);
    e.cross = tu;
  } else {
    surface.tangents(tu, tv, e.t[1], knot);
    e.cross = tv;
  }
  return e;
}

}  // namespace

giSurfaceFitter::giSurfaceFitter(const giSurface* surface_in, double tol_in)
    : surface(surface_in), tol(tol_in) {
  GI_CHECK(surface != nullptr, "invalid argument | zero ptr");
  GI_CHECK(tol > 0.0, "invalid argument | invalid tol");
  if (!surface) return;
  u_start = surface->u_start();
  u_end = surface->u_end();
  v_start = surface->v_start();
  v_end = surface->v_end();
}

giSurfaceFitter::~giSurfaceFitter() = default;

void giSurfaceFitter::clear_frame() {
  u_knots.clear();
  v_knots.clear();
  u_line_fits.clear();
  v_line_fits.clear();
  u_lines.clear();
  v_lines.clear();
}

bool giSurfaceFitter::knots_of(const giCompBez& fit, double start, double end, std::vector<double>& knots) {
  knots.clear();
  const int count = fit.num_segs();
  bool ok = count >= 1 && fit.piece(0)->t0() == start && fit.piece(count - 1)->t1() == end;
  for (int k = 0; ok && k < count; ++k) {
    const CompCurveSeg* p = fit.piece(k);
    if (k == 0) knots.push_back(p->t0());
    ok = p->t1() > knots.back();
    knots.push_back(p->t1());
  }
  GI_CHECK(ok, "defect");
  if (!ok) knots.clear();
  return ok;
}

// Stage one: n evenly spaced u-lines fitted together over the v range give
// the v knots.
bool giSurfaceFitter::fit_v_knots(int n) {
  std::vector<double> params(n);
  for (int i = 0; i < n; ++i) params[i] = ((n - 1 - i) * u_start + i * u_end) / (n - 1);
  std::vector<std::unique_ptr<giParametricCurve>> lines;
  std::vector<std::unique_ptr<giCompBez>> fits;
  if (!make_lines(surface, params.data(), n, kFixU, lines, fits)) return false;
  const auto curves = raw<const giCurve>(lines);
  const auto outputs = raw<giCompBez>(fits);
  const int result = fit_curve_set(curves.data(), n, v_start,
                                   v_end, tol, outputs.data(), 0.33);
  return result == kFitDone && knots_of(*fits[0], v_start, v_end, v_knots);
}

// Stage two: the v-lines at the v knots fitted together over the u range;
// their common breaks are the u knots.
bool giSurfaceFitter::fit_v_lines() {
  const int nv = num_v_lines();
  if (!make_lines(surface, v_knots.data(), nv, kFixV, v_lines, v_line_fits)) return false;
  const auto curves = raw<const giCurve>(v_lines);
  const auto outputs = raw<giCompBez>(v_line_fits);
  const int result = fit_curve_set(curves.data(), nv, u_start,
                                   u_end, tol, outputs.data(), 0.66);
  return result == kFitDone && knots_of(*v_line_fits[0], u_start, u_end, u_knots);
}

// Stage three: the u-lines at the u knots, one segment per v-span.
bool giSurfaceFitter::fit_u_lines() {
  const int nu = num_u_lines();
  if (!make_lines(surface, u_knots.data(), nu, kFixU, u_lines, u_line_fits)) return false;
  const auto curves = raw<const giCurve>(u_lines);
  const auto outputs = raw<giCompBez>(u_line_fits);
  for (int j = 0; j + 1 < num_v_lines(); ++j)
    if (giFitCurveSetSingleSegment(curves.data(), nu, v_knots[j],
                                   v_knots[j + 1], tol, outputs.data()) != kFitDone)
      return false;
  return true;
}

int giSurfaceFitter::make_frame_lines(int n) {
  clear_frame();
  if (n < 2) {
    GI_FAIL("invalid argument | too few lines");
    return 0;
  }
  if (!surface || !(tol > 0.0)) return 0;  // reported when constructed
  if (!surface->is_valid() || !(u_end > u_start) || !(v_end > v_start)) {
    GI_FAIL("invalid argument | invalid surface");
    return 0;
  }
  surface_fit_progress().set(0.0);
  // Whatever stops a stage (Esc in a curve-set fitting, a fitting that
  // failed or gave unusable knots, memory) leaves nothing half made.
  if (!fit_v_knots(n) || !fit_v_lines() || !fit_u_lines()) {
    clear_frame();
    return 0;
  }
  surface_fit_progress().set(1.0);
  return 1;
}

giBezSurf* giSurfaceFitter::fit() const {
  if (!is_framed()) {
    GI_FAIL("call make_frame_lines() first");
    return nullptr;
  }
  const int nu = num_u_lines(), nv = num_v_lines();
  std::unique_ptr<giBezSurf> result(new (std::nothrow) giBezSurf(nv - 1));
  std::unique_ptr<giCompBez> row_a(new (std::nothrow) giCompBez(0)), row_b(new (std::nothrow) giCompBez(0));
  if (!result || !row_a || !row_b) {
    GI_FAIL("low on memory");
    return nullptr;
  }
  for (int j = 0; j < nv; ++j) result->set_row(v_line_fits[j].get(), 3 * j, v_knots[j]);
  surface_fit_progress().set(0.0);

  // The top data of a span serve as the bottom data of the next, the right
  // data of a cell as the left data of the next.
  std::vector<EdgeData> bottom(nu - 1), top(nu - 1);
  auto v_edge = [&](int i, int j) {
    return edge_data(*surface, *v_line_fits[j]->bez(i), *v_lines[j], u_knots[i], u_knots[i + 1], kFixV,
                     v_knots[j], tol);
  };
  auto u_edge = [&](int i, int j) {
    return edge_data(*surface, *u_line_fits[i]->bez(j), *u_lines[i], v_knots[j], v_knots[j + 1], kFixU,
                     u_knots[i], tol);
  };
  for (int i = 0; i + 1 < nu; ++i) bottom[i] = v_edge(i, 0);
  for (int j = 0; j + 1 < nv; ++j) {
    for (int i = 0; i + 1 < nu; ++i) top[i] = v_edge(i, j + 1);
    row_a->clear();
    row_b->clear();
    EdgeData left = u_edge(0, j);
    for (int i = 0; i + 1 < nu; ++i) {
      const EdgeData right = u_edge(i + 1, j);
      const giBezSeg* edges[4] = {u_line_fits[i]->bez(j), v_line_fits[j]->bez(i), u_line_fits[i + 1]->bez(j),
                                  v_line_fits[j + 1]->bez(i)};
      const Vector3 cross[4] = {left.cross, bottom[i].cross, right.cross, top[i].cross};
      double us[9], vs[9];
      cell_sample_parameters(bottom[i].t, top[i].t, left.t, right.t, us, vs);
      Vector3 samples[9];
      for (int k = 0; k < 9; ++k) samples[k] = surface->value(us[k], vs[k]);
      Vector3 inner[4];  // P(1, 1), P(1, 2), P(2, 1), P(2, 2)
      for (Vector3& p : inner) p.set(0.0, 0.0, 0.0);
      fit_inner_points(edges, cross, 0.5, 0.5, samples, 3, 3, inner);
      const Vector3 hull_a[4] = {edges[0]->hull(1), inner[0], inner[2], edges[2]->hull(1)};
      const Vector3 hull_b[4] = {edges[0]->hull(2), inner[1], inner[3], edges[2]->hull(2)};
      if (!row_a->append(giBezSeg(hull_a), u_knots[i], u_knots[i + 1]) ||
          !row_b->append(giBezSeg(hull_b), u_knots[i], u_knots[i + 1]))
        return nullptr;  // reported by the composite
      left = right;
    }
    result->set_row(row_a.get(), 3 * j + 1);
    result->set_row(row_b.get(), 3 * j + 2);
    std::swap(bottom, top);
    surface_fit_progress().set(double(j + 1) / (nv - 1));
  }
  surface_fit_progress().set(1.0);
  return result.release();
}

void cell_sample_parameters(const double bottom[3], const double top[3], const double left[3],
                            const double right[3], double u[9], double v[9]) {
  for (int m = 1; m <= 3; ++m)
    for (int k = 1; k <= 3; ++k) {
      u[(k - 1) + 3 * (m - 1)] = ((4 - k) * bottom[k - 1] + k * top[k - 1]) / 4.0;
      v[(k - 1) + 3 * (m - 1)] = ((4 - m) * left[m - 1] + m * right[m - 1]) / 4.0;
    }
}
