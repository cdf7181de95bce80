// The index of crossings finds a crossing repeated when both positions lie
// within the accuracy of one it holds, whichever of the three buckets about
// the query holds it, in the row and in the buckets; the marks that spare
// most tests their scan never hide one, and a mark another key set (the
// same residue) finds nothing.
#include <gtest/gtest.h>

#include <vector>

#include "crossing_index.h"
#include "test_util.h"

namespace {

using CrossingIndexTest = EngineTest;

TEST_F(CrossingIndexTest, RepeatsWithinTheAccuracyAcrossBucketsAndMarks) {
  const double ta = gEngineTol.tolAccuracy;
  int a = 0, b = 0, c = 0;
  struct Held {
    double pa, pb;
  };
  struct Case {
    const char* what;
    std::vector<Held> held;  // on (a, b), in order
    void* qa;
    void* qb;
    double pa, pb;
    bool swapped, repeats;
  };
  const Case cases[] = {
      {"held in the bucket above the query's", {{5.1 * ta, 3}, {9.5 * ta, 4}}, &a, &b, 4.9 * ta, 3,
       false, true},
      {"held in the bucket below the query's", {{2.5 * ta, 3}, {5.9 * ta, 4}}, &a, &b, 6.1 * ta, 4,
       false, true},
      {"held two buckets above", {{5.1 * ta, 3}}, &a, &b, 3.9 * ta, 3, false, false},
      {"held two buckets below", {{5.9 * ta, 3}}, &a, &b, 7.1 * ta, 3, false, false},
      {"within the keys held, near none", {{2.5 * ta, 3}, {8.5 * ta, 3}}, &a, &b, 5.5 * ta, 3,
       false, false},
      {"within the keys held, near one", {{2.5 * ta, 3}, {8.5 * ta, 3}}, &a, &b, 8.0 * ta, 3,
       false, true},
      {"held a whole round of marks off", {{5.5 * ta, 3}}, &a, &b, (5.5 + 256) * ta, 3, false,
       false},
      {"near in one position alone", {{5.1 * ta, 3}}, &a, &b, 4.9 * ta, 3 + 2 * ta, false, false},
      {"other references", {{5.1 * ta, 3}}, &a, &c, 4.9 * ta, 3, false, false},
      {"swapped", {{3, 5.1 * ta}}, &b, &a, 4.9 * ta, 3, true, true},
      {"swapped not asked", {{3, 5.1 * ta}}, &b, &a, 4.9 * ta, 3, false, false},
  };
  for (const Case& k : cases)
    for (int fill : {0, 40}) {  // the row alone, and buckets past it
      SCOPED_TRACE(testing::Message() << k.what << ", " << fill << " more held");
      CrossingIndex index;
      for (const Held& h : k.held) EXPECT_FALSE(index.Repeats(&a, &b, h.pa, h.pb, false, true));
      // Crossings far off in both positions: more keys held, none near.
      for (int i = 0; i < fill; ++i) {
        const double far = 1000 * ta * (i + 20);
        EXPECT_FALSE(index.Repeats(&a, &b, far, far, false, true));
      }
      EXPECT_EQ(index.Repeats(k.qa, k.qb, k.pa, k.pb, k.swapped, false), k.repeats);
      // Asked again, unkept: the answer stands.
      EXPECT_EQ(index.Repeats(k.qa, k.qb, k.pa, k.pb, k.swapped, false), k.repeats);
    }
}

// A list the index starts from counts as held.
TEST_F(CrossingIndexTest, StartsFromTheListsCrossings) {
  const double ta = gEngineTol.tolAccuracy;
  int a = 0, b = 0;
  CrossNode* list = nullptr;
  CrossNode* tail = nullptr;
  ASSERT_EQ(AddCrossNode(&tail, 0, 0, 0, 5.1 * ta, &a, 0, 0, 0, 3, &b), 0);
  list = tail;
  CrossingIndex index(list);
  EXPECT_TRUE(index.Repeats(&a, &b, 4.9 * ta, 3, false, false));
  EXPECT_FALSE(index.Repeats(&a, &b, 3.9 * ta, 3, false, false));
  FreeCrossNodeList(&list);
}

}  // namespace
