// What the shell draws for a person on the screen: dialog pictures scaled
// to the font, button faces, the status bar's prompt and the colour lists.
#include <gtest/gtest.h>

#include <vector>

#include "base/shell_state.h"
#include "gdi_canvas.h"
#include "model/gdi_layer.h"
#include "platform/controls.h"
#include "platform/owner_draw.h"
#include "shell/colour_lists.h"
#include "shell/dialog_bitmaps.h"
#include "shell/status_bar.h"

namespace {

using gditest::Canvas;

BITMAP size_of(HBITMAP b) {
  BITMAP info{};
  GetObjectA(b, sizeof info, &info);
  return info;
}

TEST(DialogBitmaps, APictureTakesTheSizeOfTheFontsCharacterCell) {
  struct Case {
    int cw, ch, w, h, want_w, want_h;
  };
  // The pictures are drawn for a 7 by 16 cell and scaled by cell over that: 14 * 8 / 7 = 16 wide
  // in the first row, 21 * 6 / 7 = 18 by 16 * 13 / 16 = 13 in the last.
  const Case cases[] = {{8, 16, 14, 32, 16, 32}, {7, 16, 14, 32, 14, 32}, {6, 13, 21, 16, 18, 13}};
  for (const Case& c : cases) {
    // The metrics are shared by the whole shell and stay set, so each scaling test sets its own
    // first.
    zor::shell::set_char_metrics(c.cw, c.ch);
    Canvas src(c.w, c.h);
    const BITMAP scaled = size_of(BitMapToCharSize(src.bm));
    EXPECT_EQ(scaled.bmWidth, c.want_w) << c.cw << "x" << c.ch;
    EXPECT_EQ(scaled.bmHeight, c.want_h) << c.cw << "x" << c.ch;
  }
  EXPECT_EQ(BitMapToCharSize(nullptr), nullptr);
}

TEST(DialogBitmaps, ShrinkingAveragesThePixels) {
  zor::shell::set_char_metrics(7, 8);  // half the height
  Canvas src(2, 2);
  // The left column holds one red and one blue pixel. Halving the height merges them into their
  // mean: 200 / 2 red and 100 / 2 blue.
  SetPixel(src.dc, 0, 0, RGB(200, 0, 0));
  SetPixel(src.dc, 0, 1, RGB(0, 0, 100));
  HBITMAP scaled = BitMapToCharSize(src.bm);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, scaled);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(100, 0, 50));
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(scaled);
}

TEST(DialogBitmaps, StaticPicturesOfADialogAreScaledAndFreed) {
  zor::shell::set_char_metrics(14, 16);  // twice the width
  HWND dlg = CreateWindowExA(0, WC_STATIC, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND pic = CreateWindowExA(0, WC_STATIC, "", WS_CHILD | SS_BITMAP, 0, 0, 10, 10, dlg, reinterpret_cast<HMENU>(5), nullptr, nullptr);
  // A static without SS_BITMAP, which scaling has to leave alone.
  HWND text = CreateWindowExA(0, WC_STATIC, "x", WS_CHILD, 0, 0, 10, 10, dlg, reinterpret_cast<HMENU>(6), nullptr, nullptr);
  HBITMAP original = CreateCompatibleBitmap(nullptr, 10, 4);
  SendMessageA(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(original));
  // The dialog's picture is replaced by a scaled copy, 10 * 14 / 7 = 20 wide, and the original
  // handle dies with it, so a caller must not use that handle again.
  DlgScaleBitmaps(dlg);
  auto now = reinterpret_cast<HBITMAP>(SendMessageA(pic, STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(now, original);
  EXPECT_EQ(size_of(now).bmWidth, 20);
  EXPECT_EQ(GetObjectA(original, 0, nullptr), 0);  // the old one deleted
  EXPECT_EQ(SendMessageA(text, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  DlgFreeBitmaps(dlg);
  EXPECT_EQ(SendMessageA(pic, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  // GetObject returns 0 for a handle that no longer exists, which proves the scaled copy was freed
  // and not just detached.
  EXPECT_EQ(GetObjectA(now, 0, nullptr), 0);
  DestroyWindow(dlg);
}

// A 4-bit bitmap: 40-byte header, 16 palette entries, rows from the bottom.
std::vector<uint8_t> four_bit(int w, int h, int bits, uint8_t first_pair) {
  // Rows are padded to four bytes: 3 pixels take 12 bits, and (12 + 31) / 32 * 4 gives 4 bytes.
  const size_t stride = ((static_cast<size_t>(w) * 4 + 31) / 32) * 4;
  std::vector<uint8_t> b(40 + 64 + stride * static_cast<size_t>(h), 0);
  // The header's numbers are little-endian, written byte by byte so the host's order does not
  // matter.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(w));
  put32(8, static_cast<uint32_t>(h));
  // Offset 12 holds the plane count, which must be 1, and offset 14 the bits per pixel.
  b[12] = 1;
  b[14] = static_cast<uint8_t>(bits);
  for (int i = 0; i < 16; ++i) {
    b[40 + 4 * i] = static_cast<uint8_t>(i * 16);       // blue
    b[40 + 4 * i + 2] = static_cast<uint8_t>(255 - i);  // red
  }
  // The high half of the byte is the left pixel, so 0x81 puts entry 8 at x = 0 and entry 1 at x =
  // 1.
  b[40 + 64] = first_pair;  // the bottom row's first two pixels
  return b;
}

TEST(ButtonFaces, PaletteEntryEightBecomesTheButtonFace) {
  // By its palette entry 8 would be RGB(247, 0, 128), so finding the button face colour there
  // proves the replacement. The rows are stored from the bottom, so the first pair lands at y = 1
  // of 2.
  const auto bytes = four_bit(3, 2, 4, 0x81);
  HBITMAP face = zor::shell::button_face_from_dib(bytes.data(), bytes.size());
  ASSERT_TRUE(face);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, face);
  EXPECT_EQ(GetPixel(dc, 0, 1), GetSysColor(COLOR_BTNFACE));  // entry 8, bottom row
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(254, 0, 16));             // entry 1
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(face);
  // Only 4-bit pictures with the 40-byte header, whole.
  const auto eight = four_bit(3, 2, 8, 0);
  EXPECT_EQ(zor::shell::button_face_from_dib(eight.data(), eight.size()), nullptr);
  // One byte short of the full rows is already refused.
  EXPECT_EQ(zor::shell::button_face_from_dib(bytes.data(), bytes.size() - 1), nullptr);
  // The side panels' strips are pictures of the resource library.
  HBITMAP strip = zor::shell::LoadButtonFaceBitmap("BM_MAIN3D");
  ASSERT_TRUE(strip);
  EXPECT_EQ(plat::gdi::bitmap_image(strip).width, 9 * 16);
  DeleteObject(strip);
  EXPECT_EQ(zor::shell::LoadButtonFaceBitmap("NO_SUCH_STRIP"), nullptr);
}

TEST(StatusBarDrawing, ThePromptIsWhiteOnTheHighlightAnEmptyPaneInTheMenuColour) {
  Canvas c(120, 20);
  const char* prompt = "Укажите точку";
  // Control 2, pane 8; itemData carries the prompt as a pointer, so the text must outlive the draw
  // call.
  DRAWITEMSTRUCT d{0, 2, 8, ODA_DRAWENTIRE, 0, nullptr, c.dc, RECT{0, 0, 120, 20}, reinterpret_cast<ULONG_PTR>(prompt)};
  EXPECT_EQ(StatusBarDrawItem(&d), 1);
  EXPECT_EQ(GetPixel(c.dc, 118, 1), GetSysColor(COLOR_HIGHLIGHT));
  bool white = false;
  // Where the letters fall depends on the font, so the whole pane is searched for one white pixel.
  for (int x = 0; x < 120 && !white; ++x)
    for (int y = 0; y < 20 && !white; ++y) white = GetPixel(c.dc, x, y) == RGB(255, 255, 255);
  EXPECT_TRUE(white);
  d.itemData = reinterpret_cast<ULONG_PTR>("");
  EXPECT_EQ(StatusBarDrawItem(&d), 1);
  EXPECT_EQ(GetPixel(c.dc, 60, 10), GetSysColor(COLOR_MENU));
  d.CtlID = 3;  // another control's
  EXPECT_EQ(StatusBarDrawItem(&d), 0);
}

TEST(ColourLists, AnItemIsItsSwatchFramedInBlackAndItsName) {
  gks_init_pens();
  HWND combo = CreateWindowExA(0, WC_COMBOBOX, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Красный"));
  Canvas c(80, 16);
  // itemData 4 is the colour number for the swatch, while the name is the combo box's item 0.
  DRAWITEMSTRUCT d{ODT_COMBOBOX, 7, 0, ODA_DRAWENTIRE, 0, combo, c.dc, RECT{0, 0, 80, 16}, 4};
  EXPECT_EQ(DrawColorItem(7, 7, &d), 1);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 0));        // the frame
  EXPECT_EQ(GetPixel(c.dc, 8, 8), gs_get_RGB(4));        // the swatch
  // The corner lies outside the frame, which starts one pixel in, and keeps the window colour.
  EXPECT_EQ(GetPixel(c.dc, 0, 0), GetSysColor(COLOR_WINDOW));
  // The struct's control id is 7, so a call for list 8 declines the item with 0.
  EXPECT_EQ(DrawColorItem(7, 8, &d), 0);
  DestroyWindow(combo);
  gks_free_pens();
}

}  // namespace
