// The composite as the target of the approximation by Bezier pieces: its
// range bookkeeping, piece lookup and evaluation, and its empty state.
#include "kernel/gicomp.h"

#include <gtest/gtest.h>

#include "kernel/gibezseg.h"
#include "kernel/giline.h"
#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// The first append gives no range and gets 0 to 1, so the second can start at exactly 1.0. At the
// joint u = 1.0, param2index picks piece 1, while at 3.0 no piece follows and the last one
// answers.
TEST(giCompCurve, AppendedPiecesShareOneRangeAndJointsBelongToTheNextPiece) {
  take_checks();
  giCompCurve c;
  giLineSeg a(Vector3(0, 0, 0), Vector3(1, 0, 0));
  giLineSeg b(Vector3(1, 0, 0), Vector3(1, 2, 0));
  ASSERT_EQ(c.append(a), 1);
  ASSERT_EQ(c.append(b, 1.0, 3.0), 1);
  EXPECT_EQ(c.num_segs(), 2);
  EXPECT_EQ(c.u_start(), 0.0);
  EXPECT_EQ(c.u_end(), 3.0);
  EXPECT_EQ(c.param2index(0.5), 0);
  EXPECT_EQ(c.param2index(1.0), 1);
  EXPECT_EQ(c.param2index(3.0), 1);
  EXPECT_DOUBLE_EQ(c.value(2.0).y(), 1.0);  // halfway along the second piece
  // A joint is read differently by each call: as a start, 1.0 opens the second piece, whose end is
  // 3.0, and as an end it closes the first, whose start is 0.0.
  EXPECT_EQ(c.piece_end(1.0), 3.0);
  EXPECT_EQ(c.piece_start(1.0), 0.0);
  EXPECT_EQ(c.piece_end(0.2), 1.0);
  // The base algorithms walk the pieces through piece_end.
  EXPECT_NEAR(c.arc_length(0.0, 3.0, 1e-9), 3.0, 1e-12);
  EXPECT_TRUE(take_checks().empty());
  EXPECT_NE(c.seg(0), &a);  // pieces are copies
  EXPECT_EQ(c.seg(0)->class_info(), GI_CLASS(giLineSeg));
}

TEST(giCompCurve, AppendWhoseStartMissesTheEndReportsAndStillAppends) {
  take_checks();
  giCompCurve c;
  giLineSeg a(Vector3(0, 0, 0), Vector3(1, 0, 0));
  c.append(a, 0.0, 1.0);
  // The new start is the next double above 1.0, and the copy also begins at the origin while the
  // composite ends at (1, 0, 0). One report comes, and the piece is kept.
  c.append(a, 1.0000000000000002, 2.0);
  EXPECT_EQ(take_checks(), Texts{"ends don't match"});
  EXPECT_EQ(c.num_segs(), 2);
}

TEST(giCompCurve, EmptyAndBadIndexesReportAndReturnNothing) {
  take_checks();
  giCompCurve c;
  EXPECT_EQ(c.is_valid(), 0);
  EXPECT_EQ(c.seg(0), nullptr);
  EXPECT_TRUE(c.value(0.0).is_invalid());
  Texts got = take_checks();
  EXPECT_EQ(got.front(), "empty curve");
  giLineSeg a(Vector3(0, 0, 0), Vector3(1, 0, 0));
  c.append(a);
  EXPECT_EQ(c.piece(1), nullptr);
  EXPECT_EQ(c.piece(-1), nullptr);
  EXPECT_EQ(take_checks(), (Texts{"invalid index", "invalid index"}));
  c.clear();
  EXPECT_EQ(c.num_segs(), 0);
  EXPECT_EQ(c.u_end(), 0.0);
}

TEST(giCompCurve, CloneAndTransform) {
  giCompCurve c;
  Vector3 hull[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  // The span runs from 2 to 4, so u = 3 is its middle: x = (0 + 3·1 + 3·2 + 3) / 8 = 1.5.
  c.append(giBezSeg(hull), 2.0, 4.0);
  // Cloned before the shift, so z = 0 in the copy shows that it shares no pieces with the
  // original. The caller owns the clone.
  giCurve* copy = c.clone();
  ASSERT_NE(copy, nullptr);
  c.transform(Xform3::translation(Vector3(0, 0, 5)));
  EXPECT_DOUBLE_EQ(c.value(3.0).z(), 5.0);
  EXPECT_DOUBLE_EQ(copy->value(3.0).z(), 0.0);
  EXPECT_DOUBLE_EQ(copy->value(3.0).x(), 1.5);
  EXPECT_EQ(copy->u_start(), 2.0);
  delete copy;
}

}  // namespace
