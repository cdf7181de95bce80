#include "address_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace {

// A table sized for a few keys takes many more: each growth moves every
// value filed so far with its key, a key never filed is not found, and the
// walk over the entries meets each once, stopping where asked.
TEST(AddressTableTest, GrowsKeepingEveryValueWithItsKey) {
  std::pmr::monotonic_buffer_resource pool;
  constexpr int kKeys = 200;
  std::vector<int> keys(kKeys + 1);
  AddressTable<int, double> table(2, &pool);
  for (int i = 0; i < kKeys; ++i) {
    *table.Add(&keys[i]) = 0.5 * i;
    ASSERT_EQ(table.size(), static_cast<size_t>(i + 1));
    for (int k = 0; k <= i; ++k) {
      const double* v = table.Find(&keys[k]);
      ASSERT_NE(v, nullptr) << i << " " << k;
      EXPECT_EQ(*v, 0.5 * k) << i << " " << k;
    }
    EXPECT_EQ(table.Find(&keys[kKeys]), nullptr);
  }
  std::vector<int> met(kKeys, 0);
  EXPECT_EQ(table.ForEach([&](int* key, double* v) {
              EXPECT_EQ(*v, 0.5 * (key - keys.data()));
              ++met[key - keys.data()];
              return 0;
            }),
            0);
  for (int i = 0; i < kKeys; ++i) EXPECT_EQ(met[i], 1) << i;
  int seen = 0;
  EXPECT_EQ(table.ForEach([&](int*, double*) { return ++seen == 3 ? 7 : 0; }), 7);
  EXPECT_EQ(seen, 3);
}

}  // namespace
