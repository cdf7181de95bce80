// An old toolpath re-computed for another object: every move projected
// along z onto the object and raised by the move's old height.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "mesh/plan_geometry.h"
#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "modelling/direction_projection.h"
#include "run_scopes.h"
#include "strategies/old_toolpath.h"
#include "strategies/strategy_commands.h"
#include "strategies/surface_choices.h"
#include "strategies/surface_position.h"
#include "toolpath/cutter_record.h"
#include "toolpath/path_list.h"
#include "toolpath/path_records.h"
#include "toolpath/toolpath_files.h"
#include "toolpath/toolpath_store.h"

namespace zor::strategies {
namespace {

// Below this a move has no horizontal length: it is a plunge or a lift.
constexpr double kLevelEps = 1.1920928955078125e-7;
constexpr int kPromptObject = 8;
constexpr int kObjectMask = kTypeSurface | kTypeShell;

// A position along the plan of a move: the arc length at the nearest point
// of its polyline.
class PlanPath {
 public:
  explicit PlanPath(const std::vector<MeshPoint>& p) : p_(p) {
    along_.push_back(0.0);
    for (size_t i = 1; i < p_.size(); ++i) along_.push_back(along_.back() + PlanDistance(p_[i - 1], p_[i]));
  }
  double length() const { return along_.back(); }
  double position(const MeshPoint& q) const {
    double best = 1e300, at = 0.0;
    for (size_t i = 1; i < p_.size(); ++i) {
      const double dx = p_[i].x - p_[i - 1].x, dy = p_[i].y - p_[i - 1].y, L2 = dx * dx + dy * dy;
      double t = L2 > 0 ? ((q.x - p_[i - 1].x) * dx + (q.y - p_[i - 1].y) * dy) / L2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      const double d = std::hypot(p_[i - 1].x + t * dx - q.x, p_[i - 1].y + t * dy - q.y);
      if (d < best) best = d, at = along_[i - 1] + t * (along_[i] - along_[i - 1]);
    }
    return at;
  }

 private:
  std::vector<MeshPoint> p_;
  std::vector<double> along_;
};

std::vector<MeshPoint> PointsOf(Obj3D* polyline) {
  std::vector<MeshPoint> out;
  if (const CurveRecord* c = CurveOf(polyline))
    for (int i = 0; i < c->count; ++i) out.push_back(MeshPoint{c->points[i].x, c->points[i].y, c->points[i].z});
  return out;
}

// The pieces of the object under the plan of the points, each running the
// way the move runs, in the order the move meets them.
std::vector<std::vector<MeshPoint>> ProjectPlanOntoObject(Obj3D* object, const std::vector<MeshPoint>& plan,
                                                          const PlanPath& path) {
  std::vector<double> flat;
  for (const MeshPoint& p : plan) flat.insert(flat.end(), {p.x, p.y, 0.0});
  OwnedEntity polyline(Obj3D_PolylineFromPoints(flat.data(), static_cast<int>(plan.size())));
  if (!polyline) return {};
  OwnedEntity spline(Obj3D_PolylineToSpline(polyline.get()));
  if (!spline) return {};
  static const double kUp[3] = {0.0, 0.0, 1.0};
  EntListNode* pieces;
  {
    // The projection works at its own tolerances; the user's stays.
    const model::ToleranceScope keep;
    pieces = ProjectCurveAlongDirection(object, spline.get(), kUp);
  }
  std::vector<std::vector<MeshPoint>> out;
  for (EntListNode* n = pieces; n; n = n->next) {
    std::vector<MeshPoint> p = PointsOf(n->entity);
    Obj3D_Delete(n->entity);
    if (p.size() < 2) continue;
    if (path.position(p.front()) > path.position(p.back())) std::reverse(p.begin(), p.end());
    out.push_back(std::move(p));
  }
  EntList_Free(&pieces);
  std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
    return path.position(a.front()) < path.position(b.front());
  });
  return out;
}

// One run of the re-computation: the last point emitted, whether the entry
// move was made.
struct RecalcRun {
  Obj3D* object = nullptr;
  bool first = true;
  MeshPoint last{0.0, 0.0, 0.0};
};

void Emit(const MeshPoint& p, int flag) { AddPathPoint(p.x, p.y, p.z, 0.0, 0.0, 1.0, flag); }

// A piece's positions: the first piece after the entry move; a later one
// over the safe plane unless it starts where the last one ended. 0 when
// the entry move was cancelled.
int EmitRecalcPoints(RecalcRun& run, const std::vector<MeshPoint>& p, int flag) {
  auto& s = toolpath::path_writer_settings();
  size_t from = 0;
  if (run.first) {
    s.entry_x = p[0].x;
    s.entry_y = p[0].y;
    if (MillEntryParams() != 1) return 0;
    run.first = false;
  } else if (Vec3Length(MeshPoint{p[0].x - run.last.x, p[0].y - run.last.y, p[0].z - run.last.z}) >
             model::global_tolerance()) {
    Emit(MeshPoint{run.last.x, run.last.y, s.safe_height}, 2);
    Emit(MeshPoint{p[0].x, p[0].y, s.safe_height}, 2);
    Emit(p[0], 2);
    from = 1;
  } else {
    from = 1;
  }
  for (size_t i = from; i < p.size(); ++i) Emit(p[i], flag);
  run.last = p.back();
  return 1;
}

// One old move on the object. 0 when the entry move was cancelled.
int RecalcSegment(RecalcRun& run, const std::vector<MeshPoint>& move, int feed) {
  const int flag = RecalcFlagOfFeed(feed);
  if (flag < 0) return 1;
  const MeshPoint a = move.front(), b = move.back();
  const double dz = b.z - a.z;
  if (std::hypot(b.x - a.x, b.y - a.y) < kLevelEps) {
    // A plunge or lift stays vertical, over the object's point under it.
    const std::vector<MeshPoint> probe = {a, MeshPoint{a.x + 1.0, a.y, a.z}};
    const auto pieces = ProjectPlanOntoObject(run.object, probe, PlanPath(probe));
    if (pieces.empty()) return 1;
    const MeshPoint q = pieces.front().front();
    return EmitRecalcPoints(run, {MeshPoint{q.x, q.y, q.z + a.z}, MeshPoint{q.x, q.y, q.z + a.z + dz}}, flag);
  }
  const PlanPath path(move);
  for (std::vector<MeshPoint>& piece : ProjectPlanOntoObject(run.object, move, path)) {
    for (MeshPoint& p : piece) p.z += std::fabs(dz) < kLevelEps ? a.z : a.z + dz * path.position(p) / path.length();
    if (!EmitRecalcPoints(run, piece, flag)) return 0;
  }
  return 1;
}

// The cutter of the old toolpath's header in the record; 0 when the file
// cannot be opened (error 120) or has no header.
int ReadOldCutter(const char* path, CutterRecord* c) {
  const OldPathFile file(path);
  if (!file.f) return 0;
  double height = 0.0;
  int code = 0;
  if (ReadPathHeader7(file.f, &c->D, &c->R, &c->L, &code, &height, &c->taper, &c->tip_diameter) == kRecordEnd) return 0;
  c->position = code;
  return 1;
}

}  // namespace

std::vector<MeshPoint> OldMovePoints(const MeshPoint& from, const MeshPoint* middle, const MeshPoint& to, double tol) {
  MeshPoint centre;
  double radius = 0.0, start = 0.0, step = 0.0;
  int steps = 0;
  if (!middle || !ArcThroughThreePoints(from, *middle, to, tol, &centre, &radius, &start, &step, &steps) || steps < 1)
    return {from, to};
  std::vector<MeshPoint> out{from};
  for (int i = 1; i < steps; ++i) {
    const double a = start + i * step, f = double(i) / steps;
    out.push_back(MeshPoint{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a),
                            from.z + f * (to.z - from.z)});
  }
  out.push_back(to);
  return out;
}

int RecalcFlagOfFeed(int feed) {
  switch (feed) {
    case 0: return 3;
    case 5: return 0;
    case 6: return -1;
    default: return 1;
  }
}

int RecalcToolpathFile(Obj3D* object, const char* path) {
  // Nothing can be re-computed from a file that cannot be read: no
  // toolpath, rather than an empty one.
  const OldPathFile file(path);
  if (!file.f) return 0;
  std::FILE* f = file.f;
  if (!SkipPathHeader(f)) return 1;
  double point[3] = {0.0, 0.0, 0.0}, axis[3] = {0.0, 0.0, 1.0};
  int feed = 0, type = 0;
  do {
    type = ReadPathPoint(f, &feed, point, axis);
  } while (type != kRecordEnd && type > 0);
  if (type == kRecordEnd) return 1;
  RecalcRun run;
  run.object = object;
  MeshPoint previous{point[0], point[1], point[2]}, middle{0.0, 0.0, 0.0};
  bool have_middle = false;
  while ((type = ReadPathPoint(f, &feed, point, axis)) != kRecordEnd) {
    if (model::esc_pressed()) break;
    const MeshPoint p{point[0], point[1], point[2]};
    if (type < 0) {
      middle = p;
      have_middle = true;
      continue;
    }
    if (type > 1) continue;
    if (feed == 0 || feed == 1 || feed == 4 || feed == 5 || feed == 6) {
      const auto move = OldMovePoints(previous, have_middle ? &middle : nullptr, p, model::global_tolerance());
      if (!RecalcSegment(run, move, feed)) return run.first ? 0 : 1;
    }
    have_middle = false;
    previous = p;
  }
  return 1;
}

}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" int RecalcToolpath3D() {
  PickResult object;
  if (PickModelEntity(kPromptObject, kObjectMask, &object) != 1 || !object.entity) return 0;
  char path[260] = {};
  if (zor_get_toolpath_number(path) < 1) return 0;
  CutterRecord cutter;
  if (!ReadOldCutter(path, &cutter)) return 0;
  auto* dialog = zor::shell::entry<int(CutterRecord*)>("RecalcDialog");
  if (!dialog) {
    zor::model::unanswered("RecalcDialog");
    return 0;
  }
  if (dialog(&cutter) != 1) return 0;
  CopyCutterToSettings(cutter);
  auto& s = zor::toolpath::path_writer_settings();
  s.safe_height = s.clearance + object.entity->ext_max[2];
  s.stock_top = object.entity->ext_max[2] + 0.2;
  return RecalcToolpathFile(object.entity, path);
}
