// The font choice of 2D texts.
#include "lib2d/machining/text_font_dialog.h"

#include <gtest/gtest.h>

#include "cutter_fixture.h"

namespace {

using namespace cutter_test;

class TextFont : public CutterFolders {};

TEST_F(TextFont, OffersTheFontInUseAndTheTrueTypeFamilies) {
  char name[256] = "mine.zkf";
  // Queued before the call, since the dialog takes its answer while it runs.
  answer("TXTWIN", IDOK);
  ASSERT_EQ(TextFontDialog(name), 1);
  EXPECT_STREQ(name, "mine.zkf") << "OK alone keeps the caller's font";
  answer("TXTWIN", IDOK, {select(1011, "DejaVu Sans")});
  ASSERT_EQ(TextFontDialog(name), 1);
  EXPECT_STREQ(name, "DejaVu Sans");
  // The selection made before Cancel must be dropped, so name stays at DejaVu Sans.
  answer("TXTWIN", IDCANCEL, {select(1011, "DejaVu Serif")});
  EXPECT_EQ(TextFontDialog(name), 0);
  EXPECT_STREQ(name, "DejaVu Sans");
  // With no font given, OK alone fills in standart.zkf.
  char empty[256] = "";
  answer("TXTWIN", IDOK);
  ASSERT_EQ(TextFontDialog(empty), 1);
  EXPECT_STREQ(empty, "standart.zkf");
}

}  // namespace
