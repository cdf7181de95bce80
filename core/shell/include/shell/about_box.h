#pragma once
// The about box (command 40305) and the print job of the drawing commands.
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

int AboutBox(int sub_code);
// A print job of one page: the printer dialog asks for the file the page
// goes to ("Print1: Printing" announced); the page is an A4 raster at 150
// dpi (1240 x 1754 pixels, white) written as PNG when the job ends. The
// context, or 0 when the dialog was cancelled; width and height of the page
// in pixels. A job still open is dropped first.
ZOR3D_API HDC ZorStartPrinter(int* width, int* height);
// Ends the job: 1 when the page was written, 0 for no job or a write that
// failed (the file as it was).
ZOR3D_API int ZorStopPrinter(HDC dc);
// Drops the job without writing anything.
ZOR3D_API void ZorAbortPrinter(HDC dc);

}  // extern "C"
