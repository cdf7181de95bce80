// The Z-level grid: the cutter height at the nodes of a regular XY grid
// over the model, and along every grid line extra samples wherever the
// height between two nodes does not follow a straight line within the
// tolerance.
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "base/messages.h"
#include "mesh/machining_threads.h"
#include "mesh/zlevel.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "platform/work_pool.h"

namespace zor::mesh {

namespace {

const char kBadAccuracy[] = " Не верные параметры точности ! Calculate_Setka())";
const char kBadCutter[] = " Не верные параметры фрезы ! Calculate_Setka())";

template <class T>
T* NewBlock(int n) {
  if (MeshAllocFails()) return nullptr;
  return new (std::nothrow) T[static_cast<std::size_t>(n)];
}

// A cutter set-up code: the text for all but out of memory.
int CutterFailure(int code) {
  if (code != 1) gprintf(kBadCutter);
  return code;
}

}  // namespace

int Zlevel::SetUpGrid(EntListNode* entities, EntMeshes* model, double s, double D, double R, double h, double alpha,
                      double L) {
  StepLength cutter;
  if (int rc = cutter.Ini_Freza(LineTol, D, R, h, alpha, L)) return CutterFailure(rc);
  if (int rc = cutter.Ini_Step(LineTol)) return CutterFailure(rc);
  double dz = 0.0, floorStep = 0.0;
  cutter.StepForSlope(1.0, &dz, &floorStep);
  const double q = LineTol / CutterRadius;
  ChordWidth = 2.0 * CutterRadius * std::sqrt(q * (2.0 - q));
  double step = ChordWidth;
  if (floorStep < step) step = floorStep;
  if (CutterRadius < step) step = CutterRadius;
  step *= 0.707;

  const SurfaceMesh* first = model && model->MeshCount > 0 ? model->Meshes[0] : nullptr;
  if (first && first->ChordAccuracy >= 0.1 * LineTol && first->ChordAccuracy <= LineTol &&
      first->TriangulationMode >= 2) {
    Meshes = model;
    OwnsMeshes = 0;
  } else {
    Meshes = MeshNew<EntMeshes>();
    if (!Meshes) return 1;
    OwnsMeshes = 1;
    double t = LineTol;
    if (t > 0.01) t = (t - 0.01) * 0.5 + 0.01;
    if (t >= 0.1) t = 0.1;
    if (int rc = Meshes->TriangulateEntities(1, entities, 3, 0, 0, t, t, 0)) return rc;
  }
  if (int rc = Grid.MeshGridBuild(Meshes, LineTol, s, D, R, h, alpha, L, 1.0)) return CutterFailure(rc);

  ZMax = s + Meshes->BoxMax.z;
  ZMin = Meshes->BoxMin.z - cutter.TaperHeight;
  const double m = CutterRadius + LineTol + s;
  XMin = Meshes->BoxMin.x - m;
  XMax = Meshes->BoxMax.x + m;
  YMin = Meshes->BoxMin.y - m;
  YMax = Meshes->BoxMax.y + m;
  NX = static_cast<int>((XMax - XMin) / step) + 1;
  NY = static_cast<int>((YMax - YMin) / step) + 1;
  return 0;
}

int Zlevel::AllocateGrid() {
  if (DoubleArrayResize(XNodes, NX + 1) || DoubleArrayResize(YNodes, NY + 1)) return 1;
  XLineS = NewBlock<DoubleArray>(NX + 1);
  XLineZ = NewBlock<DoubleArray>(NX + 1);
  YLineS = NewBlock<DoubleArray>(NY + 1);
  YLineZ = NewBlock<DoubleArray>(NY + 1);
  NodeZ = MeshAllocRows<double>(NX + 1, NY + 1);
  XLineFirst = MeshAllocRows<int>(NX + 1, NY + 1);
  YLineFirst = MeshAllocRows<int>(NY + 1, NX + 1);
  CellFlags = MeshAllocRows<uint8_t>(NX, NY / 4 * 4 + 4);
  if (!XLineS || !XLineZ || !YLineS || !YLineZ || !NodeZ || !XLineFirst || !YLineFirst || !CellFlags) return 1;
  for (int i = 0; i < NX; ++i)
    for (int j = 0; j < NY; ++j) CellFlags[i][j] = 0;
  CellX = (XMax - XMin) / NX;
  for (int k = 0; k < NX; ++k) XNodes[k] = XMin + k * CellX;
  XNodes[NX] = XMax;
  CellY = (YMax - YMin) / NY;
  for (int k = 0; k < NY; ++k) YNodes[k] = YMin + k * CellY;
  YNodes[NY] = YMax;
  CellDiagonal = std::sqrt(CellX * CellX + CellY * CellY);
  HalfCellX = CellX / 2;
  return 0;
}

// The cutter height at (x, y) and its face contact, (-1, -1) for any other.
int Zlevel::DropAt(MeshGridQuery& q, double x, double y, int* mesh, int* facet, double* z) {
  double p[3] = {x, y, 0.0};
  int kind = 0;
  Grid.MeshGridDrop(q, &kind, p);
  *z = p[2];
  *mesh = kind == 1 ? q.ContactMesh : -1;
  *facet = kind == 1 ? q.ContactFacet : -1;
  return 0;
}

namespace {

struct EdgePoint {
  double p, z;
  int m, f;
  bool valid() const { return m >= 0; }
  bool same(const EdgePoint& o) const { return m == o.m && f == o.f; }
};

int AppendSample(DoubleArray* S, DoubleArray* Z, int* used, double p, double z) {
  if (*used >= S->count) {
    if (DoubleArrayGrow(*S, *used + 100) || DoubleArrayGrow(*Z, *used + 100)) return 1;
  }
  (*S)[*used] = p;
  (*Z)[*used] = z;
  ++*used;
  return 0;
}

}  // namespace

// Samples of one edge between nodes A and B (positions p along the line,
// the other coordinate fixed), in increasing position, appended to S, Z.
int Zlevel::RefineGridEdge(MeshGridQuery& q, int along, double fixed, double p0, double z0, int m0, int f0,
                           double p1, double z1, int m1, int f1, DoubleArray* S, DoubleArray* Z, int* used) {
  EdgePoint A{p0, z0, m0, f0}, B{p1, z1, m1, f1};
  std::vector<EdgePoint> stack;  // the pending points
  for (int step = 0;; ++step) {
    if (step >= 100) return 10;
    EdgePoint M{(A.p + B.p) / 2, 0.0, -1, -1};
    if (along == 0)
      DropAt(q, fixed, M.p, &M.m, &M.f, &M.z);
    else
      DropAt(q, M.p, fixed, &M.m, &M.f, &M.z);
    const double dp = B.p - A.p, dz = B.z - A.z;
    const double len = std::sqrt(dp * dp + dz * dz);
    const double d = len > 0 ? ((M.z - A.z) * dp - (M.p - A.p) * dz) / len : 0.0;
    if ((!A.valid() || !A.same(M)) && std::fabs(dp) + std::fabs(dz) > Tol && std::fabs(d) > Tol) {
      stack.push_back(B);
      B = M;
      continue;
    }
    if (std::fabs(d) >= Tol) {
      if (AppendSample(S, Z, used, M.p, M.z)) return 1;
      if (A.valid() && A.same(M)) {
        A = M;
        continue;
      }
    }
    if (stack.empty()) return 0;
    if (AppendSample(S, Z, used, B.p, B.z)) return 1;
    A = B;
    B = stack.back();
    stack.pop_back();
  }
}

// The heights of the nodes of x-line i and their face contacts (mesh and
// facet by node, NY + 1 of each).
int Zlevel::GridNodeColumn(MeshGridQuery& q, int i, int* mesh, int* facet) {
  // Each column starts its queries afresh, so that a column's heights do
  // not depend on which thread computed which column before.
  q.LastColumn = q.LastRow = -1;
  for (int j = 0; j <= NY; ++j) DropAt(q, XNodes[i], YNodes[j], &mesh[j], &facet[j], &NodeZ[i][j]);
  return 0;
}

// The samples of one grid line between its nodes: along 0 x-line `line`
// (its edges run in y), along 1 y-line `line`. mesh and facet hold the
// face contacts of all nodes, (NX + 1) x (NY + 1) by x-line. An edge whose
// two nodes rest on the face of one facet needs none.
int Zlevel::GridLineSamples(MeshGridQuery& q, int along, int line, const int* mesh, const int* facet) {
  q.LastColumn = q.LastRow = -1;
  const int edges = along == 0 ? NY : NX;
  int* first = along == 0 ? XLineFirst[line] : YLineFirst[line];
  DoubleArray& S = along == 0 ? XLineS[line] : YLineS[line];
  DoubleArray& Z = along == 0 ? XLineZ[line] : YLineZ[line];
  auto node = [&](int e) {
    return along == 0 ? static_cast<std::size_t>(line) * (NY + 1) + e : static_cast<std::size_t>(e) * (NY + 1) + line;
  };
  int used = 0;
  first[0] = 0;
  for (int e = 0; e < edges; ++e) {
    first[e + 1] = first[e];
    const std::size_t a = node(e), b = node(e + 1);
    if (mesh[a] >= 0 && mesh[a] == mesh[b] && facet[a] == facet[b]) continue;
    const double fixed = along == 0 ? XNodes[line] : YNodes[line];
    const double p0 = along == 0 ? YNodes[e] : XNodes[e], p1 = along == 0 ? YNodes[e + 1] : XNodes[e + 1];
    const double z0 = along == 0 ? NodeZ[line][e] : NodeZ[e][line];
    const double z1 = along == 0 ? NodeZ[line][e + 1] : NodeZ[e + 1][line];
    if (int rc = RefineGridEdge(q, along, fixed, p0, z0, mesh[a], facet[a], p1, z1, mesh[b], facet[b], &S, &Z, &used))
      return rc;
    first[e + 1] = used;
  }
  return DoubleArrayGrow(S, used) || DoubleArrayGrow(Z, used) ? 1 : 0;
}

// The nodes column by column, then the samples line by line, each on the
// machine's threads; the progress bar and Esc are served by the command's
// thread in the order of the columns and lines.
int Zlevel::ComputeGrid() {
  const int threads = MachiningThreads();
  std::vector<std::unique_ptr<MeshGridQuery>> queries;
  std::vector<int> mesh, facet;
  try {
    for (int k = 0; k < threads; ++k) queries.push_back(std::make_unique<MeshGridQuery>());
    mesh.resize(static_cast<std::size_t>(NX + 1) * static_cast<std::size_t>(NY + 1));
    facet.resize(mesh.size());
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // Each query's stamps (one per facet and per edge of the model) are
  // cleared by a worker of its own: fresh pages cost as much as the drops
  // of many columns.
  std::vector<int> prepared(static_cast<std::size_t>(threads), 0);
  plat::run_work(threads, threads, [&](int k, int) {
    prepared[static_cast<std::size_t>(k)] = Grid.PrepareQuery(*queries[static_cast<std::size_t>(k)]);
  });
  for (const int code : prepared)
    if (code) return 1;
  const int lines = (NX + 1) + (NY + 1);
  const int total = (NX + 1) + lines;
  std::vector<int> codes(static_cast<std::size_t>(std::max(NX + 1, lines)), 0);
  int done = 0, mark = 0;
  const int p = total / 100 > 1 ? total / 100 : 1;
  int rc = 0;
  plat::WorkCalls calls;
  calls.finished = [&](int item) {
    if ((rc = codes[static_cast<std::size_t>(item)]) != 0) return false;
    if (++done > mark) {
      if (model::progress(static_cast<double>(done) / total)) {
        rc = -1;
        return false;
      }
      mark += p;
    }
    return true;
  };
  calls.stop = [&] {
    if (!model::esc_pressed()) return false;
    rc = -1;
    return true;
  };
  auto run = [&](int count, const std::function<int(int, MeshGridQuery&)>& item) {
    std::fill(codes.begin(), codes.end(), 0);
    const bool ran = plat::run_work(count, threads, [&](int k, int worker) {
      codes[static_cast<std::size_t>(k)] = item(k, *queries[static_cast<std::size_t>(worker)]);
    }, calls);
    return ran ? 0 : (rc != 0 ? rc : -1);
  };
  if (int r = run(NX + 1, [&](int i, MeshGridQuery& q) {
        const std::size_t at = static_cast<std::size_t>(i) * (NY + 1);
        return GridNodeColumn(q, i, &mesh[at], &facet[at]);
      }))
    return r;
  return run(lines, [&](int k, MeshGridQuery& q) {
    return k <= NX ? GridLineSamples(q, 0, k, mesh.data(), facet.data())
                   : GridLineSamples(q, 1, k - (NX + 1), mesh.data(), facet.data());
  });
}

int Zlevel::Calculate_Setka(EntListNode* entities, EntMeshes* model, double a, double s, double D, double R, double h,
                            double alpha, double L, int mode) {
  LineTol = a * 2.0 / 3.0;
  GridLineTol = LineTol;
  Mode = mode;
  if (alpha < 0.001) {
    alpha = 0.0;
    h = R;
  }
  CutterRadius = D / 2;
  Tol = LineTol / 3;
  XYEps = ZEps = 0.75 * Tol;
  Accuracy = a;
  if (LineTol < 1e-6) {
    gprintf(kBadAccuracy);
    Clear_Setka();
    return 2;
  }
  int rc = SetUpGrid(entities, model, s, D, R, h, alpha, L);
  if (rc == 0) {
    model::init_progress(0);
    rc = AllocateGrid();
    if (rc == 0) rc = ComputeGrid();
    model::close_progress();
  }
  if (rc != 0) {
    Clear_Setka();
    return rc;
  }
  SectionCount = 0;
  return 0;
}

}  // namespace zor::mesh
