// Polylines fitted by Bezier composites, pieces merged, and sets of
// composites re-cut to a common piece count.
#include "kernel/bez_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bezier_fixture.h"
#include "fit_fixture.h"
#include "kernel/reg_curv.h"
#include "report_capture.h"
#include "vector_expect.h"

using kernel_test::expect_point;
using kernel_test::make_bez;
using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// The inner control points of the single cubic sit a third of the way in from either end: for a
// span of 3 that is x = 1 and x = 2.
TEST(BezFitter, TwoPointsGiveOnePieceWithLegsOfAThird) {
  take_checks();
  Vector3 pts[2] = {{0, 0, 0}, {3, 0, 0}};
  bexPolylineAccess poly(pts, 2);
  BezFitter f;
  giCompBez out(1);
  f.fit_polyline(out, poly, 0.01);
  ASSERT_EQ(out.num_segs(), 1);
  expect_point(out.bez(0)->hull(1), 1, 0, 0);
  expect_point(out.bez(0)->hull(2), 2, 0, 0);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(BezFitter, PointsOnALineGiveOnePiece) {
  take_checks();
  std::vector<Vector3> pts;
  // Each step adds (0.5, 0.25), so all twenty points are collinear and even the tight tolerance of
  // 0.001 needs no second piece.
  for (int i = 0; i < 20; ++i) pts.emplace_back(i * 0.5, i * 0.25, 0);
  bexPolylineAccess poly(pts.data(), 20);
  BezFitter f;
  giCompBez out(1);
  f.fit_polyline(out, poly, 0.001);
  EXPECT_EQ(out.num_segs(), 1);
  EXPECT_EQ(take_checks(), Texts{});
}

// Polylines sampled from seeded random smooth curves: every polyline point
// lies within the tolerance of the fitted composite.
TEST(BezFitter, PolylineFitsStayWithinTheTolerance) {
  take_checks();
  // One fitter serves all 24 runs, twelve seeds at two tolerances, so state left over from an
  // earlier fit would show up here.
  BezFitter f;
  for (unsigned seed = 60; seed < 72; ++seed) {
    for (double tol : {0.05, 0.005}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol);
      giCompBez c(1);
      // The last argument runs through 2, 3 and 4 as the seed changes.
      kernel_test::random_smooth_curve(c, seed, 2 + seed % 3);
      auto pts = kernel_test::sample_curve(c, 0.0, c.u_end(), 40 * c.num_segs());
      bexPolylineAccess poly(pts.data(), static_cast<int>(pts.size()));
      giCompBez out(1);
      f.fit_polyline(out, poly, tol);
      // The fit is sampled at 400 per piece against 40 for the source, so that the gaps between
      // samples add little to the measured distance.
      auto fit = kernel_test::sample_curve(out, 0.0, out.u_end(), 400 * out.num_segs());
      EXPECT_LE(kernel_test::max_distance(pts, fit), tol);
    }
  }
}

TEST(BezFitter, MergingKeepsWhatCannotMergeAndJoinsWhatCan) {
  take_checks();
  BezFitter f;
  giCompBez one(1);
  one.append(make_bez(Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(2, 2, 0), Vector3(3, 0, 0)));
  giCompBez out(1);
  // A single piece has no neighbour to join, so it must come through with its control points
  // unchanged.
  f.merge_pieces(out, one, 0.01);
  ASSERT_EQ(out.num_segs(), 1);
  expect_point(out.bez(0)->hull(1), 1, 2, 0);
  // One cubic split in three merges back into one piece.
  giCompBez split(1);
  split.append(make_bez(Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(2, 2, 0), Vector3(3, 0, 0)));
  split.split(0.3);
  // The first cut leaves two pieces and this one divides one of them again, giving the three
  // asserted next.
  split.split(1.5);
  ASSERT_EQ(split.num_segs(), 3);
  // The output still holds the earlier result, so a count of 1 also shows that merging replaces
  // the old content and does not append to it.
  f.merge_pieces(out, split, 0.01);
  EXPECT_EQ(out.num_segs(), 1);
  EXPECT_EQ(take_checks(), Texts{});
}

// Curves in a set are merged together and must have equal piece counts. Three against four is
// reported and leaves the outputs empty; once both have three, the straight runs shrink to one
// piece each.
TEST(BezFitter, SetsOfOtherPieceCountsAreNotMerged) {
  take_checks();
  BezFitter f;
  giCompBez ins[2];
  for (int i = 0; i < 3; ++i) ins[0].append(make_bez(Vector3(i, 0, 0), Vector3(i + 0.3, 0, 0), Vector3(i + 0.6, 0, 0), Vector3(i + 1, 0, 0)));
  for (int i = 0; i < 4; ++i) ins[1].append(make_bez(Vector3(i, 1, 0), Vector3(i + 0.3, 1, 0), Vector3(i + 0.6, 1, 0), Vector3(i + 1, 1, 0)));
  giCompBez outs[2];
  f.merge_pieces_set(outs, ins, 2, 0.01);
  EXPECT_EQ(take_checks(), Texts{"different number of segs"});
  EXPECT_EQ(outs[0].num_segs(), 0);
  ins[1].remove(3);
  // Sets the parameters anew after the piece count has changed, before the composite is used
  // again.
  ins[1].make_default_param();
  // Drains whatever the edits to the input may have reported, so the last check covers only the
  // second merge.
  take_checks();
  f.merge_pieces_set(outs, ins, 2, 0.01);
  EXPECT_EQ(outs[0].num_segs(), 1);
  EXPECT_EQ(outs[1].num_segs(), 1);
  EXPECT_EQ(take_checks(), Texts{});
}

// The curve with one piece has to be cut to match the other, and regularize does this in place.
// Its end must not move: parameter 2.0, the end of the second piece, still gives (3, 0, 0).
TEST(CurveRegularizer, OnePieceAndTwoPiecesBothEndWithTwo) {
  take_checks();
  giCompBez curves[2];
  curves[0].append(make_bez(Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 1, 0), Vector3(3, 0, 0)));
  curves[1].append(make_bez(Vector3(0, 5, 0), Vector3(0.5, 5.5, 0), Vector3(1, 5.5, 0), Vector3(1.5, 5, 0)));
  curves[1].append(make_bez(Vector3(1.5, 5, 0), Vector3(2, 4.5, 0), Vector3(2.5, 4.5, 0), Vector3(3, 5, 0)));
  CurveRegularizer r(2, 0.01);
  r.regularize(curves);
  EXPECT_EQ(curves[0].num_segs(), 2);
  EXPECT_EQ(curves[1].num_segs(), 2);
  EXPECT_EQ(curves[0].is_consistent(1), 1);
  expect_point(curves[0].value(2.0), 3, 0, 0);
  EXPECT_EQ(take_checks(), Texts{});
}

// Both curves consist of three unit-length pieces, so their joints already correspond and the
// counts must stay at 3.
TEST(CurveRegularizer, EqualPieceLengthsCutNothing) {
  take_checks();
  giCompBez curves[2];
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 3; ++i)
      curves[c].append(make_bez(Vector3(i, c, 0), Vector3(i + 1.0 / 3, c, 0), Vector3(i + 2.0 / 3, c, 0), Vector3(i + 1, c, 0)));
  CurveRegularizer r(2, 0.01);
  r.regularize(curves);
  EXPECT_EQ(curves[0].num_segs(), 3);
  EXPECT_EQ(curves[1].num_segs(), 3);
  EXPECT_EQ(take_checks(), Texts{});
  // Construction alone reports both bad arguments, the curve count first and then the tolerance;
  // regularize is not called.
  CurveRegularizer bad(0, 0.0);
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | too few curves", "invalid argument | tolerance<=0."}));
}

}  // namespace
