// PNG pictures through libpng, written to and read from open files. Part
// of the media library; the layer's PNG files are opened and replaced by
// the layer. libpng reports errors by longjmp; nothing with a destructor
// lives across the setjmp in these functions.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "media.h"

namespace plat::media {
namespace {

// A plain array, so the message survives the jump without needing a destructor.
struct PngError {
  char text[256] = "";
};

// libpng requires that an error handler does not return. The text is copied first, as the message
// may not outlast the jump.
void on_error(png_structp png, png_const_charp message) {
  auto* e = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(e->text, sizeof e->text, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped and do not make a read or write fail.
void on_warning(png_structp, png_const_charp) {}

// Writes rows (RGB, 3 bytes a pixel) to an open file; false on any error.
bool write_rows(FILE* f, int width, int height, png_bytep* rows, PngError& err) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // An error in any libpng call below comes back here with a nonzero setjmp result, so this branch
  // is the cleanup for them all.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool read_rows(FILE* f, gdi::Image& image, PngError& err) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Set after the setjmp below, so volatile.
  png_bytep* volatile rows = nullptr;
  png_bytep volatile data = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    // Either pointer may still be null here if the error came before its allocation; png_free
    // accepts that.
    png_free(png, rows);
    png_free(png, data);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // These four bring the PNG colour types to 8-bit RGB: palettes and low-bit grays are expanded,
  // 16-bit samples cut to 8, alpha dropped and gray tripled.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Makes the row size below reflect those conversions; without it the check would see the file's
  // own layout.
  png_read_update_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Rows must be exactly 3 bytes a pixel, 300 for a width of 100, because the buffer and the row
  // pointers are laid out that way.
  if (w == 0 || h == 0 || w > 65535 || h > 65535 || png_get_rowbytes(png, info) != w * 3) {
    std::snprintf(err.text, sizeof err.text, "unsupported PNG layout");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // When memory runs out, png_malloc goes through on_error and does not return null.
  data = static_cast<png_bytep>(png_malloc(png, static_cast<size_t>(w) * h * 3));
  rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * h));
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = data + static_cast<size_t>(y) * w * 3;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  // The image is touched only after the whole file has been decoded, so a PNG error leaves the
  // caller's image as it was.
  image.width = static_cast<int>(w);
  image.height = static_cast<int>(h);
  image.pixels.assign(static_cast<size_t>(w) * h, 0);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = RGB(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
  png_free(png, rows);
  png_free(png, data);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

// Expects width times height pixels, top row first. The vectors are held here, outside write_rows,
// so the jump does not pass over them.
bool write_png(std::FILE* f, const gdi::Image& image, std::string& error) {
  std::vector<png_byte> data(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    data[3 * i] = GetRValue(image.pixels[i]);
    data[3 * i + 1] = GetGValue(image.pixels[i]);
    data[3 * i + 2] = GetBValue(image.pixels[i]);
  }
  std::vector<png_bytep> rows(image.height);
  for (int y = 0; y < image.height; ++y) rows[y] = data.data() + static_cast<size_t>(y) * image.width * 3;
  PngError err;
  if (write_rows(f, image.width, image.height, rows.data(), err)) return true;
  error = err.text;
  return false;
}

bool read_png(std::FILE* f, gdi::Image& image, std::string& error) {
  png_byte sig[8];
  bool ok = std::fread(sig, 1, 8, f) == 8 && png_sig_cmp(sig, 0, 8) == 0;
  PngError err;
  if (ok) {
    // libpng checks the signature itself, so reading starts over; the picture must therefore begin
    // at the start of the file.
    std::rewind(f);
    ok = read_rows(f, image, err);
  } else {
    std::snprintf(err.text, sizeof err.text, "not a PNG file");
  }
  // The caller's error text is left alone on success.
  if (!ok) error = err.text;
  return ok;
}

}  // namespace plat::media
