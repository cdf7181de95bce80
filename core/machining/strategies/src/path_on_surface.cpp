// The path on a surface (case 2): the passes of an old toolpath followed on
// a picked surface, each pass as one curve.
#include <cstdio>
#include <vector>

#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/point_projection.h"
#include "run_scopes.h"
#include "strategies/old_toolpath.h"
#include "strategies/strategy_commands.h"
#include "strategies/surface_choices.h"
#include "strategies/surface_follow.h"
#include "strategies/surface_position.h"
#include "toolpath/path_list.h"
#include "toolpath/path_records.h"
#include "toolpath/toolpath_files.h"
#include "toolpath/toolpath_store.h"

namespace zor::strategies {
namespace {

constexpr int kRecordEndOfPass = 900;
constexpr int kPromptSurface = 8;
constexpr int kSurfaceMask = kTypeSurface | kTypeShell;

// The pass's points as a curve of straight spans, followed on the surface.
// 0 when the choice of the mode was cancelled.
int FollowPass(Obj3D* surface, std::vector<MeshPoint>& pass, CurveOnSurfaceRun& run) {
  if (pass.size() < 2) {
    pass.clear();
    return 1;
  }
  std::vector<double> xyz;
  for (const MeshPoint& p : pass) xyz.insert(xyz.end(), {p.x, p.y, p.z});
  pass.clear();
  OwnedEntity polyline(Obj3D_PolylineFromPoints(xyz.data(), static_cast<int>(xyz.size() / 3)));
  if (!polyline) return 1;
  OwnedEntity curve(Obj3D_PolylineToSpline(polyline.get()));
  if (!curve) return 1;
  return MillCurveOnSurface(surface, curve.get(), run);
}

// Adds a move's points to the pass (its start only when the pass is empty).
void AddMove(std::vector<MeshPoint>& pass, const std::vector<MeshPoint>& move) {
  for (size_t i = pass.empty() ? 0 : 1; i < move.size(); ++i) pass.push_back(move[i]);
}

bool Cutting(int feed) { return feed == 1 || feed == 4 || feed == 5; }

}  // namespace

int HeightModeOfHeader(int header) {
  switch (header) {
    case 3: return 1;
    case 2: return 2;
    default: return 0;
  }
}

int FollowPathFileOnSurface(Obj3D* surface, const char* path, CurveOnSurfaceRun& run) {
  // Nothing can be followed in a file that cannot be read: no toolpath,
  // rather than an empty one.
  const OldPathFile file(path);
  if (!file.f) return 0;
  std::FILE* f = file.f;
  double D = 0.0, R = 0.0, L = 0.0, height = 0.0;
  int code = 0;
  const int header = ReadPathHeader(f, &D, &R, &L, &code, &height);
  if (header == kRecordEnd) return 1;
  // The old passes keep their depth on the surface: a full header (a
  // toolpath with its height) raises each traced point by the pass's z, a
  // short one sets it off along the surface normal by that z.
  const model::ProjectionSwitch depth(&model::ProjectionState::height_mode, HeightModeOfHeader(header));
  double point[3] = {0.0, 0.0, 0.0}, axis[3] = {0.0, 0.0, 1.0};
  int feed = 0, type = 0;
  do {
    type = ReadPathPoint(f, &feed, point, axis);
  } while (type != kRecordEnd && type > 0 && type != kRecordEndOfPass);
  if (type == kRecordEnd) return 1;
  // After an end of pass every cutting move is a pass of its own.
  const bool single_moves = type == kRecordEndOfPass;
  bool have_previous = !single_moves;
  MeshPoint previous{point[0], point[1], point[2]}, middle{0.0, 0.0, 0.0};
  bool have_middle = false;
  std::vector<MeshPoint> pass;
  const double tol = model::global_tolerance();
  while ((type = ReadPathPoint(f, &feed, point, axis)) != kRecordEnd) {
    if (model::esc_pressed() || run.cancelled) break;
    const MeshPoint p{point[0], point[1], point[2]};
    if (type < 0) {
      middle = p;
      have_middle = true;
      continue;
    }
    if (type > 1 || feed == 0) continue;
    if (!have_previous) {
      previous = p;
      have_previous = true;
      continue;
    }
    const auto move = OldMovePoints(previous, have_middle ? &middle : nullptr, p, tol);
    have_middle = false;
    previous = p;
    if (single_moves) {
      AddMove(pass, move);
      if (!FollowPass(surface, pass, run)) return 0;
    } else if (Cutting(feed)) {
      AddMove(pass, move);
    } else if (!FollowPass(surface, pass, run)) {
      return 0;
    }
  }
  if (!run.cancelled && !FollowPass(surface, pass, run)) return 0;
  return 1;
}

}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" int MillCntOnSrf() {
  SurfaceDialogValues values{};
  if (AskSurfaceValues(1, &values) != 1) return 0;
  PickResult picked;
  if (PickModelEntity(kPromptSurface, kSurfaceMask, &picked) != 1 || !picked.entity) return 0;
  Obj3D* surface = PickedSurface(picked);
  if (!surface || !ChooseSurfaceSides(surface, picked)) return 0;
  char path[260] = {};
  if (zor_get_toolpath_number(path) < 1) return 0;
  CurveOnSurfaceRun run;
  if (!FollowPathFileOnSurface(surface, path, run)) return 0;
  return zor::toolpath::path_node_count() > 0 ? 1 : 0;
}
