// The lathe insert's set-up along part profiles of 10^3 and 10^4
// elements: the whole set-up (clipping, nose-centre path, finishing) and
// the nose-centre path alone (the equidistant and its loop trimming).
#include <benchmark/benchmark.h>

#include <cmath>

#include "lathe_stages.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/lathe_cutter.h"
#include "lib2d/machining/path_element.h"

namespace {

// A shaft profile of n lines: a wave of steps along x under a tool from
// above, with concave corners whose offsets make loops.
BCntElement* shaft_profile(int n) {
  zor2d::PathElementChain chain(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    zor2d::PathElement& e = chain[static_cast<size_t>(i)];
    e.kind = i == 0 ? 0 : 1;
    e.x = i * 1.0;
    e.y = 20 + 3 * std::sin(i * 0.05) + (i % 2 ? 0.3 : 0.0);
  }
  BCntElement* first = nullptr;
  zor2d::PathChainToBCnt(chain, &first);
  return first;
}

void BM_SetupLatheCutter(benchmark::State& state) {
  BCntElement* profile = shaft_profile(static_cast<int>(state.range(0)));
  size_t elements = 0;
  for (auto _ : state) {
    zor2d::LatheCutterRecord r;
    r.profile = profile, r.angleA = r.angleB = 30, r.offset = 0.4, r.side = 1;
    BCntElement* path = zor2d::SetupLatheCutter(&r);
    elements = 0;
    for (const BCntElement* e = path; e; e = e->next) ++elements;
    zor2d::FreeBCntElementChain(path);
  }
  state.counters["path_elements"] = static_cast<double>(elements);
  zor2d::FreeBCntElementChain(profile);
}
BENCHMARK(BM_SetupLatheCutter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NoseCentrePath(benchmark::State& state) {
  BCntElement* profile = shaft_profile(static_cast<int>(state.range(0)));
  zor2d::lathe::LatheWork w;
  w.head = zor2d::lathe::CopyBCntChainToProfile(profile);
  for (auto _ : state) zor2d::lathe::FreeProfile(zor2d::lathe::BuildNoseCentrePath(w, 0.4, 0.4));
  zor2d::lathe::FreeProfile(w.head);
  zor2d::FreeBCntElementChain(profile);
}
BENCHMARK(BM_NoseCentrePath)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
