/*
 * Checks conversions between UTF-8 and the 1251 and 866 code pages, by round trip, directly
 * between the two, and in place in a caller's buffer. It also fixes what becomes of characters
 * that have no counterpart.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, ErrorWordRoundTripsThroughBothCodePages) {
  const std::string word = "Ошибка";
  const std::string ansi = plat::utf8_to_cp1251(word);
  // Six Cyrillic letters take 12 bytes in UTF-8 but one byte each here.
  ASSERT_EQ(ansi.size(), 6u);
  EXPECT_EQ(static_cast<unsigned char>(ansi[0]), 0xCE);  // 'О' in 1251
  EXPECT_EQ(plat::cp1251_to_utf8(ansi), word);

  const std::string oem = plat::utf8_to_cp866(word);
  ASSERT_EQ(oem.size(), 6u);
  EXPECT_EQ(static_cast<unsigned char>(oem[0]), 0x8E);  // 'О' in 866
  EXPECT_EQ(plat::cp866_to_utf8(oem), word);

  EXPECT_EQ(plat::convert(ansi, plat::CodePage::Cp1251, plat::CodePage::Cp866), oem);
  EXPECT_EQ(plat::convert(oem, plat::CodePage::Cp866, plat::CodePage::Cp1251), ansi);
}

TEST(CodePage, Win32ShapedBufferConversionsWorkInPlace) {
  std::string s = plat::utf8_to_cp1251("Фреза D10");
  std::string expected = plat::utf8_to_cp866("Фреза D10");
  // Source and destination are the same buffer, which works because both code pages use one byte
  // per character.
  CharToOemBuffA(s.data(), s.data(), static_cast<unsigned long>(s.size()));
  EXPECT_EQ(s, expected);
  OemToCharBuffA(s.data(), s.data(), static_cast<unsigned long>(s.size()));
  EXPECT_EQ(plat::cp1251_to_utf8(s), "Фреза D10");
}

TEST(CodePage, UnmappableAndInvalidInputBecomesQuestionMark) {
  EXPECT_EQ(plat::utf8_to_cp1251("a\xE2\x82\xACz"), std::string("a\x88z"));  // euro exists in 1251
  // The three bytes of one character give a single question mark, not three.
  EXPECT_EQ(plat::utf8_to_cp1251("a\xE4\xB8\xADz"), "a?z");                   // CJK does not
  EXPECT_EQ(plat::utf8_to_cp1251("a\xFFz"), "a?z");                           // invalid UTF-8
}

}  // namespace
