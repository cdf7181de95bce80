/*
 * Checks the start of the seed 1 sequence, through the object and global functions.
 */
#include "platform/crt_random.h"

#include <gtest/gtest.h>

TEST(CrtRandom, SeedOneGivesTheRuntimeSequence) {
  plat::CrtRandom r(1);
  EXPECT_EQ(r.next(), 41);
  EXPECT_EQ(r.next(), 18467);
  EXPECT_EQ(r.next(), 6334);
  plat::crt_srand(1);
  EXPECT_EQ(plat::crt_rand(), 41);
}
