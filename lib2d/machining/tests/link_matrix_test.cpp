// The contour link matrix.
#include <cstdint>
#include <vector>

#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/link_matrix.h"
#include "test_util.h"

namespace {

using zor2d::bcnt_builder;

// Builds small sets of rectangles and checks which pairs count as linked in the nesting matrix,
// before and after the passes that remove links. Each test hands its contours to Prepare, which
// chains them into the global builder list and fills the matrix, orientations and counts held
// here. The tests then address contours by list position, and TearDown releases the matrix, the
// orientations and the builder before the base fixture's own teardown.
class LinkMatrixTest : public DetailTest {
 protected:
  void TearDown() override {
    zor2d::FreeLinkMatrix(&m_);
    zor2d::FreeOrientationArray(&o_);
    zor2d::FreeBCntBuilder();
    DetailTest::TearDown();
  }
  // The drivers' preparation over the contours: orientation, matrix,
  // orientations, grouping.
  void Prepare(std::vector<BCnt*> contours) {
    // The chain follows the argument order, so At(0) is the first rectangle passed; the vector
    // must not be empty.
    for (size_t i = 0; i + 1 < contours.size(); ++i) contours[i]->next = contours[i + 1];
    bcnt_builder().head = contours[0];
    zor2d::NumberBCntList(bcnt_builder().head);
    zor2d::OrientOutersAndIslands(bcnt_builder().head);
    m_ = zor2d::BuildNestingMatrix(&n_, &elements_, &outer_);
    o_ = zor2d::BuilderBCntOrientations();
    // Grouping comes last because it takes both the matrix and the orientations built just above.
    zor2d::GroupNestingRegions(m_, n_, o_);
  }
  // Counts from zero with no end check, so k must be below the number of contours prepared.
  BCnt* At(int k) {
    BCnt* c = bcnt_builder().head;
    while (k-- > 0) c = c->next;
    return c;
  }
  bool Linked(int a, int b) { return zor2d::ContoursLinked(At(a), At(b), m_, n_) == 1; }
  int8_t* m_ = nullptr;
  int* o_ = nullptr;
  int n_ = 0, elements_ = 0;
  BCnt* outer_ = nullptr;
};

TEST_F(LinkMatrixTest, RegionsLinkTheirOwnBoundariesOnly) {
  Prepare({MakeRect(0, 0, 100, 100), MakeRect(10, 10, 20, 20), MakeRect(50, 50, 60, 60),
           MakeRect(200, 0, 300, 100), MakeRect(240, 40, 260, 60)});
  ASSERT_NE(m_, nullptr);
  EXPECT_EQ(n_, 5);
  // Five rectangles at five elements each.
  EXPECT_EQ(elements_, 25);
  EXPECT_TRUE(Linked(0, 1));
  EXPECT_TRUE(Linked(0, 2));
  EXPECT_TRUE(Linked(1, 2));
  EXPECT_TRUE(Linked(3, 4));
  for (int a : {0, 1, 2})
    for (int b : {3, 4}) EXPECT_FALSE(Linked(a, b)) << a << "-" << b;
  std::vector<uint8_t> labels(5);
  zor2d::LabelNestingGroups(5, m_, labels.data());
  EXPECT_EQ(labels, (std::vector<uint8_t>{1, 1, 1, 2, 2}));
}

TEST_F(LinkMatrixTest, IslandsATurnApartByTheToolRadius) {
  // Islands 10 apart: a tool of radius 4 passes between them, one of 6 not.
  for (double radius : {4.0, 6.0}) {
    // The gap runs from x 40 to 50: a diameter of 8 fits, one of 12 does not, hence the limit at
    // radius 5.
    Prepare({MakeRect(0, 0, 100, 100), MakeRect(20, 20, 40, 40), MakeRect(50, 20, 70, 40)});
    zor2d::UnlinkPassableIslands(bcnt_builder().head, m_, o_, n_, radius);
    EXPECT_EQ(Linked(1, 2), radius > 5) << radius;
    EXPECT_TRUE(Linked(0, 1));
    // Prepare overwrites these pointers and the list head, so each round must release its own.
    zor2d::FreeLinkMatrix(&m_);
    zor2d::FreeOrientationArray(&o_);
    zor2d::FreeBCntBuilder();
  }
  // A third island spanning the gap's band closes the way.
  Prepare({MakeRect(0, 0, 100, 100), MakeRect(20, 20, 40, 40), MakeRect(50, 20, 70, 40),
           MakeRect(42, 10, 48, 50)});
  zor2d::UnlinkPassableIslands(bcnt_builder().head, m_, o_, n_, 6);
  EXPECT_FALSE(Linked(1, 2));
}

TEST_F(LinkMatrixTest, DistantContoursUnlinkBeyondTheDistance) {
  Prepare({MakeRect(0, 0, 100, 100), MakeRect(10, 10, 20, 20), MakeRect(50, 10, 60, 20)});
  // The gap is 50 - 20 = 30, so a distance equal to the limit keeps the link.
  zor2d::UnlinkDistantContours(bcnt_builder().head, m_, n_, 30);  // exactly 30 apart
  EXPECT_TRUE(Linked(1, 2));
  zor2d::UnlinkDistantContours(bcnt_builder().head, m_, n_, 29.9);
  EXPECT_FALSE(Linked(1, 2));
}

TEST_F(LinkMatrixTest, ADuplicatedContourShows315AndIsEmptied) {
  Prepare({MakeRect(0, 0, 10, 10), MakeRect(0, 0, 10, 10)});
  EXPECT_TRUE(error_was_shown(315));
  // The emptied contour stays in the list, so positions do not shift.
  EXPECT_EQ(At(1)->first, nullptr);
  EXPECT_EQ(zor2d::ContoursLinked(At(0), At(1), m_, n_), 0);
}

TEST_F(LinkMatrixTest, WithoutAMatrixAContourLinksOnlyItself) {
  BCnt* a = MakeRect(0, 0, 1, 1);
  bcnt_builder().head = a;
  int n = 0, e = 0;
  BCnt* outer = nullptr;
  EXPECT_EQ(zor2d::BuildNestingMatrix(&n, &e, &outer), nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(e, 5);
  EXPECT_EQ(zor2d::ContoursLinked(a, a, nullptr, 0), 1);
  BCnt* b = MakeRect(5, 5, 6, 6);
  EXPECT_EQ(zor2d::ContoursLinked(a, b, nullptr, 0), 0);
  // Unlike a, this contour never joins the builder list, so it is freed here.
  FreeBCnt(b);
}

}  // namespace
