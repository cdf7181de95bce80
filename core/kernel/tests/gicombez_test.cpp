// Editing and querying composites: the piece bounds of both
// parametrizations, insertion and removal, continuity at the joints,
// replacing and splitting Bezier composites, and polylines refined by
// vertex insertion.
#include "kernel/gicombez.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bezier_fixture.h"
#include "kernel/gicomlin.h"
#include "report_capture.h"
#include "vector_expect.h"

using kernel_test::expect_point;
using kernel_test::make_bez;
using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Three straight unit pieces along x, each a Bezier segment.
giBezSeg unit_piece(double x0) {
  // Inner points at the thirds make the piece run evenly, so its local parameter equals x - x0.
  return make_bez(Vector3(x0, 0, 0), Vector3(x0 + 1.0 / 3, 0, 0), Vector3(x0 + 2.0 / 3, 0, 0),
                  Vector3(x0 + 1, 0, 0));
}

// Appending without a range gives each piece the next unit interval, so on the result the
// parameter equals x. Many expected values below rely on this.
void fill_three(giCompCurve& c) {
  for (int i = 0; i < 3; ++i) c.append(unit_piece(i));
}

TEST(giCompBez, PieceBoundsFollowTheDefaultParametrization) {
  take_checks();
  giCompBez b(1);
  giCompCurve c;
  fill_three(b);
  fill_three(c);
  struct Case {
    const giCompCurve* curve;
    double u;
    int index;
    double start, end;
  } cases[] = {
      {&b, 3.0, 2, 2.0, 3.0}, {&b, 2.0, 2, 2.0, 3.0}, {&b, 0.5, 0, 0.0, 1.0},
      // A plain composite gives at a joint the start of the piece that ends
      // there and the end of the piece that starts there.
      {&c, 2.0, 2, 1.0, 3.0}, {&c, 0.5, 0, 0.0, 1.0}, {&c, 3.0, 2, 2.0, 3.0},
  };
  // A joint belongs to the piece that starts there and the curve's end to the last piece, so 2.0
  // and 3.0 both give index 2.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.u);
    EXPECT_EQ(k.curve->param2index(k.u), k.index);
    EXPECT_EQ(k.curve->piece_start(k.u), k.start);
    EXPECT_EQ(k.curve->piece_end(k.u), k.end);
  }
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giCompBez, AppendOneUlpOffTheEndReportsAndStillAppends) {
  take_checks();
  giCompCurve c;
  giCompBez b(0);
  fill_three(c);
  fill_three(b);
  // The Bezier composite checks before the composite repeats its own check.
  struct Case {
    giCompCurve* curve;
    Texts reports;
  } cases[] = {{&c, {"ends don't match"}}, {&b, {"ends don't match", "ends don't match"}}};
  for (const Case& cs : cases) {
    giCompCurve* k = cs.curve;
    // The start is the next double above 3, which shows that the ranges are compared without a
    // tolerance. The piece is added all the same and the curve ends at 4.
    k->append(unit_piece(3), std::nextafter(3.0, 4.0), 4.0);
    EXPECT_EQ(take_checks(), cs.reports);
    EXPECT_EQ(k->num_segs(), 4);
    EXPECT_EQ(k->u_end(), 4.0);
  }
}

TEST(giCompBez, DefaultParametrizationRejectsOtherRangesAndOtherClasses) {
  take_checks();
  giCompBez b(1);
  fill_three(b);
  // The range starts at 2.5 instead of 3 and is not the expected [3, 4], so the parametrization
  // report comes between the two reports about the ends.
  b.append(unit_piece(3), 2.5, 3.5);
  EXPECT_EQ(take_checks(), (Texts{"ends don't match", "parametrization not default", "ends don't match"}));
  giCompBez d(1);
  // A piece of the wrong class is refused outright: append returns 0 and adds nothing, whereas a
  // range that is slightly off is reported and accepted.
  EXPECT_EQ(d.append(giLineSeg(Vector3(0, 0, 0), Vector3(1, 0, 0))), 0);
  EXPECT_EQ(take_checks(), Texts{"type mismatch"});
  EXPECT_EQ(d.num_segs(), 0);
}

// Two pieces meeting at the origin; the second leaves at an angle whose
// cosine is given, or starts a little away.
void two_pieces(giCompBez& c, double cosine, double gap) {
  // Completes a unit direction. The first piece arrives along +x, so the cosine of the angle at
  // the joint is the value passed in.
  double s = std::sqrt(1.0 - cosine * cosine);
  c.append(make_bez(Vector3(-3, 0, 0), Vector3(-2, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 0)));
  Vector3 p0(gap, 0, 0);
  // Naming the base class bypasses giCompBez's own append and the checks made there.
  c.giCompCurve::append(make_bez(p0, p0 + Vector3(cosine, s, 0), p0 + Vector3(2 * cosine, 2 * s, 0),
                                 p0 + Vector3(3 * cosine, 3 * s, 0)));
}

TEST(giCompCurve, ContinuityComparesPointsExactlyAndTangentsByAngle) {
  struct Case {
    double cosine, gap;
    int order0, order1;
  } cases[] = {
      {0.9989, 0.0, 1, 0},
      {0.9995, 0.0, 1, 1},
      {1.0, 1e-15, 0, 0},
      {1.0, std::nextafter(0.0, 1.0), 0, 0},
  };
  // The limit for tangents lies between cosines 0.9989 and 0.9995, about 2.7 and 1.8 degrees.
  // Points have no such margin: even the smallest positive double as a gap breaks order 0, and
  // order 1 fails with it.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cosine);
    giCompBez c(1);
    two_pieces(c, k.cosine, k.gap);
    EXPECT_EQ(c.is_continuous(0), k.order0);
    EXPECT_EQ(c.is_continuous(1), k.order1);
  }
  // Discards whatever the cases reported, so that it does not reach the next test.
  take_checks();
}

TEST(giCompCurve, DerivativesAreThoseOfThePieceInItsOwnParameter) {
  // A piece stretched over [0, 4] moves 3 units per local unit; the
  // composite reports the piece's own derivative, not 3/4 of it.
  giCompCurve c;
  c.append(unit_piece(0), 0.0, 4.0);
  // Parameter 2 of [0, 4] is local 0.5, where the piece moves 1 per local unit. Rescaling to the
  // composite's range would give 0.25 instead.
  Vector3 d = c.deriv1(2.0);
  expect_point(d, 1.0, 0.0, 0.0);
  Vector3 out[2];
  c.derivs(out, 1, 2.0);
  expect_point(out[1], 1.0, 0.0, 0.0);
  expect_point(c.value(2.0), 0.5, 0.0, 0.0);
}

TEST(giCompCurve, InsertAndRemoveKeepTheRangeBookkeeping) {
  take_checks();
  giCompCurve c;
  fill_three(c);
  c.remove(1);  // leaves a gap [1, 2]
  EXPECT_EQ(c.num_segs(), 2);
  EXPECT_EQ(c.u_start(), 0.0);
  EXPECT_EQ(c.u_end(), 3.0);
  // The new range fills the gap exactly, so both neighbours fit and no report follows.
  ASSERT_EQ(c.insert(1, unit_piece(1), 1.0, 2.0), 1);
  EXPECT_EQ(c.num_segs(), 3);
  EXPECT_EQ(c.param2index(1.5), 1);
  expect_point(c.value(1.5), 1.5, 0, 0);
  ASSERT_EQ(c.insert(0, unit_piece(-1), -1.0, 0.0), 1);
  EXPECT_EQ(c.u_start(), -1.0);
  EXPECT_EQ(take_checks(), Texts{});
  // The piece before index 2 covers [0, 1], so a start at 0.5 overlaps it. The mismatch gives a
  // single report.
  c.insert(2, unit_piece(1), 0.5, 2.0);
  EXPECT_EQ(take_checks(), Texts{"parametric discontinuity"});
  giCompCurve empty;
  // An empty composite has no piece to insert before, so even index 0 is refused; the first piece
  // has to be appended.
  EXPECT_EQ(empty.insert(0, unit_piece(0), 0.0, 1.0), 0);
  EXPECT_EQ(take_checks(), (Texts{"empty curve", "invalid index"}));
  c.clear();
  c.append(unit_piece(0));
  c.remove(0);
  // Removing the last remaining piece resets the end to 0 instead of keeping the old range.
  EXPECT_EQ(c.u_end(), 0.0);
}

TEST(giCompCurve, ArcLengthsAndParametersAtLengthsAcrossPieces) {
  take_checks();
  giCompCurve c;
  fill_three(c);
  EXPECT_NEAR(c.length(1e-9), 3.0, 1e-9);
  // Half of the first piece, the whole second and half of the third: 0.5 + 1 + 0.5.
  EXPECT_NEAR(c.arc_length(0.5, 2.5, 1e-9), 2.0, 1e-9);
  EXPECT_EQ(c.arc_length(1.0, 1.0, 1e-9), 0.0);
  EXPECT_EQ(c.len2param(0.5, 0.0, 1e-9), 0.5);
  EXPECT_NEAR(c.len2param(0.5, 1.25, 1e-9), 1.75, 1e-9);
  // Only 2.5 units remain after 0.5, so the result stops at the curve's end.
  EXPECT_EQ(c.len2param(0.5, 10.0, 1e-9), 3.0);
  double u = -1;
  // The foot of the point lies a quarter into the third piece, and the result is given in the
  // composite's parameter, not the piece's.
  EXPECT_EQ(c.closest_point(&u, 0.0, 3.0, Vector3(2.25, 1, 0), 1e-9), 1);
  EXPECT_NEAR(u, 2.25, 1e-6);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giCompBez, ReplaceInsideOnePieceLeavesThreePieces) {
  take_checks();
  giCompBez b(1);
  b.append(make_bez(Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(2, 2, 0), Vector3(3, 0, 0)));
  giBezSeg mid;
  b.bez(0)->sub_segment(mid, 0.25, 0.75);
  mid.set_hull(1, mid.hull(1) + Vector3(0, 0.0, 0));
  // The cuts at 0.25 and 0.75 leave a rest on each side of the new piece. Each of the three then
  // takes a unit interval, so the end moves from 1 to 3.
  b.replace(mid, 0.25, 0.75);
  EXPECT_EQ(b.num_segs(), 3);
  EXPECT_EQ(b.u_end(), 3.0);
  EXPECT_EQ(b.is_consistent(1), 1);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giCompBez, ReplaceOnJointsAndToTheEnd) {
  take_checks();
  giCompBez b(1);
  fill_three(b);
  // Both bounds fall on joints, so nothing is cut: one piece takes the place of two, and the point
  // x = 3 moves from parameter 3 to 2.
  b.replace(make_bez(Vector3(1, 0, 0), Vector3(1.5, 0, 0), Vector3(2.5, 0, 0), Vector3(3, 0, 0)), 1.0,
            3.0);
  EXPECT_EQ(b.num_segs(), 2);
  EXPECT_EQ(b.u_end(), 2.0);
  expect_point(b.value(2.0), 3, 0, 0);
  EXPECT_EQ(b.is_consistent(1), 1);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giCompBez, SplitMakesAJointAndShortPiecesMerge) {
  take_checks();
  giCompBez b(1);
  fill_three(b);
  b.split(1.5);
  EXPECT_EQ(b.num_segs(), 4);
  EXPECT_EQ(b.is_consistent(1), 1);
  // After the split each half takes a whole unit, so the point once at 1.5 is now the joint at 2.
  // Parameters noted before a split must not be reused after it.
  expect_point(b.value(2.0), 1.5, 0, 0);
  b.split(2.5);  // halves the piece [1.5, 2] of the geometry
  EXPECT_EQ(b.num_segs(), 5);
  // The pieces now measure 1, 0.5, 0.25, 0.25 and 1, so the two quarters fall below 0.3.
  EXPECT_EQ(b.has_short_piece(0.3), 1);
  b.remove_short_pieces(0.3);
  EXPECT_EQ(b.num_segs(), 3);
  EXPECT_EQ(b.is_consistent(1), 1);
  expect_point(b.value(3.0), 3, 0, 0);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(giCompBez, SplineRecordsOfOtherCountsAreRefused) {
  take_checks();
  std::vector<Vector3> pts;
  for (int i = 0; i < 8; ++i) pts.emplace_back(i, i % 2, 0);
  // A record of n cubic pieces has 3n + 1 points, because neighbours share an end point. For other
  // counts the pieces that fit are kept and the rest is reported: 8 points give two pieces and one
  // point left over.
  struct Case {
    int count;
    Texts reports;
    int pieces;
  } cases[] = {
      {4, {}, 1},
      {7, {}, 2},
      {5, {"invalid argument | not a spline"}, 1},
      {6, {"invalid argument | not a spline"}, 1},
      {8, {"invalid argument | not a spline"}, 2},
      {3, {"invalid argument | few points", "invalid argument | not a spline"}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count);
    giCompBez b(pts.data(), k.count);
    EXPECT_EQ(take_checks(), k.reports);
    EXPECT_EQ(b.num_segs(), k.pieces);
    if (k.pieces) {
      EXPECT_EQ(b.is_consistent(0), 1);
    }
  }
  giCompBez none(nullptr, 4);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero ptr"});
}

TEST(giCompLine, InsertedVerticesSplitSegmentsAndKeepTheRange) {
  take_checks();
  giCompLine p;
  p.append(giLineSeg(Vector3(0, 0, 0), Vector3(1, 0, 0)));
  p.append(giLineSeg(Vector3(1, 0, 0), Vector3(2, 0, 0)));
  p.append(giLineSeg(Vector3(2, 0, 0), Vector3(3, 0, 0)));
  EXPECT_EQ(p.u_end(), 3.0);
  expect_point(p.value(1.5), 1.5, 0, 0);
  // The segment over [1, 2] becomes two that meet at the new vertex and share its old range.
  // Unlike a split of a Bezier composite, this leaves later parameters as they were.
  ASSERT_EQ(p.insert_vertex(Vector3(1.5, 1, 0), 1.5), 1);
  EXPECT_EQ(p.num_segs(), 4);
  EXPECT_EQ(p.u_end(), 3.0);
  expect_point(p.value(1.5), 1.5, 1, 0);
  EXPECT_EQ(p.is_consistent(), 1);
  // Parameter 1.0 is already a vertex, so there is no segment to divide and the polyline stays
  // unchanged.
  EXPECT_EQ(p.insert_vertex(Vector3(5, 5, 0), 1.0), 0);
  EXPECT_EQ(take_checks(), Texts{"invalid parameter"});
  EXPECT_EQ(p.num_segs(), 4);
  // A start 1e-12 off the previous end is already reported, but the segment is still added.
  p.append(giLineSeg(Vector3(3, 1e-12, 0), Vector3(4, 0, 0)));
  EXPECT_EQ(take_checks(), Texts{"discontinuity"});
  EXPECT_EQ(p.num_segs(), 5);
}

}  // namespace

namespace {

TEST(giCompBez, SmoothingRemovesKinksAndKeepsTheEnds) {
  take_checks();
  giCompBez b(1);
  b.append(make_bez(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)));
  // This piece leaves along (1, 0.5) between two horizontal ones, so both joints have a cosine
  // near 0.89, far below what counts as smooth.
  b.append(make_bez(Vector3(3, 0, 0), Vector3(4, 0.5, 0), Vector3(5, 1, 0), Vector3(6, 1.5, 0)));
  b.append(make_bez(Vector3(6, 1.5, 0), Vector3(7, 1.5, 0), Vector3(8, 1.5, 0), Vector3(9, 1.5, 0)));
  ASSERT_EQ(b.is_continuous(1), 0);
  b.smooth_joints();
  EXPECT_EQ(b.is_continuous(1), 1);
  expect_point(b.value(0.0), 0, 0, 0);
  expect_point(b.value(3.0), 9, 1.5, 0);
  // The ends keep their own tangent directions.
  Vector3 t0 = b.bez(0)->hull(1) - b.bez(0)->hull(0);
  EXPECT_NEAR(t0.y(), 0.0, 1e-12);
  Vector3 t1 = b.bez(2)->hull(3) - b.bez(2)->hull(2);
  EXPECT_NEAR(t1.y(), 0.0, 1e-12);
  EXPECT_EQ(take_checks(), Texts{});
  // A smooth curve is left as it was.
  Vector3 before = b.bez(1)->hull(1);
  // The first call left no kinks, so a second one must not move the hull even by rounding.
  b.smooth_joints();
  expect_point(b.bez(1)->hull(1), before.x(), before.y(), before.z(), 0.0);
}

TEST(giCompBez, EndTangentsBendTheRun) {
  take_checks();
  giCompBez b(1);
  fill_three(b);
  // Nodes are counted from the start of the curve to its end, so three pieces have nodes 0 to 3.
  b.set_end_tangents(0, Vector3(1, 1, 0), 3, Vector3(0, 0, 0));
  Vector3 t = b.bez(0)->hull(1) - b.bez(0)->hull(0);
  // Equal x and y show that the first leg took the direction (1, 1, 0); its length is not tested.
  EXPECT_NEAR(t.x(), t.y(), 1e-12);
  expect_point(b.value(3.0), 3, 0, 0);
  EXPECT_EQ(b.is_continuous(1), 1);
  // Zero tangents on both sides change nothing.
  Vector3 before = b.bez(1)->hull(2);
  b.set_end_tangents(0, Vector3(0, 0, 0), 3, Vector3(0, 0, 0));
  expect_point(b.bez(1)->hull(2), before.x(), before.y(), before.z(), 0.0);
  // Both nodes are one step outside 0 to 3, and each is reported, the left one first.
  b.set_end_tangents(-1, Vector3(0, 0, 0), 4, Vector3(0, 0, 0));
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | left_node too small", "invalid argument | right_node too big"}));
}

}  // namespace
