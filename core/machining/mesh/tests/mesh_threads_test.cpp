// The heavy jobs on several threads: the Z-level grid, its sections at many
// heights and a batch of passes give byte for byte what they give on one
// thread; the progress bar moves forward in order and Esc stops every
// worker at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mesh/machining_threads.h"
#include "mesh/mesh_grid.h"
#include "mesh/pass_engine.h"
#include "mesh/rest_machining.h"
#include "mesh/zlevel.h"
#include "mesh_models.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

using test::Triangles;
using Clock = std::chrono::steady_clock;

// Hills and hollows of height 3 on a saddle that reaches 0.01 x 900 = 9 at the middle of the edges
// of a sheet of half width 30. The height stays between -12 and 12.
double Wave(double x, double y) { return 3 * std::sin(x / 5) * std::cos(y / 7) + 0.01 * (x * x - y * y); }

// ZOR_THREADS for the length of a test.
class ThreadsScope {
 public:
  explicit ThreadsScope(int n) {
    // The value is copied, because the pointer from getenv need not survive the setenv that
    // follows.
    if (const char* v = std::getenv("ZOR_THREADS")) kept_ = v, had_ = true;
    Set(n);
  }
  ~ThreadsScope() {
    if (had_)
      setenv("ZOR_THREADS", kept_.c_str(), 1);
    else
      unsetenv("ZOR_THREADS");
  }
  // May be called again within the scope to change the number between two runs; kept_ still holds
  // the value from before the constructor.
  void Set(int n) { setenv("ZOR_THREADS", std::to_string(n).c_str(), 1); }

 private:
  std::string kept_;
  // Tells a variable that was not set, which the destructor removes again, from one that was set
  // but empty.
  bool had_ = false;
};

// Builds 2 x cells x cells facets, 7200 for 60 cells, in the global model. The chord accuracy and
// the mode are written by hand because no triangulation has run. The reference points into the
// global state, so the next reset empties what it refers to.
EntMeshes& SheetModel(int cells) {
  const Triangles t = test::HeightGrid(30, cells, Wave);
  EntMeshes& model = test::GlobalModelOf(t);
  // Needs the triangles as they were before storing: the stored corners have been moved onto their
  // facets' planes and no longer coincide exactly.
  test::ShareVertices(*model.Meshes[0], t);
  model.Meshes[0]->ChordAccuracy = 0.02;
  model.Meshes[0]->TriangulationMode = 3;
  return model;
}

// Stricter than ==: 0.0 and -0.0 differ here, so a sum formed in another order on another thread
// shows up. T must have no padding bytes. An empty range returns before memcmp, so its pointers
// may be null.
template <class T>
bool SameBytes(const T* a, const T* b, int n) {
  return n <= 0 || std::memcmp(a, b, sizeof(T) * static_cast<std::size_t>(n)) == 0;
}

// Sizes and counts are asserted before the data, since b's arrays are read with a's lengths. There
// are NX + 1 columns of NY + 1 nodes, hence the <= in the loops.
void ExpectSameGrid(const Zlevel& a, const Zlevel& b) {
  ASSERT_EQ(a.NX, b.NX);
  ASSERT_EQ(a.NY, b.NY);
  for (int i = 0; i <= a.NX; ++i) {
    EXPECT_TRUE(SameBytes(a.NodeZ[i], b.NodeZ[i], a.NY + 1)) << "column " << i;
    EXPECT_TRUE(SameBytes(a.XLineFirst[i], b.XLineFirst[i], a.NY + 1)) << "x-line " << i;
    ASSERT_EQ(a.XLineS[i].count, b.XLineS[i].count);
    EXPECT_TRUE(SameBytes(a.XLineS[i].data, b.XLineS[i].data, a.XLineS[i].count));
    EXPECT_TRUE(SameBytes(a.XLineZ[i].data, b.XLineZ[i].data, a.XLineZ[i].count));
  }
  for (int j = 0; j <= a.NY; ++j) {
    EXPECT_TRUE(SameBytes(a.YLineFirst[j], b.YLineFirst[j], a.NX + 1)) << "y-line " << j;
    ASSERT_EQ(a.YLineS[j].count, b.YLineS[j].count);
    EXPECT_TRUE(SameBytes(a.YLineS[j].data, b.YLineS[j].data, a.YLineS[j].count));
    EXPECT_TRUE(SameBytes(a.YLineZ[j].data, b.YLineZ[j].data, a.YLineZ[j].count));
  }
}

void ExpectSameLines(const ZLevelLine* a, const ZLevelLine* b) {
  for (; a && b; a = a->Next, b = b->Next) {
    ASSERT_EQ(a->count, b->count);
    EXPECT_EQ(a->Z, b->Z);
    // A line of count segments has count + 1 points, while CX, CY and Dir have one entry for each
    // segment.
    EXPECT_TRUE(SameBytes(a->X, b->X, a->count + 1));
    EXPECT_TRUE(SameBytes(a->Y, b->Y, a->count + 1));
    EXPECT_TRUE(SameBytes(a->CX, b->CX, a->count));
    EXPECT_TRUE(SameBytes(a->CY, b->CY, a->count));
    EXPECT_TRUE(SameBytes(a->Dir, b->Dir, a->count));
  }
  // The loop ends with the shorter list, so a pointer left over here means that one list has more
  // lines.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

// The bar as the shell would show it.
std::vector<double> g_progress;
int g_opened = 0, g_closed = 0;
// The lambdas capture nothing and so record into the globals above, which SetUp clears.
const model::ProgressCalls kRecorder{[](int) { ++g_opened; },
                                     [](double f) {
                                       g_progress.push_back(f);
                                       return 0;
                                     },
                                     [] { ++g_closed; }};

// Esc once the probe has been asked after a time.
Clock::time_point g_esc_after;
std::atomic<int> g_esc_asked{0};
// Keeps answering 1 once the time has passed, so every worker that asks later learns of the stop,
// not only the first.
int EscAfter() {
  ++g_esc_asked;
  return Clock::now() >= g_esc_after ? 1 : 0;
}

class MeshThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeshMachining();
    plat::ui::reset();
    g_progress.clear();
    g_opened = g_closed = 0;
  }
  void TearDown() override {
    // Done here as well as in the tests, because a failed ASSERT leaves a test early and a probe
    // past its time would stop the jobs of the next one.
    model::set_esc_probe(nullptr);
    model::set_progress_calls(nullptr);
    ResetMeshMachining();
    plat::ui::reset();
  }
};

TEST_F(MeshThreads, ZlevelGridIsTheSameOnOneThreadAndOnFourAndItsBarMovesForward) {
  EntMeshes& model = SheetModel(60);
  ThreadsScope threads(1);
  Zlevel one;
  ASSERT_EQ(one.Calculate_Setka(nullptr, &model, 0.05, 0, 6, 3, 0, 0, 30, 1), 0);
  // Installed after the first run, so the counts below belong to the run on four threads alone.
  model::set_progress_calls(&kRecorder);
  threads.Set(4);
  Zlevel four;
  ASSERT_EQ(four.Calculate_Setka(nullptr, &model, 0.05, 0, 6, 3, 0, 0, 30, 1), 0);
  ExpectSameGrid(one, four);
  // Reported in the order of the columns and lines: forward only, to the end.
  EXPECT_EQ(g_opened, 1);
  EXPECT_EQ(g_closed, 1);
  ASSERT_GE(g_progress.size(), 50u);
  // Strictly greater: a report sent as each worker happens to finish could repeat a value or go
  // back.
  for (std::size_t k = 1; k < g_progress.size(); ++k) EXPECT_GT(g_progress[k], g_progress[k - 1]);
  EXPECT_NEAR(g_progress.back(), 1.0, 0.02);
  // The samples are there: the wave is refined between its nodes.
  int samples = 0;
  for (int i = 0; i <= four.NX; ++i) samples += four.XLineS[i].count;
  // At least as many samples as there are x-lines, so that the comparison above was not one of
  // empty tables.
  EXPECT_GT(samples, four.NX);
}

// Two overlapping meshes of more facets than one run of the build and more
// columns than bands: every cell lists the facets of both meshes in the
// order one thread gives, highest first.
TEST_F(MeshThreads, DropGridBuildIsTheSameOnOneThreadAndOnThree) {
  EntMeshes& model = test::GlobalModelOf(test::HeightGrid(30, 60, Wave));
  // Added after GlobalModelOf, which would reset the model. The shift puts the small sheet at x
  // from -7 to 17 and y from -15 to 9, wholly over the large one.
  test::AddTriangleMesh(test::Shifted(test::HeightGrid(12, 50, [](double x, double y) { return 1 + x * y / 100; }), 5, -3));
  ASSERT_EQ(model.MeshCount, 2);
  ThreadsScope threads(1);
  MeshGrid one;
  ASSERT_EQ(one.MeshGridBuild(&model, 0.01, 0.2, 6, 3, 0, 0, 30, 1.0), 0);
  threads.Set(3);
  MeshGrid three;
  ASSERT_EQ(three.MeshGridBuild(&model, 0.01, 0.2, 6, 3, 0, 0, 30, 1.0), 0);
  // 2 x 60 x 60 + 2 x 50 x 50 = 12200 facets.
  ASSERT_GT(model.FacetOffsets[2], 8192);
  ASSERT_GT(one.Columns, 64);
  ASSERT_EQ(one.Columns, three.Columns);
  ASSERT_EQ(one.Rows, three.Rows);
  EXPECT_EQ(one.MostFacetPoints, three.MostFacetPoints);
  EXPECT_EQ(one.EdgeBase, three.EdgeBase);
  // Three edges for each facet, 36600 in all.
  EXPECT_EQ(one.EdgeBase.back(), 3 * model.FacetOffsets[2]);
  for (int m = 0; m < 2; ++m) {
    const int n = model.Meshes[m]->FacetCount;
    EXPECT_TRUE(SameBytes(one.FacetPlaneZ[m].data, three.FacetPlaneZ[m].data, n)) << m;
    EXPECT_TRUE(SameBytes(one.FacetNormalXY[m].data, three.FacetNormalXY[m].data, n)) << m;
    // The bounds take five values per facet.
    EXPECT_TRUE(SameBytes(one.FacetBounds[m].data, three.FacetBounds[m].data, 5 * n)) << m;
  }
  int shared = 0;
  for (int i = 0; i < one.Columns; ++i)
    for (int j = 0; j < one.Rows; ++j) {
      const GridInfo &a = one.Cells[i][j], &b = three.Cells[i][j];
      ASSERT_EQ(a.Count, b.Count) << i << " " << j;
      EXPECT_TRUE(SameBytes(a.MeshIndex, b.MeshIndex, a.Count) && SameBytes(a.FacetIndex, b.FacetIndex, a.Count) &&
                  SameBytes(a.TopZ, b.TopZ, a.Count))
          << i << " " << j;
      // Facets of equal height may follow one another; their order is still fixed by the
      // comparison with the other grid.
      for (int e = 1; e < a.Count; ++e) EXPECT_GE(a.TopZ[e - 1], a.TopZ[e]);
      // Compares only the first and the last entry, so a cell with both meshes may go uncounted
      // and the number is a lower bound.
      if (a.Count > 0 && a.MeshIndex[0] != a.MeshIndex[a.Count - 1]) ++shared;
    }
  EXPECT_GT(shared, 100);
}

TEST_F(MeshThreads, SectionsAtManyHeightsAreThoseOfOneThreadAndOfOneHeightAtATime) {
  EntMeshes& model = SheetModel(60);
  ThreadsScope threads(4);
  Zlevel z;
  ASSERT_EQ(z.Calculate_Setka(nullptr, &model, 0.05, 0, 6, 3, 0, 0, 30, 1), 0);
  constexpr int kLevels = 12;
  double heights[kLevels];
  // From 2.5 down to -3 in steps of 0.5.
  for (int k = 0; k < kLevels; ++k) heights[k] = 2.5 - 0.5 * k;
  ZLevelLine* one[kLevels];
  ZLevelLine* four[kLevels];
  int c1[kLevels], c4[kLevels];
  // The number of threads is an argument here, so ZOR_THREADS matters only for the grid above.
  // Both calls use the same object: a mark left behind by the first would disturb the second.
  ASSERT_EQ(z.ZLevelSectionsAt(heights, kLevels, 1, one, c1), 0);
  ASSERT_EQ(z.ZLevelSectionsAt(heights, kLevels, 4, four, c4), 0);
  int lines = 0;
  for (int k = 0; k < kLevels; ++k) {
    SCOPED_TRACE(heights[k]);
    EXPECT_EQ(c1[k], c4[k]);
    lines += c1[k];
    ExpectSameLines(one[k], four[k]);
    // ... and what the one-height call gives on the object itself.
    int count = 0;
    ZLevelLine* alone = nullptr;
    ASSERT_EQ(z.ZLevelSections(heights[k], &count, &alone), 0);
    EXPECT_EQ(count, c1[k]);
    ExpectSameLines(alone, one[k]);
    // The caller owns the lists and deletes each one through its first line.
    delete alone;
    delete one[k];
    delete four[k];
  }
  // More lines than heights means that some height has several, so the order of the lines within a
  // height was compared too.
  EXPECT_GT(lines, kLevels);  // the wave's hills and hollows
  // The marks of the workers are their own: the grid's tables are clean.
  for (int i = 0; i <= z.NX; ++i)
    for (int j = 0; j <= z.NY; ++j) EXPECT_GE(z.XLineFirst[i][j], 0);
}

TEST_F(MeshThreads, EscStopsTheGridAndTheSectionsOnEveryThreadPromptly) {
  // 20000 facets, so that the grid is still being built when Esc comes after 30 ms; a job finished
  // sooner would return 0 and fail the test.
  EntMeshes& model = SheetModel(100);
  for (int n : {1, 4}) {
    SCOPED_TRACE(n);
    ThreadsScope threads(n);
    Zlevel z;
    g_esc_after = Clock::now() + std::chrono::milliseconds(30);
    model::set_esc_probe(&EscAfter);
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(z.Calculate_Setka(nullptr, &model, 0.03, 0, 6, 3, 0, 0, 30, 1), -1);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_EQ(z.NodeZ, nullptr);  // nothing half made is kept
    // The time has passed by now, so with the probe left in place the next build would be stopped
    // as well.
    model::set_esc_probe(nullptr);

    // The object that was stopped is used again: a stop must leave it fit for a full build.
    ASSERT_EQ(z.Calculate_Setka(nullptr, &model, 0.05, 0, 6, 3, 0, 0, 30, 1), 0);
    std::vector<double> heights(400);
    for (std::size_t k = 0; k < heights.size(); ++k) heights[k] = 3 - 6.0 * static_cast<double>(k) / 400;
    std::vector<ZLevelLine*> lists(heights.size());
    std::vector<int> counts(heights.size());
    g_esc_after = Clock::now() + std::chrono::milliseconds(20);
    model::set_esc_probe(&EscAfter);
    EXPECT_EQ(z.ZLevelSectionsAt(heights.data(), static_cast<int>(heights.size()), n, lists.data(), counts.data()), -1);
    for (ZLevelLine* l : lists) EXPECT_EQ(l, nullptr);
    // Stopping the sections drops the grid too, so Calculate_Setka has to run again before any
    // further section.
    EXPECT_EQ(z.NodeZ, nullptr);
  }
}

class PassBatch : public MeshThreads {
 protected:
  void SetUp() override {
    // The base class resets the global model, so it has to come before the mesh is added.
    MeshThreads::SetUp();
    test::AddTriangleMesh(test::HeightGrid(30, 60, Wave));
    test::Job job;
    job.D = 6;
    job.R = 3;
    // Below the sheet's lowest possible height of -12, so the box does not cut the passes off.
    job.boxBottom = -20;
    ASSERT_EQ(test::PrepareTriangleModel(job), 1);
  }

  // Lines from y = -29 to 29 in alternating directions, 1 inside the sheet's edge at their ends.
  // Of every five passes three are segments, one is an arc through (0, y + 6) and one is a level
  // pass. Needs n of at least 2, since the spacing divides by n - 1.
  static std::vector<PassRequest> Zigzag(int n) {
    std::vector<PassRequest> passes;
    for (int k = 0; k < n; ++k) {
      const double y = -29 + 58.0 * k / (n - 1), x0 = k % 2 ? 29 : -29;
      const MeshPoint a{x0, y, 0}, c{-x0, y, 0};
      if (k % 5 == 3)
        passes.push_back(PassRequest{BatchEntry::kArc, a, MeshPoint{0, y + 6, 0}, c, 0});
      else if (k % 5 == 4)
        passes.push_back(PassRequest{BatchEntry::kLevel, MeshPoint{x0, y, 1}, a, MeshPoint{-x0, y, 1}, 0.5});
      else
        passes.push_back(PassRequest{BatchEntry::kSegment, a, a, c, 0});
    }
    return passes;
  }

  // Runs the whole batch and returns the outcomes by pass. The callback takes each outcome over by
  // moving it and counts without a lock, so it relies on the calls coming one at a time.
  static std::vector<PassOutcome> Run(const std::vector<PassRequest>& passes, int threads) {
    std::vector<PassOutcome> out(passes.size());
    int expected = 0;
    EXPECT_EQ(RunPassBatch(passes, threads,
                           [&](int i, PassOutcome& o) {
                             EXPECT_EQ(i, expected++);  // in the order of the passes
                             out[static_cast<std::size_t>(i)] = std::move(o);
                             return true;
                           }),
              1);
    // Together with the check of the order, this shows that each pass was handed over exactly
    // once.
    EXPECT_EQ(expected, static_cast<int>(passes.size()));
    return out;
  }

  static std::vector<std::vector<MeshPoint>> Points(EntListNode* list) {
    std::vector<std::vector<MeshPoint>> pieces;
    for (EntListNode* n = list; n; n = n->next) {
      const CurveRecord* c = CurveOf(n->entity);
      // Inserted at the front, which turns the list round: its last entity becomes the first
      // piece, as in PassOutcome.
      pieces.insert(pieces.begin(), std::vector<MeshPoint>{});
      for (int i = 0; i < c->count; ++i) pieces.front().push_back({c->points[i].x, c->points[i].y, c->points[i].z});
    }
    return pieces;
  }
};

TEST_F(PassBatch, OutcomesAreTheSameOnOneThreadAndOnFourAndThoseOfTheEntries) {
  const std::vector<PassRequest> passes = Zigzag(20);
  const std::vector<PassOutcome> one = Run(passes, 1), four = Run(passes, 4);
  for (std::size_t k = 0; k < passes.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(one[k].status, four[k].status);
    ASSERT_EQ(one[k].pieces.size(), four[k].pieces.size());
    for (std::size_t p = 0; p < one[k].pieces.size(); ++p) {
      const PassPiece &a = one[k].pieces[p], &b = four[k].pieces[p];
      ASSERT_EQ(a.positions.size(), b.positions.size());
      ASSERT_EQ(a.seconds.size(), b.seconds.size());
      EXPECT_TRUE(SameBytes(a.positions.data(), b.positions.data(), static_cast<int>(a.positions.size())));
      EXPECT_TRUE(SameBytes(a.seconds.data(), b.seconds.data(), static_cast<int>(a.seconds.size())));
    }
    // The entry operation alone makes the same points as entities.
    const PassRequest& q = passes[k];
    int status = 0;
    // The level entry fills only Polylines, so Normals must start as null for the loops below.
    PassLists lists{nullptr, nullptr};
    if (q.entry == BatchEntry::kSegment)
      lists = MeshPassRunOrReworkB(&status, q.a, q.c, 1);
    else if (q.entry == BatchEntry::kArc)
      lists = MeshPassRunCurvesB(&status, q.a, q.b, q.c);
    else
      lists.Polylines = MeshPass2Run(&status, q.a, q.c, q.rise);
    EXPECT_EQ(status, one[k].status);
    const auto positions = Points(lists.Polylines), seconds = Points(lists.Normals);
    ASSERT_EQ(positions.size(), one[k].pieces.size());
    for (std::size_t p = 0; p < positions.size(); ++p) {
      const PassPiece& got = one[k].pieces[p];
      ASSERT_EQ(positions[p].size(), got.positions.size());
      EXPECT_TRUE(SameBytes(positions[p].data(), got.positions.data(), static_cast<int>(got.positions.size())));
      // A level pass has no second list, and seconds would be indexed while empty.
      if (q.entry != BatchEntry::kLevel) {
        ASSERT_EQ(seconds[p].size(), got.seconds.size());
        EXPECT_TRUE(SameBytes(seconds[p].data(), got.seconds.data(), static_cast<int>(got.seconds.size())));
      }
    }
    for (EntListNode* list : {lists.Polylines, lists.Normals})
      for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
  }
  // A straight line would need only two points; more than ten show that the comparison covered
  // real passes.
  EXPECT_GT(one[0].pieces.front().positions.size(), 10u);  // the wave is followed
}

TEST_F(PassBatch, EscStopsEveryWorkerAndNoPassAfterItIsHandedOver) {
  // Enough passes to outlast the 20 ms before Esc.
  const std::vector<PassRequest> passes = Zigzag(2000);
  for (int n : {1, 4}) {
    SCOPED_TRACE(n);
    g_esc_after = Clock::now() + std::chrono::milliseconds(20);
    model::set_esc_probe(&EscAfter);
    int handed = 0;
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(RunPassBatch(passes, n,
                           [&](int i, PassOutcome& o) {
                             EXPECT_EQ(i, handed++);
                             // A pass that Esc broke off must not reach the callback as if it were
                             // a result.
                             EXPECT_GE(o.status, 0);
                             return true;
                           }),
              -1);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_LT(handed, 2000);
    model::set_esc_probe(nullptr);
    // A stop from the caller ends it too, and the next batch runs whole.
    EXPECT_EQ(RunPassBatch(passes, n, [&](int i, PassOutcome&) { return i < 3; }), 0);
    // Eight passes are enough to hold all three kinds: pass 3 is an arc and pass 4 a level pass.
    const std::vector<PassRequest> few(passes.begin(), passes.begin() + 8);
    EXPECT_EQ(RunPassBatch(few, n, [](int, PassOutcome&) { return true; }), 1);
  }
}

TEST_F(MeshThreads, TheSettingGivesTheThreadsUnlessTheEnvironmentDoes) {
  const char* kept = std::getenv("ZOR_THREADS");
  // Copied before the variable is changed; from here on kept only tells whether it was set at all.
  const std::string before = kept ? kept : "";
  unsetenv("ZOR_THREADS");
  SetMachiningThreads(3);
  EXPECT_EQ(MachiningThreads(), 3);
  setenv("ZOR_THREADS", "2", 1);
  // The variable wins over the setting of 3 and is read again at each call, so removing it brings
  // the setting back.
  EXPECT_EQ(MachiningThreads(), 2);
  unsetenv("ZOR_THREADS");
  // With 0 the setting names no number; whatever is chosen then must be at least one thread.
  SetMachiningThreads(0);
  EXPECT_GE(MachiningThreads(), 1);
  if (kept) setenv("ZOR_THREADS", before.c_str(), 1);
}

}  // namespace
}  // namespace zor::mesh
