#include "modelling/trimmed_isolines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/model_services.h"
#include "model/surface_eval.h"
#include "modelling/trim_loops.h"

namespace zor::modelling {
namespace {

using namespace zor::model;

constexpr double kEps = 1.1920928955078125e-7;

using Piece = std::vector<Point3d>;

Point3d at(const SurfaceData* s, double u, double v) { return uv_surface_point(s, u, v); }

// Crossings of the line v = const with every loop segment, the closing one
// included; a vertex on the line counts for each segment that has it at
// one end only.
void crossings_at_v(const EntListNode* loops, double v, std::vector<double>& out) {
  for (const EntListNode* l = loops; l; l = l->next) {
    const CurveRecord* c = loop_record(l->entity);
    if (!c) continue;
    const int m = c->count;
    for (int i = 0; i < m; ++i) {
      const Point3d p = c->points[i], q = c->points[i + 1 < m ? i + 1 : 0];
      const bool between = (p.y < v && v < q.y) || (q.y < v && v < p.y);
      const bool one_end = (v == p.y) != (v == q.y);
      if (between || one_end) out.push_back(p.x + (p.x - q.x) * (v - p.y) / (p.y - q.y));
    }
  }
}

// Crossings of the line u = const: half-open at the segment ends, and a
// run of segments along the line gives its two ends.
void crossings_at_u(const EntListNode* loops, double u, std::vector<double>& out) {
  auto crossing = [&](const Point3d& p, const Point3d& q) {
    if ((q.x < u && u <= p.x) || (p.x <= u && u < q.x)) out.push_back(p.y + (p.y - q.y) * (u - p.x) / (p.x - q.x));
  };
  for (const EntListNode* l = loops; l; l = l->next) {
    const CurveRecord* c = loop_record(l->entity);
    if (!c || c->count < 1) continue;
    const Point3d* p = c->points;
    const int m = c->count;
    for (int i = 0; i + 1 < m;) {
      if (std::fabs(p[i].x - u) < kEps && std::fabs(p[i + 1].x - u) < kEps) {
        out.push_back(p[i].y);
        int j = i + 1;
        while (j + 1 < m && std::fabs(p[j + 1].x - u) < kEps) ++j;
        out.push_back(p[j].y);
        i = j + 1;
        continue;
      }
      crossing(p[i], p[i + 1]);
      ++i;
    }
    crossing(p[m - 1], p[0]);
  }
}

// The inside pieces of one iso-line between the sorted crossings, sampled
// by density points over the whole range.
template <class PointAt>
void pieces_between(std::vector<double>& xs, double range, int density, const EntListNode* loops, bool along_u, double fixed, PointAt point_at, std::vector<Piece>& out) {
  std::sort(xs.begin(), xs.end());
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    const double a = xs[k], b = xs[k + 1];
    if (b - a < kEps) continue;
    const double mid = (a + b) / 2;
    const bool inside = along_u ? inside_loops(mid, fixed, loops, nullptr) : inside_loops(fixed, mid, loops, nullptr);
    if (!inside) continue;
    int n = static_cast<int>(std::ceil((b - a) / range * density));
    if (n < 2) n = 2;
    Piece piece(n);
    for (int j = 0; j < n; ++j) piece[j] = point_at(a + j * (b - a) / (n - 1));
    out.push_back(std::move(piece));
  }
}

// The loop as a polyline on the surface, with points added along segments
// longer than a display step.
Piece loop_outline(const SurfaceData* s, const CurveRecord* c, double du, double dv) {
  const int m = c->count;
  auto point_at = [&](double t) {
    // The loop's point at t over [0, 1], the i-th vertex at i / (m - 1).
    const double x = t * (m - 1);
    const int i = std::min(static_cast<int>(x), m - 2);
    const double f = x - i;
    const Point3d& p = c->points[i];
    const Point3d& q = c->points[i + 1];
    return at(s, p.x + f * (q.x - p.x), p.y + f * (q.y - p.y));
  };
  Piece out;
  if (m < 2) return out;
  for (int i = 0; i + 1 < m; ++i) {
    out.push_back(point_at(static_cast<double>(i) / (m - 1)));
    const double Du = std::fabs(c->points[i + 1].x - c->points[i].x), Dv = std::fabs(c->points[i + 1].y - c->points[i].y);
    if (Du > du) {
      for (double step = du; step < Du; step += du) out.push_back(point_at((i + step / Du) / (m - 1)));
    } else {
      for (double step = dv; step < Dv; step += dv) out.push_back(point_at((i + step / Dv) / (m - 1)));
    }
  }
  out.push_back(point_at(1.0));
  return out;
}

}  // namespace

void free_trimmed_wireframe(TrimmedWireframe* w) {
  model_free(w->starts);
  model_free(w->points);
  *w = {};
}

int build_trimmed_wireframe(const SurfaceData* s, const EntListNode* loops, const IsoLineCounts& c,
                            TrimmedWireframe* out) {
  *out = {};
  const double U = s->u_range, V = s->v_range;
  std::vector<Piece> pieces;
  std::vector<double> xs;
  for (int k = 1; k <= c.u_lines - 2; ++k) {
    const double v = k * V / (c.u_lines - 1);
    xs.assign({0.0, U});
    crossings_at_v(loops, v, xs);
    pieces_between(xs, U, c.u_points, loops, true, v, [&](double u) { return at(s, u, v); }, pieces);
  }
  for (int k = 1; k <= c.v_lines - 2; ++k) {
    const double u = k * U / (c.v_lines - 1);
    xs.assign({0.0, V});
    crossings_at_u(loops, u, xs);
    pieces_between(xs, V, c.v_points, loops, false, u, [&](double v) { return at(s, u, v); }, pieces);
  }
  const double du = U / (c.u_points - 1), dv = V / (c.v_points - 1);
  for (const EntListNode* l = loops; l; l = l->next)
    if (const CurveRecord* rec = loop_record(l->entity)) pieces.push_back(loop_outline(s, rec, du, dv));
  // Newest first: the outlines of the last loop lead.
  std::reverse(pieces.begin(), pieces.end());
  size_t total = 0;
  for (const Piece& p : pieces) total += p.size();
  out->starts = static_cast<int32_t*>(model_malloc(sizeof(int32_t) * (pieces.size() + 1)));
  out->points = static_cast<Point3d*>(model_malloc(sizeof(Point3d) * std::max<size_t>(total, 1)));
  if (!out->starts || !out->points) {
    free_trimmed_wireframe(out);
    error_message(201);
    return 0;
  }
  out->count = static_cast<int>(pieces.size());
  out->starts[0] = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::copy(pieces[i].begin(), pieces[i].end(), out->points + out->starts[i]);
    out->starts[i + 1] = out->starts[i] + static_cast<int32_t>(pieces[i].size());
  }
  return 1;
}

void store_trimmed_wireframe(SurfaceData* s, TrimmedWireframe* w, const IsoLineCounts& c) {
  DisplayLock lock;
  model_free(s->trim_starts);
  model_free(s->display);
  s->trim_count = w->count;
  s->trim_starts = w->starts;
  s->display = w->points;
  s->pts_per_vline = c.u_points;
  s->pts_per_uline = c.v_points;
  s->vline_count = c.u_lines;
  s->uline_count = c.v_lines;
  *w = {};
}

}  // namespace zor::modelling

extern "C" int BuildTrimmedIsoLines(Obj3D* surface) {
  using namespace zor::modelling;
  SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  const IsoLineCounts c = iso_line_counts();
  TrimmedWireframe w;
  if (!build_trimmed_wireframe(s, s->curves, c, &w)) return 0;
  if (w.count < 1) {
    // Nothing of the surface is kept: no lines to show, and no layout whose
    // grid counts would send the drawing past the points held.
    free_trimmed_wireframe(&w);
    zor::model::DisplayLock lock;
    zor::model::model_free(s->trim_starts);
    zor::model::model_free(s->display);
    s->trim_starts = nullptr;
    s->display = nullptr;
    s->trim_count = 0;
    return 1;
  }
  store_trimmed_wireframe(s, &w, c);
  return 1;
}
