// A curve followed on a surface: its image on the surface, piece by piece,
// with the cutter's positions and axes, an approach and a retract.
#include "strategies/surface_follow.h"

#include <cmath>
#include <vector>

#include "base/entry_table.h"
#include "mesh/strategy_moves.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_normal.h"
#include "modelling/curve_projection.h"
#include "strategies/surface_choices.h"
#include "strategies/surface_position.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr int kChoiceTitle = 232;
constexpr int kChoiceAlternatives = 233;

// The plain projection finds the reference points of the strategies'
// current cutter on its machining side.
model::ProjectionCutter StrategyCutter() {
  const SurfaceCutter& c = surface_cutter();
  model::ProjectionCutter out;
  out.side = c.side;
  out.offset = model::CutterOffset{c.R, c.D, c.allowance};
  return out;
}

[[maybe_unused]] const bool g_cutter_source = (model::set_projection_cutter_source(StrategyCutter), true);

void Emit(const MeshPoint& p, const MeshPoint& a, int flag) { AddPathPoint(p.x, p.y, p.z, a.x, a.y, a.z, flag); }

std::vector<MeshPoint> ChainPoints(Obj3D* chain) {
  std::vector<MeshPoint> out;
  if (const PointChain* c = ChainOf(chain))
    for (const PointNode* n = c->head; n; n = n->next) out.push_back(MeshPoint{n->point.x, n->point.y, n->point.z});
  return out;
}

// The unit normal on the machining side at the surface point nearest to P.
MeshPoint NormalNear(const SurfaceData* s, const MeshPoint& P) {
  double u = 0.0, v = 0.0, n[3] = {0.0, 0.0, 1.0};
  const double p[3] = {P.x, P.y, P.z};
  ProjectPointToSurface(s, p, &u, &v, kStartNearest);
  SurfaceNormal(s, u, v, n);
  MeshPoint N{n[0], n[1], n[2]};
  Vec3NormalizeInPlace(N);
  const double side = surface_cutter().side;
  return MeshPoint{side * N.x, side * N.y, side * N.z};
}

// The parameter mode or the plain projection: asked at the first call in
// three-axis mode, always the parameters with a turning axis. -1 Esc.
int ChooseMode() {
  if (surface_cutter().orientation_mode != 0) return 1;
  const auto ask = shell::entry<int(int, int, int, int)>("zor_get_alternative");
  if (!ask) {
    model::unanswered("zor_get_alternative");
    return -1;
  }
  const int answer = ask(kChoiceTitle, kChoiceAlternatives, 2, 1);
  if (answer < 1) return -1;
  return answer == 1 ? 1 : 0;
}

// The approach to the piece's first position S0. false when the entry
// move was cancelled.
bool Approach(Obj3D* surface, CurveOnSurfaceRun& run, const MeshPoint& S0, const MeshPoint& N, const MeshPoint& A) {
  auto& s = toolpath::path_writer_settings();
  const bool three_axis = surface_cutter().orientation_mode == 0;
  const bool first = run.first;
  MeshPoint P = ApproachStartPoint(S0, N, A);
  if (first) {
    s.entry_x = P.x;
    s.entry_y = P.y;
    s.safe_height = s.clearance + surface->ext_max[2];
    s.stock_top = surface->ext_max[2] + 0.2;
    if (MillEntryParams() != 1) return false;
    // The first move is a rapid one: it ends at the safe plane over the
    // entry point, never at the surface, and the pull below goes down at
    // the slow feed.
    P = MeshPoint{s.entry_x, s.entry_y, s.safe_height};
    run.first = false;
  } else if (three_axis) {
    P.z = s.safe_height;
  }
  if (three_axis) Emit(P, A, first ? 3 : -2);
  ApproachMoves(&P, S0, N, A, first ? -1 : -2);
  if (mesh::PullPointToDistance(P, S0, s.slow_length)) Emit(P, A, -1);
  if (s.slow_length > surface_cutter().accuracy) Emit(S0, A, 0);
  return true;
}

// One piece: (u, v, 0) points in the parameter mode, cutter reference
// points in the plain one. false when the entry move was cancelled.
bool FollowPiece(Obj3D* surface, const std::vector<MeshPoint>& p, CurveOnSurfaceRun& run) {
  const SurfaceData* sd = SurfaceOf(surface);
  const bool uv = run.mode == 1;
  MeshPoint A{0.0, 0.0, 1.0}, N{0.0, 0.0, 1.0}, S0 = p[0], pos[2];
  if (uv) {
    // One step to the second point fixes the walking direction.
    UVTrackSet(p[0].x, p[0].y);
    UVTrackStep(p[1].x, p[1].y);
    UVTrackSet(p[0].x, p[0].y);
    SurfaceToolPosition(surface, p[0].x, p[0].y, pos, &N, &A);
    S0 = pos[0];
  } else {
    N = NormalNear(sd, S0);
  }
  if (!Approach(surface, run, S0, N, A)) return false;
  MeshPoint last = S0;
  for (size_t i = 1; i < p.size(); ++i) {
    const int flag = i + 1 == p.size() ? 0 : 1;
    if (!uv) {
      Emit(p[i], A, flag);
      last = p[i];
      continue;
    }
    UVTrackStep(p[i].x, p[i].y);
    const int k = SurfaceToolPosition(surface, p[i].x, p[i].y, pos, &N, &A);
    for (int j = 0; j < k; ++j) Emit(pos[j], A, flag);
    if (k >= 1) last = pos[k - 1];
  }
  if (uv) {
    const auto& track = toolpath::uv_track();
    SurfaceToolPosition(surface, track.u, track.v, pos, &N, &A);
  } else {
    N = NormalNear(sd, last);
  }
  MeshPoint P = last;
  RetractMoves(&P, N, A);
  if (surface_cutter().orientation_mode == 0)
    Emit(MeshPoint{P.x, P.y, toolpath::path_writer_settings().safe_height}, A, -2);
  return true;
}

}  // namespace

// The stretches of a piece between its gaps. Where points of the curve
// cannot be projected the trace leaves them out (or, near a degenerate
// edge of the surface, lands far off the curve), and the straight move
// across such a gap would cut through the part: a step longer than the
// cutter's diameter ends the cut, and the next point starts a new stretch
// with its own approach. A point alone between two gaps is left out. The
// plain projection's tips (three axes) step across the vertical axis as
// the curve does in plan, so their steps are measured in plan (a tip may
// rise or fall steeply where the surface does); the parameter mode's
// points by their surface points.
std::vector<std::vector<MeshPoint>> PieceStretches(const SurfaceData* s, const std::vector<MeshPoint>& p, bool uv) {
  const double gap = std::fmax(surface_cutter().D, 1.0);
  auto at = [&](const MeshPoint& q) {
    if (!uv || !s) return MeshPoint{q.x, q.y, 0.0};
    double P[3] = {0.0, 0.0, 0.0}, N[3] = {0.0, 0.0, 1.0};
    SurfaceNormalEval(s, q.x, q.y, P, N);
    return MeshPoint{P[0], P[1], P[2]};
  };
  std::vector<std::vector<MeshPoint>> out(1);
  MeshPoint last{0.0, 0.0, 0.0};
  for (const MeshPoint& q : p) {
    const MeshPoint Q = at(q);
    if (!out.back().empty() && Vec3Length(MeshPoint{Q.x - last.x, Q.y - last.y, Q.z - last.z}) > gap) {
      if (out.back().size() < 2) out.back().clear();
      else out.emplace_back();
    }
    out.back().push_back(q);
    last = Q;
  }
  if (out.back().size() < 2) out.pop_back();
  return out;
}

int MillCurveOnSurface(Obj3D* surface, Obj3D* curve, CurveOnSurfaceRun& run) {
  if (run.mode < 0 && (run.mode = ChooseMode()) < 0) return 0;
  const auto& settings = toolpath::path_writer_settings();
  surface_cutter().side = settings.machining_side < 0 ? -1 : 1;
  surface_cutter().direction = settings.surface_direction;
  EntListNode* pieces = ProjectEntity(surface, curve, run.mode == 1 ? kProjectUV | kProjectPlain : 0);
  // The list holds the newest piece first: the curve's order is the reverse.
  std::vector<Obj3D*> ordered;
  for (EntListNode* n = pieces; n; n = n->next) ordered.insert(ordered.begin(), n->entity);
  for (Obj3D* piece : ordered) {
    for (const std::vector<MeshPoint>& p : PieceStretches(SurfaceOf(surface), ChainPoints(piece), run.mode == 1)) {
      if (run.cancelled) break;
      if (!FollowPiece(surface, p, run)) run.cancelled = true;
    }
  }
  for (Obj3D* piece : ordered) Obj3D_Delete(piece);
  EntList_Free(&pieces);
  return 1;
}

}  // namespace zor::strategies
