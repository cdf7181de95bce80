// A text toolpath of 10^6 point records turned and lifted through the
// transformation list (WriteTransformedToolpath), beside the plain copy of
// the same records with a lift (WritePathPoints) as the anchor; and the
// volume under a bicubic sheet over a level plane at the step 0.001
// (10^6 grid cells).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "model/eval_services.h"
#include "model/transform_list.h"
#include "modelling/transform_panels.h"
#include "modelling/volume_to_plane.h"
#include "projection_fixture.h"
#include "toolpath/path_records.h"

namespace {

namespace fs = std::filesystem;

// The source file lays these out as 1000 rows of 1000 points, and both toolpath benchmarks
// multiply by it for their items per second.
constexpr int kRecords = 1000000;

// The static initialiser writes the file on the first call only; later calls return the stored
// path, so both toolpath benchmarks read the same records.
const std::string& source_path() {
  static const std::string path = [] {
    const fs::path p = fs::temp_directory_path() / "zor_bench_transform.1";
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "Cbench\n10 5 50 1 25\n");
    // Each record takes two lines, a "0" and then the coordinates. Integer division moves y once
    // per 1000 records while x restarts: i = 2500 gives x = 0.01 * 500 = 5, y = 0.37 * 2 = 0.74
    // and z = 3 + sin 2.5 = 3.598472.
    for (int i = 0; i < kRecords; ++i)
      std::fprintf(f, "0\n%.6f %.6f %.6f 0\n", 0.01 * (i % 1000), 0.37 * (i / 1000), 3 + std::sin(i * 0.001));
    std::fclose(f);
    return p.string();
  }();
  return path;
}

void BM_TransformToolpath(benchmark::State& state) {
  const std::string out = (fs::temp_directory_path() / "zor_bench_transform.tmp").string();
  // The list is shared state outside this function, so it is emptied first to keep earlier entries
  // out of the result, and again after the loop to leave none behind.
  XfList_Clear();
  XfList_AddRotation(0, 0, 0, 0, 0, 1, 30);
  XfList_AddTranslation(0, 0, 10);
  for (auto _ : state) benchmark::DoNotOptimize(WriteTransformedToolpath(source_path().c_str(), out.c_str()));
  XfList_Clear();
  state.SetItemsProcessed(state.iterations() * kRecords);
  fs::remove(out);
}

void BM_CopyToolpathAnchor(benchmark::State& state) {
  const std::string out = (fs::temp_directory_path() / "zor_bench_copy.tmp").string();
  for (auto _ : state) {
    // WritePathPoints works on open streams, so both are opened anew in each iteration: a reused
    // input would already stand at its end, and "w" empties the previous output.
    std::FILE* in = std::fopen(source_path().c_str(), "r");
    std::FILE* o = std::fopen(out.c_str(), "w");
    benchmark::DoNotOptimize(WritePathPoints(o, in, 40));
    std::fclose(o);
    std::fclose(in);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  fs::remove(out);
}

void BM_VolumeToPlane(benchmark::State& state) {
  zor::model::test::reset_model();
  // The height function stays between 5 - 2 = 3 and 5 + 2 = 7, so it does not change sign.
  Obj3D* sheet = zor::model::test::make_bezier_sheet(4, 4, 100, 100, [](double x, double y) {
    return 5 + 2 * std::sin(x / 17) * std::cos(y / 23);
  });
  zor::modelling::VolumeGrid g;
  g.surface = SurfaceOf(sheet);
  g.u1 = g.surface->u_range;
  g.v1 = g.surface->v_range;
  g.step = 0.001;
  zor::modelling::VolumeResult r;
  for (auto _ : state) benchmark::DoNotOptimize(zor::modelling::MeasureVolumeGrid(g, &r));
  state.counters["cells"] = static_cast<double>(r.cells);
  state.counters["volume"] = r.volume;
  zor::model::test::reset_model();
}

}  // namespace

BENCHMARK(BM_TransformToolpath)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyToolpathAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);
// The fixed count of 3 keeps the library from choosing its own number of iterations.
BENCHMARK(BM_VolumeToPlane)->Unit(benchmark::kMillisecond)->Iterations(3);
