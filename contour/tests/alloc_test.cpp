#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "contour/alloc.h"

namespace {

// Blocks come zero-filled, also when one is handed out again after a
// caller filled and freed it.
TEST(ContourAllocTest, ReusedBlocksComeZeroFilled) {
  for (std::size_t size : {8u, 24u, 192u, 512u, 4096u}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 50; ++i) {
      auto* p = static_cast<unsigned char*>(ContourCalloc(size));
      ASSERT_NE(p, nullptr);
      std::memset(p, 0xA5, size);
      blocks.push_back(p);
    }
    for (unsigned char* p : blocks) ContourFree(p);
    for (int i = 0; i < 50; ++i) {
      auto* p = static_cast<unsigned char*>(ContourCalloc(size));
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(std::all_of(p, p + size, [](unsigned char c) { return c == 0; }));
      blocks[static_cast<std::size_t>(i)] = p;
    }
    for (unsigned char* p : blocks) ContourFree(p);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Once every block is free, records of a chain built next lie one after
// the other again, whatever order the last operation freed its records in:
// walking a long chain then moves through memory in one direction.
TEST(ContourAllocTest, AllFreedStartsAgainInOrder) {
  if (ContourLiveBlocks() != 0) GTEST_SKIP() << "blocks of another test are still live";
  constexpr int kCount = 20000;  // more than one chunk of 192-byte records
  std::vector<void*> blocks(kCount);
  for (void*& p : blocks) ASSERT_NE(p = ContourCalloc(192), nullptr);
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
  for (void* p : blocks) ContourFree(p);
  ASSERT_EQ(ContourLiveBlocks(), 0);
  for (void*& p : blocks) ASSERT_NE(p = ContourCalloc(192), nullptr);
  int backwards = 0;
  for (int i = 1; i < kCount; ++i)
    if (reinterpret_cast<std::uintptr_t>(blocks[i]) < reinterpret_cast<std::uintptr_t>(blocks[i - 1])) ++backwards;
  EXPECT_LE(backwards, 2);  // at most a step into the next chunk
  for (void* p : blocks) ContourFree(p);
}
#endif

}  // namespace
