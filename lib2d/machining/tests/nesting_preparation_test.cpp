// Machining contours prepared for pocketing with islands.
#include <gtest/gtest.h>

#include <vector>

#include "lib2d/machining/nesting_preparation.h"
#include "test_util.h"

namespace {

BCnt* Append(BCnt** list, BCnt* c) {
  BCnt** tail = list;
  while (*tail) tail = &(*tail)->next;
  *tail = c;
  return c;
}

std::vector<BCnt*> Heads(BCnt* list) {
  std::vector<BCnt*> v;
  for (BCnt* c = list; c; c = c->next) v.push_back(c);
  return v;
}

// An outline with two islands, a contour inside one of them and an open
// contour: the outline, the innermost contour and the open one are heads.
TEST(NestingPreparation, HeadsAndIslandsByDepth) {
  BCnt* list = nullptr;
  BCnt* outline = Append(&list, MakeRect(0, 0, 100, 100));
  BCnt* island1 = Append(&list, MakeRect(10, 10, 40, 40));
  BCnt* island2 = Append(&list, MakeRect(60, 60, 90, 90));
  BCnt* inner = Append(&list, MakeRect(20, 20, 30, 30));
  BCnt* open = Append(&list, MakeContour(MakePolyline({{50, 5}, {55, 50}})));
  ASSERT_EQ(zor2d::PrepareNestedBCnts(&list), 0);
  EXPECT_EQ(Heads(list), (std::vector<BCnt*>{outline, island1, island2, inner, open}));
  for (BCnt* head : {outline, inner, open}) {
    EXPECT_EQ(head->owner, head);
    EXPECT_EQ(head->id, 0);
  }
  for (BCnt* island : {island1, island2}) {
    EXPECT_EQ(island->id, 1);
    EXPECT_EQ(island->owner, outline);
  }
  FreeBCntList(&list);
}

// Invalid contours are dropped, the others keep their order; a list of
// only invalid contours ends empty.
TEST(NestingPreparation, InvalidContoursAreDropped) {
  BCnt* list = nullptr;
  AddBCnt(&list, 0, nullptr, nullptr, 0);  // no chain
  BCnt* rect = Append(&list, MakeRect(0, 0, 10, 10));
  BCnt* empty = nullptr;
  AddBCnt(&empty, 0, nullptr, nullptr, 0);
  Append(&list, empty);
  ASSERT_EQ(zor2d::PrepareNestedBCnts(&list), 0);
  EXPECT_EQ(Heads(list), (std::vector<BCnt*>{rect}));
  EXPECT_EQ(rect->owner, rect);
  FreeBCntList(&list);
  AddBCnt(&list, 0, nullptr, nullptr, 0);
  ASSERT_EQ(zor2d::PrepareNestedBCnts(&list), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(zor2d::PrepareNestedBCnts(&list), 0);
}

}  // namespace
