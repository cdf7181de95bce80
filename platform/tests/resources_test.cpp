/*
 * Feeds resource scripts to the library as text and reads the results back, both through the plat
 * lookups and through Win32 calls such as LoadStringA and LoadBitmapA. add_script returns its
 * errors as strings, so an empty list means the text was taken. What it adds stays available to
 * the lookups that follow in the same process, and the two well-formed scripts therefore use
 * libraries of their own, testres and testpics. The malformed ones check the wording of the error
 * and the line it names.
 */
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(Resources, ShippedScriptsLoadWithoutErrors) {
  auto errors = plat::res::load_errors();
  // One failure for each load error, so a single run lists them all.
  for (const auto& e : errors) ADD_FAILURE() << e;
  EXPECT_EQ(plat::get_message(20201), "Недостаточно памяти");
  ASSERT_TRUE(plat::res::find_dialog("errmes").has_value());  // names ignore letter case
  EXPECT_EQ(plat::res::find_dialog("ERRMES")->auto_answer, 1);
}

TEST(Messages, BoundedCopyNeverSplitsACharacterAndAbsentIsEmpty) {
  char buf[8];
  // "Недостаточно" is two bytes a letter: 7 bytes of room hold 3 letters.
  EXPECT_EQ(plat::get_message(20201, buf, sizeof buf), 6);
  // The 6 returned counts bytes of text without the closing zero. A seventh byte would be half of
  // the next letter, so it stays unused.
  EXPECT_STREQ(buf, "Нед");
  EXPECT_EQ(plat::get_message(987654, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(plat::get_message(987654), "");
  EXPECT_FALSE(plat::has_message(987654));
  EXPECT_EQ(plat::get_message(20201, buf, 0), 0);  // no room: nothing written
  // One byte of room takes just the closing zero; the 'x' put there first proves that it was
  // written.
  char one[1] = {'x'};
  EXPECT_EQ(plat::get_message(20201, one, 1), 0);
  EXPECT_EQ(one[0], 0);
}

TEST(Messages, Cp1251FormAndLoadString) {
  EXPECT_EQ(plat::get_message_cp1251(20201), plat::utf8_to_cp1251("Недостаточно памяти"));
  char buf[64];
  // The literal below is UTF-8, so LoadStringA with a null instance gives the UTF-8 text and not
  // the cp1251 form.
  EXPECT_GT(LoadStringA(nullptr, 20201, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "Недостаточно памяти");
  EXPECT_GT(LoadStringA(plat::res::instance("zor"), 1, buf, sizeof buf), 0);  // the host's own table
  EXPECT_EQ(plat::res::library_of(plat::res::instance("zor")), "zor");
}

TEST(Resources, ScriptDefinesDialogsMenusAndAccelerators) {
  auto errors = plat::res::add_script(R"(
library testres
string 5 "Строка\rвторая"
dialog T_SAMPLE 100 50 "Пример"
  control 10 edit "1.5" at 5 5 40 12
  control 11 check "Флаг" style 0x10000
  control 12 custom "" class Scintilla
  control 1 defbutton "OK"
end
menu T_MENU
  popup "Файл"
    item 100 "Открыть" grayed
    separator
  end
  item 101 "Выход" checked
end
accelerators T_ACC
  key 0x74 200 ctrl
  key "a" 201
end
)", "test.zrc");
  ASSERT_TRUE(errors.empty()) << errors.front();
  // In the raw string above, \r is a backslash and a letter; here it is a real carriage return, so
  // this also checks that the script reader resolves escapes.
  EXPECT_EQ(plat::get_message(5, "testres"), "Строка\rвторая");
  auto d = plat::res::find_dialog("t_sample");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->library, "testres");
  ASSERT_EQ(d->controls.size(), 4u);
  EXPECT_EQ(d->controls[0].class_name, "EDIT");
  // A box holds left, top, width and height, so "at 5 5 40 12" leaves 40 in right, not 45.
  EXPECT_EQ(d->controls[0].box.right, 40);
  EXPECT_EQ(d->controls[1].style, 0x10000u);
  EXPECT_EQ(d->controls[2].class_name, "Scintilla");
  auto m = plat::res::find_menu("T_MENU", "testres");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->items.size(), 2u);
  // The separator counts as an item of the popup, next to item 100.
  ASSERT_EQ(m->items[0].items.size(), 2u);
  EXPECT_TRUE(m->items[0].items[0].grayed);
  EXPECT_TRUE(m->items[1].checked);
  auto a = plat::res::find_accelerators("T_ACC");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->entries.size(), 2u);
  // A number after "key" is a virtual key; a quoted letter is a character, which leaves virt false
  // in the second entry.
  EXPECT_TRUE(a->entries[0].ctrl);
  EXPECT_FALSE(a->entries[1].virt);
}

TEST(Resources, MalformedScriptsReportFileAndLine) {
  // The line in expected is where the fault becomes known: a missing 'end' is told at the line
  // that opened the block, a wrong number of bitmap rows at its 'end'.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"string 1 \"a\"\nstring 1 \"b\"\n", "bad.zrc:2: string 1 is defined twice"},
      {"dialog X 10 10\n control 1 knob \"\"\nend\n", "bad.zrc:2: unknown control kind 'knob'"},
      {"dialog X 10 10\n", "bad.zrc:1: 'end' missing"},
      {"string 2 \"open\n", "bad.zrc:1: quoted string is not closed"},
      {"frobnicate\n", "bad.zrc:1: unknown keyword 'frobnicate'"},
      {"dialog Y 10 10\n control 3 custom \"\"\nend\n", "bad.zrc:2: custom control 3 needs 'class NAME'"},
      {"bitmap B1 2 1\n \"k\"\nend\n", "bad.zrc:2: a row of bitmap B1 has 1 pixels, not 2"},
      {"bitmap B2 2 1\n \"k3\"\nend\n", "bad.zrc:2: a row of bitmap B2 is wider than 2 pixels"},
      {"bitmap B3 2 1\n \"kZ\"\nend\n", "bad.zrc:2: colour 'Z' is not in the palette of bitmap B3"},
      {"bitmap B4 1 2\n \"k\"\nend\n", "bad.zrc:3: bitmap B4 has 1 rows, not a multiple of 2"},
      {"bitmap B5 0 2\nend\n", "bad.zrc:1: expected: bitmap NAME WIDTH HEIGHT"},
      {"bitmap B6 1 1\n colour 7 123456\nend\n", "bad.zrc:2: expected: colour C RRGGBB"},
      {"bitmap B7 1 1\n \"k\"\nend\nbitmap B7 1 1\n \"w\"\nend\n", "bad.zrc:6: bitmap B7 is defined twice"},
  };
  for (const auto& c : cases) {
    auto errors = plat::res::add_script(c.text, "bad.zrc");
    ASSERT_EQ(errors.size(), 1u) << c.text;
    // A match at position 0 makes this a prefix test, so a message may say more after the expected
    // words.
    EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << errors[0];
  }
}

// A picture strip: images of one size side by side, rows of palette codes
// (a code with a count stands for a run), colours of the picture's own,
// transparent pixels in the button face once loaded.
TEST(Resources, BitmapsAreStripsOfPaletteRows) {
  const char* script =
      "library testpics\n"
      "bitmap STRIP 3 2\n"
      "  colour Q 102030\n"
      "  # image 0\n"
      "  \"k.w\"\n"
      "  \"Q3\"\n"
      "  # image 1\n"
      "  \".2r\"\n"
      "  \"wQk\"\n"
      "end\n";
  ASSERT_TRUE(plat::res::add_script(script, "pics.zrc").empty());
  auto b = plat::res::find_bitmap("strip", "testpics");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->images, 2);
  // Four rows of text at a height of 2 make 2 images, and 2 images of 3 pixels make a strip 6
  // wide.
  EXPECT_EQ(b->width(), 6);
  EXPECT_EQ(b->image_height, 2);
  const COLORREF q = RGB(0x10, 0x20, 0x30), face = plat::res::kTransparentPixel;
  // Pixels run along the whole strip, row by row: "k.w" of image 0, then ".2r" of image 1, and
  // below them "Q3" followed by "wQk".
  const std::vector<COLORREF> expected = {RGB(0, 0, 0), face, RGB(255, 255, 255), face, face, RGB(224, 32, 32),
                                          q, q, q, RGB(255, 255, 255), q, RGB(0, 0, 0)};
  EXPECT_EQ(b->pixels, expected);
  EXPECT_FALSE(plat::res::find_bitmap("strip", "zorres"));

  HBITMAP bm = LoadBitmapA(plat::res::instance("testpics"), "STRIP");
  ASSERT_TRUE(bm);
  const plat::gdi::Image img = plat::gdi::bitmap_image(bm);
  ASSERT_EQ(img.width, 6);
  ASSERT_EQ(img.height, 2);
  // at takes x, then y: (1, 0) is the '.' of "k.w", (5, 0) the r that ends ".2r", and (4, 1) the Q
  // in the middle of "wQk".
  EXPECT_EQ(img.at(1, 0), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(img.at(5, 0), RGB(224, 32, 32));
  EXPECT_EQ(img.at(4, 1), q);
  DeleteObject(bm);
  EXPECT_EQ(LoadBitmapA(plat::res::instance("testpics"), "NOSUCH"), nullptr);
  EXPECT_EQ(LoadBitmapA(nullptr, nullptr), nullptr);
}

}  // namespace
