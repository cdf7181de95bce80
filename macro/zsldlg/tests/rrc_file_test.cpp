// The .rrc reader: round trip, and no malformed file reads past its bytes.
#include <gtest/gtest.h>

#include "platform/crt_random.h"
#include "sample_dialog.h"
#include "zsldlg/rrc_file.h"

using namespace zsldlg;

namespace {

// Covers only the fields every kind of control shares; state, items and bitmaps need their own
// checks.
bool same(const RrcControl& a, const RrcControl& b) {
  return a.number == b.number && a.name == b.name && a.x == b.x && a.y == b.y && a.width == b.width &&
         a.height == b.height && a.caption == b.caption;
}

TEST(RrcFile, RoundTripKeepsEveryKind) {
  const RrcDialog d = zsldlgtest::sample_dialog();
  std::string error;
  std::optional<RrcDialog> back = decode_rrc(encode_rrc(d), &error);
  // Stops here on failure, since the lines below read through the optional.
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(same(back->header, d.header));
  ASSERT_EQ(back->push_buttons.size(), 3u);
  EXPECT_TRUE(same(back->push_buttons[1], d.push_buttons[1]));
  ASSERT_EQ(back->radios.size(), 4u);
  EXPECT_EQ(back->radios[2].state, 1);
  ASSERT_EQ(back->drop_lists.size(), 1u);
  EXPECT_EQ(back->drop_lists[0].items, d.drop_lists[0].items);
  EXPECT_EQ(back->drop_lists[0].selected, 1);
  ASSERT_EQ(back->pictures.size(), 1u);
  EXPECT_EQ(back->pictures[0].bitmap, d.pictures[0].bitmap);
  EXPECT_EQ(back->pictures[0].second_text, "logo.bmp");
  EXPECT_FALSE(back->edits[0].value);  // no value until one is set
}

TEST(RrcFile, RefusesEmptyAndOverlongDirectories) {
  EXPECT_FALSE(decode_rrc({0, 0, 0, 0}));
  EXPECT_FALSE(decode_rrc({0xff, 0xff, 0xff, 0xff}));
  EXPECT_FALSE(decode_rrc({5, 0, 0, 0, 4, 0, 0, 0}));  // five entries in no bytes
  EXPECT_FALSE(decode_rrc({}));
}

// Every shorter length of a good file must be refused, the empty one included. The changed files
// carry no expectation about the result, because an altered byte can leave a file that still
// decodes; what counts is that reading stays in bounds.
TEST(RrcFile, MalformedFilesAreRefusedNotOverread) {
  const std::vector<uint8_t> good = encode_rrc(zsldlgtest::sample_dialog());
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    EXPECT_FALSE(decode_rrc(cut)) << "cut at " << n;
  }
  // The fixed seed makes each run try the same 3000 files, so a failure can be repeated.
  plat::CrtRandom random(37);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = good;
    const int flips = 1 + random.next() % 8;
    for (int k = 0; k < flips; ++k) bytes[size_t(random.next()) % bytes.size()] = uint8_t(random.next());
    if (std::optional<RrcDialog> d = decode_rrc(bytes))
      for (const RrcPicture& p : d->pictures) (void)inspect_bitmap(p.bitmap);  // must stay within the bytes
  }
}

// Each variant starts from a fresh copy, so the one changed field alone causes the refusal.
TEST(RrcFile, BitmapChecksColourCountAndPixelRows) {
  std::vector<uint8_t> bmp = zsldlgtest::small_bitmap();
  std::optional<BitmapInfo> info = inspect_bitmap(bmp);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 2);
  EXPECT_EQ(info->height, 2);
  EXPECT_EQ(info->colours, 0);
  EXPECT_EQ(info->pixel_bits, 54u);
  std::vector<uint8_t> many = bmp;
  // Low byte first: 0x00, 0x10 is 0x1000, or 4096.
  many[46] = 0x00, many[47] = 0x10;  // 4096 colours
  EXPECT_FALSE(inspect_bitmap(many));
  std::vector<uint8_t> tall = bmp;
  // Two 24-bit pixels take 6 bytes, padded to 8 per row, so 200 rows need 1600 bytes where the
  // file has 16.
  tall[22] = 200;  // more rows than bytes
  EXPECT_FALSE(inspect_bitmap(tall));
  std::vector<uint8_t> eight = bmp;
  eight[28] = 8;  // 256 colours are needed but 16 bytes hold four
  EXPECT_FALSE(inspect_bitmap(eight));
}

}  // namespace
