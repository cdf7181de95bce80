// Speed of the mesh contour of a guide: the eight stages run one after the
// other on the point lists, each timed, beside the drop-cutter contacts
// alone that stages 2 to 5 ask (one per input point of each), in one
// process. The model is a wavy part of 200 x 200 in about 10^5 facets, the
// cutter a ball of D 10 at accuracy 0.05; the guide a wobbling closed loop
// of 10^3 to 10^5 points round the part's middle. Reported: ms per stage,
// the contacts' ms and the ratio of all stages to the contacts (target:
// at most 3 from 10^4 points).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "mesh/machining_state.h"
#include "mesh_models.h"
#include "strategies/mesh_contour.h"

namespace {

using namespace zor::strategies;
using zor::mesh::MeshPoint;
using Clock = std::chrono::steady_clock;

constexpr double kHalf = 100.0;

double Wave(double x, double y) { return 8 * std::sin(x / 17) * std::cos(y / 23) + 0.002 * (x * x - y * y); }

ContourPoints Guide(int n) {
  ContourPoints g;
  for (int i = 0; i <= n - 1; ++i) {
    const double a = 2 * M_PI * i / (n - 1), r = 60 + 8 * std::sin(7 * a);
    g.push_back(MeshPoint{r * std::cos(a), r * std::sin(a), 0});
  }
  return g;
}

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

void BM_MeshContour(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  zor::mesh::ResetMeshMachining();
  zor::mesh::test::AddTriangleMesh(zor::mesh::test::HeightGrid(kHalf, 224, Wave));
  zor::mesh::test::Job job;
  job.D = 10;
  job.R = 5;
  job.accuracy = 0.05;
  job.boxBottom = -30;
  if (zor::mesh::test::PrepareTriangleModel(job) != 1) {
    state.SkipWithError("out of memory");
    return;
  }
  const double t = 0.05 * 0.25, h = MeshContourStep(zor::mesh::MeshMachining().CutterD, t);
  const ContourPoints guide = Guide(n);
  double stage[8] = {};
  double contacts = 0.0;
  size_t result = 0;
  for (auto _ : state) {
    Clock::time_point at = Clock::now();
    const ContourPoints s1 = ContourResample(guide, h);
    stage[0] = Ms(at), at = Clock::now();
    const ContourPoints s2 = ContourDropReversals(s1, ModelContact);
    stage[1] = Ms(at), at = Clock::now();
    const ContourPoints s3 = ContourRefine(s2, h, ModelContact);
    stage[2] = Ms(at), at = Clock::now();
    const ContourPoints s4 = ContourDropReversals(s3, ModelContact);
    stage[3] = Ms(at), at = Clock::now();
    const ContourPoints s5 = ContourToContacts(s4, h, ModelContact);
    stage[4] = Ms(at), at = Clock::now();
    const ContourPoints s6 = ContourSmooth(s5);
    stage[5] = Ms(at), at = Clock::now();
    const ContourPoints s7 = ContourCutLoops(s6);
    stage[6] = Ms(at), at = Clock::now();
    const ContourPoints s8 = ContourSimplify(s7, t);
    stage[7] = Ms(at), at = Clock::now();
    result = s8.size();
    // The contacts alone: one per input point of stages 2 to 5.
    double sink = 0.0;
    for (const ContourPoints* in : {&s1, &s2, &s3, &s4})
      for (const MeshPoint& p : *in) sink += ModelContact(p).x;
    contacts = Ms(at);
    benchmark::DoNotOptimize(sink);
  }
  double total = 0.0;
  for (int k = 0; k < 8; ++k) {
    state.counters["stage" + std::to_string(k + 1) + "_ms"] = stage[k];
    total += stage[k];
  }
  state.counters["contacts_ms"] = contacts;
  state.counters["ratio"] = total / contacts;
  state.counters["points_out"] = static_cast<double>(result);
  zor::mesh::ResetMeshMachining();
}
BENCHMARK(BM_MeshContour)->Arg(1000)->Arg(10000)->Arg(100000)->ArgNames({"samples"})->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace
