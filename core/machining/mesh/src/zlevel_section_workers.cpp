// Sections at many heights at once: each thread cuts the one grid with a
// worker of its own, which keeps the visited marks, the tracer's scratch
// and the height query that a section changes.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "mesh/machining_threads.h"
#include "mesh/mesh_alloc.h"
#include "mesh/zlevel.h"
#include "model/eval_services.h"
#include "platform/work_pool.h"

namespace zor::mesh {

namespace {

template <class T>
T** CopyRows(T* const* rows, int n, int cols) {
  T** r = MeshAllocRows<T>(n, cols);
  if (r)
    for (int i = 0; i < n; ++i) std::memcpy(r[i], rows[i], sizeof(T) * static_cast<std::size_t>(cols));
  return r;
}

int CopyArray(DoubleArray& to, const DoubleArray& from) {
  if (DoubleArrayResize(to, from.count)) return 1;
  for (int k = 0; k < from.count; ++k) to[k] = from[k];
  return 0;
}

}  // namespace

int Zlevel::ShareGridOf(const Zlevel& o) {
  Clear_Setka();
  Owner = &o;
  ZMin = o.ZMin, ZMax = o.ZMax;
  XMin = o.XMin, XMax = o.XMax, YMin = o.YMin, YMax = o.YMax;
  CellX = o.CellX, CellY = o.CellY;
  NX = o.NX, NY = o.NY;
  LineTol = o.LineTol, GridLineTol = o.GridLineTol, ChordWidth = o.ChordWidth;
  Tol = o.Tol, XYEps = o.XYEps, ZEps = o.ZEps, Accuracy = o.Accuracy;
  Mode = o.Mode;
  CellDiagonal = o.CellDiagonal, HalfCellX = o.HalfCellX, CutterRadius = o.CutterRadius;
  // The samples and heights are read only; the index tables carry the
  // visited marks of a section and are the worker's own.
  XLineS = o.XLineS, XLineZ = o.XLineZ, YLineS = o.YLineS, YLineZ = o.YLineZ;
  NodeZ = o.NodeZ;
  XLineFirst = CopyRows(o.XLineFirst, NX + 1, NY + 1);
  YLineFirst = CopyRows(o.YLineFirst, NY + 1, NX + 1);
  if (!XLineFirst || !YLineFirst || CopyArray(XNodes, o.XNodes) || CopyArray(YNodes, o.YNodes) ||
      o.Grid.PrepareQuery(OwnQuery)) {
    Clear_Setka();
    return 1;
  }
  return 0;
}

int Zlevel::ZLevelSectionsAt(const double* z, int n, int threads, ZLevelLine** lists, int* counts) {
  for (int k = 0; k < n; ++k) {
    lists[k] = nullptr;
    counts[k] = 0;
  }
  if (n <= 0 || !NodeZ || !XLineFirst || !YLineFirst) return 0;
  if (threads <= 0) threads = MachiningThreads();
  if (threads > n) threads = n;
  std::vector<std::unique_ptr<Zlevel>> workers;
  std::vector<int> codes(static_cast<std::size_t>(n), 0);
  int rc = 0;
  try {
    for (int w = 0; w < threads; ++w) workers.push_back(std::make_unique<Zlevel>());
  } catch (const std::bad_alloc&) {
    rc = 1;
  }
  for (int w = 0; w < threads && rc == 0; ++w) rc = workers[static_cast<std::size_t>(w)]->ShareGridOf(*this);
  if (rc == 0) {
    plat::WorkCalls calls;
    calls.finished = [&](int k) { return (rc = codes[static_cast<std::size_t>(k)]) == 0; };
    calls.stop = [&] {
      if (!model::esc_pressed()) return false;
      rc = -1;
      return true;
    };
    const bool ran = plat::run_work(n, threads, [&](int k, int w) {
      Zlevel& worker = *workers[static_cast<std::size_t>(w)];
      // A failed section leaves its worker without a grid (later heights
      // on it find nothing), and its code stops the job.
      codes[static_cast<std::size_t>(k)] = worker.ZLevelSections(z[k], &counts[k], &lists[k]);
    }, calls);
    if (!ran && rc == 0) rc = -1;
  }
  if (rc == 0) {
    SectionCount = static_cast<uint8_t>(SectionCount + n);
    return 0;
  }
  for (int k = 0; k < n; ++k) {
    delete lists[k];
    lists[k] = nullptr;
    counts[k] = 0;
  }
  workers.clear();
  Clear_Setka();
  return rc;
}

}  // namespace zor::mesh
