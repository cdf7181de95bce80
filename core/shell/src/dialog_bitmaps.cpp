/*
 * Scales the pictures in a dialog's static controls to the current character size and frees them
 * later, and builds a bitmap from 16-colour DIB data. DlgScaleBitmaps walks the direct children of
 * the dialog, gives each picture control the copy made by BitMapToCharSize and deletes the bitmap
 * it replaced. DlgFreeBitmaps reads the bitmaps back from the controls, so it must run while the
 * child windows still exist.
 */
#include "shell/dialog_bitmaps.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/shell_state.h"
#include "base/resources.h"
#include "platform/controls.h"
#include "platform/resources.h"

namespace zor::shell {
// A static child of a dialog that shows a picture.
bool is_static_picture(HWND c) {
  char cls[16] = {};
  GetClassNameA(c, cls, sizeof cls);
  // The system may report the class as "Static", so the name is compared in capitals.
  for (char& ch : cls) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The type is a number in the low style bits, not a flag of its own, so it is masked out and
  // compared whole.
  return std::strcmp(cls, "STATIC") == 0 && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP &&
         SendMessageA(c, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
}

static uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
static uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Takes a 40-byte header, a full palette of 16 entries and uncompressed 4-bit pixels, and returns
// null for other data. The caller owns the bitmap returned.
HBITMAP button_face_from_dib(const uint8_t* b, size_t size) {
  constexpr size_t kHeader = 40, kPalette = 16 * 4;
  if (!b || size < kHeader + kPalette || le32(b) != kHeader || le16(b + 14) != 4 || le32(b + 16) != 0) return nullptr;
  const auto width = static_cast<int32_t>(le32(b + 4)), height = static_cast<int32_t>(le32(b + 8));
  if (width <= 0 || height == 0 || width > 4096 || height > 4096 || height < -4096) return nullptr;
  const int rows = height < 0 ? -height : height;
  // Rows are padded to 4 bytes: 10 pixels take 40 bits, rounded up to 64, so the stride is 8.
  const size_t stride = ((static_cast<size_t>(width) * 4 + 31) / 32) * 4;
  // The loops below read every row in full, so the data must reach to the end of the last one.
  if (size < kHeader + kPalette + stride * static_cast<size_t>(rows)) return nullptr;
  COLORREF palette[16];
  for (int i = 0; i < 16; ++i) {
    const uint8_t* q = b + kHeader + 4 * i;
    // The palette bytes are stored as blue, green, red.
    palette[i] = RGB(q[2], q[1], q[0]);
  }
  palette[8] = GetSysColor(COLOR_BTNFACE);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, width, rows);
  if (!bm) {
    DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, bm);
  const uint8_t* bits = b + kHeader + kPalette;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* row = bits + stride * static_cast<size_t>(r);
    // A positive height means rows stored bottom up: of 5 rows, the first stored one goes to y 4.
    const int y = height > 0 ? rows - 1 - r : r;
    for (int x = 0; x < width; ++x) {
      const uint8_t pair = row[x / 2];
      // The high half of a byte is the left pixel of the pair.
      SetPixel(dc, x, y, palette[(x % 2 == 0) ? (pair >> 4) : (pair & 0xF)]);
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bm;
}

HBITMAP LoadButtonFaceBitmap(const char* name) { return LoadBitmapA(GetResInstance(), name); }

}  // namespace zor::shell

using zor::shell::is_static_picture;

extern "C" {

HBITMAP BitMapToCharSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return nullptr;
  int cw = 0, ch = 0;
  zor_get_char_met(&cw, &ch);
  // The pictures count as drawn for characters of 7 by 16 pixels: with characters of 14 by 32, a
  // 20 by 10 picture becomes 40 by 20.
  const int w = info.bmWidth * cw / 7, h = info.bmHeight * ch / 16;
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  HBITMAP scaled = CreateCompatibleBitmap(dst, w, h);
  if (scaled) {
    HGDIOBJ os = SelectObject(src, bitmap), od = SelectObject(dst, scaled);
    SetStretchBltMode(dst, HALFTONE);
    StretchBlt(dst, 0, 0, w, h, src, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(src, os);
    SelectObject(dst, od);
  }
  DeleteDC(src);
  DeleteDC(dst);
  return scaled;
}

void DlgScaleBitmaps(HWND dialog) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!is_static_picture(c)) continue;
    auto old = reinterpret_cast<HBITMAP>(SendMessageA(c, STM_GETIMAGE, IMAGE_BITMAP, 0));
    // When scaling fails the control keeps its old bitmap, which is therefore deleted only after a
    // successful replacement.
    if (HBITMAP scaled = BitMapToCharSize(old)) {
      SendMessageA(c, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled));
      DeleteObject(old);
    }
  }
}

void DlgFreeBitmaps(HWND dialog) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!is_static_picture(c)) continue;
    // Setting a null image returns the bitmap the control held, so it is detached before it is
    // deleted; a second call finds no image and skips the control.
    DeleteObject(reinterpret_cast<HBITMAP>(SendMessageA(c, STM_SETIMAGE, IMAGE_BITMAP, 0)));
  }
}

}  // extern "C"
