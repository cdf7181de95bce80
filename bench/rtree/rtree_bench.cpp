// The R-tree beside Boost.Geometry's R* tree of the same node capacity:
// filling with 10^4 to 10^6 boxes of a polyline-like spread (short
// segments along random walks), and 10^4 small box queries on the filled
// tree. Each iteration is one whole job.
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <random>
#include <vector>

#include "kernel/rtree.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<float, 3, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BValue = std::pair<BBox, int>;
using Box = RT_BOX<float, 3>;

// Segment boxes of random walks in a 1000-unit cube.
std::vector<Box> walk_boxes(int n) {
  // The fixed seed makes every call with the same n return identical boxes, so both trees are
  // filled with the same data in the same order.
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> start(0, 1000), step(-1, 1);
  std::vector<Box> boxes;
  boxes.reserve(n);
  float p[3] = {};
  for (int i = 0; i < n; ++i) {
    // A new walk starts at a random point every 1000 segments, so 10000 boxes come from 10 walks.
    // Within a walk, p carries over and neighbouring boxes share a point.
    if (i % 1000 == 0)
      for (float& c : p) c = start(rng);
    float q[3];
    for (int d = 0; d < 3; ++d) q[d] = p[d] + step(rng);
    // A step can be negative on any axis, so the box is built by uniting the two end points
    // instead of taking p as its minimum corner.
    Box b = Box::of_point(p);
    b.unite(Box::of_point(q));
    boxes.push_back(b);
    for (int d = 0; d < 3; ++d) p[d] = q[d];
  }
  return boxes;
}

// Always 10000 boxes from a seed of their own, whatever the tree size, so query times for
// different fills stay comparable.
std::vector<Box> query_boxes() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(0, 1000);
  std::vector<Box> q;
  for (int i = 0; i < 10000; ++i) {
    const float c[3] = {pos(rng), pos(rng), pos(rng)};
    Box b = Box::of_point(c);
    b.inflate(4);
    q.push_back(b);
  }
  return q;
}

BBox to_boost(const Box& b) {
  return BBox(BPoint(b.min[0], b.min[1], b.min[2]), BPoint(b.max[0], b.max[1], b.max[2]));
}

// Tallies data entries as the query reports them, without storing them. Node visits are ignored
// because only the hits are wanted.
struct Count : RT_VISITOR<float, 3> {
  long hits = 0;
  void visitNode(const RT_ABSTRACTNODE<float, 3>&) override {}
  void visitData(const Box&, int) override { ++hits; }
};

void BM_RTreeFill(benchmark::State& state) {
  const std::vector<Box> boxes = walk_boxes(int(state.range(0)));
  for (auto _ : state) {
    // The tree lives inside the loop, so its construction and destruction are timed together with
    // the one-by-one inserts. The 10 matches the capacity in bgi::rstar<10>.
    RT_RTREE<float, 3> t(0.5f, 10, RTREE_RSTAR);
    for (int i = 0; i < int(boxes.size()); ++i) t.insertData(boxes[i], i);
    benchmark::DoNotOptimize(t.pageCount());
  }
}

void BM_BoostRStarFill(benchmark::State& state) {
  const std::vector<Box> boxes = walk_boxes(int(state.range(0)));
  for (auto _ : state) {
    bgi::rtree<BValue, bgi::rstar<10>> t;
    for (int i = 0; i < int(boxes.size()); ++i) t.insert(BValue(to_boost(boxes[i]), i));
    benchmark::DoNotOptimize(t.size());
  }
}

void BM_RTreeQuery(benchmark::State& state) {
  const std::vector<Box> boxes = walk_boxes(int(state.range(0))), queries = query_boxes();
  RT_RTREE<float, 3> t(0.5f, 10, RTREE_RSTAR);
  for (int i = 0; i < int(boxes.size()); ++i) t.insertData(boxes[i], i);
  for (auto _ : state) {
    // A fresh counter per iteration keeps hits from adding up across iterations.
    Count c;
    for (const Box& q : queries) t.query(q, c);
    benchmark::DoNotOptimize(c.hits);
  }
}

void BM_BoostRStarQuery(benchmark::State& state) {
  const std::vector<Box> boxes = walk_boxes(int(state.range(0))), queries = query_boxes();
  bgi::rtree<BValue, bgi::rstar<10>> t;
  for (int i = 0; i < int(boxes.size()); ++i) t.insert(BValue(to_boost(boxes[i]), i));
  // Kept outside the loop because clear() leaves the capacity in place, so later queries reuse the
  // storage. Unlike the Count visitor, this side copies each hit before counting.
  std::vector<BValue> out;
  for (auto _ : state) {
    long hits = 0;
    for (const Box& q : queries) {
      out.clear();
      t.query(bgi::intersects(to_boost(q)), std::back_inserter(out));
      hits += long(out.size());
    }
    benchmark::DoNotOptimize(hits);
  }
}

}  // namespace

// Runs with 10000, 100000 and 1000000 boxes.
BENCHMARK(BM_RTreeFill)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostRStarFill)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
// Here the range sets the size of the tree, which is filled before timing; the number of queries
// does not change.
BENCHMARK(BM_RTreeQuery)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostRStarQuery)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
