#pragma once
// Pictures of dialogs: bitmaps scaled to the dialog font, the static
// pictures of a dialog scaled and freed, and button faces from 4-bit
// bitmaps with the button-face colour in place of palette entry 8.
#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"

extern "C" {
// A new bitmap: the given one stretched (halftone) to width × character
// width / 7 and height × line height / 16 of the main window's font; null
// on failure.
HBITMAP BitMapToCharSize(HBITMAP bitmap);
// Every direct static child with a picture gets it scaled (the old one
// deleted); DlgFreeBitmaps takes the pictures away and deletes them.
void DlgScaleBitmaps(HWND dialog);
void DlgFreeBitmaps(HWND dialog);
}

namespace zor::shell {

// A button face from a bitmap resource of the resource library by name,
// its transparent pixels in the button face; null when it holds none.
HBITMAP LoadButtonFaceBitmap(const char* name);
// The same from the bytes of a bitmap (a BITMAPINFOHEADER of 40 bytes, 4
// bits a pixel, 16 palette entries, rows from the bottom): null for any
// other picture or one that runs past its bytes.
HBITMAP button_face_from_dib(const uint8_t* bytes, size_t size);

}  // namespace zor::shell
