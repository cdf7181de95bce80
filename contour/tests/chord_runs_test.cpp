#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "chord_runs.h"
#include "contour/records.h"

namespace {

using segment_bounds::Chord;

constexpr double kPi = 3.14159265358979323846;

struct Pt {
  double x, y;
};

// A segment as the runs hold it, with its number and its ends.
struct TestSeg {
  TestSeg() {}
  int id;
  Pt a, b;
  BCntElement el;  // the element from a: a line or an arc
  RunBox box;
  Chord chord;
  bool chorded;
};

TestSeg LineSeg(int id, Pt a, Pt b) {
  TestSeg s;
  s.id = id;
  s.a = a;
  s.b = b;
  s.el = BCntElement{};
  s.el.x = b.x;
  s.el.y = b.y;
  s.chorded = segment_bounds::ChordOf(a.x, a.y, &s.el, &s.chord);
  s.box = StretchBox(a.x, a.y, &s.el, b.x, b.y);
  return s;
}

// The arc about (cx, cy) from angle t0 to t1 (counter-clockwise when t1 > t0).
TestSeg ArcSeg(int id, double cx, double cy, double r, double t0, double t1) {
  TestSeg s = LineSeg(id, {cx + r * std::cos(t0), cy + r * std::sin(t0)},
                      {cx + r * std::cos(t1), cy + r * std::sin(t1)});
  s.el.arcDir = t1 > t0 ? 1 : -1;
  s.el.cx = cx;
  s.el.cy = cy;
  s.el.radius = r;
  s.chorded = segment_bounds::ChordOf(s.a.x, s.a.y, &s.el, &s.chord);
  s.box = StretchBox(s.a.x, s.a.y, &s.el, s.b.x, s.b.y);
  return s;
}

// Points along the segment, its ends included.
std::vector<Pt> Samples(const TestSeg& s, int n = 64) {
  std::vector<Pt> v;
  for (int i = 0; i <= n; ++i) {
    const double f = double(i) / n;
    if (s.el.arcDir == 0) {
      v.push_back({s.a.x + f * (s.b.x - s.a.x), s.a.y + f * (s.b.y - s.a.y)});
    } else {
      const double r = s.el.radius, cx = s.el.cx, cy = s.el.cy;
      double t0 = std::atan2(s.a.y - cy, s.a.x - cx), t1 = std::atan2(s.b.y - cy, s.b.x - cx);
      if (s.el.arcDir > 0 && t1 < t0) t1 += 2 * kPi;
      if (s.el.arcDir < 0 && t1 > t0) t1 -= 2 * kPi;
      const double t = t0 + f * (t1 - t0);
      v.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
  }
  return v;
}

double PointSegDist(Pt p, Pt a, Pt b) {
  return std::sqrt(segment_bounds::PointSegment2(p.x, p.y, a.x, a.y, b.x, b.y));
}

// The distance of two line segments (0 when they cross).
double LinesDist(const TestSeg& p, const TestSeg& q) {
  auto side = [](Pt o, Pt u, Pt x) { return (u.x - o.x) * (x.y - o.y) - (u.y - o.y) * (x.x - o.x); };
  if (side(p.a, p.b, q.a) * side(p.a, p.b, q.b) < 0 && side(q.a, q.b, p.a) * side(q.a, q.b, p.b) < 0)
    return 0;
  return std::fmin(std::fmin(PointSegDist(q.a, p.a, p.b), PointSegDist(q.b, p.a, p.b)),
                   std::fmin(PointSegDist(p.a, q.a, q.b), PointSegDist(p.b, q.a, q.b)));
}

// A polyline through the points as one list of `runs` (closed with
// `runsOnly`, see ChordRuns::Close).
size_t AddPolyline(ChordRuns<TestSeg>* runs, const std::vector<Pt>& pts, int firstId = 0,
                   bool runsOnly = false) {
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    runs->Append() = LineSeg(firstId + int(i), pts[i], pts[i + 1]);
  return runs->Close(runsOnly);
}

std::vector<Pt> CirclePts(double cx, double cy, double r, int n, double from = 0,
                          double turn = 2 * kPi) {
  std::vector<Pt> v;
  for (int i = 0; i <= n; ++i) {
    const double t = from + turn * i / n;
    v.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return v;
}

// Every point of every segment of a run lies within the capsule's thickness
// of its chord, for runs of 1 to 50 segments (lines and arcs, straight,
// bending and zigzagging, joined or not).
TEST(ChordRunsTest, CapsuleHoldsEveryPointOfItsRun) {
  struct Case {
    const char* name;
    std::vector<TestSeg> segs;
  };
  std::vector<Case> cases;
  {
    Case c{"straight", {}};
    for (int i = 0; i < 5; ++i) c.segs.push_back(LineSeg(i, {double(i), 0}, {double(i + 1), 0}));
    cases.push_back(c);
  }
  {
    Case c{"zigzag", {}};
    for (int i = 0; i < 9; ++i)
      c.segs.push_back(LineSeg(i, {double(i), i % 2 ? 1.0 : 0.0}, {double(i + 1), i % 2 ? 0.0 : 1.0}));
    cases.push_back(c);
  }
  {
    Case c{"quarter circle", {}};
    std::vector<Pt> pts = CirclePts(3, -2, 10, 50, 0.3, kPi / 2);
    for (size_t i = 0; i + 1 < pts.size(); ++i) c.segs.push_back(LineSeg(int(i), pts[i], pts[i + 1]));
    cases.push_back(c);
  }
  {
    Case c{"hook back", {}};  // turns back on itself: the chord is short
    std::vector<Pt> pts = {{0, 0}, {5, 0}, {5, 1}, {0.5, 1}};
    for (size_t i = 0; i + 1 < pts.size(); ++i) c.segs.push_back(LineSeg(int(i), pts[i], pts[i + 1]));
    cases.push_back(c);
  }
  {
    // Parts whose starts leave the end before them: each start counts.
    Case c{"gaps between parts", {}};
    c.segs.push_back(LineSeg(0, {0, 0}, {1, 0}));
    c.segs.push_back(LineSeg(1, {1, 4}, {2, 0}));
    c.segs.push_back(LineSeg(2, {2, -3}, {3, 0}));
    c.segs.push_back(LineSeg(3, {3, 0}, {4, 0}));
    cases.push_back(c);
  }
  {
    Case c{"arcs and lines", {}};
    c.segs.push_back(LineSeg(0, {-3, 0}, {-2, 0}));
    c.segs.push_back(ArcSeg(1, 0, 0, 2, kPi, 0.2));  // clockwise over the top
    c.segs.push_back(ArcSeg(2, 0, 0, 2, 0.2, -1.4));
    c.segs.push_back(LineSeg(3, c.segs[2].b, {4, -3}));
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t first = 0; first < c.segs.size(); ++first)
      for (size_t last = first; last < c.segs.size(); ++last) {
        RunCapsule cap = CapsuleOf(&c.segs[first], &c.segs[last], [](const TestSeg& s) {
          return s.chorded ? &s.chord : nullptr;
        });
        ASSERT_TRUE(cap.valid);
        // The length kept for the run's line is the chord's, bit for bit.
        const double len = std::sqrt(cap.chord.len2);
        EXPECT_EQ(std::memcmp(&cap.len, &len, sizeof len), 0) << first << ".." << last;
        const Pt a{cap.chord.ax, cap.chord.ay}, b{cap.chord.bx, cap.chord.by};
        double worst = 0, sag = 0;
        for (size_t k = first; k <= last; ++k) {
          sag = std::fmax(sag, c.segs[k].chord.sag);
          for (Pt p : Samples(c.segs[k])) worst = std::fmax(worst, PointSegDist(p, a, b));
        }
        EXPECT_LE(worst, cap.chord.sag) << first << ".." << last;
        // Not much thicker than the run (exact for lines): a bound that
        // always fails is no use.
        EXPECT_LE(cap.chord.sag, worst + sag + 1e-6 + 1e-3 * worst) << first << ".." << last;
      }
  }
  // An arc of more than a half turn has no chord: neither has its run.
  std::vector<TestSeg> big = {LineSeg(0, {0, 0}, {1, 0}), ArcSeg(1, 1, 1, 1, -kPi / 2, 1.5 * kPi - 0.1)};
  EXPECT_FALSE(big[1].chorded);
  EXPECT_FALSE(CapsuleOf(&big[0], &big[1], [](const TestSeg& s) {
                 return s.chorded ? &s.chord : nullptr;
               }).valid);
}

// A list closed for walking hands out runs of kWalkedRun segments, a searched
// list runs of 4: in order, each segment once, the last run shorter, each
// run's box and capsule holding every point of its segments.
TEST(ChordRunsTest, WalkedListRunsAreLongerAndHoldTheirSegments) {
  const std::vector<Pt> bend = CirclePts(1, 2, 30, 47, 0.2, 1.3);  // 47 segments
  const size_t walked = ChordRuns<TestSeg>::kWalkedRun;
  ASSERT_GT(walked, 4u);
  for (bool runsOnly : {false, true}) {
    SCOPED_TRACE(runsOnly ? "walked" : "searched");
    ChordRuns<TestSeg> runs;
    const size_t list = AddPolyline(&runs, bend, 0, runsOnly);
    const size_t step = runsOnly ? walked : 4;
    size_t next = 0;
    runs.ForRuns(list, [&](const RunBox& box, const RunCapsule* run, size_t first, size_t end) {
      EXPECT_EQ(first, next);
      EXPECT_EQ(end, std::min(first + step, runs.Size()));
      next = end;
      EXPECT_TRUE(run != nullptr);
      if (!run) return true;
      const Pt a{run->chord.ax, run->chord.ay}, b{run->chord.bx, run->chord.by};
      for (size_t k = first; k < end; ++k)
        for (Pt p : Samples(runs.At(k))) {
          EXPECT_LE(PointSegDist(p, a, b), run->chord.sag) << k;
          const double e = 1e-9;  // the samples' own rounding
          EXPECT_TRUE(p.x >= box.xmin - e && p.x <= box.xmax + e && p.y >= box.ymin - e &&
                      p.y <= box.ymax + e)
              << k;
        }
      return true;
    });
    EXPECT_EQ(next, runs.Size());
  }
}

// A chord from (ax, ay) to (bx, by) within `sag` of its segment.
Chord LineChord(double ax, double ay, double bx, double by, double sag = 0) {
  return Chord{ax, ay, bx, by, sag, (bx - ax) * (bx - ax) + (by - ay) * (by - ay)};
}

// A pair of chords, a reach and whether a bound holds for them.
struct ChordPairCase {
  const char* name;
  Chord p, q;
  double reach;
  bool holds;
};

// A chord line sets a chord aside only when both its ends lie on one side of
// the line, farther from it than the reach and both sagittas: never a chord
// at the reach (an offset beside its source), one that crosses or spans the
// line, or any beside a chord of no length or with a NaN. Checked against
// the distances in long double, for a table of cases and for offsets turned
// all round with reaches a trillionth either side of their distance (far
// within the margin the searches add to a reach for rounding).
TEST(ChordRunsTest, ChordLineSetsAsideOnlyChordsBeyondTheReach) {
  // Whether q lies wholly beyond p's line by more than reach and the sagittas.
  // The ends' distances from p's line, signed by side, in long double.
  auto sides = [](const Chord& p, const Chord& q, long double* s1, long double* s2) {
    const long double ux = (long double)p.bx - p.ax, uy = (long double)p.by - p.ay;
    const long double len = std::sqrt(ux * ux + uy * uy);
    auto side = [&](double x, double y) {
      return (ux * ((long double)y - p.ay) - uy * ((long double)x - p.ax)) / len;
    };
    *s1 = side(q.ax, q.ay);
    *s2 = side(q.bx, q.by);
  };
  auto beyondExactly = [&](const Chord& p, const Chord& q, double reach) {
    long double s1, s2;
    sides(p, q, &s1, &s2);
    const long double r = (long double)reach + p.sag + q.sag;
    return (s1 > r && s2 > r) || (s1 < -r && s2 < -r);
  };
  const double nan = std::nan("");
  const Chord base = LineChord(0, 0, 10, 0);
  const std::vector<ChordPairCase> cases = {
      {"beside, farther than the reach", base, LineChord(0, 3, 10, 3), 2.9, true},
      {"beside on the other side", base, LineChord(10, -3, 0, -3), 2.9, true},
      {"beside at the reach", base, LineChord(0, 3, 10, 3), 3, false},
      {"one end within the reach", base, LineChord(0, 3, 10, 2.5), 2.9, false},
      {"crossing the line", base, LineChord(5, -1, 5, 4), 0.1, false},
      {"ends either side", base, LineChord(0, -5, 10, 5), 1, false},
      {"beyond the sagittas", LineChord(0, 0, 10, 0, 0.5), LineChord(0, 3, 10, 3, 0.5), 1.9, true},
      {"within the sagittas", LineChord(0, 0, 10, 0, 0.5), LineChord(0, 3, 10, 3, 0.5), 2.2, false},
      {"line of no length", LineChord(1, 1, 1, 1), LineChord(0, 3, 10, 3), 1, false},
      {"NaN end", base, LineChord(0, nan, 10, 3), 1, false},
      {"NaN reach", base, LineChord(0, 3, 10, 3), nan, false},
  };
  for (const ChordPairCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segment_bounds::ChordLine(c.p, c.reach).Beyond(c.q), c.holds);
    EXPECT_EQ(beyondExactly(c.p, c.q, c.reach), c.holds);
  }
  // An offset beside its source, turned all round, on either side: set aside
  // with a reach a trillionth below its distance, never with one a trillionth
  // above it.
  for (int k = 0; k < 360; ++k) {
    const double t = 2 * kPi * k / 360, ux = std::cos(t), uy = std::sin(t);
    const double ax = 37.25 + 3 * k, ay = -12.5 + k, L = 0.05 + 0.001 * k;
    const Chord p = LineChord(ax, ay, ax + L * ux, ay + L * uy);
    for (double side : {1.0, -1.0}) {
      const double ox = -uy * 2.4 * side, oy = ux * 2.4 * side;
      const Chord q = LineChord(ax + ox - L * ux, ay + oy - L * uy, ax + ox + 2 * L * ux,
                            ay + oy + 2 * L * uy);
      long double s1, s2;
      sides(p, q, &s1, &s2);
      const double d = double(std::fmin(std::fabs(s1), std::fabs(s2)));
      SCOPED_TRACE(k);
      EXPECT_TRUE(segment_bounds::ChordLine(p, d * (1 - 1e-12)).Beyond(q));
      EXPECT_FALSE(segment_bounds::ChordLine(p, d * (1 + 1e-12)).Beyond(q));
    }
  }
}

// A chord line sets a chord aside as far from its segment when the gaps
// across and along the chord (less both sagittas) keep it farther than the
// reach: one beside the chord as Beyond does, and one off past an end at the
// reach across but farther along, never one nearer than the reach. A table
// of cases, a sweep of chords turned all round that lie past either end of a
// short chord (an offset's source further along a curve), and random pairs
// checked against their distance.
TEST(ChordRunsTest, ChordLineSetsAsideChordsFarAlongOrAcross) {
  const double nan = std::nan("");
  const Chord base = LineChord(0, 0, 10, 0);
  const std::vector<ChordPairCase> cases = {
      {"beside, farther than the reach", base, LineChord(0, 3, 10, 3), 2.9, true},
      {"beside at the reach", base, LineChord(0, 3, 10, 3), 3.1, false},
      {"past the end, across less than the reach", base, LineChord(13, 3, 20, 3), 4.2, true},
      {"past the end, nearer than the reach", base, LineChord(13, 3, 20, 3), 4.3, false},
      {"before the start", base, LineChord(-5, -2, -3, -2.5), 3.5, true},
      {"before the start, nearer", base, LineChord(-5, -2, -3, -2.5), 3.7, false},
      {"past the end, the sagittas count", LineChord(0, 0, 10, 0, 0.5),
       LineChord(13, 3, 20, 3, 0.5), 2.8, true},
      {"past the end, within the sagittas", LineChord(0, 0, 10, 0, 0.5),
       LineChord(13, 3, 20, 3, 0.5), 2.9, false},
      {"spanning the line past the end", base, LineChord(13, -3, 14, 3), 2.9, true},
      {"spanning the line, nearer", base, LineChord(13, -3, 14, 3), 3.1, false},
      {"overlapping along, within across", base, LineChord(5, 2, 12, 2), 2.5, false},
      {"line of no length", LineChord(1, 1, 1, 1), LineChord(20, 30, 30, 30), 1, false},
      {"NaN end", base, LineChord(20, nan, 30, 3), 1, false},
      {"NaN reach", base, LineChord(20, 3, 30, 3), nan, false},
  };
  for (const ChordPairCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segment_bounds::ChordLine(c.p, c.reach).FarFrom(c.q), c.holds);
  }
  // A short chord turned all round, a chord beside its line 2.4 away lying
  // off past either end by 1: 2.6 from it, farther across than along.
  for (int k = 0; k < 360; ++k) {
    const double t = 2 * kPi * k / 360, ux = std::cos(t), uy = std::sin(t);
    const double ax = 37.25 + 3 * k, ay = -12.5 + k, L = 0.05 + 0.001 * k;
    const Chord p = LineChord(ax, ay, ax + L * ux, ay + L * uy);
    for (double side : {1.0, -1.0})
      for (double away : {1.0, -1.0}) {  // past the end, or before the start
        const double along = away > 0 ? L + 1 : -1;
        const double ox = -uy * 2.4 * side + along * ux, oy = ux * 2.4 * side + along * uy;
        const Chord q = LineChord(ax + ox, ay + oy, ax + ox + away * L * ux,
                                  ay + oy + away * L * uy);
        SCOPED_TRACE(k);
        EXPECT_TRUE(segment_bounds::ChordLine(p, 2.59).FarFrom(q));
        EXPECT_FALSE(segment_bounds::ChordLine(p, 2.59).Beyond(q));
        EXPECT_FALSE(segment_bounds::ChordLine(p, 2.61).FarFrom(q));
      }
  }
  // Random pairs: never set aside nearer than the reach and both sagittas.
  std::uint64_t seed = 88172645463325252ull;
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return double(seed >> 11) / double(1ull << 53);
  };
  int setAside = 0;
  for (int i = 0; i < 20000; ++i) {
    auto pt = [&] { return Pt{40 * next() - 20, 40 * next() - 20}; };
    const Pt a = pt(), b = pt(), c = pt(), d = pt();
    const double ps = next() < 0.5 ? 0 : next(), qs = next() < 0.5 ? 0 : next();
    const Chord p = LineChord(a.x, a.y, b.x, b.y, ps), q = LineChord(c.x, c.y, d.x, d.y, qs);
    TestSeg sp = LineSeg(0, a, b), sq = LineSeg(1, c, d);
    const double apart = LinesDist(sp, sq) - ps - qs;
    const double reach = 30 * next();
    if (std::fabs(apart - reach) < 1e-9 * (1 + reach)) continue;
    if (segment_bounds::ChordLine(p, reach).FarFrom(q)) {
      ++setAside;
      EXPECT_GT(apart, reach) << i;
    }
  }
  EXPECT_GT(setAside, 1000);
}

// A chord line sets a circle aside only when the whole circle lies on one
// side of the line, farther from it than the reach and the chord's sagitta:
// the line taken whole, past the chord's ends too.
TEST(ChordRunsTest, ChordLineSetsAsideOnlyCirclesBeyondTheReach) {
  struct Case {
    const char* name;
    Chord p;
    double cx, cy, r, reach;
    bool holds;
  };
  const double nan = std::nan("");
  const Chord base = LineChord(0, 0, 10, 0);
  const Case cases[] = {
      {"beside, farther than the reach", base, 5, 5, 1, 3.9, true},
      {"beside on the other side", base, 5, -5, 1, 3.9, true},
      {"beside at the reach", base, 5, 5, 1, 4, false},
      {"past the chord's end, by its line", base, 50, 5, 1, 3.9, true},
      {"crossing the line", base, 5, 0.5, 1, 0.1, false},
      {"a point beside", base, 5, 5, 0, 4.9, true},
      {"beyond the sagitta", LineChord(0, 0, 10, 0, 0.5), 5, 5, 1, 3.4, true},
      {"within the sagitta", LineChord(0, 0, 10, 0, 0.5), 5, 5, 1, 3.6, false},
      {"line of no length", LineChord(1, 1, 1, 1), 5, 5, 1, 0.1, false},
      {"NaN centre", base, nan, 5, 1, 0.1, false},
      {"NaN reach", base, 5, 5, 1, nan, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segment_bounds::ChordLine(c.p, c.reach).CircleBeyond(c.cx, c.cy, c.r), c.holds);
  }
  // A source corner's circle beside an offset line that touches the circle
  // of the corner's radius and the offset distance, turned all round, on
  // either side: set aside with a reach a trillionth below the offset
  // distance, never with one a trillionth above it.
  for (int k = 0; k < 360; ++k) {
    const double t = 2 * kPi * k / 360, ux = std::cos(t), uy = std::sin(t);
    const double ax = 37.25 + 3 * k, ay = -12.5 + k, L = 0.05 + 0.001 * k, r = 0.5 + 0.01 * k;
    const Chord p = LineChord(ax, ay, ax + L * ux, ay + L * uy);
    for (double side : {1.0, -1.0}) {
      const double cx = ax - uy * (r + 2.4) * side, cy = ay + ux * (r + 2.4) * side;
      SCOPED_TRACE(k);
      EXPECT_TRUE(segment_bounds::ChordLine(p, 2.4 * (1 - 1e-12)).CircleBeyond(cx, cy, r));
      EXPECT_FALSE(segment_bounds::ChordLine(p, 2.4 * (1 + 1e-12)).CircleBeyond(cx, cy, r));
    }
  }
}

// Two chords lie apart when either lies beyond the other's line, or when
// they do not cross and their ends keep farther apart than the reach: the
// answer is the same whichever line is tested first (the stretch search
// takes the target's line first, its own being tested already). A table of
// cases that each line alone decides, and a sweep of chords turned round a
// short one at distances either side of the reach.
TEST(ChordRunsTest, ChordsApartAnswersAlikeWhicheverLineFirst) {
  const double nan = std::nan("");
  const Chord shortOne = LineChord(0, 3, 0.1, 3), longOne = LineChord(-10, 0, 10, 10);
  const std::vector<ChordPairCase> cases = {
      {"only p beyond q's line", shortOne, longOne, 1, true},
      {"only q beyond p's line", longOne, shortOne, 1, true},
      {"p short of q's line by less than the reach", shortOne, longOne, 1.9, false},
      {"beside each other", LineChord(0, 0, 10, 0), LineChord(0, 3, 10, 3), 2.9, true},
      {"crossing", LineChord(0, 0, 10, 0), LineChord(5, -1, 5, 4), 0.1, false},
      {"apart by their ends only", LineChord(0, 0, 1, 0), LineChord(3, 0.5, 4, -0.5), 1.9, true},
      {"within reach by their ends", LineChord(0, 0, 1, 0), LineChord(3, 0.5, 4, -0.5), 2.1, false},
      {"beyond the sagittas", LineChord(0, 0, 10, 0, 0.5), LineChord(0, 3, 10, 3, 0.5), 1.9, true},
      {"within the sagittas", LineChord(0, 0, 10, 0, 0.5), LineChord(0, 3, 10, 3, 0.5), 2.2, false},
      {"NaN end", shortOne, LineChord(-10, nan, 10, 10), 1, false},
      {"NaN reach", shortOne, longOne, nan, false},
  };
  for (const ChordPairCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segment_bounds::ChordsApart(c.p, c.q, c.reach), c.holds);
    EXPECT_EQ(segment_bounds::ChordsApart(c.p, c.q, c.reach, true), c.holds);
  }
  int apart = 0, near = 0;
  for (int k = 0; k < 360; ++k) {
    const double t = 2 * kPi * k / 360, ux = std::cos(t), uy = std::sin(t);
    const Chord p = LineChord(1.5, -2.25, 1.55, -2.2, k % 3 ? 0 : 1e-4);
    for (double d : {0.5, 2.4, 6.0}) {
      const double cx = 1.5 - uy * d, cy = -2.25 + ux * d, L = 0.5 + 0.01 * k;
      const Chord q = LineChord(cx - L * ux, cy - L * uy, cx + L * ux, cy + L * uy);
      const bool want = segment_bounds::ChordsApart(p, q, 2.4);
      SCOPED_TRACE(k);
      EXPECT_EQ(segment_bounds::ChordsApart(p, q, 2.4, true), want);
      EXPECT_EQ(segment_bounds::ChordsApart(q, p, 2.4, true),
                segment_bounds::ChordsApart(q, p, 2.4));
      ++(want ? apart : near);
    }
  }
  EXPECT_GT(apart, 0);
  EXPECT_GT(near, 0);
}

// The search over runs as the stretch search makes it: a run of 4 own
// segments first chooses the target runs within reach, then each own
// segment visits the target segments of those whose capsules and boxes
// come within reach. Every pair nearer than the reach is visited, whatever
// the shapes; and pairs beside each other at about the reach (an offset and
// its source) are mostly set aside. The same holds for lists closed with
// their runs of 4 only.
TEST(ChordRunsTest, NeverSetsAsideAPairNearerThanTheReach) {
  struct Case {
    const char* name;
    std::vector<Pt> own, target;
    double reach;   // or, when 0, `factor` times the least distance of the two
    double factor;
    bool prunes;    // most pairs set aside
  };
  const double d = 2.4;
  std::vector<Pt> spike = CirclePts(0, 0, 10, 200);
  spike[57] = {spike[57].x * 1.25, spike[57].y * 1.25};  // reaches out towards the offset
  std::vector<Pt> corner = {{0, 0}, {0, 30}, {0, 60}, {30, 60}, {60, 60}};
  std::vector<Case> cases = {
      {"offset outside a circle", CirclePts(0, 0, 10 + d, 200), CirclePts(0, 0, 10, 200), 0,
       1 - 1e-7, true},
      {"offset inside a circle", CirclePts(0, 0, 10 - d, 200), CirclePts(0, 0, 10, 200), 0,
       1 - 1e-7, true},
      {"offset turned by half a segment", CirclePts(0, 0, 10 + d, 200, kPi / 200),
       CirclePts(0, 0, 10, 200), 0, 1 - 1e-7, true},
      {"reach just past the offset", CirclePts(0, 0, 10 + d, 200), CirclePts(0, 0, 10, 200), 0,
       1 + 1e-6, false},
      {"source with a spike", CirclePts(0, 0, 10 + d, 200), spike, d * (1 - 1e-7), 0, false},
      {"offset inside a corner",
       {{d, 0}, {d, 20}, {d, 40}, {d, 60 - d}, {30, 60 - d}, {60, 60 - d}}, corner, 0, 1 + 1e-9,
       false},
      {"crossing", {{-20, -20}, {-5, -5}, {5, 5}, {20, 20}}, CirclePts(0, 0, 10, 200), 0.1, 0,
       false},
  };
  for (bool runsOnly : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + std::string(runsOnly ? ", runs only" : ""));
      ChordRuns<TestSeg> own, target;
      const size_t ownList = AddPolyline(&own, c.own, 0, runsOnly);
      const size_t list = AddPolyline(&target, c.target, 0, runsOnly);
      auto targetSeg = [&](size_t j) { return LineSeg(int(j), c.target[j], c.target[j + 1]); };
      double least = 1e300;
      for (size_t i = 0; i + 1 < c.own.size(); ++i)
        for (size_t j = 0; j + 1 < c.target.size(); ++j)
          least = std::fmin(least, LinesDist(own.At(i), targetSeg(j)));
      const double reach = c.reach > 0 ? c.reach : c.factor * least;
      auto apart = [&](const RunBox& u, const RunBox& v) { return RunBoxesApart(u, v, reach); };
      auto chordApart = [&](const Chord& u, const RunCapsule& v) {
        return segment_bounds::ChordLinesApart(u, v.chord, reach);
      };
      std::set<std::pair<int, int>> visited;
      std::vector<size_t> near;
      own.ForRuns(ownList, [&](const RunBox& box, const RunCapsule* run, size_t first,
                               size_t end) {
        const Chord* chord = run ? &run->chord : nullptr;
        if (!target.Reaches(list, box, chord, apart, chordApart)) return true;
        target.NearRuns(list, box, chord, apart, chordApart, &near);
        for (size_t i = first; i < end; ++i) {
          const TestSeg& a = own.At(i);
          target.ForNear(near, a.box, a.chorded ? &a.chord : nullptr, apart, chordApart,
                         [&](const TestSeg& b) {
                           visited.insert({a.id, b.id});
                           return true;
                         });
        }
        return true;
      });
      int nearer = 0, total = 0;
      for (size_t i = 0; i + 1 < c.own.size(); ++i)
        for (size_t j = 0; j + 1 < c.target.size(); ++j) {
          ++total;
          if (LinesDist(own.At(i), targetSeg(j)) < reach) {
            ++nearer;
            EXPECT_TRUE(visited.count({int(i), int(j)})) << i << " " << j;
          }
        }
      if (c.prunes) {
        EXPECT_EQ(nearer, 0);
        EXPECT_LT(visited.size() * 10, size_t(total)) << visited.size() << " of " << total;
      } else {
        EXPECT_GT(nearer, 0);
      }
    }
  }
}

}  // namespace

namespace {

// A stretch of an element that ends short of the element's own end point
// has the chord and the sector of the element cut there: a search measures
// such a stretch without copying its element.
TEST(ChordRunsTest, StretchShortOfItsElementEndMeasuresAsTheCutElement) {
  struct Case {
    const char* name;
    int arcDir;      // 0 for a line
    double t0, t1;   // the element's angles about (3, -2), radius 7
    double tEnd;     // the stretch's end, short of t1
  };
  const Case cases[] = {
      {"line", 0, 0.2, 1.4, 0.9},
      {"counter-clockwise arc", 1, 0.2, 1.4, 0.9},
      {"clockwise arc", -1, 2.5, 1.1, 1.7},
      {"arc of more than a half turn cut below one", 1, 0.0, 4.0, 2.0},
      {"arc cut to more than a half turn", 1, 0.0, 5.0, 4.0},
  };
  const double cx = 3, cy = -2, r = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement e{};
    e.arcDir = c.arcDir;
    e.cx = cx;
    e.cy = cy;
    e.radius = r;
    e.x = cx + r * std::cos(c.t1);
    e.y = cy + r * std::sin(c.t1);
    const double sx = cx + r * std::cos(c.t0), sy = cy + r * std::sin(c.t0);
    const double ex = cx + r * std::cos(c.tEnd), ey = cy + r * std::sin(c.tEnd);
    BCntElement cut = e;
    cut.x = ex;
    cut.y = ey;
    Chord got, want;
    EXPECT_EQ(segment_bounds::ChordOf(sx, sy, ex, ey, &e, &got),
              segment_bounds::ChordOf(sx, sy, &cut, &want));
    EXPECT_EQ(0, std::memcmp(&got, &want, sizeof got));
    segment_bounds::ArcSector gotSector{}, wantSector{};
    EXPECT_EQ(segment_bounds::SectorOf(sx, sy, ex, ey, &e, &gotSector),
              segment_bounds::SectorOf(sx, sy, &cut, &wantSector));
    // The directions and the circle to the last bit, then the sense.
    EXPECT_EQ(0, std::memcmp(&gotSector, &wantSector, offsetof(segment_bounds::ArcSector, dir)));
    EXPECT_EQ(gotSector.dir, wantSector.dir);
  }
}

}  // namespace

namespace {

// The arc-and-line bound written out on its own, with a distance to a
// segment of its own: what segment_bounds::ArcLineApart must answer with
// the line's squared length handed in.
bool ArcLineApartWrittenOut(const segment_bounds::ArcSector& a, Pt s, Pt e, double reach) {
  const double dx = e.x - s.x, dy = e.y - s.y, L2 = dx * dx + dy * dy;
  double t = L2 > 0 ? ((a.cx - s.x) * dx + (a.cy - s.y) * dy) / L2 : 0.0;
  t = t > 0 ? t : 0.0;
  t = t < 1 ? t : 1.0;
  const double nx = s.x + t * dx - a.cx, ny = s.y + t * dy - a.cy;
  const double dmin2 = nx * nx + ny * ny;
  if (std::sqrt(dmin2) - a.r > reach) return true;
  const double px = s.x - a.cx, py = s.y - a.cy, qx = e.x - a.cx, qy = e.y - a.cy;
  const double p2 = px * px + py * py, q2 = qx * qx + qy * qy;
  if (a.r - std::sqrt(p2 > q2 ? p2 : q2) > reach) return true;
  const double m0 = segment_bounds::SectorReach(a, px, py);
  const double m1 = segment_bounds::SectorReach(a, qx, qy);
  const double m = m0 > m1 ? m0 : m1;
  return a.r * a.r - 2 * a.r * m + dmin2 > reach * reach;
}

// A line's chord holds its squared length, which the arc-and-line bound
// takes in place of measuring the line again: its answer is the written-out
// bound's to the bit and the general segment bound's, lines out of reach of
// the arc are set aside (outside its circle, inside it, and beside it
// beyond its directions), and no line nearer than the reach by sampling
// ever is.
TEST(ChordRunsTest, ArcLineBoundTakesTheChordsLength) {
  const TestSeg arc = ArcSeg(0, 1.25, -0.75, 2.4, 0.3, 1.2);
  segment_bounds::ArcSector a{};
  ASSERT_TRUE(segment_bounds::SectorOf(arc.a.x, arc.a.y, &arc.el, &a));
  const std::vector<Pt> arcPts = Samples(arc, 256);
  int apart = 0, near = 0;
  for (int k = 0; k < 72; ++k) {
    const double t = 2 * kPi * k / 72;
    for (double dist : {0.05, 1.0, 2.3, 2.5, 3.6, 6.0}) {
      for (double len : {0.04, 0.7, 3.0}) {
        // A line at `dist` from the centre, across the direction t.
        const Pt mid{a.cx + dist * std::cos(t), a.cy + dist * std::sin(t)};
        const Pt s{mid.x - len * std::sin(t) / 2, mid.y + len * std::cos(t) / 2};
        const Pt e{mid.x + len * std::sin(t) / 2, mid.y - len * std::cos(t) / 2};
        const TestSeg line = LineSeg(1, s, e);
        double least = 1e300;
        for (const Pt& p : arcPts) least = std::fmin(least, PointSegDist(p, s, e));
        for (double reach : {0.02, 0.3, 1.1}) {
          SCOPED_TRACE(::testing::Message() << k << " " << dist << " " << len << " " << reach);
          const bool got =
              segment_bounds::ArcLineApart(a, s.x, s.y, e.x, e.y, line.chord.len2, reach);
          EXPECT_EQ(got, ArcLineApartWrittenOut(a, s, e, reach));
          EXPECT_EQ(got, segment_bounds::ArcSegmentApart(a, s.x, s.y, e.x, e.y, 0, 0, 0, 0, reach));
          if (got) {
            EXPECT_GT(least, reach);
          }
          ++(got ? apart : near);
        }
      }
    }
  }
  EXPECT_GT(apart, 1000);
  EXPECT_GT(near, 300);
}

}  // namespace
