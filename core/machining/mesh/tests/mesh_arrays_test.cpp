/*
 * Pins down what the mesh array helpers keep, zero or drop when they are resized, grown, built or
 * short of memory. The rules differ from type to type, so tables pair each operation with the
 * state expected after it. FillPoints writes known points that HoldsOriginal and ZeroFrom look for
 * afterwards. Failures have to be armed after the test data are built and right before the call
 * under test, or the data's own allocations would use them up.
 */
#include "mesh/mesh_arrays.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mesh_test_support.h"

namespace zor::mesh {
namespace {

using test::FailNextAllocations;

class MeshArraysTest : public ::testing::Test {
 protected:
  void TearDown() override { FailNextAllocations(0); }
};

void FillPoints(PointArray& a) {
  PointArrayResize(a, 3);
  // No coordinate is 0, so a kept point cannot pass for a zeroed one.
  for (int i = 0; i < 3; ++i) a[i] = MeshPoint{i + 1.0, i + 2.0, i + 3.0};
}

bool HoldsOriginal(const PointArray& a, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i].x != i + 1.0 || a[i].y != i + 2.0 || a[i].z != i + 3.0) return false;
  return true;
}

// Also true when from is not below the count, as for an emptied array.
bool ZeroFrom(const PointArray& a, int from) {
  for (int i = from; i < a.count; ++i)
    if (a[i].x != 0.0 || a[i].y != 0.0 || a[i].z != 0.0) return false;
  return true;
}

TEST_F(MeshArraysTest, GrowKeepsAndResizeDropsAsTheTableSays) {
  struct Case {
    const char* name;
    int (*op)(PointArray&, int);
    int n;
    int count;
    // The points before this index must be the old ones and those from it on must be zero, so the
    // two checks together cover the whole array.
    int kept;  // leading original points
  };
  const Case cases[] = {
      {"resize to the same count keeps", PointArrayResize, 3, 3, 3},
      {"resize to another count zeroes", PointArrayResize, 5, 5, 0},
      {"resize to 0 empties", PointArrayResize, 0, 0, 0},
      {"grow keeps and zeroes the new", PointArrayGrow, 5, 5, 3},
      {"grow smaller keeps the first", PointArrayGrow, 2, 2, 2},
      {"grow to a negative count empties", PointArrayGrow, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointArray a;
    FillPoints(a);
    EXPECT_EQ(c.op(a, c.n), 0);
    EXPECT_EQ(a.count, c.count);
    // For this type the data pointer is null exactly when the count is 0.
    EXPECT_EQ(a.data == nullptr, c.count == 0);
    EXPECT_TRUE(HoldsOriginal(a, c.kept));
    EXPECT_TRUE(ZeroFrom(a, c.kept));
  }
}

TEST_F(MeshArraysTest, OddSizeRules) {
  Item32Array items(4);
  // A negative size counts as 0, but unlike PointArray this type keeps a block, so only its count
  // tells that it is empty.
  EXPECT_EQ(Item32ArrayResize(items, -3), 0);
  EXPECT_EQ(items.count, 0);
  EXPECT_NE(items.data, nullptr);  // an empty block, still a block

  IntTripleArray t(2);
  t.a[0] = 7, t.b[0] = 8, t.c[0] = 9;
  ASSERT_EQ(IntTripleArrayGrow(t, 4), 0);
  EXPECT_EQ(t.count, 4);
  EXPECT_EQ(t.a[0], 7);
  EXPECT_EQ(t.c[0], 9);
  // New entries are -1 rather than 0, since 0 is a valid index; facet links use -1 for no
  // neighbour.
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(t.a[i] == -1 && t.b[i] == -1 && t.c[i] == -1) << i;

  IntTripleArray copy(t);
  EXPECT_EQ(copy.count, 4);
  // The copy has blocks of its own, so changing or freeing one array leaves the other alone.
  EXPECT_NE(copy.a, t.a);
  EXPECT_EQ(copy.b[0], 8);

  IntArray ints(3, nullptr);
  ints[0] = 5;
  ASSERT_EQ(IntArrayGrow(ints, 5), 0);
  EXPECT_EQ(ints[0], 5);
  // New integers are zeroed, unlike the entries of IntTripleArray.
  EXPECT_EQ(ints[4], 0);

  DoubleArray d(-2, nullptr);
  EXPECT_EQ(d.count, 0);
}

TEST_F(MeshArraysTest, ApproximateLengthIsOctagonal) {
  EXPECT_NEAR(Vec2ApproxLength(3, 4), (3 + 4 + 0.41421356) * 0.70710678, 1e-12);
  // The true length is 5, so the estimate is about 5 percent too long here. On an axis it is right
  // up to the rounding of the constants: (4 + 0.41421356 * 4) * 0.70710678 is 4.
  EXPECT_NEAR(Vec2ApproxLength(3, 4), 5.2426, 1e-4);
  EXPECT_NEAR(Vec2ApproxLength(-4, 0), 4.0, 1e-7);
  MeshPoint tiny{1e-101, 0, 0};
  // A vector this short is set to zero instead of being scaled up to unit length.
  Vec3NormalizeInPlace(tiny);
  EXPECT_EQ(tiny.x, 0.0);
}

// Each container, after an allocation failure, is in the state its
// callers rely on: the old contents kept, or an empty array.
struct Containers {
  PointArray points;
  Point2Array params;
  Float3Array normals;
  IntArray ints{3, nullptr};
  DoubleArray doubles{3, nullptr};
  FloatArray floats{3, nullptr};
  Item32Array items{3};
  TaggedPoint2Array tagged{3};
  IntTripleArray triple{3};
  // A bare vector of blocks with no class to free it, hence the destructor below.
  void** blocks = nullptr;
  int block_count = 0;
  Containers() {
    FillPoints(points);
    Point2ArrayResize(params, 3);
    Float3ArrayResize(normals, 3);
    GrowBlockVector(&blocks, &block_count, 2);
    // Only the first slot is filled; the failed growth is checked by finding this block still
    // there.
    blocks[0] = std::malloc(8);
  }
  ~Containers() { FreeBlockVector(&blocks, &block_count); }
};

TEST_F(MeshArraysTest, FailedAllocationsLeaveTheTablesState) {
  struct Case {
    const char* name;
    std::function<int(Containers&)> op;
    std::function<void(Containers&)> check;
  };
  // Every Resize here loses the old contents on failure, but Grow is divided: the point, normal,
  // tagged, triple and block vector versions keep them, while the int, double and float versions
  // empty the array. Code that goes on after a failed Grow has to know which kind it holds.
  const Case cases[] = {
      {"PointArrayGrow keeps the old points", [](Containers& c) { return PointArrayGrow(c.points, 10); },
       [](Containers& c) {
         EXPECT_EQ(c.points.count, 3);
         EXPECT_TRUE(HoldsOriginal(c.points, 3));
       }},
      {"PointArrayResize empties", [](Containers& c) { return PointArrayResize(c.points, 10); },
       [](Containers& c) { EXPECT_TRUE(c.points.count == 0 && c.points.data == nullptr); }},
      {"Point2ArrayGrow keeps", [](Containers& c) { return Point2ArrayGrow(c.params, 10); },
       [](Containers& c) { EXPECT_TRUE(c.params.count == 3 && c.params.data); }},
      {"Float3ArrayGrow keeps", [](Containers& c) { return Float3ArrayGrow(c.normals, 10); },
       [](Containers& c) { EXPECT_TRUE(c.normals.count == 3 && c.normals.data); }},
      {"IntArrayGrow empties", [](Containers& c) { return IntArrayGrow(c.ints, 10); },
       [](Containers& c) { EXPECT_TRUE(c.ints.count == 0 && c.ints.data == nullptr); }},
      {"DoubleArrayGrow empties", [](Containers& c) { return DoubleArrayGrow(c.doubles, 10); },
       [](Containers& c) { EXPECT_TRUE(c.doubles.count == 0 && c.doubles.data == nullptr); }},
      {"FloatArrayGrow empties", [](Containers& c) { return FloatArrayGrow(c.floats, 10); },
       [](Containers& c) { EXPECT_TRUE(c.floats.count == 0 && c.floats.data == nullptr); }},
      {"IntArrayResize empties", [](Containers& c) { return IntArrayResize(c.ints, 10); },
       [](Containers& c) { EXPECT_EQ(c.ints.count, 0); }},
      {"Item32ArrayResize frees the old block", [](Containers& c) { return Item32ArrayResize(c.items, 10); },
       [](Containers& c) { EXPECT_TRUE(c.items.count == 0 && c.items.data == nullptr); }},
      {"TaggedPoint2ArrayGrow keeps", [](Containers& c) { return TaggedPoint2ArrayGrow(c.tagged, 10); },
       [](Containers& c) { EXPECT_TRUE(c.tagged.count == 3 && c.tagged.data); }},
      {"TaggedPoint2ArrayResize empties", [](Containers& c) { return TaggedPoint2ArrayResize(c.tagged, 10); },
       [](Containers& c) { EXPECT_EQ(c.tagged.count, 0); }},
      {"IntTripleArrayGrow keeps", [](Containers& c) { return IntTripleArrayGrow(c.triple, 10); },
       [](Containers& c) { EXPECT_TRUE(c.triple.count == 3 && c.triple.a[0] == -1); }},
      {"IntTripleArrayResize empties", [](Containers& c) { return IntTripleArrayResize(c.triple, 10); },
       [](Containers& c) { EXPECT_TRUE(c.triple.count == 0 && c.triple.a == nullptr); }},
      {"GrowBlockVector keeps", [](Containers& c) { return GrowBlockVector(&c.blocks, &c.block_count, 5); },
       [](Containers& c) { EXPECT_TRUE(c.block_count == 2 && c.blocks[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because a failed operation may have emptied one of the arrays.
    Containers arrays;
    FailNextAllocations(1);
    // Each operation asks for more than the container holds, so it needs a new block and meets the
    // armed failure.
    EXPECT_EQ(c.op(arrays), 1);
    FailNextAllocations(0);
    c.check(arrays);
  }
}

TEST_F(MeshArraysTest, FailedConstructionGivesAnEmptyArray) {
  FailNextAllocations(1);
  PointArray points(5);
  // Even if the third block can be had, the array must end up empty and not half built.
  FailNextAllocations(2);
  IntTripleArray triple(5);  // two of its three blocks fail
  FailNextAllocations(0);
  // A constructor returns no code, so the count of 0 is how a caller learns of the failure.
  EXPECT_TRUE(points.count == 0 && points.data == nullptr);
  EXPECT_TRUE(triple.count == 0 && triple.a == nullptr && triple.b == nullptr);
}

TEST_F(MeshArraysTest, ReallocKeepsTheOldBlockOnFailure) {
  double* block = static_cast<double*>(std::malloc(2 * sizeof(double)));
  block[0] = 1.5;
  block[1] = 2.5;
  FailNextAllocations(1);
  // The arguments are the old count, the new count and the address of the pointer. On failure the
  // pointer still refers to the old block, which the caller goes on owning.
  EXPECT_EQ(ReallocDoubles(2, 8, &block), 1);
  EXPECT_EQ(block[1], 2.5);
  // The armed failure was used up above, so this call succeeds; shrinking to one element keeps the
  // first value.
  EXPECT_EQ(ReallocDoubles(2, 1, &block), 0);
  EXPECT_EQ(block[0], 1.5);
  std::free(block);
}

}  // namespace
}  // namespace zor::mesh
