// The pass runner of the mesh strategies and its links.
#include "strategies/mesh_passes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/connecting_move.h"
#include "mesh/pass_engine.h"
#include "mesh/plan_geometry.h"
#include "mesh/rest_machining.h"
#include "mesh/strategy_moves.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "strategies/surface_choices.h"
#include "toolpath/path_list.h"
#include "toolpath/stock_block.h"

namespace zor::strategies {
namespace {

using mesh::kTinyLength;
using mesh::PlanDistance;

void Emit(const MeshPoint& p, const MeshPoint& a, int flag) { AddPathPoint(p.x, p.y, p.z, a.x, a.y, a.z, flag); }

std::vector<MeshPoint> PointsOf(Obj3D* e) {
  std::vector<MeshPoint> out;
  const CurveRecord* c = CurveOf(e);
  for (int i = 0; c && i < c->count; ++i) out.push_back(MeshPoint{c->points[i].x, c->points[i].y, c->points[i].z});
  return out;
}

// One piece of a pass: its positions and the axis at each.
struct Piece {
  std::vector<MeshPoint> p, a;
};

// The engine's pieces in pass order (its lists hold the piece made last
// first). Each pair is taken off the screen and deleted; a level pass has
// the vertical axis throughout.
std::vector<Piece> TakePieces(EntListNode* positions, EntListNode* axes, bool vertical) {
  std::vector<Piece> pieces;
  for (EntListNode *p = positions, *a = axes; p; p = p->next, a = a ? a->next : nullptr) {
    Piece piece;
    piece.p = PointsOf(p->entity);
    if (!vertical && a) piece.a = PointsOf(a->entity);
    piece.a.resize(piece.p.size(), MeshPoint{0.0, 0.0, 1.0});
    for (Obj3D* e : {p->entity, a ? a->entity : nullptr}) {
      if (!e) continue;
      model::erase_entity(e);
      Obj3D_Delete(e);
    }
    pieces.insert(pieces.begin(), std::move(piece));
  }
  return pieces;
}

// Whether the kind's engine runs for these arguments at all.
bool HasPass(int kind, const MeshPassArgs& g) {
  switch (kind) {
    case kPassSegment:
    case kPassArc:
      return PlanDistance(g.p1, g.p2) >= kTinyLength;
    case kPassDrawn:
      return true;
    case kPassLevel:
      return Vec3Length(MeshPoint{g.p2.x - g.p1.x, g.p2.y - g.p1.y, g.p2.z - g.p1.z}) >= kTinyLength;
    default:
      return false;
  }
}

// Runs the engine for the kind; -1 on failure, 0 when there is no pass.
int RunEngine(int kind, const MeshPassArgs& g, std::vector<Piece>* pieces) {
  if (!HasPass(kind, g)) return 0;
  int status = 0;
  mesh::PassLists lists{nullptr, nullptr};
  switch (kind) {
    case kPassSegment:
      lists = mesh::MeshPassRunOrReworkB(&status, g.p1, g.p2, 1);
      break;
    case kPassArc:
      lists = mesh::MeshPassRunCurvesB(&status, g.p1, g.p2, g.p3);
      break;
    case kPassDrawn:
      lists = mesh::MeshPassRunDrawnB(&status, g.drawn);
      break;
    default:
      lists.Polylines = mesh::MeshPass2Run(&status, g.p1, g.p2, g.value);
      break;
  }
  *pieces = TakePieces(lists.Polylines, lists.Normals, kind == kPassLevel);
  return status < 0 ? -1 : 1;
}

// The pieces of a pass run in a batch, as TakePieces gives them.
std::vector<Piece> OutcomePieces(mesh::PassOutcome& out, bool vertical) {
  std::vector<Piece> pieces;
  for (mesh::PassPiece& got : out.pieces) {
    Piece piece;
    piece.p = std::move(got.positions);
    if (!vertical) piece.a = std::move(got.seconds);
    piece.a.resize(piece.p.size(), MeshPoint{0.0, 0.0, 1.0});
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The batch's form of a pass; false for a kind the batch does not run.
bool RequestOf(int kind, const MeshPassArgs& g, mesh::PassRequest* q) {
  switch (kind) {
    case kPassSegment:
      *q = mesh::PassRequest{mesh::BatchEntry::kSegment, g.p1, g.p1, g.p2, 0.0};
      return true;
    case kPassArc:
      *q = mesh::PassRequest{mesh::BatchEntry::kArc, g.p1, g.p2, g.p3, 0.0};
      return true;
    case kPassLevel:
      *q = mesh::PassRequest{mesh::BatchEntry::kLevel, g.p1, g.p1, g.p2, g.value};
      return true;
    default:
      return false;
  }
}

// The entry move before the first pass of the toolpath: 0 when cancelled.
int EntryMove(const MeshPoint& p0, const MeshPoint& a0) {
  auto& s = toolpath::path_writer_settings();
  s.entry_x = p0.x;
  s.entry_y = p0.y;
  if (MillEntryParams() != 1) return 0;
  Emit(MeshPoint{s.entry_x, s.entry_y, s.stock_top}, a0, -2);
  MeshPoint e{s.entry_x, s.entry_y, p0.z};
  Emit(e, a0, 3);
  if (mesh::PullPointToDistance(e, p0, s.slow_length)) Emit(e, a0, 1);
  Emit(p0, a0, -1);
  return 1;
}

// The link from the end of the pass before to p0.
void LinkTo(int kind, const MeshPoint& p0, const MeshPoint& a0, bool first_of_call) {
  MeshPassRunner& r = mesh_pass_runner();
  if (r.jump_next) {
    LinkPassesByJump(r.last_end, r.last_axis, p0, a0);
    return;
  }
  const MeshPoint d{p0.x - r.last_end.x, p0.y - r.last_end.y, p0.z - r.last_end.z};
  if (Vec3Length(d) <= kTinyLength) return;
  StockBlock block;
  GetStockBlock(&block);
  if (block.link_type == 1) {
    LinkPassesAlongSurface(r.last_end, r.last_axis, p0, a0);
    return;
  }
  if (block.link_type == 2) {
    LinkPassesByJump(r.last_end, r.last_axis, p0, a0);
    return;
  }
  const double h = std::max(r.last_end.z, p0.z);
  double height = h;
  const double H = MeshHeightAlong(r.last_end, p0, h);
  if (H > h) {
    if (kind == kPassLevel) {
      height = H;
    } else if (block.eleventh_word == 0 && first_of_call) {
      LinkPassesAlongSurface(r.last_end, r.last_axis, p0, a0);
      return;
    } else {
      LinkPassesByJump(r.last_end, r.last_axis, p0, a0);
      return;
    }
  }
  Emit(MeshPoint{r.last_end.x, r.last_end.y, height}, r.last_axis, 1);
  Emit(MeshPoint{p0.x, p0.y, height}, a0, 1);
  Emit(p0, a0, 1);
}

}  // namespace

MeshPassRunner& mesh_pass_runner() {
  static MeshPassRunner runner;
  return runner;
}

void ResetMeshPassRunner() { mesh_pass_runner() = MeshPassRunner{}; }

namespace {

// The moves of one pass's pieces onto the path list: the entry move
// before the first pass of the toolpath, a link before each later piece.
int EmitPieces(int kind, const std::vector<Piece>& pieces, int* first_pass) {
  MeshPassRunner& r = mesh_pass_runner();
  bool first_of_call = true;
  for (const Piece& piece : pieces) {
    if (piece.p.size() < 2) continue;
    const MeshPoint& p0 = piece.p.front();
    const MeshPoint& a0 = piece.a.front();
    if (*first_pass != 0) {
      if (EntryMove(p0, a0) == 0) return 0;
    } else {
      LinkTo(kind, p0, a0, first_of_call);
    }
    first_of_call = false;
    r.jump_next = 0;
    *first_pass = 0;
    for (size_t i = 1; i < piece.p.size(); ++i) Emit(piece.p[i], piece.a[i], 1);
    r.last_end = piece.p.back();
    r.last_axis = piece.a.back();
  }
  return 1;
}

}  // namespace

int RunMeshPasses(int mode, int* first_pass, int kind, const MeshPassArgs& args) {
  if (mode == kPassModeNewPass) {
    if (*first_pass == 0) mesh_pass_runner().jump_next = 1;
    return 1;
  }
  std::vector<Piece> pieces;
  if (RunEngine(kind, args, &pieces) < 0) return 0;
  return EmitPieces(kind, pieces, first_pass);
}

int RunMeshPassList(const std::vector<MeshPassStep>& steps, int* first_pass) {
  // The passes the batch runs, by step (-1: the step runs here).
  std::vector<mesh::PassRequest> requests;
  std::vector<int> request_of(steps.size(), -1);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const MeshPassStep& st = steps[k];
    mesh::PassRequest q;
    if (st.mode != kPassModeNewPass && HasPass(st.kind, st.args) && RequestOf(st.kind, st.args, &q)) {
      request_of[k] = static_cast<int>(requests.size());
      requests.push_back(q);
    }
  }
  // The rest machining's segments are not the batch's.
  if (mesh::MeshMachining().ReworkActive == 1) std::fill(request_of.begin(), request_of.end(), -1);
  if (std::count(request_of.begin(), request_of.end(), -1) == static_cast<std::ptrdiff_t>(steps.size())) {
    for (const MeshPassStep& st : steps)
      if (RunMeshPasses(st.mode, first_pass, st.kind, st.args) == 0) return 0;
    return 1;
  }
  // The steps in order: those without a pass of the batch as they come,
  // each pass of the batch as its outcome is handed over.
  std::size_t next = 0;
  auto run_until = [&](std::size_t end) {
    for (; next < end; ++next)
      if (request_of[next] < 0) {
        const MeshPassStep& st = steps[next];
        if (RunMeshPasses(st.mode, first_pass, st.kind, st.args) == 0) return false;
      }
    return true;
  };
  std::size_t step = 0;
  bool ok = true;
  const int ran = mesh::RunPassBatch(requests, 0, [&](int i, mesh::PassOutcome& out) {
    while (request_of[step] != i) ++step;
    if (!run_until(step)) return ok = false;
    next = step + 1;
    if (out.status < 0) return ok = false;
    return ok = EmitPieces(steps[step].kind, OutcomePieces(out, steps[step].kind == kPassLevel), first_pass) != 0;
  });
  if (ran != 1 || !ok) return 0;
  return run_until(steps.size()) ? 1 : 0;
}

double MeshHeightAlong(const MeshPoint& a, const MeshPoint& b, double h) {
  if (PlanDistance(a, b) < kTinyLength) return h;
  int status = 0;
  const EntListNode* list = mesh::MeshPassRun(&status, a, b);
  for (const EntListNode* n = list; n; n = n->next) {
    for (const MeshPoint& p : PointsOf(n->entity)) h = std::max(h, p.z);
    Obj3D_Delete(n->entity);
  }
  return h;
}

int LinkPassesAlongSurface(const MeshPoint& a, const MeshPoint&, const MeshPoint& b, const MeshPoint& axis_b) {
  if (PlanDistance(a, b) < kTinyLength) return 1;
  int status = 0;
  const mesh::PassLists lists = mesh::MeshPassRunOrRework(&status, a, b, 1);
  const std::vector<Piece> pieces = TakePieces(lists.Polylines, lists.Normals, false);
  bool any = false;
  for (const Piece& piece : pieces)
    for (size_t i = 1; i < piece.p.size(); ++i, any = true) Emit(piece.p[i], piece.a[i], 1);
  if (!any) Emit(b, axis_b, 1);
  return 1;
}

int LinkPassesByJump(const MeshPoint& a, const MeshPoint& axis_a, const MeshPoint& b, const MeshPoint& axis_b) {
  StockBlock block;
  GetStockBlock(&block);
  const auto& s = toolpath::path_writer_settings();
  double height = s.safe_height;
  if (block.jump_height_rule != 0) {
    // When the model gives no path to follow the plain jump below is made.
    if (block.jump_path == 1 && mesh::MeshPassAlongPath(a, b, s.clearance, block.polygon_accuracy) == 1) return 1;
    height = s.clearance + MeshHeightAlong(a, b, std::max(a.z, b.z));
  }
  Emit(MeshPoint{a.x, a.y, height}, axis_a, -2);
  MeshPoint above{b.x, b.y, height};
  Emit(above, axis_b, -2);
  if (mesh::PullPointToDistance(above, b, s.slow_length)) Emit(above, axis_b, -2);
  Emit(b, axis_b, 0);
  return 1;
}

}  // namespace zor::strategies
