// The sorted row and the stores for many keys hold the same keys after any
// run of inserts and erases: the nesting takes its first key from either.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "ordered_keys.h"

namespace {

template <typename Store, typename Key>
std::vector<Key> Keys(const Store& s) {
  return std::vector<Key>(s.begin(), s.end());
}

// Numbers across several words of bits and their marks (past 4096), with
// repeated inserts and erases of numbers not held.
TEST(OrderedKeys, RowAndBitsHoldTheSameNumbersInOrder) {
  constexpr size_t kBound = 9000;
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> number(0, kBound - 1);
  std::uniform_int_distribution<int> pick(0, 11);
  OrderedRow<size_t> row;
  OrderedIndexes bits;
  bits.Reserve(kBound);
  EXPECT_TRUE(bits.Empty());
  for (int step = 0; step < 4000; ++step) {
    // Mostly a few numbers, so that they are erased again as often as not.
    const size_t k = pick(rng) < 9 ? number(rng) % 12 * 700 : number(rng);
    if (pick(rng) < 7) {
      row.Insert(k);
      bits.Insert(k);
    } else {
      row.Erase(k);
      bits.Erase(k);
    }
    ASSERT_EQ((Keys<OrderedRow<size_t>, size_t>(row)), (Keys<OrderedIndexes, size_t>(bits)))
        << "step " << step;
    ASSERT_EQ(row.Empty(), bits.Empty());
    if (!row.Empty()) {
      ASSERT_EQ(row.First(), bits.First()) << "step " << step;
    }
  }
}

// Each number held with one count at a time, as the nesting files its
// contours by the number of contours holding them: the least pair is the
// row's after any run of inserts and erases, erases of pairs not held
// among them.
TEST(OrderedKeys, RowAndHeapGiveTheSameLeastPair) {
  using Key = std::pair<int, size_t>;
  constexpr size_t kBound = 50;
  std::mt19937 rng(11);
  std::uniform_int_distribution<size_t> number(0, kBound - 1);
  std::uniform_int_distribution<int> count(0, 5);
  std::uniform_int_distribution<int> pick(0, 11);
  OrderedRow<Key> row;
  CountedIndexes heap;
  heap.Reserve(kBound);
  std::vector<int> held(kBound, -1);
  for (int step = 0; step < 4000; ++step) {
    const size_t k = number(rng);
    const int c = count(rng);
    if (pick(rng) < 7) {
      if (held[k] >= 0 && held[k] != c) {
        row.Erase({held[k], k});
        heap.Erase({held[k], k});
      }
      held[k] = c;
      row.Insert({c, k});
      heap.Insert({c, k});
    } else {
      // Half the erases name a count the number is not held with.
      const Key e{pick(rng) < 6 && held[k] >= 0 ? held[k] : c, k};
      if (held[k] == e.first) held[k] = -1;
      row.Erase(e);
      heap.Erase(e);
    }
    ASSERT_EQ(row.Empty(), heap.Empty()) << "step " << step;
    if (!row.Empty()) {
      ASSERT_EQ(row.First(), heap.First()) << "step " << step;
    }
  }
}

TEST(OrderedKeys, FirstIsTheLeastKeyHeld) {
  OrderedRow<size_t> row;
  for (size_t k : {5u, 2u, 9u, 2u}) row.Insert(k);
  EXPECT_EQ(row.First(), 2u);
  EXPECT_EQ((Keys<OrderedRow<size_t>, size_t>(row)), (std::vector<size_t>{2, 5, 9}));
  row.Erase(2);
  row.Erase(4);  // not held: nothing changes
  EXPECT_EQ(row.First(), 5u);
  row.Erase(5);
  row.Erase(9);
  EXPECT_TRUE(row.Empty());
}

}  // namespace
