// The pass emitter of the surface-UV strategies: plan points become
// cutter positions walked along the surface, with the approach, jump,
// retract and loop-back moves between them.
#include "strategies/uv_pass_emitter.h"

#include <cmath>
#include <cstdlib>

#include "base/command_queries.h"
#include "base/messages.h"
#include "mesh/strategy_moves.h"
#include "model/entity_data.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/surface_step.h"
#include "model/eval_services.h"
#include "strategies/surface_choices.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr double kTiny = 2.220446049250313e-16;
constexpr double kRejoin = 0.05;  // a 3-axis group start this close goes on without retract
constexpr int kErrEscaped = 702;
constexpr double kStepMargin = 0.8;
// The tip chord test halves a step at most this often, and not below this
// length in the parameters.
constexpr int kTipHalvings = 30;
constexpr double kTipStep = 1e-7;
// The share of the accuracy the middle of the tip's move may lie off it:
// the cutter's edge follows the tip, and on a slope an error across the
// surface is a larger one along it.
constexpr double kTipShare = 0.5;

MeshPoint Add(const MeshPoint& a, const MeshPoint& b, double k = 1.0) {
  return MeshPoint{a.x + b.x * k, a.y + b.y * k, a.z + b.z * k};
}
double Dist(const MeshPoint& a, const MeshPoint& b) { return Vec3Length(MeshPoint{a.x - b.x, a.y - b.y, a.z - b.z}); }
MeshPoint Unit(const MeshPoint& a) {
  const double l = Vec3Length(a);
  return l > 0 ? MeshPoint{a.x / l, a.y / l, a.z / l} : a;
}
void Emit(const MeshPoint& p, const MeshPoint& a, int flag) { AddPathPoint(p.x, p.y, p.z, a.x, a.y, a.z, flag); }

double clamp_param(double x, double top) {
  if (x < 0) return kTiny;
  if (x > top) return top - kTiny;
  return x;
}

// Parameter distance to the next whole value (a patch seam) along d.
double seam_distance(double x, double d) {
  if (d > 0) {
    const double t = (std::floor(x) + 1 - x) / d;
    return t > 0 ? t : 1.0;
  }
  if (d < 0) {
    double r = x - std::floor(x);
    if (r <= 0) r = 1.0;
    return -r / d;
  }
  return 1.0;
}

// The step h from (u, v) along (du, dv), halved until the straight move of
// the cutter tip from `last` (the last tip at (u, v)) to the tip at the end
// of the step passes the tip at its middle within the accuracy: where the
// surface normal turns fast under a cutter with a flat bottom (an edge or
// a corner of a dome) the tip swings round the contact by up to half the
// diameter, and the chord of that swing would cut into the surface.
double TipChordStep(Obj3D* surface, double u, double v, double du, double dv, double h, const MeshPoint& last) {
  SurfaceCutter& c = surface_cutter();
  const SurfaceData* s = SurfaceOf(surface);
  const MeshPoint kept_axis = c.last_axis;
  auto tips = [&](double t, MeshPoint* first, MeshPoint* centre) {
    MeshPoint pos[2], n, a;
    const int k = SurfaceToolPosition(surface, clamp_param(u + t * du, s->u_range),
                                      clamp_param(v + t * dv, s->v_range), pos, &n, &a);
    *first = pos[0];
    *centre = k == 2 ? Add(pos[0], Add(pos[1], pos[0], -1.0), 0.5) : pos[0];
  };
  for (int halvings = 0; halvings < kTipHalvings && h > kTipStep; ++halvings, h /= 2) {
    MeshPoint end, ignored, middle, mid_centre;
    tips(h, &end, &ignored);
    tips(h / 2, &middle, &mid_centre);
    if (Dist(mid_centre, Add(last, Add(end, last, -1.0), 0.5)) <= kTipShare * c.accuracy) break;
  }
  c.last_axis = kept_axis;
  return h;
}

struct Emitter {
  Obj3D* surface;
  int ask_entry;
  MeshPoint P{0, 0, 0}, T{0, 0, 1}, N{0, 0, 1};
  MeshPoint Q{0, 0, 0}, QN{0, 0, 1}, QT{0, 0, 1};
  bool new_pass = false, pass_end = false;

  bool three_axis() const { return surface_cutter().orientation_mode == 0; }
  MeshPoint lifted(const MeshPoint& p, double h) const {
    return three_axis() ? MeshPoint{p.x, p.y, p.z + h} : Add(p, N, h);
  }
  void refresh(double u, double v) {
    MeshPoint pos[2];
    SurfaceToolPosition(surface, u, v, pos, &N, &T);
  }
  MeshPoint position_at(double u, double v) {
    MeshPoint pos[2];
    SurfaceToolPosition(surface, u, v, pos, &N, &T);
    return pos[0];
  }
  void points(const UvSegmentChain& c, int kind);
  int first_pass(const MeshPoint& S0);
  bool reapproach(const MeshPoint& S0);
  int segment(int kind);
  void loop_back();
};

void Emitter::points(const UvSegmentChain& c, int kind) {
  const double eps = surface_cutter().accuracy;
  const double slow = toolpath::path_writer_settings().slow_length;
  Emit(c.pos[0], c.axis[0], slow > eps ? 0 : 1);
  int f = (kind == 2 && uv_emit_options().inter_pass_feed == 1) ? 0 : 1;
  double total = 0.0;
  for (size_t i = 1; i < c.pos.size(); ++i) total += Dist(c.pos[i], c.pos[i - 1]);
  double along = 0.0;
  for (size_t i = 1; i < c.pos.size(); ++i) {
    const double l = Dist(c.pos[i], c.pos[i - 1]);
    along += l;
    if (f == 1 && along > total - slow) {
      const double r = along - total + slow;
      if (l - eps > r) {
        const MeshPoint d = Unit(MeshPoint{c.pos[i].x - c.pos[i - 1].x, c.pos[i].y - c.pos[i - 1].y,
                                           c.pos[i].z - c.pos[i - 1].z});
        const MeshPoint a = Unit(Add(MeshPoint{c.axis[i - 1].x * r, c.axis[i - 1].y * r, c.axis[i - 1].z * r},
                                     c.axis[i], l - r));
        Emit(Add(c.pos[i - 1], d, l - eps - r), a, 1);
      }
      f = 0;
    }
    Emit(c.pos[i], c.axis[i], f);
  }
}

int Emitter::first_pass(const MeshPoint& S0) {
  auto& s = toolpath::path_writer_settings();
  const double eps = surface_cutter().accuracy;
  Obj3D* entry = uv_emit_options().entry_curve;
  MeshPoint A = ApproachStartPoint(S0, N, T);
  if (entry) A = NearestPointOnCurve(entry, A);
  s.entry_x = A.x;
  s.entry_y = A.y;
  if (!three_axis()) s.safe_height = A.z;
  if (ask_entry) {
    if (MillEntryParams() != 1) return 0;
    if (three_axis()) PathNoop();
  } else {
    Emit(MeshPoint{s.entry_x, s.entry_y, s.safe_height}, T, -2);
  }
  P = MeshPoint{s.entry_x, s.entry_y, s.safe_height};
  A = ApproachStartPoint(S0, N, T);
  if (ask_entry && three_axis()) Emit(P, T, 3);
  if (entry) {
    MeshPoint E = NearestPointOnCurve(entry, A);
    if (three_axis()) E.z = A.z;
    if (Dist(E, P) - eps > 0) {
      mesh::PullPointToDistance(P, E, 0.0);
      Emit(P, T, -1);
    }
  }
  ApproachMoves(&P, S0, N, T, -1);
  return 1;
}

// The way back onto the surface after the end of a group; false when a
// 3-axis start close to the last end goes on without it.
bool Emitter::reapproach(const MeshPoint& S0) {
  auto& s = toolpath::path_writer_settings();
  const double eps = surface_cutter().accuracy;
  if (three_axis()) {
    if (Dist(S0, Q) <= kRejoin) return false;
    MeshPoint r = Q;
    RetractMoves(&r, QN, QT);
    Emit(MeshPoint{r.x, r.y, s.safe_height}, QT, -2);
  }
  Obj3D* entry = uv_emit_options().entry_curve;
  const MeshPoint A = ApproachStartPoint(S0, N, T);
  MeshPoint E = entry ? NearestPointOnCurve(entry, A) : A;
  if (three_axis()) {
    P = MeshPoint{E.x, E.y, s.safe_height};
    Emit(P, T, -2);
  }
  if (entry) {
    if (three_axis()) E.z = A.z;
    if (Dist(E, P) - eps > 0) {
      mesh::PullPointToDistance(P, E, 0.0);
      Emit(P, T, -2);
    }
  }
  ApproachMoves(&P, S0, N, T, -2);
  return true;
}

int Emitter::segment(int kind) {
  UvSegmentChain chain;
  if (EmitUVSegment(surface, &chain) < 2) return 1;
  const auto& track = toolpath::uv_track();
  const double eps = surface_cutter().accuracy;
  refresh(track.prev_u, track.prev_v);
  const MeshPoint S0 = chain.pos[0];
  if (new_pass) {
    if (!first_pass(S0)) return 0;
  } else if (pass_end) {
    reapproach(S0);
  } else if (uv_emit_options().jump_height > eps) {
    P = lifted(S0, uv_emit_options().jump_height);
    Emit(P, T, -1);
  }
  const double slow = toolpath::path_writer_settings().slow_length;
  if (Dist(S0, P) - eps > slow && mesh::PullPointToDistance(P, S0, slow)) Emit(P, T, -1);
  points(chain, kind);
  refresh(track.u, track.v);
  P = chain.pos.back();
  new_pass = pass_end = false;
  if (zor_esc_hit()) {
    zor_error_message(kErrEscaped);
    return 0;
  }
  return 1;
}

// Pattern 2: the segment cut last run backwards, raised by the loop shift.
void Emitter::loop_back() {
  SurfaceCutter& c = surface_cutter();
  const double kept = c.allowance;
  c.allowance += uv_emit_options().loop_shift;
  UvSegmentChain chain;
  EmitUVSegment(surface, &chain);
  c.allowance = kept;
  if (chain.pos.size() < 2) return;
  for (size_t i = chain.pos.size(); i-- > 0;) Emit(chain.pos[i], chain.axis[i], -2);
  P = chain.pos.front();
}

// The surface steps use the run's accuracy as their chord tolerance; the
// caller's is put back on every way out.
struct ChordScope {
  explicit ChordScope(double t) : kept(model::chord_tolerance()) { model::set_chord_tolerance(t); }
  ~ChordScope() { model::set_chord_tolerance(kept); }
  ChordScope(const ChordScope&) = delete;
  ChordScope& operator=(const ChordScope&) = delete;
  double kept;
};

struct PlanArrays {
  double* u;
  double* v;
  int* k;
  ~PlanArrays() {
    std::free(u);
    std::free(v);
    std::free(k);
  }
};

}  // namespace

UvEmitOptions& uv_emit_options() {
  static UvEmitOptions options;
  return options;
}

int EmitUVSegment(Obj3D* surface, UvSegmentChain* chain) {
  const SurfaceData* s = SurfaceOf(surface);
  const auto& track = toolpath::uv_track();
  const double L = std::hypot(track.u - track.prev_u, track.v - track.prev_v);
  if (!s || L < kTiny) return 0;
  SurfaceCutter& c = surface_cutter();
  const double du = (track.u - track.prev_u) / L, dv = (track.v - track.prev_v) / L;
  c.walk_du = du, c.walk_dv = dv;
  double u = clamp_param(track.prev_u, s->u_range), v = clamp_param(track.prev_v, s->v_range);
  const ChordScope chord(c.accuracy);
  int count = 0;
  for (bool end = false;;) {
    MeshPoint pos[2], n, a;
    const int k = SurfaceToolPosition(surface, u, v, pos, &n, &a);
    for (int i = 0; i < k; ++i) chain->pos.push_back(pos[i]), chain->axis.push_back(a);
    count += k;
    if (end) break;
    const double rem = std::hypot(track.u - u, track.v - v);
    double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
    GeomQuery(s, u, v, P, Su, Sv, Suu, Svv, Suv);
    // The step comes from the curvature at its start; the margin keeps the
    // chord within the accuracy where the curvature grows along the step.
    double h = kStepMargin * surface_uv_step_dir(s, u, v, du, dv, Su, Sv, Suu, Svv, Suv);
    h = std::min(h, std::min(std::min(seam_distance(u, du), seam_distance(v, dv)), rem));
    h = TipChordStep(surface, u, v, du, dv, h, chain->pos.back());
    if (std::fabs(h) < kTiny || std::fabs(h - rem) < kTiny) h = rem, end = true;
    u = clamp_param(u + h * du, s->u_range);
    v = clamp_param(v + h * dv, s->v_range);
    if (zor_esc_hit()) break;
  }
  return count;
}

int EmitSurfacePasses(Obj3D* surface, double* u, double* v, int* kinds, int count, int ask_entry) {
  PlanArrays arrays{u, v, kinds};
  Emitter e{surface, ask_entry};
  auto& s = toolpath::path_writer_settings();
  surface_cutter().last_axis = MeshPoint{0, 0, 1};
  e.P = MeshPoint{s.entry_x, s.entry_y, s.safe_height};
  const double eps = surface_cutter().accuracy;
  const double jump = uv_emit_options().jump_height;
  for (int i = 0; i < count; ++i) {
    const int k = kinds[i];
    if (k < 0 || k > 4) continue;
    double pu = u[i], pv = v[i];
    ClampSurfaceUV(&pu, &pv, surface);
    if (k == 0) {
      UVTrackSet(pu, pv);
      e.new_pass = true;
    } else if (k == 2 && jump > eps) {
      UVTrackSet(pu, pv);
      if (!e.pass_end) {
        e.P = e.lifted(e.P, jump);
        Emit(e.P, e.T, -1);
        e.P = e.position_at(pu, pv);
      }
    } else if (k == 1 || k == 2 || k == 3) {
      if (k != 3) UVTrackStep(pu, pv);
      if (!e.segment(k)) return 0;
    } else if (k == 4) {
      e.pass_end = true;
      e.Q = e.P, e.QN = e.N, e.QT = e.T;
      if (!e.three_axis()) {
        RetractMoves(&e.P, e.QN, e.QT);
        if (uv_emit_options().pattern2) e.loop_back();
      }
      UVTrackSet(pu, pv);
    }
  }
  RetractMoves(&e.P, e.N, e.T);
  if (e.three_axis()) Emit(MeshPoint{e.P.x, e.P.y, s.safe_height}, e.T, -2);
  return 1;
}

}  // namespace zor::strategies
