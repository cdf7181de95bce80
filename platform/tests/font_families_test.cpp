// TrueType font families through fontconfig, with the DejaVu set the
// set-up script installs.
#include "platform/font_families.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FontFamilies, TrueTypeFamiliesOnceAndSorted) {
  const auto families = plat::truetype_font_families();
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  EXPECT_EQ(plat::truetype_font_families(), families) << "the same answer every time";
}
