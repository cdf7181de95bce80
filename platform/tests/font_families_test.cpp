// TrueType font families through fontconfig, with the DejaVu set the
// set-up script installs.
#include "platform/font_families.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FontFamilies, TrueTypeFamiliesOnceAndSorted) {
  const auto families = plat::truetype_font_families();
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  // Equal names are neighbours in a sorted list, so this finds any duplicate.
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  EXPECT_EQ(plat::truetype_font_families(), families) << "the same answer every time";
}

TEST(FontFamilies, FileOfAFamilyByItsNameInAnyCase) {
  const std::string file = plat::truetype_font_file("dejavu sans");
  ASSERT_FALSE(file.empty());
  // The match includes the extension directly after the name, so a bold file such as
  // DejaVuSans-Bold.ttf would not pass.
  EXPECT_NE(file.find("DejaVuSans.ttf"), std::string::npos) << file;  // the regular style
  EXPECT_TRUE(plat::truetype_font_file("No Such Family 42").empty());
}
