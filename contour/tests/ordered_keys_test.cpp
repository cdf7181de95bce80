// The sorted row and the tree hold the same keys in the same ascending
// order after any run of inserts and erases, repeated keys and erases of
// keys not held among them: the nesting takes its first key from either.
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

TEST(OrderedKeys, RowAndTreeHoldTheSameKeysInOrder) {
  using Key = std::pair<int, size_t>;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, 11);
  OrderedRow<Key> row;
  OrderedTree<Key> tree;
  row.Reserve(4);
  for (int step = 0; step < 2000; ++step) {
    const Key k{pick(rng) % 4, static_cast<size_t>(pick(rng))};
    if (pick(rng) < 7) {
      row.Insert(k);
      tree.Insert(k);
    } else {
      row.Erase(k);
      tree.Erase(k);
    }
    ASSERT_EQ((Keys<OrderedRow<Key>, Key>(row)), (Keys<OrderedTree<Key>, Key>(tree)))
        << "step " << step;
    ASSERT_EQ(row.Empty(), tree.Empty());
    if (!row.Empty()) {
      ASSERT_EQ(row.First(), tree.First());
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
