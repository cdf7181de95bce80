// The connecting move over the model: the tip path of a segment pass,
// thinned by heights, its upper hull in the vertical section raised by the
// lift, and the approach to the next pass.
#include "mesh/connecting_move.h"

#include <cmath>
#include <vector>

#include "mesh/plan_geometry.h"
#include "mesh/strategy_moves.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "pass_run.h"
#include "toolpath/path_list.h"

namespace zor::mesh {

namespace {

using Path = std::vector<MeshPoint>;

// The engine's pieces in pass order (the list holds the piece made last
// first), repeated points once. The engine's polylines are deleted and its
// list nodes freed: nothing of the run stays in the model.
Path JoinedTipPath(MeshPoint a, MeshPoint c) {
  int status = 0;
  MeshPassRun(&status, MeshPoint{a.x, a.y, 0.0}, MeshPoint{c.x, c.y, 0.0});
  MachiningState& s = MeshMachining();
  std::vector<Obj3D*> pieces;
  for (EntListNode* n = s.PassPolylines; n; n = n->next) pieces.insert(pieces.begin(), n->entity);
  Path path;
  for (Obj3D* e : pieces) {
    const CurveRecord* curve = CurveOf(e);
    for (int i = 0; curve && i < curve->count; ++i) {
      const MeshPoint p{curve->points[i].x, curve->points[i].y, curve->points[i].z};
      if (!path.empty()) {
        const MeshPoint& q = path.back();
        if (std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z)) <
            kTinyLength)
          continue;
      }
      path.push_back(p);
    }
  }
  DropResults(s);
  return path;
}

// Keeps the points where the path leaves, by more than tol, the straight
// line in the section from the last point kept.
Path ThinByHeights(const Path& P, double tol) {
  const int n = static_cast<int>(P.size());
  Path out;
  int i = 0;
  for (;;) {
    out.push_back(P[static_cast<size_t>(i)]);
    int next = -1;
    for (int j = i + 2; j < n && next < 0; ++j) {
      const MeshPoint& pi = P[static_cast<size_t>(i)];
      const MeshPoint& pj = P[static_cast<size_t>(j)];
      const double L = PlanDistance(pi, pj);
      if (L < kTinyLength) continue;
      for (int k = i + 1; k < j; ++k) {
        const MeshPoint& pk = P[static_cast<size_t>(k)];
        const double zk = pi.z + (pj.z - pi.z) * PlanDistance(pi, pk) / L;
        if (std::fabs(pk.z - zk) > tol) {
          next = j - 1;
          break;
        }
      }
    }
    if (next < 0) break;
    i = next;
  }
  out.push_back(P.back());
  return out;
}

// The upper convex chain from the first point to the last: a point at
// which the path turns upward or runs straight (in the section along
// D = last - first) is removed, and the scan steps back one point.
void UpperHull(Path& Q) {
  const MeshPoint D{Q.back().x - Q.front().x, Q.back().y - Q.front().y, Q.back().z - Q.front().z};
  size_t k = 1;
  while (Q.size() > 2 && k + 1 < Q.size()) {
    const MeshPoint u{Q[k].x - Q[k - 1].x, Q[k].y - Q[k - 1].y, Q[k].z - Q[k - 1].z};
    const MeshPoint w{Q[k + 1].x - Q[k].x, Q[k + 1].y - Q[k].y, Q[k + 1].z - Q[k].z};
    const MeshPoint e = Vec3Cross(D, Vec3Cross(u, w));
    if (e.z <= 0.0) {
      Q.erase(Q.begin() + static_cast<std::ptrdiff_t>(k));
      if (k > 1) --k;
    } else {
      ++k;
    }
  }
}

void AddPoint(const MeshPoint& p, int flag) { AddPathPoint(p.x, p.y, p.z, 0.0, 0.0, 1.0, flag); }

}  // namespace

Obj3D* MeshPassJoined(MeshPoint a, MeshPoint c) {
  const Path path = JoinedTipPath(a, c);
  if (path.size() < 2) return nullptr;
  return Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(path.data()), static_cast<int>(path.size()));
}

int MeshPassAlongPath(MeshPoint a, MeshPoint c, double lift, double tolerance) {
  if (PlanDistance(a, c) < kTinyLength) return 1;
  const Path tip = JoinedTipPath(a, c);
  // Nothing to follow: the caller's plain move takes the cutter to c.
  if (tip.size() < 2) return 0;
  Path Q = ThinByHeights(tip, tolerance);
  UpperHull(Q);
  const double raise = lift + tolerance;
  for (const MeshPoint& q : Q) AddPoint(MeshPoint{q.x, q.y, q.z + raise}, -2);
  MeshPoint last{Q.back().x, Q.back().y, Q.back().z + raise};
  if (PullPointToDistance(last, c, MeshMachining().Moves.SlowLen)) AddPoint(last, -2);
  AddPoint(c, -1);
  return 1;
}

}  // namespace zor::mesh
