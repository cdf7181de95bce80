/*
 * Checks a doubly linked list that owns its items: removing, replacing, clearing and destroying
 * the list all delete what it holds. Most tests store items that count their own destruction, so a
 * leak or a double delete shows up as a wrong number. Misuse, such as a null node or a bad index,
 * is reported and otherwise has no effect.
 */
#include "kernel/list_prg.h"

#include <gtest/gtest.h>

#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Counts how often items are destroyed.
struct Item {
  explicit Item(int v, int* deaths) : value(v), deaths(deaths) {}
  ~Item() { ++*deaths; }
  int value;
  // Points to a counter outside the item, so it can still be read after the item is gone. The
  // counter must be declared before the list, whose destructor still writes to it.
  int* deaths;
};

TEST(PrgList, IndexAccessAndTheEndOfTheList) {
  take_checks();
  int deaths = 0;
  PrgList<Item> list;
  list.append(new Item(1, &deaths));
  list.append(new Item(2, &deaths));
  list.append(new Item(3, &deaths));
  ASSERT_NE(list.node_at(2), nullptr);
  EXPECT_EQ(list.node_item(list.node_at(2))->value, 3);
  EXPECT_EQ(list.node_at(0), list.first_node());
  EXPECT_TRUE(take_checks().empty());
  // Indexes start at 0, so with three items 3 is the first one too big.
  EXPECT_EQ(list.node_at(3), nullptr);
  EXPECT_EQ(take_checks(), Texts{"index too big"});
  EXPECT_EQ(list.node_at(-1), nullptr);
  EXPECT_EQ(take_checks(), Texts{"negative index"});
}

TEST(PrgList, InsertionsKeepLinksAndEnds) {
  int deaths = 0;
  PrgList<Item> list;
  // In an empty list there is no node to insert after; null is accepted and the new node becomes
  // both first and last.
  auto* only = list.insert_after(nullptr, new Item(1, &deaths));
  EXPECT_EQ(list.first_node(), only);
  EXPECT_EQ(list.last_node(), only);
  list.insert_before(only, new Item(0, &deaths));
  list.insert_after(only, new Item(3, &deaths));
  // Inserted after 1 again, so 2 comes between 1 and 3. With the final prepend the order is -1, 0,
  // 1, 2, 3.
  list.insert_after(only, new Item(2, &deaths));
  list.prepend(new Item(-1, &deaths));
  ASSERT_EQ(list.count(), 5);
  int expect = -1;
  for (auto* n = list.first_node(); n; n = list.node_next(n)) EXPECT_EQ(n->item->value, expect++);
  expect = 3;
  // Walks backwards as well, since a wrong link to the previous node wouldn't show in the forward
  // walk.
  for (auto* n = list.last_node(); n; n = list.node_prev(n)) EXPECT_EQ(n->item->value, expect--);
  EXPECT_EQ(list.first_item()->value, -1);
  EXPECT_EQ(list.last_item()->value, 3);
}

TEST(PrgList, RemovalDestroysItems) {
  int deaths = 0;
  PrgList<Item> list;
  auto* n = list.append(new Item(1, &deaths));
  list.remove(n);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(list.first_node(), nullptr);
  EXPECT_EQ(list.last_node(), nullptr);
  EXPECT_EQ(list.count(), 0);
  for (int i = 0; i < 4; ++i) list.append(new Item(i, &deaths));
  list.remove_first();
  list.remove_last();
  EXPECT_EQ(list.first_item()->value, 1);
  EXPECT_EQ(list.last_item()->value, 2);
  list.remove(list.node_at(1));
  EXPECT_EQ(list.last_item()->value, 1);
  list.set_node_item(list.first_node(), new Item(9, &deaths));
  // One from the first removal, three from the removals after refilling, and one for the item that
  // set_node_item replaced.
  EXPECT_EQ(deaths, 5);
  EXPECT_EQ(list.first_item()->value, 9);
}

TEST(PrgList, ClearDestroysEachItemOnce) {
  int deaths = 0;
  {
    PrgList<Item> list;
    for (int i = 0; i < 5; ++i) list.append(new Item(i, &deaths));
    list.clear();
    EXPECT_EQ(deaths, 5);
    EXPECT_TRUE(list.is_empty());
    // Added after clear, so the list must still be usable, and its destructor accounts for the
    // sixth deletion alone.
    list.append(new Item(7, &deaths));
  }
  EXPECT_EQ(deaths, 6);
}

TEST(PrgList, EmptyListAndMissingNodesReportAndReturnNothing) {
  take_checks();
  PrgList<double> list;
  EXPECT_EQ(list.first_item(), nullptr);
  EXPECT_EQ(list.last_item(), nullptr);
  list.remove_first();
  list.remove_last();
  list.remove(nullptr);
  EXPECT_EQ(list.node_next(nullptr), nullptr);
  EXPECT_EQ(list.node_prev(nullptr), nullptr);
  EXPECT_EQ(list.node_item(nullptr), nullptr);
  double* keep = new double(1.0);
  // A refused call doesn't take ownership, so the test has to delete the item itself.
  EXPECT_EQ(list.set_node_item(nullptr, keep), 0);
  delete keep;
  // One text per call, in call order, compared letter by letter.
  EXPECT_EQ(take_checks(), (Texts{"zero ptr", "zero ptr", "list empty", "list empty", "zero ptr",
                                  "zero ptr", "zero ptr", "zero ptr", "sero ptr"}));
  EXPECT_EQ(list.count(), 0);
}

TEST(PrgList, NullItemIsReportedButKept) {
  take_checks();
  PrgList<int> list;
  list.append(nullptr);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero ptr"});
  // The null item occupies a node and is counted, so the removal reports it once more and still
  // unlinks the node.
  list.remove_first();
  EXPECT_EQ(take_checks(), Texts{"zero ptr"});
  EXPECT_EQ(list.count(), 0);
}

}  // namespace
