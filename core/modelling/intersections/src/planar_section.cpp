// Planar sections of surfaces and shells: the seed search, the curves of
// one surface, the joining of a shell's pieces and the command.
#include "modelling/planar_section.h"

#include <algorithm>
#include <cmath>

#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_param.h"
#include "model/trim_inside.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/modelling_input.h"
#include "modelling/polyline_join.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr int kMsgSearching = 129;
constexpr int kMsgFiltering = 162;
constexpr int kErrNoCurve = 504;
constexpr int kErrTooManyPieces = 751;
constexpr size_t kSeedLimit = 1000;
constexpr size_t kShellLimit = 999;
constexpr double kShellJoinGap = 0.2;
constexpr double kFineTolerance = 1e-4;

}  // namespace

// Fixes the section plane from the line and the work view. i_ and j_ are the axes the view spans:
// x, y for view 0 and for views outside 0 to 2, x, z for view 1 and y, z for view 2. a_ and b_ are
// the line's direction in those axes turned a quarter turn, so they form a normal to it: in view
// 1, a line from the origin to (1, 0, 0) gives D_ = (100, 0, 0), a_ = 0 and b_ = 100.
int SectionContext::set_plane(Obj3D* line) {
  if (!line) return 0;
  const int view = GetWorkView();
  kind_ = view >= 0 && view <= 2 ? view : 3;
  i_ = kind_ == 2 ? 1 : 0;
  j_ = kind_ == 1 || kind_ == 2 ? 2 : 1;
  Point3d A, B;
  Obj3D_EvalPoint(line, 0, &A.x, nullptr, nullptr);
  Obj3D_EvalPoint(line, 1, &B.x, nullptr, nullptr);
  C_ = 0.5 * (A + B);
  D_ = 100.0 * (B - A);
  a_ = -at(D_, j_);
  b_ = at(D_, i_);
  return 1;
}

// Shortens the scan step near the plane, measured against M_, the largest plane value at the box
// corners. With M_ = 200, a value of 30 lies between 20 and 40 and gives a quarter step. The
// factor is at least 0.125, so it cannot stall a scan by itself.
double SectionContext::step_factor(double f) const {
  const double m = std::fabs(M_), a = std::fabs(f);
  if (a <= 0.1 * m) return 0.125;
  if (a <= 0.2 * m) return 0.25;
  if (a <= 0.3 * m) return 0.5;
  return 1;
}

// The seed is stored first and the limit tested after, so true means the list is now full and the
// search should end.
bool SectionContext::store_seed(double u, double v) {
  seeds_.emplace_back(u, v);
  return seeds_.size() >= kSeedLimit;
}

// Returns 0 when a seed was stored, 1 when that filled the list and 3 when there is none here. A
// seed needs a sign change since the previous point or a value of exactly 0. f_prev_ is 0 at the
// start of a line, so the first point counts only if it lies exactly on the plane.
int SectionContext::check_seed(double u, double v, int correct_u) {
  u = std::clamp(u, 0.0, umax_);
  v = std::clamp(v, 0.0, vmax_);
  surface_point(0, u, v);
  const double f = plane_value(P);
  last_f_ = f;
  if (f * f_prev_ >= 0 && f != 0) {
    f_prev_ = f;
    return 3;
  }
  // The correction starts from the point just past the crossing. If it fails the seed is dropped,
  // but f_prev_ has already moved on, so the same crossing is not tried again at the next point.
  double uc = u, vc = v;
  const int r = correct(correct_u, &uc, &vc);
  f_prev_ = f;
  if (r != 0) return 3;
  return store_seed(uc, vc) ? 1 : 0;
}

// One scan line with the adaptive step: along u at v = fixed, or along v.
int SectionContext::scan_line(bool along_u, double fixed, double base, int correct_u) {
  // Returns 0 on escape, 1 when the seed list is full and 2 when the line is done; find_seeds goes
  // on to the next line only on 2.
  const double end = along_u ? umax_ : vmax_;
  f_prev_ = 0;
  double step = base;
  // The half step of slack admits a last x slightly past the end, which is then clamped to the
  // border.
  for (double x = 0; x < end + step / 2; x += step) {
    if (esc_pressed()) return 0;
    const double xc = std::min(x, end);
    const int r = along_u ? check_seed(xc, fixed, correct_u) : check_seed(fixed, xc, correct_u);
    if (r == 1) return 1;
    // Taken from base each time, not from the last step, so the reductions do not compound and the
    // scan speeds up again away from the plane. A base of 0 would keep x in place for ever, hence
    // the exit below.
    step = base * step_factor(last_f_);
    if (step <= 0) return 2;
  }
  return 2;
}

// Looks for seeds where the trimming loops cross the plane, since a section curve can start at a
// loop without touching the surface's border. Returns -1 on escape, 1 when the seed list is full
// and 2 when all loops are done.
int SectionContext::scan_loops() {
  for (EntListNode* n = s_->curves; n; n = n->next) {
    const CurveRecord* loop = loop_record(n->entity);
    if (!loop || loop->count < 2) continue;
    // Densified: no two points more than 0.1 apart in parameters.
    std::vector<Point3d> pts;
    for (int i = 0; i + 1 < loop->count; ++i) {
      const Point3d V = loop->points[i], W = loop->points[i + 1];
      // A segment 0.25 long gives ceil(2.5) = 3 parts. Each segment adds its start and inner
      // points, so shared corners are not doubled and the loop's last point is added once at the
      // end.
      const int k = std::max(1, static_cast<int>(std::ceil(len(W - V) * 10)));
      for (int j = 0; j < k; ++j) pts.push_back(V + (double(j) / k) * (W - V));
    }
    pts.push_back(loop->points[loop->count - 1]);
    double f_prev = 0;
    Point3d Q{};
    double fQ = 0;
    for (const Point3d& raw : pts) {
      const Point3d R0{std::clamp(raw.x, 0.0, umax_), std::clamp(raw.y, 0.0, vmax_), 0};
      surface_point(0, R0.x, R0.y);
      const double f = plane_value(P);
      // A sample within 1e-5 of the plane becomes a seed itself once an off-plane sample has come
      // before it. It leaves f_prev and Q alone, so for the values 4, 0, -3 the middle sample is
      // stored and the sign change from 4 to -3 is bisected too. Such close seeds are thinned out
      // later in section_surface.
      if (std::fabs(f) > 1e-5 || std::fabs(f_prev) <= 1e-5) {
        if (f * f_prev < 0) {
          Point3d R = R0;
          // Bisection in parameters. Q keeps the sign of the earlier sample, while R is on the
          // other side or on the plane, so R is the end that is stored.
          while (std::fabs(Q.x - R.x) + std::fabs(Q.y - R.y) > 1e-7) {
            if (esc_pressed()) return -1;
            const Point3d m{std::clamp((Q.x + R.x) / 2, 0.0, umax_), std::clamp((Q.y + R.y) / 2, 0.0, vmax_), 0};
            surface_point(0, m.x, m.y);
            const double fm = plane_value(P);
            if (fm * fQ < 0 || std::fabs(fm) <= 1e-5) R = m;
            else Q = m, fQ = fm;
            if (m.x == Q.x && m.y == Q.y && m.x == R.x && m.y == R.y) break;
          }
          if (store_seed(R.x, R.y)) return 1;
        }
        f_prev = f;
        Q = R0, fQ = f;
      } else if (store_seed(R0.x, R0.y)) {
        return 1;
      }
    }
  }
  return 2;
}

// Collects seeds from the borders first, then the trimming loops, then the inner grid. The order
// matters: section_surface starts at the front of the list, so a curve that reaches a border tends
// to be traced from its end, and its inner seeds are then filtered out.
int SectionContext::find_seeds() {
  seeds_.clear();
  // The box test: the plane misses the grown box of the surface.
  double lo[3], hi[3];
  if (!Obj3D_GetExtent(entity_, lo, hi, 0)) {
    // Without a stored extent the box is taken from a 9 by 9 grid of surface points.
    lo[0] = lo[1] = lo[2] = 1e300, hi[0] = hi[1] = hi[2] = -1e300;
    for (int a = 0; a <= 8; ++a)
      for (int b = 0; b <= 8; ++b) {
        surface_point(0, umax_ * a / 8, vmax_ * b / 8);
        const double p[3] = {P.x, P.y, P.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
      }
  }
  double fc[4];
  int pos = 0, neg = 0;
  // Bit 0 of c picks the high side along i_, bit 1 along j_, each moved out by 0.5; c = 1 is high
  // i_, low j_. If all four values have one sign, the plane passes the box by.
  for (int c = 0; c < 4; ++c) {
    Point3d q{0, 0, 0};
    const double x = (c & 1 ? hi[i_] : lo[i_]) + (c & 1 ? 0.5 : -0.5);
    const double y = (c & 2 ? hi[j_] : lo[j_]) + (c & 2 ? 0.5 : -0.5);
    (i_ == 0 ? q.x : q.y) = x;
    (j_ == 1 ? q.y : q.z) = y;
    fc[c] = plane_value(q);
    pos += fc[c] > 0, neg += fc[c] < 0;
  }
  if (pos == 4 || neg == 4) return 0;
  M_ = 0;
  for (double f : fc) M_ = std::max(M_, std::fabs(f));
  status_message(kMsgSearching);
  const double K = ParamStep();
  // Borders are scanned ten times finer than the grid: with K = 0.05 and umax_ = 2, bu is 0.01 and
  // gu is 0.1.
  const double bu = umax_ * K * 0.1, bv = vmax_ * K * 0.1;
  for (double v : {0.0, vmax_})
    if (int r = scan_line(true, v, bu, 1); r != 2) return r;
  for (double u : {0.0, umax_})
    if (int r = scan_line(false, u, bv, 0); r != 2) return r;
  if (int r = scan_loops(); r != 2) return r;
  const double gu = umax_ * K, gv = vmax_ * K;
  for (double u = 0; u < umax_ + gu / 2; u += gu)
    if (int r = scan_line(false, std::min(u, umax_), gv, 0); r != 2) return r;
  for (double v = 0; v < vmax_ + gv / 2; v += gv)
    if (int r = scan_line(true, std::min(v, vmax_), gu, 1); r != 2) return r;
  status_message(0);
  return seeds_.empty() ? 0 : 1;
}

// The final curve of a trace: a polyline at fine tolerances, else the
// smooth spline through the points at the tolerance 1e-4.
Obj3D* SectionContext::finish_curve(Obj3D* polyline) {
  // The caller hands over the polyline and must use the returned curve instead: the polyline is
  // deleted once the spline exists, and comes back itself if the smoothing fails.
  if (global_tolerance() <= kFineTolerance) return polyline;
  Obj3D* smooth;
  {
    const ToleranceScope fine(kFineTolerance);
    smooth = Obj3D_TessellateCurve(polyline);
  }
  if (smooth) Obj3D_Delete(polyline);
  return smooth ? smooth : polyline;
}

// False means the shell's piece limit is reached and the whole run must stop. A chain that gives
// no polyline is reported but returns true, so the other seeds are still traced. In shell mode the
// pieces wait in shell_ for join_shell; otherwise the curve is finished and shown at once.
bool SectionContext::handle_curve(Obj3D* chain, const Point3d& normal) {
  Obj3D* poly = Obj3D_ChainToPolyline(chain);
  if (!poly) {
    error_message(kErrNoCurve);
    return true;
  }
  // Oriented so that the surface's normal lies on the curve's left in plan.
  Point3d T;
  Point3d end;
  Obj3D_EvalPoint(poly, 1, &end.x, &T.x, nullptr);
  if (vec3_dot(vec3_cross(T, {0, 0, 1}), {normal.x, normal.y, 0}) < 0) curve_reverse(CurveOf(poly));
  if (shell_mode_) {
    if (shell_.size() >= kShellLimit) {
      Obj3D_Delete(poly);
      error_message(kErrTooManyPieces);
      return false;
    }
    shell_.push_back(poly);
    return true;
  }
  Obj3D* curve = finish_curve(poly);
  Obj3D_UpdateExtent(curve);
  zor_display_entity(curve);
  EntList_Prepend(&result_, curve);
  return true;
}

// Returns 0 when the run must stop and 1 when the next surface may follow, also when this one has
// no section.
int SectionContext::section_surface(Obj3D* surface, int side) {
  set_surface(surface, side);
  if (!s_ || find_seeds() == 0) return 1;
  for (size_t k = 0; k < seeds_.size();) {
    const auto [us, vs] = seeds_[k];
    int n1 = trace(us, vs, 1);
    if (n1 < 0) return 0;
    Obj3D* first = chain_;
    Point3d normal = N;
    int count = n1;
    // A seed inside the surface may lie mid-curve, so an open curve is traced the other way as
    // well. Within 0.001 of a border one direction is enough.
    if (!closed_ && std::fabs(us - umax_) > 0.001 && std::fabs(vs - vmax_) > 0.001 && std::fabs(us) > 0.001 &&
        std::fabs(vs) > 0.001) {
      const int n2 = trace(us, vs, -1);
      if (n2 < 0) return 0;
      if (n2 >= 2) {
        normal = N;
        count = n2;
        // Two usable halves become one chain. If the first has fewer than two points, the second
        // stands alone; if the second is too short, the first is put back.
        if (n1 >= 2) {
          Obj3D* second = Obj3D_ChainToPolyline(chain_);
          Obj3D* firstp = Obj3D_ChainToPolyline(first);
          Obj3D* joined = second && firstp ? join_polylines(second, false, firstp, false) : nullptr;
          Obj3D_Delete(chain_);
          chain_ = joined ? Obj3D_CurveToChain(joined) : nullptr;
          if (joined) Obj3D_Delete(joined);
          count = chain_ ? ChainOf(chain_)->count : 0;
        }
        if (first) Obj3D_Delete(first);
      } else {
        if (chain_) Obj3D_Delete(chain_);
        chain_ = first;
      }
    }
    if (count < 2 || !chain_) {
      // A seed that gives no curve stays in the list and the next is tried. After a success the
      // search restarts at 0 on the shortened list; it ends because each success removes at least
      // seed k.
      ++k;
      continue;
    }
    // The seeds that lie on the curve are dropped; at least the one traced.
    Obj3D* poly = Obj3D_ChainToPolyline(chain_);
    status_message(kMsgFiltering);
    std::vector<std::pair<double, double>> left;
    for (size_t i = 0; i < seeds_.size(); ++i) {
      const double u = std::clamp(seeds_[i].first, 0.0, umax_), v = std::clamp(seeds_[i].second, 0.0, vmax_);
      if (i == k) continue;
      if (poly) {
        surface_point(0, u, v);
        if (distance_to_polyline(&P.x, poly) <= 0.5) continue;
      }
      left.emplace_back(u, v);
    }
    seeds_ = std::move(left);
    if (poly) Obj3D_Delete(poly);
    status_message(0);
    k = 0;
    const bool go_on = handle_curve(chain_, normal);
    Obj3D_Delete(chain_);
    chain_ = nullptr;
    if (!go_on) return 0;
  }
  return 1;
}

// Grows one curve at a time from the pieces, with null marking those already used. Passes repeat
// until nothing joins, because a piece passed over earlier may fit once a later one has extended
// the curve. Returns -1 on escape.
int SectionContext::join_shell() {
  auto finish = [&](Obj3D* c) {
    Obj3D* curve = finish_curve(c);
    Obj3D_UpdateExtent(curve);
    zor_display_entity(curve);
    EntList_Prepend(&result_, curve);
  };
  auto take_first = [&]() -> Obj3D* {
    for (Obj3D*& e : shell_)
      if (e) return std::exchange(e, nullptr);
    return nullptr;
  };
  Obj3D* current = take_first();
  while (current) {
    if (esc_pressed()) return -1;
    bool joined_any = false;
    for (Obj3D*& e : shell_) {
      if (!e) continue;
      if (Obj3D* joined = join_polylines_within(current, e, kShellJoinGap)) {
        current = joined;
        e = nullptr;
        joined_any = true;
      }
    }
    if (joined_any) continue;
    finish(current);
    current = take_first();
  }
  shell_.clear();
  return 1;
}

}  // namespace zor::modelling

using namespace zor::modelling;

extern "C" {

// Sections all the entities with the plane of one line. A shell's members are gathered between
// begin_shell and end_shell and joined across faces; a plain surface gives its curves directly.
// The caller frees the returned list.
EntListNode* SectionEntities(Obj3D* line, EntListNode* entities) {
  SectionContext cx;
  if (!cx.set_plane(line)) return nullptr;
  bool stopped = false;
  for (EntListNode* n = entities; n && !stopped; n = n->next) {
    Obj3D* e = n->entity;
    if (!e) continue;
    if (e->type == kTypeShell) {
      const ShellData* sh = ShellOf(e);
      cx.begin_shell();
      for (int i = 0; i < sh->count && !stopped; ++i)
        stopped = !cx.section_surface(sh->members[i], sh->flags[i] & 1 ? -1 : 1);
      stopped = stopped || cx.join_shell() < 0;
      cx.end_shell();
    } else if (SurfaceOf(e)) {
      stopped = !cx.section_surface(e, 1);
    }
  }
  EntListNode* result = cx.take_result();
  if (stopped) {
    // The curves made stay pending and go with the command.
    EntList_Free(&result);
    return nullptr;
  }
  return result;
}

int PlanarSectionCommand() {
  EntListNode *lines = nullptr, *targets = nullptr;
  if (select_group(2, kSelLines, &lines) != kStatusPoint) return 0;
  if (select_group(8, kSelSurfaces | kSelShells, &targets) != kStatusPoint) {
    deselect_group(&lines);
    return 0;
  }
  // One undo step takes back every curve of the run.
  Undo_NewStep();
  for (EntListNode* l = lines; l; l = l->next) {
    EntListNode* curves = SectionEntities(l->entity, targets);
    for (EntListNode* c = curves; c; c = c->next) Undo_CommitEntity(c->entity, 0);
    EntList_Free(&curves);
    // Tested after the commit, so the curves already returned for this line are kept.
    if (esc_pressed()) break;
  }
  Undo_DropEmptyStep();
  deselect_group(&targets);
  deselect_group(&lines);
  return 0;
}

}  // extern "C"
