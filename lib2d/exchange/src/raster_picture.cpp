/*
 * Converts the background picture between a device-independent bitmap in memory and a text block
 * with a placement line and hexadecimal pixels. Reading goes from the header line through its
 * checks to the bitmap, the pixels and the rectangle in millimetres, all in a local picture that
 * is handed over only when every step succeeded. Writing derives the placement back from the
 * rectangle and emits the rows from the top. The same pair serves the import from an EPS file and
 * the detail file hooks, which both work on the shared background picture.
 */
#include "lib2d/exchange/raster_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "base/messages.h"
#include "import_undo.h"
#include "lib2d/detail_file.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr double kPointMm = 0.352778;
// The reciprocal of kPointMm, so a position written in points reads back as the same millimetres,
// within the printed digits.
constexpr double kMmPoint = 2.8346439823726173;
constexpr int kPictureFailed = 776;
constexpr size_t kMaxEpsBytes = size_t{1} << 30;

struct RasterHeader {
  double scale_x = 1, scale_y = 1, skew_x = 0, skew_y = 0, tx = 0, ty = 0;
  long long width = 0, height = 0;
  int reserved = 0, bits = 8, channels = 1;
};

// The fourth line of the text before "XI".
bool header_line(std::string_view head, std::string* line) {
  // Three line ends must be passed. The fourth line itself may end with the text instead of a
  // newline.
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t end = head.find('\n', start);
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
  const size_t end = head.find('\n', start);
  *line = std::string(head.substr(start, end == std::string_view::npos ? head.size() - start : end - start));
  return true;
}

bool parse_header(const std::string& line, RasterHeader* h, std::string* why) {
  // Everything up to the first blank, normally the opening bracket, is skipped. From "[ 1 0 0 1 0
  // 100 ] 0 0 20 10 20 10 8 3 0" come scales 1 and 1, position 0 and 100, width 20, height 10, 8
  // bits and 3 channels; the second size pair is read and ignored.
  const size_t blank = line.find(' ');
  if (blank == std::string::npos) return *why = "нет строки заголовка", false;
  std::istringstream in(line.substr(blank + 1));
  std::string bracket;
  double skip = 0;
  in >> h->scale_x >> h->skew_x >> h->skew_y >> h->scale_y >> h->tx >> h->ty >> bracket >> skip >> skip >>
      h->width >> h->height >> skip >> skip >> h->bits >> h->channels >> h->reserved;
  if (in.fail() || bracket != "]") return *why = "неверная строка заголовка", false;
  for (double v : {h->scale_x, h->scale_y, h->tx, h->ty})
    if (!std::isfinite(v)) return *why = "неверная строка заголовка", false;
  // The sides are checked first, so the product is formed only from sides within the limit.
  if (h->width < 1 || h->height < 1 || h->width > kMaxRasterSide || h->height > kMaxRasterSide ||
      h->width * h->height > kMaxRasterPixels)
    return *why = "размер картинки вне допустимого", false;
  if (h->bits != 8 || (h->channels != 1 && h->channels != 3 && h->channels != 4))
    return *why = "пиксели не из 1, 3 или 4 байтов", false;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AllocatePictureDib(BackgroundPicture* p, const RasterHeader& h) {
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
  const int64_t stride = (h.width * 3 + 3) / 4 * 4;
  p->bits.assign(static_cast<size_t>(stride * h.height), 0);
  BITMAPINFOHEADER& b = p->info.bmiHeader;
  b = BITMAPINFOHEADER{};
  b.biSize = 40;
  b.biWidth = static_cast<LONG>(h.width);
  // A positive height means the rows are stored from the bottom up, which DecodeRasterData relies
  // on.
  b.biHeight = static_cast<LONG>(h.height);
  b.biPlanes = 1;
  b.biBitCount = 24;
  b.biCompression = BI_RGB;
  b.biSizeImage = static_cast<DWORD>(stride * h.height + 40);
  // The clamp keeps the value within the range of LONG, since converting a larger double would be
  // undefined.
  b.biXPelsPerMeter = static_cast<LONG>(std::clamp(h.width * h.scale_x * kPointMm * 1000, -2e9, 2e9));
  b.biYPelsPerMeter = static_cast<LONG>(std::clamp(h.height * h.scale_y * kPointMm * 1000, -2e9, 2e9));
  p->shown = 1;
  // WriteRasterBlock uses this flag to choose one channel or three.
  p->grey = h.channels == 1;
}

// The pixels after "XI": the text after each line's "%", pixel by pixel,
// rows from the top; fewer pixels leave the rest black.
bool DecodeRasterData(std::string_view data, const RasterHeader& h, BackgroundPicture* p, std::string* why) {
  const int bytes = h.channels;
  const int64_t stride = (h.width * 3 + 3) / 4 * 4, total = h.width * h.height;
  // Digits left over from a line wait here, so a pixel may be split between two data lines.
  std::string pending;
  int64_t i = 0;
  size_t start = 0;
  while (start < data.size() && i < total) {
    // Either character ends a line. A CR LF pair yields an extra empty line, which has no "%" and
    // is skipped.
    size_t end = data.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view line = data.substr(start, end - start);
    start = end + 1;
    const size_t percent = line.find('%');
    if (percent == std::string_view::npos) continue;
    pending.append(line.substr(percent + 1));
    size_t at = 0;
    // A pixel takes two digits per channel, six for three channels. Pixels beyond width times
    // height are ignored.
    for (; pending.size() - at >= static_cast<size_t>(2 * bytes) && i < total; at += 2 * bytes, ++i) {
      int v[4] = {0, 0, 0, 0};
      for (int k = 0; k < bytes; ++k) {
        const int hi = hex_digit(pending[at + 2 * k]), lo = hex_digit(pending[at + 2 * k + 1]);
        // One bad character, even a blank, rejects the whole picture.
        if (hi < 0 || lo < 0) return *why = "в данных не шестнадцатеричная цифра", false;
        v[k] = hi * 16 + lo;
      }
      int rgb[3] = {v[0], v[0], v[0]};
      if (bytes == 3) rgb[0] = v[0], rgb[1] = v[1], rgb[2] = v[2];
      if (bytes == 4) CmykToRgb(v[0], v[1], v[2], v[3], rgb);
      // Turns the text's top-down order into bottom-up rows. With width 20 and height 10, pixel 25
      // lands in row 8, column 5.
      const int64_t row = h.height - 1 - i / h.width, col = i % h.width;
      uint8_t* px = p->bits.data() + row * stride + col * 3;
      // The bitmap stores blue, green, red.
      px[0] = static_cast<uint8_t>(rgb[2]), px[1] = static_cast<uint8_t>(rgb[1]), px[2] = static_cast<uint8_t>(rgb[0]);
    }
    pending.erase(0, at);
  }
  return true;
}

// The picture's rectangle in millimetres from the header's placement in
// points.
void SetRectFromHeader(const RasterHeader& h, BackgroundPicture* p) {
  const double k = kPointMm;
  // The header places the top left corner, so the bottom is found by going down. With ty 100,
  // height 10 and scale 1, y1 is 35.2778 and y0 is 31.75002.
  p->x0 = h.tx * k;
  p->x1 = (h.tx + h.width * h.scale_x) * k;
  p->y1 = h.ty * k;
  p->y0 = p->y1 - h.height * h.scale_y * k;
}

// The pixels, rows from the top: "XI", then a data line of "%" every
// per_line pixels, "%02X" grey or "%02X%02X%02X" red, green, blue per
// pixel, and "%%EndData".
void WriteRasterData(const BackgroundPicture& p, int64_t width, int64_t height, int bpp, int64_t stride,
                     int channels, std::string* out) {
  const BITMAPINFOHEADER& b = p.info.bmiHeader;
  *out += "XI";
  // Either way a full line holds 60 digits.
  const int64_t per_line = channels == 1 ? 30 : 10;
  char hex[8];
  for (int64_t i = 0; i < width * height; ++i) {
    if (i % per_line == 0) *out += "\n%";
    // A negative biHeight marks rows stored from the top, which need no flip.
    const int64_t row = b.biHeight > 0 ? height - 1 - i / width : i / width;
    const uint8_t* px = p.bits.data() + row * stride + (i % width) * bpp;
    // Grey is taken from the green byte alone; DecodeRasterData gives all three the same value.
    if (channels == 1)
      std::snprintf(hex, sizeof hex, "%02X", px[1]);
    else
      std::snprintf(hex, sizeof hex, "%02X%02X%02X", px[2], px[1], px[0]);
    *out += hex;
  }
  *out += "\n%%EndData\n";
}

}  // namespace

void SetPictureRect(BackgroundPicture& p, double left, double right, double bottom, double top) {
  p.x0 = left, p.x1 = right, p.y0 = bottom, p.y1 = top;
}

// Puts the top left corner at the point and keeps the size. The far sides are computed first
// because they need the old corner: with x0 10 and x1 30, a move to 50 gives x1 70, then x0 50.
void MovePicture(BackgroundPicture& p, double x, double y) {
  p.x1 += x - p.x0;
  p.x0 = x;
  p.y0 = y - (p.y1 - p.y0);
  p.y1 = y;
}

void CmykToRgb(int c, int m, int y, int k, int rgb[3]) {
  // Ink and black together can exceed 255: c 200 and k 100 give -45, which becomes 0.
  rgb[0] = std::max(0, 255 - c - k);
  rgb[1] = std::max(0, 255 - m - k);
  rgb[2] = std::max(0, 255 - y - k);
}

bool ParseRasterBlock(std::string_view text, BackgroundPicture* out, std::string* why) {
  const size_t end = text.find("%%EndData");
  // "XI" is looked for only before the end mark, so a later one cannot match.
  const size_t xi = end == std::string_view::npos ? end : text.substr(0, end).find("XI");
  if (xi == std::string_view::npos) return *why = "нет XI перед %%EndData", false;
  std::string line;
  if (!header_line(text.substr(0, xi), &line)) return *why = "нет строки заголовка", false;
  RasterHeader h;
  if (!parse_header(line, &h, why)) return false;
  BackgroundPicture p;
  AllocatePictureDib(&p, h);
  if (!DecodeRasterData(text.substr(xi + 2, end - xi - 2), h, &p, why)) return false;
  SetRectFromHeader(h, &p);
  // Finite header values can still overflow when multiplied, so the results are checked as well.
  for (double v : {p.x0, p.x1, p.y0, p.y1})
    if (!std::isfinite(v)) return *why = "неверная строка заголовка", false;
  *out = std::move(p);
  return true;
}

std::string WriteRasterBlock(const BackgroundPicture& p) {
  const BITMAPINFOHEADER& b = p.info.bmiHeader;
  // An empty string tells the caller that the picture cannot be written.
  if (p.bits.empty() || b.biWidth < 1 || b.biHeight == 0 || (b.biBitCount != 24 && b.biBitCount != 32)) return {};
  // Widened first, because the lowest 32-bit height has no positive counterpart in 32 bits.
  const int64_t width = b.biWidth, height = std::llabs(static_cast<int64_t>(b.biHeight));
  const int bpp = b.biBitCount / 8;
  const int64_t stride = (width * bpp + 3) / 4 * 4;
  // Keeps WriteRasterData from reading past the end of the pixels.
  if (static_cast<int64_t>(p.bits.size()) < stride * height) return {};
  const int channels = p.grey ? 1 : 3;
  // Points per pixel: 100 pixels across 35.2778 mm give a scale of 1.
  const double scale_x = (p.x1 - p.x0) / (width * kPointMm), scale_y = (p.y1 - p.y0) / (height * kPointMm);
  char head[512];
  std::snprintf(head, sizeof head, "%%BeginRaster\nRasterFormat\n[ ScaleX SkewX SkewY ScaleY ]\n[ %g %g %g %g %g %g ] 0 0 %lld %lld %lld %lld %d %d %d \n",
                scale_x, 0.0, 0.0, scale_y, p.x0 * kMmPoint, p.y1 * kMmPoint, static_cast<long long>(width),
                static_cast<long long>(height), static_cast<long long>(width), static_cast<long long>(height), 8,
                channels, 0);
  std::string out = head;
  WriteRasterData(p, width, height, bpp, stride, channels, &out);
  return out;
}

int LoadPictureFromEps(const char* path) {
  std::string text;
  if (!read_import_file(path, kMaxEpsBytes, &text)) return 0;
  std::string why = "нет растрового блока";
  const size_t begin = text.find("%AI5_BeginRaster");
  // A missing mark carries npos through the following searches, so a single test of data covers
  // them all.
  const size_t end = begin == std::string::npos ? begin : text.find("%AI5_EndRaster", begin + 17);
  const size_t data = end == std::string::npos ? end : text.find("%%BeginData", begin);
  BackgroundPicture p;
  // The data mark must lie inside the block. Otherwise the parser is not called and the initial
  // reason is reported.
  if (data != std::string::npos && data < end &&
      ParseRasterBlock(std::string_view(text).substr(begin, end - begin), &p, &why)) {
    background_picture2d() = std::move(p);
    return 1;
  }
  error_message2d(kPictureFailed, path ? path : "", why.c_str());
  return 0;
}

void RegisterPictureRecordHooks() {
  DetailFileHooks& h = detail_file_hooks();
  h.picture_text = [](std::string* text) {
    *text = WriteRasterBlock(background_picture2d());
    return !text->empty();
  };
  h.set_picture_text = [](const char* text, size_t length) {
    // A null text means there is no picture, so the current one is reset.
    if (!text) {
      background_picture2d().ResetPicture();
      return;
    }
    // Parsed apart, so a faulty record leaves the current picture in place and only reports the
    // reason.
    BackgroundPicture p;
    std::string why;
    if (ParseRasterBlock(std::string_view(text, length), &p, &why))
      background_picture2d() = std::move(p);
    else
      error_message2d(kPictureFailed, "", why.c_str());
  };
}

}  // namespace zor2d
