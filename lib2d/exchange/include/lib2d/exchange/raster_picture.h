#pragma once
// The detail's background picture as the raster block of illustration
// programs' PostScript: a header line of numbers, the operator "XI", the
// pixels as hexadecimal comment lines, "%%EndData". The block is read from
// EPS files and from the detail file's picture record, and written back
// into that record.
#include <string>
#include <string_view>

#include "lib2d/view2d.h"

namespace zor2d {

// The largest picture read: pixels in all and along a side.
inline constexpr long long kMaxRasterPixels = 1LL << 26;
inline constexpr int kMaxRasterSide = 32768;

// Decodes the block into out (replaced only on success): true, or false
// with the reason in *why.
bool ParseRasterBlock(std::string_view text, BackgroundPicture* out, std::string* why);
// The block text of the picture; empty when there is none.
std::string WriteRasterBlock(const BackgroundPicture& picture);
// The raster block of an EPS file ("%AI5_BeginRaster" .. "%AI5_EndRaster")
// into the detail's picture: 1 loaded, 0 not (the error shown, the picture
// unchanged).
int LoadPictureFromEps(const char* path);
// The picture's rectangle in millimetres.
void SetPictureRect(BackgroundPicture& picture, double left, double right, double bottom, double top);
// The picture moved so that its top left corner lies at (x, y), its size
// kept.
void MovePicture(BackgroundPicture& picture, double x, double y);
// CMYK (0 .. 255 each) to red, green, blue.
void CmykToRgb(int c, int m, int y, int k, int rgb[3]);

// The detail file's picture record goes through these.
void RegisterPictureRecordHooks();

}  // namespace zor2d
