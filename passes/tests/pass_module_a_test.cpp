// Pass module A (zigzag pocketing): parameters, hatch lines, both
// generators, the contour stretches, tolerances and the geometry of whole
// pockets.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "../src/pass_module_a_state.h"
#include "contour/offset.h"
#include "contour/point_relations.h"
#include "passes/pass_module_a.h"
#include "passes/passes.h"
#include "passes/path_accumulator.h"
#include "contour/host_hooks.h"
#include "contour/area.h"
#include "contour/chain_ops.h"
#include "contour/contour_distance.h"
#include "cutting_moves.h"
#include "platform/fault_injection.h"
#include "test_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Tolerance005() { return 0.05; }

class PassModuleATest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetPassModules();
    SetPassModuleATolerance(Tolerance005);
    SetEngineTolerances(1e-6, 1e-5);
    SetPathPointFilter(0, 0.0);
  }
  void TearDown() override {
    PathPointsFree(&path_);
    FreeBCntList(&limit_);
    FreeBCntList(&pocket_);
    EngineTest::TearDown();
    EXPECT_EQ(ContourLiveBlocks(), liveAtStart_);
  }
  // The pocket as the run's pocket set, in a hatch frame of angle 0.
  bool LoadUnrotated() {
    gPassA.p.cosine = 1;
    gPassA.p.sine = 0;
    if (CloneBCntList(pocket_, &gPassA.pocketSet)) return false;
    for (BCntElement* e = gPassA.pocketSet->first; e; e = e->next) {
      e->param = e->x;
      e->paramIn = e->y;
    }
    return true;
  }
  static void Append(BCnt** list, BCnt* c) {
    BCnt** tail = list;
    while (*tail) tail = &(*tail)->next;
    *tail = c;
  }
  // Flags, entry flags, direction; tool D 6 unless given.
  static void Init(int flags, int entry, int dir, double step, double angle = 0,
                   double d = 6.0, double ex = 0, double ey = 0) {
    PassModuleAInit(static_cast<unsigned char>(flags), entry, dir, d, 0, 2 * d, 0, angle, ex,
                    ey, 0, 0, step, 0.0, d);
  }
  std::vector<int> Codes() const {
    std::vector<int> v;
    for (const BCntElement* e = path_ ? path_->first : nullptr; e; e = e->next) v.push_back(e->id);
    return v;
  }
  // The v of every line that starts a cut (a -1/-2 or link point) in a path
  // of straight passes at angle 0.
  std::set<long> CutRows() const {
    std::set<long> rows;
    for (const BCntElement* e = path_->first; e; e = e->next)
      if (e->id == 0 && e->prev && std::fabs(e->prev->y - e->y) < 1e-9)
        rows.insert(std::lround(e->y * 1000));
    return rows;
  }
  BCnt* limit_ = nullptr;
  BCnt* pocket_ = nullptr;
  BCnt* path_ = nullptr;
};

TEST_F(PassModuleATest, ParametersRaiseTheStepAndReturnTheAllowance) {
  struct Case {
    double step, expected;
  } cases[] = {{0.1, 0.15}, {0.149, 0.15}, {0.15, 0.15}, {2.0, 2.0}};
  for (const Case& c : cases) {
    PassModuleAInit(1 | 4 | 16 | 32 | 128, 6, -1, 8.0, 1.0, 16.0, 3, 30.0, 1, 2, 3, 4, c.step,
                    0.5, 8.0);
    int flags, entry, dir, pos;
    double d, r, l, angle, ex, ey, sx, sy, step, allowance, ed;
    PassModuleAGetParams(&flags, &entry, &dir, &d, &r, &l, &pos, &angle, &ex, &ey, &sx, &sy,
                         &step, &allowance, &ed);
    EXPECT_NEAR(step, c.expected, 1e-12) << c.step;
    EXPECT_EQ(flags, 1 | 4 | 16 | 32);
    EXPECT_EQ(entry, 6);
    EXPECT_EQ(dir, -1);
    EXPECT_DOUBLE_EQ(allowance, 0.5);
    EXPECT_EQ(pos, 3);
    EXPECT_DOUBLE_EQ(sx, 3);
    EXPECT_DOUBLE_EQ(ed, 8.0);
  }
}

TEST_F(PassModuleATest, PlainGeneratorLaysTheLinesByDirection) {
  struct Case {
    int dir;
    std::set<long> rows;
  } cases[] = {{0, {1000, 11000, 21000, 31000, 41000}},
               {1, {5000, 15000, 25000, 35000, 45000}},
               {-1, {5000, 15000, 25000, 35000, 45000}}};
  for (const Case& c : cases) {
    pocket_ = MakeRect(0, 0, 100, 50, true);
    Init(16, 2, c.dir, 10.0, 0.0, 2.0);
    ASSERT_EQ(PassModuleARun(nullptr, pocket_, nullptr, &path_), kPassADone) << c.dir;
    const std::vector<int> codes = Codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], -1);
    EXPECT_EQ(codes[1], -2);
    // Zigzag: the passes alternate their sense along the lines.
    std::set<long> rows;
    for (const BCntElement* e = path_->first; e; e = e->next)
      if (e->id == 0 && e->prev && std::fabs(e->prev->y - e->y) < 1e-9 &&
          std::fabs(e->prev->x - e->x) > 50 && e->y > 0 && e->y < 50)
        rows.insert(std::lround(e->y * 1000));
    EXPECT_EQ(rows, c.rows) << c.dir;
    PathPointsFree(&path_);
    FreeBCntList(&pocket_);
  }
}

// Zigzag passes alternate their sense; one-way hatching (flag 1) cuts
// every pass the same way, climb (flag 4) the other way.
TEST_F(PassModuleATest, SenseOfThePasses) {
  struct Case {
    int flags, gen;
    int sense;  // 0 alternating
  } cases[] = {{0, 16, 0}, {1, 16, 1}, {1 | 4, 16, -1}, {0, 0, 0}, {1, 0, 1}, {1 | 4, 0, -1}};
  for (const Case& c : cases) {
    pocket_ = MakeRect(0, 0, 100, 50, true);
    Init(c.flags | c.gen, 2, 0, 10.0, 0.0, 2.0);
    ASSERT_EQ(PassModuleARun(nullptr, pocket_, nullptr, &path_), kPassADone);
    std::vector<double> dx;
    for (const BCntElement* e = path_->first; e; e = e->next)
      if (e->id == 0 && e->prev && std::fabs(e->prev->x - e->x) > 50)
        dx.push_back(e->x - e->prev->x);
    ASSERT_EQ(dx.size(), 5u) << c.flags << " " << c.gen;
    for (size_t i = 0; i < dx.size(); ++i) {
      if (c.sense == 0 && i > 0) {
        EXPECT_LT(dx[i] * dx[i - 1], 0) << c.flags << " " << c.gen;
      }
      if (c.sense != 0) {
        EXPECT_GT(dx[i] * c.sense, 0) << c.flags << " " << c.gen;
      }
    }
    PathPointsFree(&path_);
    FreeBCntList(&pocket_);
  }
}

// Which generator a run takes: the plain one lays its first line at
// step x 0.1 (1.0 here), the linked one at 0.1.
TEST_F(PassModuleATest, GeneratorChoice) {
  struct Case {
    int flags, entry;
    bool plain;
  } cases[] = {{16, 2, true}, {16, 3, false}, {16, 7, false}, {16, 18, false},
               {16, 22, false}, {0, 2, false}};
  for (const Case& c : cases) {
    pocket_ = MakeRect(0, 0, 100, 50, true);
    Init(c.flags, c.entry, 0, 10.0, 0.0, 2.0, 50, 25);
    ASSERT_EQ(PassModuleARun(nullptr, pocket_, nullptr, &path_), kPassADone) << c.entry;
    double minY = 1e9;
    for (const BCntElement* e = path_->first; e; e = e->next)
      if (e->id == 0 && e->prev && std::fabs(e->prev->y - e->y) < 1e-9) minY = std::fmin(minY, e->y);
    if (c.entry & 4) {
      // Lines through the entry point at y = 25: 5, 15, ...
      EXPECT_NEAR(std::fmod(minY, 10.0), 5.0, 1e-6) << c.entry;
    } else {
      EXPECT_NEAR(minY, c.plain ? 1.0 : 0.1, 1e-6) << c.flags << " " << c.entry;
    }
    PathPointsFree(&path_);
    FreeBCntList(&pocket_);
  }
}

TEST_F(PassModuleATest, APocketNoLineCrossesGivesFour) {
  // A pocket lower than the edge offset: the only line passes above it.
  for (int flags : {16, 0}) {
    pocket_ = MakeRect(0, 0, 100, 0.05, true);
    Init(flags, 2, 0, 10.0, 0.0, 2.0);
    EXPECT_EQ(PassModuleARun(nullptr, pocket_, nullptr, &path_), kPassANoLines) << flags;
    EXPECT_EQ(path_, nullptr);
    // The caller's tolerances are back after the failure too.
    double acc, far;
    GetEngineTolerances(&acc, &far);
    EXPECT_EQ(acc, 1e-6);
    EXPECT_EQ(far, 1e-5);
    FreeBCntList(&pocket_);
  }
}

// A hatch line through a vertex: one crossing where the contour passes
// the line, none where it only touches.
TEST_F(PassModuleATest, LineThroughAVertex) {
  // Diamond with vertices at v = 0, 10, 20; the line at v = 10 passes
  // through the side vertices (crossing), the plain line at 0 + 1 misses
  // the bottom vertex.
  BCntElement* chain = MakeChain(10, 0, {L(20, 10), L(10, 20), L(0, 10), L(10, 0)});
  pocket_ = MakeContour(chain);
  Init(16, 2, 0, 9.0, 0.0, 0.2);
  ASSERT_TRUE(LoadUnrotated());
  PassAHatchSpec spec{10.0, 0.0, 0.0, 0.1, 0, 0, 0, 100};
  ASSERT_EQ(PassAHatchLines(spec), 0);
  // Lines at v = 0 (touching the bottom vertex) and v = 10 (through the
  // side vertices).
  ASSERT_EQ(gPassA.lines.size(), 2u);
  EXPECT_TRUE(gPassA.lines[0].empty());
  ASSERT_EQ(gPassA.lines[1].size(), 1u);
  const PassASegment& s = gPassA.segments[gPassA.lines[1][0]];
  EXPECT_NEAR(s.end[0].x, 0.0, 1e-5);
  EXPECT_NEAR(s.end[1].x, 20.0, 1e-5);
  FreeModuleASets();
}

// Lines through the entry point; short stretches dropped, tiny gaps
// joined.
TEST_F(PassModuleATest, HatchLinesFromTheScanOfEachLine) {
  // A comb: two teeth 0..30 and 30.05..60 joined below a gap of 0.05 at
  // the top, and a sliver 70..70.5 beside them.
  BCntElement* chain = MakeChain(0, 0, {L(100, 0), L(100, 10), L(70.5, 10), L(70.5, 20),
                                        L(70, 20), L(70, 10), L(60, 10), L(60, 20),
                                        L(30.05, 20), L(30.05, 15), L(30, 15), L(30, 20),
                                        L(0, 20), L(0, 0)});
  pocket_ = MakeContour(chain);
  Init(16, 6, 0, 4.0, 0.0, 0.2, 50, 17.3);
  ASSERT_TRUE(LoadUnrotated());
  // Edge offset 1: the sliver (0.5 wide) goes, the gap (0.05) closes.
  PassAHatchSpec spec{4.0, 1.0, 0.0, 0.1, 1, 0, 0, 100};
  ASSERT_EQ(PassAHatchLines(spec), 0);
  bool throughEntry = false;
  for (const PassASegment& s : gPassA.segments) {
    throughEntry = throughEntry || std::fabs(s.v - 17.3) < 1e-12;
    if (s.v > 15) {
      EXPECT_NEAR(s.end[0].x, 0.0, 1e-9) << s.v;
      EXPECT_NEAR(s.end[1].x, 60.0, 1e-9) << s.v;
    }
  }
  EXPECT_TRUE(throughEntry);
  FreeModuleASets();
}

// The entry kinds of the contour-linked generator: plunge, ramp (two
// ramp points) and helix (an arc from the opposite point of the circle).
TEST_F(PassModuleATest, EntryKinds) {
  struct Case {
    int entry;
    std::vector<int> start;
  } cases[] = {{2, {-1, -2, 0}}, {3, {-1, -5, -5, 0}}, {18, {-1, kPathArcCode, 0}}};
  for (const Case& c : cases) {
    limit_ = MakeRect(0, 0, 100, 50, true);
    pocket_ = MakeRect(3, 3, 97, 47, true);
    Init(0, c.entry, 1, 4.0, 0.0, 6.0);
    ASSERT_EQ(PassModuleARun(limit_, pocket_, nullptr, &path_), kPassADone) << c.entry;
    std::vector<int> codes = Codes();
    codes.resize(c.start.size());
    EXPECT_EQ(codes, c.start) << c.entry;
    PathPointsFree(&path_);
    FreeBCntList(&limit_);
    FreeBCntList(&pocket_);
  }
}

TEST_F(PassModuleATest, EmitPiece) {
  BCnt* rect = MakeRect(0, 0, 100, 50, true);  // length 300 from (0, 0)
  struct Case {
    double a, b, px, py;
    std::vector<std::pair<double, double>> points;
  } cases[] = {
      {10, 10 + 1e-6, 10, 0, {{10, 0}}},
      {10, 60, 60, 0, {{10, 0}, {60, 0}}},
      {60, 160, 90, 50, {{60, 0}, {100, 0}, {100, 50}, {90, 50}}},
      {160, 60, 60, 0, {{90, 50}, {100, 50}, {100, 0}, {60, 0}}},
      // Longer than half: through the start.
      {10, 250, 0, 50, {{10, 0}, {0, 0}, {0, 50}}},
      {250, 10, 10, 0, {{0, 50}, {0, 0}, {10, 0}}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(PathPointsBegin(&path_), 0);
    double sx, sy;
    BCntElement* at = nullptr;
    PointAtLength(rect->first, c.a, &sx, &sy, &at);
    ASSERT_EQ(PathAddM1(sx, sy), 0);
    ASSERT_EQ(PassAEmitPiece(rect->first, c.a, c.b, c.px, c.py), 0);
    std::vector<std::pair<double, double>> got;
    for (const BCntElement* e = path_->first; e; e = e->next) got.push_back({e->x, e->y});
    EXPECT_EQ(got, c.points) << c.a << " " << c.b;
    PathPointsFree(&path_);
  }
  FreeBCntList(&rect);
}

TEST_F(PassModuleATest, CallerListsAndTolerancesAreKept) {
  pocket_ = MakeRect(0, 0, 100, 50, true);
  Append(&pocket_, MakeCircle(50, 25, 8, -1));
  limit_ = MakeRect(-3, -3, 103, 53, true);
  BCnt* before = nullptr;
  ASSERT_EQ(CloneBCntList(pocket_, &before), 0);
  struct Case {
    int flags, entry, dir;
    bool esc;
  } cases[] = {{16, 2, 1, false}, {0, 3, -1, false}, {0, 18, 1, false}, {16, 2, 0, true},
               {0, 2, -1, true}};
  for (const Case& c : cases) {
    SetEngineTolerances(2e-6, 3e-5);
    double acc0, far0;
    GetEngineTolerances(&acc0, &far0);
    ContourHostHooks hooks{};
    if (c.esc) hooks.escHit = [] { return 1; };
    SetContourHostHooks(&hooks);
    Init(c.flags, c.entry, c.dir, 4.0);
    const int st = PassModuleARun(limit_, pocket_, nullptr, &path_);
    SetContourHostHooks(nullptr);
    EXPECT_EQ(st, c.esc ? kPassACancelled : kPassADone);
    if (c.esc) {
      EXPECT_EQ(path_, nullptr);
    }
    double acc, far;
    GetEngineTolerances(&acc, &far);
    EXPECT_EQ(acc, acc0);
    EXPECT_EQ(far, far0);
    const BCnt* a = pocket_;
    const BCnt* b = before;
    for (; a && b; a = a->next, b = b->next) {
      const BCntElement* x = a->first;
      const BCntElement* y = b->first;
      for (; x && y; x = x->next, y = y->next) {
        EXPECT_EQ(x->x, y->x);
        EXPECT_EQ(x->y, y->y);
        EXPECT_EQ(x->z, y->z);
        EXPECT_EQ(x->param, y->param);
        EXPECT_EQ(x->arcDir, y->arcDir);
      }
      EXPECT_EQ(x, y);
      EXPECT_EQ(a->owner, b->owner);
    }
    EXPECT_EQ(a, b);
    PathPointsFree(&path_);
  }
  FreeBCntList(&before);
}

// An open pocket contour closed by an open extra contour: the union makes
// one closed contour, the hatch lines run across the open side, the walk
// comes in from the open side without a plunge and the contour pass runs
// only along the pocket stretch.
TEST_F(PassModuleATest, OpenContoursAreClosedByTheExtraContours) {
  struct Case {
    int flags;
  } cases[] = {{0}, {2}, {1 | 32}};
  for (const Case& c : cases) {
    pocket_ = MakeContour(MakePolyline({{0, 40}, {0, 0}, {100, 0}, {100, 40}}));
    BCnt* extra = MakeContour(MakePolyline({{100, 40}, {100, 50}, {0, 50}, {0, 40}}));
    Init(c.flags, 2, 1, 4.0, 0.0, 2.0);
    ASSERT_EQ(PassModuleARun(nullptr, pocket_, extra, &path_), kPassADone) << c.flags;
    const std::vector<int> codes = Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], -1);
    EXPECT_NE(codes[1], -2) << c.flags;
    double top = 0, bottom = 0;
    for (const Seg& s : CuttingPieces(path_)) {
      const double len = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
      if (std::fabs(s.y1 - 50) < 1e-6 && std::fabs(s.y2 - 50) < 1e-6) top += len;
      if (std::fabs(s.y1) < 1e-6 && std::fabs(s.y2) < 1e-6) bottom += len;
      EXPECT_LE(std::fmax(s.y1, s.y2), 50 + 1e-6);
    }
    EXPECT_EQ(top, 0.0) << c.flags;          // never along the open side
    EXPECT_GE(bottom, 100.0 - 1e-6) << c.flags;  // the pocket stretch is cut
    std::set<long> rows = CutRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_GT(*rows.rbegin(), 45000) << c.flags;  // lines reach across the open side
    PathPointsFree(&path_);
    FreeBCntList(&pocket_);
    FreeBCntList(&extra);
  }
}

// Hatch rows laid by the caller: five rows of one segment each make one
// pass; the walk goes straight into a 2D or 3D path.
class PassModuleARowsTest : public PassModuleATest {
 protected:
  // Rows at y = 0 .. 4, x from 0 to 10; row 3 has a crossing at x = 4.
  static void LayRows() {
    PassAHatchBegin(1e-5, 1, 0.7);
    for (int row = 0; row < 5; ++row) {
      PassAHatchNewLine(0, 0);
      const double y = row;
      PassAHatchAddSegment(0, 1, 0.0, 0, y, 2.0, nullptr, 1, 10.0, 10, y, 2.0, nullptr);
      if (row == 2) PassAHatchAddCrossing(4.0, 4, y, 2.0, nullptr);
    }
    PassAHatchCloseLine(0, 0);
  }
  // The y of each segment entry (a link or the first move) in order.
  std::vector<double> EntryRows(int firstCode, int linkCode) const {
    std::vector<double> rows;
    for (const BCntElement* e = path_->first; e; e = e->next)
      if (e->id == firstCode || e->id == linkCode) rows.push_back(e->y);
    return rows;
  }
};

TEST_F(PassModuleARowsTest, TheWalkStartsAtTheFirstRowOrSplitsItsPassAtTheStart) {
  struct Case {
    int mode;
    double x, y;
    std::vector<double> rows;
  } cases[] = {
      {2, 0, 0, {0, 1, 2, 3, 4}},
      // Start in the middle of the pass: the pass splits, the part above
      // comes first, then the part below from its nearer end.
      {2 | 1, 0, 2.2, {2, 3, 4, 1, 0}},
      {2 | 1, 0, 3.8, {4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    LayRows();
    ASSERT_EQ(PassABuildPath(c.mode, 0, c.x, c.y, 0, &path_), 0) << c.y;
    ASSERT_NE(path_, nullptr);
    EXPECT_EQ(EntryRows(-1, -4), c.rows) << c.y;
    PathPointsFree(&path_);
    PassAHatchFree();
  }
}

TEST_F(PassModuleARowsTest, DirectPathsIn2DAnd3D) {
  LayRows();
  ASSERT_EQ(PassABuildPath(2, 0, 0, 0, 0, &path_), 0);
  std::vector<int> codes = Codes();
  // Row by row, zigzag: entry, (crossing), exit.
  const std::vector<int> flat = {-1, 0, -4, 0, -4, 0, 0, -4, 0, -4, 0};
  EXPECT_EQ(codes, flat);
  // The crossing on row 2 lies between its ends in the walking order.
  std::vector<double> xs;
  for (const BCntElement* e = path_->first; e; e = e->next)
    if (e->y == 2.0) xs.push_back(e->x);
  EXPECT_EQ(xs, (std::vector<double>{0, 4, 10}));
  PathPointsFree(&path_);
  ASSERT_EQ(PassABuildPath(2, 1, 0, 0, 0, &path_), 0);
  codes = Codes();
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(codes[0], -6);
  EXPECT_EQ(codes[1], -7);
  EXPECT_EQ(path_->first->z, 2.0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), -9), 4);
  PathPointsFree(&path_);
  PassAHatchFree();
  // No rows: no walk, no path.
  PassAHatchBegin(1e-5, 1, 0.7);
  EXPECT_EQ(PassABuildPath(2, 0, 0, 0, 0, &path_), 0);
  EXPECT_EQ(path_, nullptr);
  PassAHatchFree();
}

// Rows in contexts of their own: each keeps what was laid while it was
// current, takes more on its last line when attached again and is walked
// on its own; a module run leaves them as they were.
TEST_F(PassModuleARowsTest, HatchContextsKeepTheirOwnRows) {
  PassAHatchContext* a = nullptr;
  PassAHatchContext* b = nullptr;
  ASSERT_EQ(PassAHatchBegin(1e-5, 1, 0.7, &a), 0);
  LayRows();  // five rows, y = 0 .. 4
  ASSERT_EQ(PassAHatchBegin(1e-5, 1, 0.7, &b), 0);
  EXPECT_TRUE(gPassA.lines.empty());
  PassAHatchNewLine(0, 0);
  PassAHatchAddSegment(0, 1, 0.0, 0, 7, 0, nullptr, 1, 10.0, 10, 7, 0, nullptr);
  PassAHatchAttach(a);
  ASSERT_EQ(gPassA.lines.size(), 5u);
  // The last line takes a second segment beyond the first.
  PassAHatchAddSegment(0, 1, 20.0, 20, 4, 2.0, nullptr, 1, 30.0, 30, 4, 2.0, nullptr);
  EXPECT_EQ(gPassA.lines.size(), 5u);
  EXPECT_EQ(gPassA.lines.back().size(), 2u);

  pocket_ = MakeRect(0, 0, 100, 50, true);
  Init(16, 2, 0, 10.0, 0.0, 2.0);
  ASSERT_EQ(PassModuleARun(nullptr, pocket_, nullptr, &path_), kPassADone);
  PathPointsFree(&path_);

  struct Case {
    PassAHatchContext* context;
    std::vector<double> rows;
  } cases[] = {{a, {0, 1, 2, 3, 4, 4}}, {b, {7}}};
  for (const Case& c : cases) {
    PassAHatchAttach(c.context);
    ASSERT_EQ(PassABuildPath(2, 0, 0, 0, 0, &path_), 0);
    ASSERT_NE(path_, nullptr);
    std::vector<double> rows = EntryRows(-1, -4);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows);
    PathPointsFree(&path_);
  }
  PassAHatchFree(&a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(gPassA.attached, b);
  PassAHatchFree(&b);
  EXPECT_EQ(gPassA.attached, nullptr);
  EXPECT_TRUE(gPassA.lines.empty());
}

// Out of memory at any allocation of a run: a failure status, no path,
// nothing left behind and the caller's lists unchanged.
TEST_F(PassModuleATest, OutOfMemoryAnywhereFreesEverything) {
  struct Case {
    int flags, entry, dir;
    bool open;
  } cases[] = {{16 | 1, 2, 1, false}, {0, 18, 1, false}, {2 | 8, 3, -1, false}, {0, 2, 1, true},
               {16 | 1, 2, 1, true}};
  for (const Case& c : cases) {
    BCnt* extra = nullptr;
    if (c.open) {
      pocket_ = MakeContour(MakePolyline({{0, 40}, {0, 0}, {100, 0}, {100, 40}}));
      extra = MakeContour(MakePolyline({{100, 40}, {100, 50}, {0, 50}, {0, 40}}));
    } else {
      limit_ = MakeRect(0, 0, 100, 50, true);
      Append(&limit_, MakeCircle(50, 25, 8, -1));
      pocket_ = MakeRect(3, 3, 97, 47, true);
      Append(&pocket_, MakeCircle(50, 25, 11, -1));
    }
    const long live = ContourLiveBlocks();
    bool done = false;
    for (long n = 0; n < 20000 && !done; n += 5) {
      Init(c.flags, c.entry, c.dir, 8.0, 30.0, 6.0);
      plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
      const int st = PassModuleARun(limit_, pocket_, extra, &path_);
      plat::fault::stop(plat::fault::Point::allocation);
      done = plat::fault::injected(plat::fault::Point::allocation) == 0;
      if (done) {
        EXPECT_EQ(st, kPassADone) << c.flags;
      } else {
        EXPECT_NE(st, kPassADone) << c.flags << " " << n;
        EXPECT_EQ(path_, nullptr) << c.flags << " " << n;
      }
      PathPointsFree(&path_);
      ASSERT_EQ(ContourLiveBlocks(), live) << c.flags << " " << n;
    }
    EXPECT_TRUE(done) << c.flags;
    FreeBCntList(&limit_);
    FreeBCntList(&pocket_);
    FreeBCntList(&extra);
  }
}

// Marked by set (the 2D library's way): after the union no crossing lies
// on an extra contour, so the walk starts with a plunge, and the pass
// along the united contour runs whole, over the open side too.
TEST_F(PassModuleATest, MarkedBySetTheContourPassRunsWhole) {
  struct Case {
    int bySet;
    bool plunge, alongOpenSide;
  } cases[] = {{0, false, false}, {1, true, true}};
  for (const Case& c : cases) {
    SetPassModuleAMarksBySet(c.bySet);
    pocket_ = MakeContour(MakePolyline({{0, 40}, {0, 0}, {100, 0}, {100, 40}}));
    BCnt* extra = MakeContour(MakePolyline({{100, 40}, {100, 50}, {0, 50}, {0, 40}}));
    Init(0, 2, 1, 4.0, 0.0, 2.0);
    const int st = PassModuleARun(nullptr, pocket_, extra, &path_);
    SetPassModuleAMarksBySet(0);
    ASSERT_EQ(st, kPassADone) << c.bySet;
    const std::vector<int> codes = Codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[1] == -2, c.plunge) << c.bySet;
    double top = 0;
    for (const Seg& s : CuttingPieces(path_))
      if (std::fabs(s.y1 - 50) < 1e-6 && std::fabs(s.y2 - 50) < 1e-6) top += std::fabs(s.x2 - s.x1);
    EXPECT_EQ(top > 99, c.alongOpenSide) << c.bySet << " " << top;
    PathPointsFree(&path_);
    FreeBCntList(&pocket_);
    FreeBCntList(&extra);
  }
}

class PassModuleALinkTest : public PassModuleATest {
 protected:
  // A pocket with a round island, its limit contours R = 3 outside.
  void Build() {
    limit_ = MakeRect(0, 0, 100, 50, true);
    Append(&limit_, MakeCircle(50, 25, 8, -1));
    pocket_ = MakeRect(3, 3, 97, 47, true);
    Append(&pocket_, MakeCircle(50, 25, 11, -1));
  }
  bool OnPocketRect(const Seg& s) const {
    auto on = [](double a, double b, double v) {
      return std::fabs(a - v) < 1e-6 && std::fabs(b - v) < 1e-6;
    };
    return on(s.x1, s.x2, 3) || on(s.x1, s.x2, 97) || on(s.y1, s.y2, 3) || on(s.y1, s.y2, 47);
  }
};

// With flag 16 every move between chains is a link move: without contour
// passes (direction 0) all cutting moves run along the hatch lines.
TEST_F(PassModuleALinkTest, Flag16LinksInsteadOfCuttingAlongTheContour) {
  struct Case {
    int flags;
    bool onlyAlongLines;
  } cases[] = {{16, true}, {16 | 2, true}, {0, false}, {2, false}};
  for (const Case& c : cases) {
    Build();
    Init(c.flags, 3, 0, 4.0, 0.0, 6.0);
    ASSERT_EQ(PassModuleARun(limit_, pocket_, nullptr, &path_), kPassADone) << c.flags;
    int across = 0;
    for (const Seg& s : CuttingPieces(path_))
      if (std::fabs(s.y2 - s.y1) > 1e-9) ++across;
    EXPECT_EQ(across == 0, c.onlyAlongLines) << c.flags << " " << across;
    PathPointsFree(&path_);
    FreeBCntList(&limit_);
    FreeBCntList(&pocket_);
  }
}

// With flag 8 the contour passes are cut before the first hatch pass;
// without it they follow the passes that touch them.
TEST_F(PassModuleALinkTest, Flag8CutsTheContourPassesFirst) {
  struct Case {
    int flags;
    bool first;
  } cases[] = {{8, true}, {8 | 2, true}, {0, false}, {2, false}};
  const double perimeter = 2 * (94 + 44);
  for (const Case& c : cases) {
    Build();
    Init(c.flags, 2, 1, 4.0, 0.0, 6.0);
    ASSERT_EQ(PassModuleARun(limit_, pocket_, nullptr, &path_), kPassADone) << c.flags;
    double before = 0, total = 0;
    bool hatched = false;
    for (const Seg& s : CuttingPieces(path_)) {
      const bool hatch = std::fabs(s.y2 - s.y1) < 1e-9 && s.y1 > 3.5 && s.y1 < 46.5 &&
                         std::fabs(s.x2 - s.x1) > 1.0;
      hatched = hatched || hatch;
      if (!OnPocketRect(s)) continue;
      total += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
      if (!hatched) before += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    }
    EXPECT_GE(total, perimeter - 1e-6) << c.flags;
    EXPECT_EQ(before >= perimeter - 1e-6, c.first) << c.flags << " " << before;
    PathPointsFree(&path_);
    FreeBCntList(&limit_);
    FreeBCntList(&pocket_);
  }
}

// End neighbours: ranks wrap round a closed contour with more than one
// end, never round an open one; a segment is adjacent straight or
// crosswise.
TEST_F(PassModuleATest, EndNeighboursAndAdjacentSegments) {
  BCnt* closed = MakeRect(0, 0, 10, 10, true);
  BCnt* open = MakeContour(MakePolyline({{0, 0}, {10, 0}, {10, 10}}));
  closed->id = 4;  // ends on the contour
  open->id = 4;
  auto end = [](BCnt* c, int rank) {
    PassAEnd e;
    e.contour = c;
    e.rank = rank;
    return e;
  };
  struct NeighbourCase {
    BCnt* contour;
    int rank, lower, upper;
  } neighbours[] = {{closed, 1, 4, 2}, {closed, 4, 3, 1}, {closed, 2, 1, 3},
                    {open, 1, 0, 2},   {open, 4, 3, 5}};
  for (const NeighbourCase& c : neighbours) {
    int lower = -1, upper = -1;
    EXPECT_EQ(PassANeighbours(end(c.contour, c.rank), &lower, &upper), 4);
    EXPECT_EQ(lower, c.lower) << c.rank;
    EXPECT_EQ(upper, c.upper) << c.rank;
  }
  PassASegment s;
  s.end[0] = end(closed, 1);
  s.end[1] = end(open, 2);
  const BCnt* contours[2];
  int lower[2], upper[2];
  PassANeighbourRanks(s, contours, lower, upper);
  EXPECT_EQ(contours[0], closed);
  EXPECT_EQ(contours[1], open);
  struct AdjacentCase {
    PassAEnd a, b;
    int expected;
  } adjacent[] = {{end(closed, 2), end(open, 3), 1}, {end(closed, 4), end(open, 1), 1},
                  {end(open, 3), end(closed, 2), 2}, {end(closed, 3), end(open, 3), 0},
                  {end(open, 2), end(open, 3), 0}};
  for (const AdjacentCase& c : adjacent) {
    PassASegment t;
    t.end[0] = c.a;
    t.end[1] = c.b;
    EXPECT_EQ(PassAAdjacent(t, contours, lower, upper), c.expected)
        << c.a.rank << " " << c.b.rank;
  }
  FreeBCntList(&closed);
  FreeBCntList(&open);
}

// A move to a point cuts straight where it keeps the clearance from the
// limit contours and links where it does not; a piece from the current
// end runs along that end's contour.
TEST_F(PassModuleALinkTest, MovesToAPointAndPiecesFromTheCurrentEnd) {
  Build();
  Init(0, 2, 1, 4.0, 0.0, 6.0);
  ASSERT_EQ(CloneBCntList(limit_, &gPassA.limitSet), 0);
  ASSERT_EQ(CloneBCntList(pocket_, &gPassA.pocketSet), 0);
  gPassA.p.effectiveRadius = 3;
  struct Case {
    double fromX, fromY, x, y;
    int code;  // 0 a cutting move, -4 a link
  } cases[] = {{20, 10, 20, 40, 0},    // beside the island
               {20, 40, 80, 40, 0},    // 7 above the island
               {20, 25, 80, 25, -4},   // through the island
               {5, 25, 1, 25, -4}};    // into the outer wall
  for (const Case& c : cases) {
    ASSERT_EQ(PathPointsBegin(&path_), 0);
    ASSERT_EQ(PathAddM1(c.fromX, c.fromY), 0);
    ASSERT_EQ(PassALinkToPoint(c.x, c.y), 0);
    const BCntElement* last = LastElement(path_->first);
    EXPECT_EQ(last->id, c.code) << c.x << " " << c.y;
    EXPECT_EQ(last->x, c.x);
    EXPECT_EQ(last->y, c.y);
    PathPointsFree(&path_);
  }
  PassASegment s;
  s.end[0].contour = gPassA.pocketSet;  // the rectangle 3..97 x 3..47 from (3, 3)
  s.end[0].pos = 10;
  s.end[0].x = 13;
  s.end[0].y = 3;
  gPassA.segments.assign(1, s);
  gPassA.curSeg = 0;
  gPassA.curEnd = 0;
  ASSERT_EQ(PathPointsBegin(&path_), 0);
  ASSERT_EQ(PathAddM1(13, 3), 0);
  ASSERT_EQ(PassAEmitPieceAt(100, 97, 9), 0);
  const BCntElement* last = LastElement(path_->first);
  EXPECT_EQ(last->prev->x, 97);
  EXPECT_EQ(last->prev->y, 3);
  EXPECT_NEAR(last->x, 97, 1e-9);
  EXPECT_NEAR(last->y, 9, 1e-9);
  FreeModuleASets();
}

// Direction 0 leaves the contours uncut: without a contour pass the
// cutting moves along the pocket contour stay well below its length.
TEST_F(PassModuleALinkTest, OnlyARunWithADirectionCutsTheContourPass) {
  struct Case {
    int flags, dir;
    bool pass;
  } cases[] = {{16, 0, false}, {0, 0, false}, {2, 0, false}, {16, 1, true}, {0, 1, true},
               {0, -1, true}};
  const double perimeter = 2 * (94 + 44);
  for (const Case& c : cases) {
    Build();
    Init(c.flags, 2, c.dir, 4.0, 0.0, 6.0);
    ASSERT_EQ(PassModuleARun(limit_, pocket_, nullptr, &path_), kPassADone) << c.flags;
    double along = 0;
    for (const Seg& s : CuttingPieces(path_))
      if (OnPocketRect(s)) along += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    if (c.pass) {
      EXPECT_GE(along, perimeter - 1e-6) << c.flags << " " << c.dir;
    } else {
      EXPECT_LT(along, perimeter / 2) << c.flags << " " << c.dir;
    }
    PathPointsFree(&path_);
    FreeBCntList(&limit_);
    FreeBCntList(&pocket_);
  }
}

}  // namespace

namespace {

struct Pocket {
  const char* name;
  std::vector<Pt> outer;                  // counter-clockwise
  std::vector<std::vector<Pt>> squares;   // square islands, clockwise
  std::vector<double> circle;             // round island: cx, cy, r (none when empty)
  std::vector<Pt> convexCorners;          // of the outer contour
};

BCnt* Polygon(const std::vector<Pt>& pts) {
  std::vector<Pt> closed = pts;
  closed.push_back(pts.front());
  return MakeContour(MakePolyline(closed));
}

class PassModuleAGeometryTest : public PassModuleATest {
 protected:
  // Limit contours: the pocket; pocket contours: its offset by R.
  void Build(const Pocket& p, double R) {
    BCnt* source = Polygon(p.outer);
    for (const auto& sq : p.squares) Append(&source, Polygon(sq));
    if (!p.circle.empty()) Append(&source, MakeCircle(p.circle[0], p.circle[1], p.circle[2], -1));
    ASSERT_EQ(CloneBCntList(source, &limit_), 0);
    ASSERT_EQ(OffsetContoursAlt(0, 1e-6, 1, 0, 0, R, R, kPi - 0.001, 0.0, &source, &pocket_),
              kOffsetDone);
    FreeBCntList(&source);
  }
  bool InPocket(double x, double y) const {
    if (!PointInContour(x, y, limit_->first)) return false;
    for (const BCnt* c = limit_->next; c; c = c->next)
      if (PointInContour(x, y, c->first)) return false;
    return true;
  }
};

TEST_F(PassModuleAGeometryTest, CutsStayInsideAndClearThePocket) {
  const double R = 3, step = 4;
  const std::vector<Pocket> pockets = {
      {"rectangle", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, {}, {},
       {{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
      {"islands", {{0, 0}, {100, 0}, {100, 50}, {0, 50}},
       {{{70, 20}, {70, 30}, {80, 30}, {80, 20}}}, {35, 25, 8},
       {{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
      {"L", {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}}, {}, {},
       {{0, 0}, {60, 0}, {60, 20}, {20, 50}, {0, 50}}},
  };
  struct Run {
    int flags, entry, dir;
    double ex = 0, ey = 0;  // the entry point, when entry flag 4 gives one
  };
  // Plain and linked (routes, flag 2 the simpler emission), one way with
  // and without restrictions (flags 1, 4, 32), contour passes first (8),
  // the entry kinds.
  const Run runs[] = {{16, 2, 1},       {0, 2, 1},  {16, 2, 0},     {0, 2, -1},
                      {0, 18, 1},       {0, 3, -1}, {2, 2, 1},      {2, 18, -1},
                      {1 | 32, 2, 1},   {2 | 1 | 4 | 32, 2, -1},    {8, 2, 1},
                      {2 | 8, 3, 1},    {1, 2, 0},  {16 | 1, 2, 1},
                      {16, 6, 1, 40, 10}, {0, 6, 1, 40, 10},        {2, 22, -1, 40, 10}};
  for (const Pocket& p : pockets)
    for (double angle : {0.0, 30.0, 90.0})
      for (const Run& r : runs) {
        SCOPED_TRACE(testing::Message() << p.name << " angle " << angle << " flags " << r.flags
                                        << " dir " << r.dir);
        Build(p, R);
        Init(r.flags, r.entry, r.dir, step, angle, 2 * R, r.ex, r.ey);
        ASSERT_EQ(PassModuleARun(limit_, pocket_, nullptr, &path_), kPassADone);
        ASSERT_NE(path_, nullptr);
        const std::vector<Seg> cuts = CuttingPieces(path_);
        for (const Seg& s : cuts)
          for (int i = 0; i <= 4; ++i) {
            const double x = s.x1 + (s.x2 - s.x1) * i / 4, y = s.y1 + (s.y2 - s.y1) * i / 4;
            double d = 0;
            ASSERT_EQ(PointContoursDistance(x, y, 0, limit_, &d), 0);
            ASSERT_TRUE(InPocket(x, y)) << x << " " << y;
            ASSERT_GE(d, R - 1e-3) << x << " " << y;
          }
        if (r.dir != 0) {
          int uncovered = 0, checked = 0;
          for (double x = 0.5; x < 100; x += 1.5)
            for (double y = 0.5; y < 50; y += 1.5) {
              if (!InPocket(x, y)) continue;
              bool corner = false;
              for (const Pt& c : p.convexCorners)
                corner = corner || (std::fabs(x - c.x) < R && std::fabs(y - c.y) < R);
              if (corner) continue;
              ++checked;
              if (!WithinReach(x, y, cuts, R) && ++uncovered <= 5) ADD_FAILURE() << "uncovered " << x << " " << y;
            }
          EXPECT_GT(checked, 300);
        }
        PathPointsFree(&path_);
        FreeBCntList(&limit_);
        FreeBCntList(&pocket_);
      }
}

}  // namespace
