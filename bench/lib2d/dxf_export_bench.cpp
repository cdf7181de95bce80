// The DXF export of a drawing of lines and arcs beside dxflib's writer of
// the same entities, both to a file in the temporary folder.
#include <benchmark/benchmark.h>
#include <dl_dxf.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "lib2d/alloc2d.h"
#include "lib2d/detail.h"
#include "lib2d/exchange/drawing_writers.h"

namespace {

// Writes the same row of lines and arcs with two DXF writers, so that their times can be compared.
// The pieces are the common source: drawing turns them into a detail for the exporter, while the
// dxflib run walks them directly. Both inputs are built before the timed loop, and each pass
// writes a complete file over the last one.
struct Piece {
  bool arc;
  // The end points serve both kinds. The centre, radius and angles (in degrees) are zero for a
  // line, and only the dxflib run reads the angles.
  double x1, y1, x2, y2, cx, cy, r, a1, a2;
};

// Alternating lines and quarter arcs along a row.
std::vector<Piece> pieces(int n) {
  std::vector<Piece> p;
  p.reserve(n);
  for (int i = 0; i < n; ++i) {
    // Pieces start 3 apart and are at most 2 wide, so they never touch. Piece 2 is a line from (6,
    // 2) to (8, 3); piece 1 is an arc about (3, 1) from (4, 1) to (3, 2), which is 0 to 90 degrees
    // at radius 1.
    const double x = 3.0 * i, y = i % 7;
    if (i % 2 == 0)
      p.push_back({false, x, y, x + 2, y + 1, 0, 0, 0, 0, 0});
    else
      p.push_back({true, x + 1, y, x, y + 1, x, y, 1, 0, 90});
  }
  return p;
}

Detail* drawing(const std::vector<Piece>& ps) {
  Detail* d = create_detail("bench");
  new_detail(d);
  for (const Piece& p : ps) {
    DetailPoint* a = create_point(p.x1, p.y1);
    DetailPoint* b = create_point(p.x2, p.y2);
    ElementGeometry2D g{};
    // The first pair is a point on the arc at 45 degrees, its middle. The offset holds only for
    // radius 1; any other radius would have to multiply it.
    if (p.arc) g.arc = {p.cx + std::sqrt(0.5), p.cy + std::sqrt(0.5), p.cx, p.cy, p.r};
    new_element(p.arc ? kElemArc : kElemLine, p.arc ? &g : nullptr, a, b)->selected = 1;
  }
  return d;
}

std::string bench_path(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void BM_DxfExport(benchmark::State& state) {
  Detail* d = drawing(pieces(static_cast<int>(state.range(0))));
  const std::string path = bench_path("zor2d_bench_export.dxf");
  for (auto _ : state)
    if (zor2d::ExportDxfDrawing(path.c_str(), d) != 1) state.SkipWithError("export failed");
  delete_detail(d);
  free2d(d);
  set_current_detail(nullptr);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DxfExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DxflibWriter(benchmark::State& state) {
  const std::vector<Piece> ps = pieces(static_cast<int>(state.range(0)));
  const std::string path = bench_path("zor2d_bench_dxflib.dxf");
  // Colour 256 and width -1 both mean "by layer" in DXF, so the entities carry no style of their
  // own.
  const DL_Attributes layer("0", 256, -1, "BYLAYER", 1.0);
  for (auto _ : state) {
    DL_Dxf dxf;
    DL_WriterA* w = dxf.out(path.c_str(), DL_Codes::AC1015);
    // Without a writer the loop has to be left at once, since the calls below go through w.
    if (!w) {
      state.SkipWithError("dxflib cannot write");
      break;
    }
    w->sectionEntities();
    for (const Piece& p : ps) {
      if (p.arc)
        dxf.writeArc(*w, DL_ArcData(p.cx, p.cy, 0, p.r, p.a1, p.a2), layer);
      else
        dxf.writeLine(*w, DL_LineData(p.x1, p.y1, 0, p.x2, p.y2, 0), layer);
    }
    w->sectionEnd();
    w->dxfEOF();
    // Closing belongs to the timed work, as it flushes what is still buffered. The writer from
    // out() is the caller's to delete.
    w->close();
    delete w;
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DxflibWriter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
