// The surface through two sections blended along a guide: the sections
// are first given the same spans, then every guide control point j carries
// (1 - s_j) of the first and s_j of the second, s_j being the relative arc
// length of the guide at j / 3.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/curve_length.h"
#include "model/entity_ops.h"
#include "modelling/net_surface_command.h"
#include "modelling/profile_surfaces.h"

namespace zor::modelling {
namespace {

constexpr double kEps = 1.1920928955078125e-7;

using Points = std::vector<Point3d>;

// Appends the piece [t0, t1] of the span as a cubic span of its own (the
// chain already ends at its start), so the pieces reproduce the span.
void append_sub_span(Points& chain, const Point3d* span, double t0, double t1) {
  double p0[3], d0[3], p1[3], d1[3];
  bezier_point_d1(t0, span, p0, d0);
  bezier_point_d1(t1, span, p1, d1);
  const double h = (t1 - t0) / 3;
  chain.push_back({p0[0] + h * d0[0], p0[1] + h * d0[1], p0[2] + h * d0[2]});
  chain.push_back({p1[0] - h * d1[0], p1[1] - h * d1[1], p1[2] - h * d1[2]});
  chain.push_back({p1[0], p1[1], p1[2]});
}

int spans_of(const Points& p) { return (static_cast<int>(p.size()) - 1) / 3; }

// Uniform matching: the shorter section S is walked in steps of
// r = kS / kT of its span parameter, one step per span of the longer T;
// where a step crosses an S span end, the T span is cut in proportion.
void match_uniform(const Points& S, const Points& T, Points* s_out, Points* t_out) {
  const int kS = spans_of(S), kT = spans_of(T);
  const double r = static_cast<double>(kS) / kT;
  Points sc{S[0]}, tc{T[0]};
  int s_span = 0;
  double t = 0;
  for (int k = 0; k < kT; ++k) {
    const Point3d* ts = &T[3 * k];
    const Point3d* ss = &S[3 * std::min(s_span, kS - 1)];
    double t1 = t + r;
    if (t1 < 1 || std::fabs(t1 - 1) <= kEps) {
      const bool ends = std::fabs(t1 - 1) <= kEps;
      append_sub_span(sc, ss, t, ends ? 1.0 : t1);
      if (ends) {
        ++s_span;
        t1 = 0;
      }
      append_sub_span(tc, ts, 0, 1);
      t = t1;
    } else {
      const double u = (1 - t) / (t1 - t);
      append_sub_span(sc, ss, t, 1);
      ++s_span;
      append_sub_span(sc, &S[3 * std::min(s_span, kS - 1)], 0, t1 - 1);
      append_sub_span(tc, ts, 0, u);
      append_sub_span(tc, ts, u, 1);
      t = t1 - 1;
    }
  }
  *s_out = std::move(sc);
  *t_out = std::move(tc);
}

struct LengthWalk {
  const Points& p;
  CurveRecord rec{};
  double total = 0;
  int span = 0;   // current span
  double t = 0;   // parameter reached so far
  Points chain;
  explicit LengthWalk(const Points& pts) : p(pts), chain{pts[0]} {
    rec.count = static_cast<int>(pts.size());
    rec.points = const_cast<Point3d*>(pts.data());
    total = curve_arc_length(&rec, spans_of(pts));
  }
  double span_end_fraction() const { return curve_arc_length(&rec, span + 1.0) / total; }
  // The piece from the parameter reached to p_new, inside the current span.
  void append_to(double p_new) {
    double u0 = t - std::floor(t);
    if (std::fabs(1 - u0) <= kEps) u0 = 0;
    double u1 = p_new - std::floor(p_new);
    if (u1 <= u0) u1 = 1;
    append_sub_span(chain, &p[3 * std::min(span, spans_of(p) - 1)], u0, u1);
    t = p_new;
  }
};

// Arc-length matching: every span of the results covers the same interval
// of relative length on both sections. Where both reach a span end at one
// length, both spans close there.
bool match_by_length(const Points& A, const Points& B, Points* a_out, Points* b_out) {
  LengthWalk a(A), b(B);
  if (!(a.total > 0) || !(b.total > 0)) return false;
  for (;;) {
    const double sa = a.span_end_fraction(), sb = b.span_end_fraction();
    if (sa < 0 || sb < 0) return false;
    const double s = std::min(sa, sb);
    const bool reach_a = sa <= sb + kEps, reach_b = sb <= sa + kEps;
    auto param = [s](LengthWalk& w, bool reached) {
      if (std::fabs(1 - s) <= kEps) return static_cast<double>(spans_of(w.p));
      if (reached) return w.span + 1.0;
      return CurveParamAtLength(s * w.total, &w.rec);
    };
    const double pa = param(a, reach_a), pb = param(b, reach_b);
    if (pa < 0 || pb < 0) return false;
    a.append_to(pa);
    b.append_to(pb);
    if (reach_a) ++a.span;
    if (reach_b) ++b.span;
    if (s >= 1 - kEps) break;
  }
  *a_out = std::move(a.chain);
  *b_out = std::move(b.chain);
  return true;
}

Points points_of(const CurveRecord* c) { return Points(c->points, c->points + c->count); }

}  // namespace

bool match_sections(const Points& a, const Points& b, bool by_length, Points* a_out, Points* b_out) {
  if (a.size() < 4 || b.size() < 4) return false;
  if (by_length) return match_by_length(a, b, a_out, b_out);
  if (a.size() == b.size()) {
    *a_out = a;
    *b_out = b;
  } else if (a.size() < b.size()) {
    match_uniform(a, b, a_out, b_out);
  } else {
    match_uniform(b, a, b_out, a_out);
  }
  return true;
}

std::vector<double> relative_lengths(const CurveRecord* c) {
  const int n = c->count;
  if (n < 4 || (n - 1) % 3 != 0) return {};
  const double L = curve_arc_length(c, (n - 1) / 3);
  if (!(L > kEps)) return {};
  std::vector<double> s(n);
  for (int j = 0; j < n; ++j) {
    s[j] = curve_arc_length(c, j / 3.0) / L;
    if (!(s[j] >= 0)) return {};
  }
  return s;
}

}  // namespace zor::modelling

using namespace zor::modelling;

extern "C" Obj3D* SurfaceFromThreeCurves(Obj3D* first, Obj3D* second, Obj3D* guide) {
  Obj3D* A = working_spline(first, true);
  Obj3D* B = working_spline(second, true);
  Obj3D* G = working_spline(guide, true);
  Obj3D* result = nullptr;
  Points a, b;
  std::vector<double> s;
  if (A && B && G && match_sections(points_of(CurveOf(A)), points_of(CurveOf(B)), GetSplineReparamMode() != 0, &a, &b))
    s = relative_lengths(CurveOf(G));
  if (!s.empty() && a.size() == b.size()) {
    const CurveRecord* g = CurveOf(G);
    const int nu = static_cast<int>(a.size()), nv = g->count;
    Points net(static_cast<size_t>(nu) * nv);
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        const double w = s[j];
        const Point3d& G0 = g->points[j];
        auto blend = [&](double Point3d::*c) {
          return G0.*c + (1 - w) * (a[i].*c - a[0].*c) + w * (b[i].*c - b[0].*c);
        };
        net[static_cast<size_t>(i) * nv + j] = {blend(&Point3d::x), blend(&Point3d::y), blend(&Point3d::z)};
      }
    result = bezier_net_surface(nu, nv, net.data());
  }
  for (Obj3D* e : {A, B, G})
    if (e) Obj3D_Delete(e);
  return result;
}
