// The rest stretches of a pass: the rest flag of every point, single
// points and stretches shorter than the accuracy smoothed away, each run
// grown by one point into its neighbouring segments, and the polylines.
#include <cmath>
#include <vector>

#include "mesh/drop_cutter.h"
#include "mesh/rest_machining.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/entity_settings.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/views.h"
#include "pass_run.h"

namespace zor::mesh {

namespace {

constexpr int kMarkerLevel = 15;

std::vector<MeshPoint> PointsOf(Obj3D* e) {
  std::vector<MeshPoint> pts;
  const CurveRecord* c = CurveOf(e);
  for (int i = 0; c && i < c->count; ++i) pts.push_back(MeshPoint{c->points[i].x, c->points[i].y, c->points[i].z});
  return pts;
}

// One piece of the engine: its positions and contact points, the rest flag
// of every point (one more 0 behind the last) and the segment lengths.
struct Piece {
  std::vector<MeshPoint> P, B;
  std::vector<int> flag;
  std::vector<double> seg;
  int n = 0;
};

// Single points: a lone rest point is dropped, then a lone gap filled.
void RemoveSingles(int* f, int n) {
  int j = 0;
  for (int k = 1; k <= n - 1; ++k) {
    if (f[k] == 0 && f[k + 1] == 1) j = k + 1;
    else if (f[k] == 1 && f[k + 1] == 0 && j == k) f[k] = 0;
  }
  j = 0;
  for (int k = 1; k <= n - 1; ++k) {
    if (f[k] == 0 && f[k + 1] == 1 && j == k) f[k] = 1;
    else if (f[k] == 1 && f[k + 1] == 0) j = k + 1;
  }
}

// Gaps shorter than the accuracy between two runs are closed, runs
// shorter than it dropped (by the plan lengths of their segments). The
// stretch before the first run is no gap: filling it would turn points
// the previous cutter reached into rest.
void FilterByLength(int* f, const double* seg, int n, double accuracy) {
  int j = 0, m = 0;
  bool afterRun = false;
  for (int k = 2; k <= n; ++k) {
    if (f[k - 1] == 0 && f[k] == 1) {
      m = k;
      double L = 0.0;
      for (int i = j; i <= k && i < n; ++i) L += seg[i];
      if (afterRun && L < accuracy && j <= k - 1)
        for (int i = j; i <= k - 1; ++i) f[i] = 1;
    } else if (f[k - 1] == 1 && f[k] == 0) {
      j = k;
      double L = 0.0;
      for (int i = m + 1; i <= k - 1; ++i) L += seg[i];
      if (L < accuracy && m <= k - 1)
        for (int i = m; i <= k - 1; ++i) f[i] = 0;
      else
        afterRun = true;
    }
  }
}

// The output of one run: positions (t unused) and contact points.
struct RunOut {
  std::vector<Item32> P;
  std::vector<MeshPoint> B;
  void Put(size_t at, const MeshPoint& p, const MeshPoint& b) {
    if (P.size() <= at) {
      P.resize(at + 1);
      B.resize(at + 1);
    }
    P[at] = Item32{p.x, p.y, p.z, 0.0};
    B[at] = b;
  }
};

// Grows the run by at most one point into the segment from position i - 1
// to position i: mode 1 walking back from the run's first position, mode
// 2 on from its last. -1 on Esc, else 0.
int ExtendReworkRun(RunOut& out, const Piece& pc, int i, int mode) {
  if (!(i > 0 && i < pc.n - 1)) return 0;
  const double acc = MeshMachining().Accuracy;
  const MeshPoint& p0 = pc.P[static_cast<size_t>(i - 1)];
  const MeshPoint& p1 = pc.P[static_cast<size_t>(i)];
  const int m = static_cast<int>(std::trunc(PlanDistance(p0, p1) / acc));
  if (m < 2) return 0;
  const size_t at = out.P.size();
  for (int k = 1; k <= m - 1; ++k) {
    const double t = static_cast<double>(k) / m;
    const MeshPoint& from = mode == 1 ? p1 : p0;
    const MeshPoint& to = mode == 1 ? p0 : p1;
    const double x = from.x + (to.x - from.x) * t, y = from.y + (to.y - from.y) * t;
    int status = 0, mesh = -1, facet = -1;
    MeshPoint contact;
    const double z = DropCutterZPrev(x, y, &status, &contact, &mesh, &facet);
    if (status < 1) break;
    const int rest = ReworkRestAt(MeshPoint{x, y, z}, contact);
    if (rest < 0) return -1;
    if (rest == 0) break;
    out.Put(at, MeshPoint{x, y, z}, contact);
  }
  return 0;
}

// The pair of polylines of one run and its marker line in plan. false
// when out of memory (nothing is kept).
bool EmitReworkPolylines(const RunOut& run, Obj3D** positions, Obj3D** normals) {
  const int c = static_cast<int>(run.P.size());
  std::vector<MeshPoint> pos(2 * static_cast<size_t>(c)), second(2 * static_cast<size_t>(c));
  const int k = PassNormalPoints(run.P.data(), run.B.data(), c, pos.data(), second.data());
  {
    model::DisplayLock lock;
    *positions = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(pos.data()), k);
    *normals = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(second.data()), k);
  }
  if (!*positions || !*normals) {
    Obj3D_Delete(*positions);
    Obj3D_Delete(*normals);
    *positions = *normals = nullptr;
    return false;
  }
  const double ends[6] = {pos[0].x, pos[0].y, 0.0, pos[static_cast<size_t>(k - 1)].x,
                          pos[static_cast<size_t>(k - 1)].y, 0.0};
  if (Obj3D* marker = Obj3D_PolylineFromPoints(ends, 2)) {
    Obj3D_Commit(marker);
    Obj3D_SetLevel(marker, kMarkerLevel);
    zor_display_entity(marker);
  }
  return true;
}

// Flags of every point of the piece; false on Esc.
bool FlagPoints(Piece& pc) {
  pc.flag.assign(static_cast<size_t>(pc.n) + 1, 0);
  pc.seg.assign(static_cast<size_t>(pc.n), 0.0);
  for (int i = 0; i < pc.n; ++i) {
    const size_t u = static_cast<size_t>(i);
    pc.seg[u] = i == 0 ? 0.0 : PlanDistance(pc.P[u - 1], pc.P[u]);
    const int rest = ReworkRestAt(pc.P[u], pc.B[u]);
    if (rest < 0) return false;
    pc.flag[u] = rest;
  }
  return true;
}

// Adds the pair of a finished run to the result lists. false when out of
// memory.
bool KeepRun(MachiningState& s, const RunOut& run) {
  Obj3D *positions = nullptr, *normals = nullptr;
  if (!EmitReworkPolylines(run, &positions, &normals)) return false;
  if (!EntList_Prepend(&s.ReworkResultPolylines, positions)) {
    Obj3D_Delete(positions);
    Obj3D_Delete(normals);
    return false;
  }
  if (!EntList_Prepend(&s.ReworkResultNormals, normals)) {
    Obj3D_Delete(normals);
    return false;
  }
  return true;
}

// Step 6 on one piece: 1 done, 0 out of memory, -1 Esc.
int EmitRuns(MachiningState& s, const Piece& pc) {
  RunOut run;
  for (int i = 0; i < pc.n; ++i) {
    const size_t u = static_cast<size_t>(i);
    if (pc.flag[u] == 1) {
      if (run.P.empty() && ExtendReworkRun(run, pc, i, 1) < 0) return -1;
      run.Put(run.P.size(), pc.P[u], pc.B[u]);
      continue;
    }
    if (run.P.size() > 1) {
      if (ExtendReworkRun(run, pc, i, 2) < 0) return -1;
      if (!KeepRun(s, run)) return 0;
    }
    run = RunOut{};
  }
  if (run.P.size() > 1 && !KeepRun(s, run)) return 0;
  return 1;
}

// Deletes the polylines of both result lists and frees their nodes.
void DropReworkResults(MachiningState& s) {
  for (EntListNode* list : {s.ReworkResultPolylines, s.ReworkResultNormals})
    for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
  EntList_Free(&s.ReworkResultPolylines);
  EntList_Free(&s.ReworkResultNormals);
}

}  // namespace

void SmoothReworkFlags(int* flags, const double* seg, int n, double accuracy) {
  RemoveSingles(flags, n);
  FilterByLength(flags, seg, n, accuracy);
}

PassLists SelectReworkRuns(EntListNode* positions, EntListNode* contacts, int* cancelled) {
  MachiningState& s = MeshMachining();
  *cancelled = 0;
  EntList_Free(&s.ReworkResultPolylines);
  EntList_Free(&s.ReworkResultNormals);
  for (EntListNode *p = positions, *b = contacts; p && b; p = p->next, b = b->next) {
    Piece pc;
    pc.P = PointsOf(p->entity);
    pc.B = PointsOf(b->entity);
    pc.n = static_cast<int>(std::min(pc.P.size(), pc.B.size()));
    if (pc.n < 1) continue;
    int result = FlagPoints(pc) ? 1 : -1;
    if (result == 1) {
      SmoothReworkFlags(pc.flag.data(), pc.seg.data(), pc.n, s.Accuracy);
      result = EmitRuns(s, pc);
    }
    if (result == 1) continue;
    // Esc or out of memory: nothing of the pass is kept.
    DropReworkResults(s);
    if (result < 0) *cancelled = 1;
    break;
  }
  return PassLists{s.ReworkResultPolylines, s.ReworkResultNormals};
}

PassLists ReworkPassRun(int* status, MeshPoint a, MeshPoint c) {
  MachiningState& s = MeshMachining();
  s.EdgeContactCheck = s.NoRounding;
  int cancelled = 0;
  {
    StateFlagScope unthinned(&MachiningState::SimplifyPasses, 0);
    *status = MeshPassRunForRework(a, a, c, 0, kGuideSegment);
  }
  if (*status >= 0) {
    SelectReworkRuns(s.PassPolylines, s.PassNormals, &cancelled);
  } else {
    // The earlier results belong to the caller: only the nodes go.
    EntList_Free(&s.ReworkResultPolylines);
    EntList_Free(&s.ReworkResultNormals);
  }
  // The engine's pieces were only the raw material of the rest stretches.
  DropResults(s);
  if (cancelled) *status = -1;
  return PassLists{s.ReworkResultPolylines, s.ReworkResultNormals};
}

namespace {

// The two entry operations differ only in the top clip.
PassLists RunOrRework(int* status, MeshPoint a, MeshPoint c, int useRework, int clipAtTop) {
  MachiningState& s = MeshMachining();
  s.ClipAtTop = clipAtTop;
  if (s.ReworkActive == 1 && useRework == 1) return ReworkPassRun(status, a, c);
  s.EdgeContactCheck = s.NoRounding;
  *status = MeshPassEngine(a, a, c, nullptr, kGuideSegment);
  return PassLists{s.PassPolylines, s.PassNormals};
}

}  // namespace

PassLists MeshPassRunOrRework(int* status, MeshPoint a, MeshPoint c, int useRework) {
  return RunOrRework(status, a, c, useRework, 0);
}

PassLists MeshPassRunOrReworkB(int* status, MeshPoint a, MeshPoint c, int useRework) {
  return RunOrRework(status, a, c, useRework, 1);
}

}  // namespace zor::mesh
