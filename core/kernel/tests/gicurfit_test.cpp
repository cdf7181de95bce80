// Fitting of curve sets, point rows and single curves by Bezier composites.
#include "kernel/gicurfit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bezier_fixture.h"
#include "fit_fixture.h"
#include "report_capture.h"
#include "shell/command_thread.h"
#include "vector_expect.h"

using kernel_test::make_bez;
using kernel_test::max_distance;
using kernel_test::random_smooth_curve;
using kernel_test::sample_curve;
using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Esc pressed for the length of a scope.
struct EscPressed {
  EscPressed() { SetRetStat(kInputEsc); }
  // Runs on every way out of the scope, a failed ASSERT included, so that the pressed key can't
  // cancel the fits of later tests.
  ~EscPressed() { SetRetStat(kInputEnd); }
};

TEST(giFitCurveSet, AStraightCurveGivesOnePiece) {
  take_checks();
  // The hull points of both pieces advance by the same step (1, 1, 0), so the curve is linear in
  // its parameter right across the joint at 1. One cubic over 0 to 2 can therefore reproduce it,
  // and the fit has no reason to split.
  giCompBez line(1);
  line.append(make_bez(Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 2, 0), Vector3(3, 3, 0)));
  line.append(make_bez(Vector3(3, 3, 0), Vector3(4, 4, 0), Vector3(5, 5, 0), Vector3(6, 6, 0)));
  giCompBez out(1);
  const giCurve* curves[] = {&line};
  giCompBez* outs[] = {&out};
  EXPECT_EQ(giFitCurveSet(curves, 1, 0.0, 2.0, 0.01, outs), 1);
  EXPECT_EQ(out.num_segs(), 1);
  EXPECT_EQ(out.u_start(), 0.0);
  EXPECT_EQ(out.u_end(), 2.0);
  EXPECT_EQ(out.default_param(), 0);
  kernel_test::expect_point(out.value(2.0), 6, 6, 0);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giFitCurveSet, BadArgumentsAndEsc) {
  take_checks();
  giCompBez c(1);
  random_smooth_curve(c, 7, 4);
  giCompBez out(1);
  const giCurve* curves[] = {&c};
  giCompBez* outs[] = {&out};
  // A bad count gives 0 together with a report. Esc, below, has its own result, -2, and is no
  // error: nothing is reported and the output stays empty.
  EXPECT_EQ(giFitCurveSet(curves, 0, 0.0, 4.0, 0.01, outs), 0);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | too few curves"});
  {
    EscPressed esc;
    EXPECT_EQ(giFitCurveSet(curves, 1, 0.0, 4.0, 0.01, outs), -2);
  }
  EXPECT_EQ(out.num_segs(), 0);
  EXPECT_EQ(take_checks(), Texts{});
  // An output that ends elsewhere is reported before the fit.
  giCompBez ended(1);
  // This output already holds a piece ending at parameter 1, while the fit is asked to begin at 0.
  // Only the first report is compared, so further ones from the same call don't matter.
  ended.append(make_bez(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)));
  giCompBez* outs2[] = {&ended};
  giFitCurveSet(curves, 1, 0.0, 4.0, 0.01, outs2);
  Texts got = take_checks();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "parametric discontinuity");
}

TEST(giFitCurveSet, EveryCurveOfASetSharesThePieceParameters) {
  take_checks();
  std::vector<std::unique_ptr<giCompBez>> curves, outs;
  std::vector<const giCurve*> cp;
  // The vectors of unique_ptr own the curves; cp and op only borrow them in the array form that
  // the fit takes. The owners have to outlive the call.
  std::vector<giCompBez*> op;
  for (unsigned seed = 1; seed <= 3; ++seed) {
    curves.push_back(std::make_unique<giCompBez>(1));
    random_smooth_curve(*curves.back(), seed, 5);
    outs.push_back(std::make_unique<giCompBez>(1));
    cp.push_back(curves.back().get());
    op.push_back(outs.back().get());
  }
  // Being static, the vector needs no capture, which keeps the lambda convertible to a plain
  // function pointer. It also outlives the test, so it is cleared first; otherwise a repeated run
  // would count the values of the run before.
  static std::vector<double> heard;
  heard.clear();
  ASSERT_EQ(giFitCurveSet(cp.data(), 3, 0.0, 5.0, 0.01, op.data(), [](double f) { heard.push_back(f); }), 1);
  // The progress runs from 0 to 1, once per run of segments in between.
  ASSERT_EQ(int(heard.size()), outs[0]->num_segs() + 1);
  // The first value comes before any segment is done, which makes one call more than there are
  // segments: three segments give four values, strictly rising and ending at exactly 1.
  EXPECT_EQ(heard.front(), 0.0);
  EXPECT_EQ(heard.back(), 1.0);
  for (size_t k = 1; k < heard.size(); ++k) EXPECT_GT(heard[k], heard[k - 1]);
  for (int i = 1; i < 3; ++i) {
    // An ASSERT, because piece(k) below is indexed with the count of the first output and would
    // run past the end of a shorter one.
    ASSERT_EQ(outs[i]->num_segs(), outs[0]->num_segs());
    for (int k = 0; k < outs[0]->num_segs(); ++k) {
      // Compared exactly, not within a tolerance: the outputs of a set are cut at the same
      // doubles, so a parameter picks the same piece index in each of them.
      EXPECT_EQ(outs[i]->piece(k)->t0(), outs[0]->piece(k)->t0());
      EXPECT_EQ(outs[i]->piece(k)->t1(), outs[0]->piece(k)->t1());
    }
  }
}

// Seeded random smooth curves: the fitted curve and the curve lie within
// the tolerance of each other, checked by dense sampling both ways.
TEST(giFitCurveSet, FitsStayWithinTheTolerance) {
  take_checks();
  for (unsigned seed = 11; seed < 25; ++seed) {
    for (double tol : {0.1, 0.01, 0.001}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol);
      giCompBez c(1);
      // The last argument cycles through 1 to 5 as the seed grows (seed 11 gives 2, seed 14 gives
      // 5), so that short and long curves are both fitted at each tolerance.
      random_smooth_curve(c, seed, 1 + seed % 5);
      giCompBez out(1);
      const giCurve* curves[] = {&c};
      giCompBez* outs[] = {&out};
      ASSERT_EQ(giFitCurveSet(curves, 1, 0.0, c.u_end(), tol, outs), 1);
      auto a = sample_curve(c, 0.0, c.u_end(), 300 * c.num_segs());
      // Uses the piece count of the input, not of the output, so that both curves get equally many
      // samples even when the fit needs fewer pieces.
      auto b = sample_curve(out, 0.0, out.u_end(), 300 * c.num_segs());
      // Neither direction is enough alone. An output that stopped short would have all its own
      // points near the curve, and only the samples of the curve would show the missing end.
      EXPECT_LE(max_distance(a, b), tol);
      EXPECT_LE(max_distance(b, a), tol);
    }
  }
  EXPECT_EQ(take_checks(), Texts{});
}

// The polyline approximation of seeded random smooth curves: every point of
// the curve lies within the tolerance of the polyline.
TEST(fit_curve_with_polyline, PolylinesStayWithinTheTolerance) {
  take_checks();
  for (unsigned seed = 80; seed < 92; ++seed) {
    for (double tol : {0.05, 0.005}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol);
      giCompBez c(1);
      random_smooth_curve(c, seed, 1 + seed % 4);
      giCompLine p;
      ASSERT_EQ(fit_curve_with_polyline(&c, 0.0, c.u_end(), tol, p), 1);
      // Takes the start of the first segment and then the end of each one, so n segments give n +
      // 1 vertices and no joint appears twice.
      std::vector<Vector3> vertices = {p.line(0)->point(0)};
      for (int k = 0; k < p.num_segs(); ++k) vertices.push_back(p.line(k)->point(1));
      // The vertices are sparse, so the distance has to be measured to the chords between them and
      // not to the vertices alone.
      EXPECT_LE(max_distance(sample_curve(c, 0.0, c.u_end(), 300 * c.num_segs()), vertices), tol);
    }
  }
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(fit_curve_with_polyline, AStraightSpanKeepsItsFourQuarterSegments) {
  take_checks();
  giCompBez c(1);
  c.append(make_bez(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)));
  giCompLine p;
  ASSERT_EQ(fit_curve_with_polyline(&c, 0.0, 1.0, 0.01, p), 1);
  // One chord would already be exact here, but the polyline isn't merged back: the range 0 to 1
  // stays cut in quarters and the second piece starts at 0.25. The Bezier fit of a straight curve,
  // in contrast, gives a single piece.
  EXPECT_EQ(p.num_segs(), 4);
  EXPECT_EQ(p.piece(1)->t0(), 0.25);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(check_polyline_vertex, Verdicts) {
  take_checks();
  struct Case {
    Vector3 a, b, c;
    int verdict;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, kVertexKeep},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, kVertexRightCoincides},
      {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, kVertexLeftCoincides},
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, kVertexKeep},
      {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, kVertexSubdivide},
  };
  // With a tolerance of 0.1, a middle point on the chord is kept, while one that lies 0.5 off it
  // asks for a subdivision. A middle point equal to just one neighbour is named by that side, but
  // three equal points give kVertexKeep, so the coincidence verdicts can't be read as a test for
  // all duplicates.
  for (const Case& k : cases) EXPECT_EQ(check_polyline_vertex(k.a, 0, k.b, 1, k.c, 2, 0.1, 10.0), k.verdict);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(fit_bezier_segment, TwoPointsGiveThirdsAlongTheTangents) {
  take_checks();
  Vector3 pts[2] = {{0, 0, 0}, {3, 0, 0}};
  giBezSeg s;
  // The tangents needn't be unit vectors: (0, 2, 0) and (0, 1, 0) both count by direction alone.
  // The chord is 3 long, so each inner hull point lies 1 from its end, forward from the start to
  // (0, 1, 0) and backward from the end to (3, -1, 0).
  EXPECT_EQ(fit_bezier_segment(pts, 2, Vector3(0, 2, 0), Vector3(0, 1, 0), 0.1, s, nullptr, nullptr), 0.0);
  kernel_test::expect_point(s.hull(1), 0, 1, 0);
  kernel_test::expect_point(s.hull(2), 3, -1, 0);
  // A run of chords adding up to at most a hundredth of tol.
  Vector3 tiny[4] = {{0, 0, 0}, {1e-5, 0, 0}, {2e-5, 0, 0}, {3e-5, 0, 0}};
  // The chords add up to 3e-5, below 0.01 · 0.01 = 1e-4, so the thirds rule applies although there
  // are four points: a third of 3e-5 puts the first inner point at 1e-5.
  EXPECT_EQ(fit_bezier_segment(tiny, 4, Vector3(1, 0, 0), Vector3(1, 0, 0), 0.01, s, nullptr, nullptr), 0.0);
  kernel_test::expect_point(s.hull(1), 1e-5, 0, 0);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giFitPointRows, RowsShareTheirSegmentation) {
  take_checks();
  const int m = 9;
  std::vector<Vector3> r0, r1, t0, t1;
  for (int k = 0; k < m; ++k) {
    // x runs from 0 to 4 in steps of 0.5. The tangents are the derivatives by x of a parabola and
    // a cubic, not scaled to unit length; the second row ends at z = 0.05 · 64 = 3.2.
    double x = k * 0.5;
    r0.emplace_back(x, 0.1 * x * x, 0);
    t0.emplace_back(1, 0.2 * x, 0);
    r1.emplace_back(x, 0, 0.05 * x * x * x);
    t1.emplace_back(1, 0, 0.15 * x * x);
  }
  const Vector3* rows[] = {r0.data(), r1.data()};
  const Vector3* tans[] = {t0.data(), t1.data()};
  giCompBez a(1), b(1);
  giCompBez* outs[] = {&a, &b};
  EXPECT_EQ(giFitPointRows(rows, tans, 2, m, 0.001, outs), 1);
  EXPECT_EQ(a.num_segs(), b.num_segs());
  EXPECT_GE(a.num_segs(), 1);
  // Rows of points bring no parameters of their own, so the range grows by one for each segment
  // and ends at their number.
  EXPECT_EQ(a.u_end(), a.num_segs());
  kernel_test::expect_point(b.value(b.u_end()), 4, 0, 3.2, 1e-12);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giFitCurveSetSingleSegment, OneSegmentPerCurve) {
  take_checks();
  giCompBez c(1);
  c.append(make_bez(Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 1, 0), Vector3(3, 0, 0)));
  giCompBez out(1);
  const giCurve* curves[] = {&c};
  giCompBez* outs[] = {&out};
  // The input is itself one cubic, so a single segment can meet the tolerance. Its inner hull
  // point is still compared only to 1e-3, since the fit approximates and doesn't copy the hull.
  EXPECT_EQ(giFitCurveSetSingleSegment(curves, 1, 0.0, 1.0, 0.001, outs), 1);
  ASSERT_EQ(out.num_segs(), 1);
  kernel_test::expect_point(out.bez(0)->hull(1), 1, 1, 0, 1e-3);
  EXPECT_EQ(take_checks(), Texts{});
}

}  // namespace
