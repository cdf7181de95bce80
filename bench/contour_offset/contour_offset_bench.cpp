// Inward offsets in layers of closed star contours with arcs, 100 to 10,000
// elements: how the piece-based and the level-by-level offsets grow with the
// contour's size.
#include <benchmark/benchmark.h>

#include <cmath>

#include "contour/engine.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Five layers inward, 2 and then 4 apart, every corner rounded.
constexpr zor::contour::OffsetSettings kLayers{
    .distance = 2.0, .step = 4.0, .levels = 4, .corners = zor::contour::kRoundCorners};

// A counter-clockwise star of `n` elements: points alternate between the
// outer radius 100 and the inner radius 80; every other edge is a shallow
// arc bulging inward.
BCnt* Star(int n) {
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  auto point = [n](int i, double* x, double* y) {
    double a = 2 * kPi * (i % n) / n;
    double r = i % 2 ? 80.0 : 100.0;
    *x = r * std::cos(a);
    *y = r * std::sin(a);
  };
  double x, y;
  point(0, &x, &y);
  AddBCntElement(&cur, 0, 0, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
  first = cur;
  for (int i = 1; i <= n; ++i) {
    double px = cur->x, py = cur->y;
    point(i, &x, &y);
    if (i % 2) {
      // a shallow arc bulging inward by a fifth of the narrowest tooth width
      double mx = 0.5 * (px + x), my = 0.5 * (py + y), cl = std::hypot(x - px, y - py);
      double sag = 0.2 * 2 * kPi * 80.0 / n;
      double r = (cl * cl / 4 + sag * sag) / (2 * sag);
      double h = r - sag;  // centre to the right of the chord
      double cx = mx + h * (y - py) / cl, cy = my - h * (x - px) / cl;
      AddBCntElement(&cur, i, 2, -1, x, y, 0, cx, cy, r, 0, 0, 0, 0);
    } else {
      AddBCntElement(&cur, i, 1, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
    }
  }
  BCnt* h = nullptr;
  AddBCnt(&h, 0, first, nullptr, 0);
  UpdateBCnt(h);
  return h;
}

void BM_InwardLayers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BCnt* src = Star(n);
    BCnt* out = nullptr;
    state.ResumeTiming();
    int st = zor::contour::Offset(kLayers, 1e-4, &src, &out);
    if (st) state.SkipWithError("offset failed");
    made = 0;
    for (BCnt* c = out; c; c = c->next) ++made;
    state.PauseTiming();
    FreeBCntList(&out);
    FreeBCntList(&src);
    state.ResumeTiming();
  }
  state.counters["contours"] = made;
  state.SetComplexityN(n);
}

// A counter-clockwise rectangle 200 x 120 with corners of radius 30 drawn as
// polylines (a flattened outline): n vertices, nearly all on the corners.
BCnt* RoundedRectangle(int n) {
  const double w = 200, h = 120, r = 30;
  const int per = n / 4 > 2 ? n / 4 - 1 : 2;  // chords per corner
  const double cx[4] = {w - r, w - r, r, r}, cy[4] = {r, h - r, h - r, r};
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  int id = 0;
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i <= per; ++i) {
      double a = kPi / 2 * (c - 1 + static_cast<double>(i) / per);
      AddBCntElement(&cur, id++, first ? 1 : 0, 0, cx[c] + r * std::cos(a),
                     cy[c] + r * std::sin(a), 0, 0, 0, 0, 0, 0, 0, 0);
      if (!first) first = cur;
    }
  }
  AddBCntElement(&cur, id, 1, 0, first->x, first->y, 0, 0, 0, 0, 0, 0, 0, 0);
  BCnt* head = nullptr;
  AddBCnt(&head, 0, first, nullptr, 0);
  UpdateBCnt(head);
  return head;
}

// One inward offset of the rounded rectangle by range(1) / 10: at 30 the
// corner arcs shrink to points, at 29.9 they stay arcs.
void BM_RoundedRectangleInward(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double d = state.range(1) / 10.0;
  for (auto _ : state) {
    state.PauseTiming();
    BCnt* src = RoundedRectangle(n);
    BCnt* out = nullptr;
    state.ResumeTiming();
    int st = zor::contour::Offset({.distance = d, .corners = zor::contour::kRoundCorners}, 1e-4, &src, &out);
    if (st) state.SkipWithError("offset failed");
    state.PauseTiming();
    FreeBCntList(&out);
    FreeBCntList(&src);
    state.ResumeTiming();
  }
}

}  // namespace

// A counter-clockwise gear of `n` lines: n / 4 square teeth 5 high, about
// 2.4 apart, on a circle that grows with n (radius 95 at 1000 lines), so
// that the work per tooth stays the same; every corner is nearly square.
BCnt* Gear(int n) {
  const int teeth = n / 4;
  const double inner = 0.095 * n, outer = inner + 5;
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  auto add = [&](double r, double a) {
    AddBCntElement(&cur, 0, first ? 1 : 0, 0, r * std::cos(a), r * std::sin(a), 0, 0, 0, 0, 0, 0,
                   0, 0);
    if (!first) first = cur;
  };
  for (int t = 0; t < teeth; ++t) {
    const double a0 = 2 * kPi * t / teeth, a1 = 2 * kPi * (t + 0.5) / teeth;
    add(inner, a0);
    add(outer, a0);
    add(outer, a1);
    add(inner, a1);
  }
  add(inner, 0);
  BCnt* h = nullptr;
  AddBCnt(&h, 0, first, nullptr, 0);
  UpdateBCnt(h);
  return h;
}

// The same layers made level by level (SetOffsetAlgorithm(0)), with the
// corner joins the two angle limits choose.
void InwardLevels(benchmark::State& state, BCnt* (*shape)(int), double angleA, double angleB) {
  const int n = static_cast<int>(state.range(0));
  int made = 0;
  zor::contour::OffsetSettings layers = kLayers;
  layers.corners = zor::contour::CornerAngles(angleA, angleB);
  zor::contour::StoreOffsetSettings(layers);
  SetOffsetAlgorithm(0);
  for (auto _ : state) {
    state.PauseTiming();
    BCnt* src = shape(n);
    BCnt* out = nullptr;
    state.ResumeTiming();
    int st = OffsetContours(0, 1e-4, &src, &out);
    if (st) state.SkipWithError("offset failed");
    made = 0;
    for (BCnt* c = out; c; c = c->next) ++made;
    state.PauseTiming();
    FreeBCntList(&out);
    FreeBCntList(&src);
    state.ResumeTiming();
  }
  SetOffsetAlgorithm(1);
  state.counters["contours"] = made;
  state.SetComplexityN(n);
}

// The star with round corners (sharp ones would reach from every valley of
// the star far across its inside).
void BM_InwardLevels(benchmark::State& state) { InwardLevels(state, Star, 179.9, 0.0); }
// The gear with sharp corners, and with chamfers between 60 and 120 degrees.
void BM_GearLevelsSharp(benchmark::State& state) { InwardLevels(state, Gear, 0.1, 0.0); }
void BM_GearLevelsChamfered(benchmark::State& state) { InwardLevels(state, Gear, 60.0, 120.0); }

BENCHMARK(BM_InwardLayers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_InwardLevels)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_GearLevelsSharp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GearLevelsChamfered)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The degenerate distance against its neighbour 0.1 below, from 200 to
// 10,000 vertices.
BENCHMARK(BM_RoundedRectangleInward)
    ->ArgsProduct({{200, 1000, 3000, 10000}, {299, 300}})
    ->Unit(benchmark::kMillisecond);
