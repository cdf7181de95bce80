#pragma once
// The layer's media: the screen (SDL2), the faces and glyphs of texts
// (fontconfig and FreeType) and PNG files (libpng). They live in a library
// of their own, libzormedia.so beside this library, loaded the first time
// a window is shown on a screen, a text is drawn or measured, or a picture
// is written or read: a program that does none of these (the script
// runner) starts without loading SDL2, its display and sound libraries,
// fontconfig, FreeType or libpng. The media library is loaded as every
// later-loaded library of the system is (plat::load_library): its
// registration function hands its entries to register_entries.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/gdi.h"

namespace plat::screen {
class Backend;
}

namespace plat::media {

// The library and its registration function.
inline constexpr const char* kLibrary = "libzormedia.so";
inline constexpr const char* kRegisterFunction = "ZorMediaRegisterEntries";

// An installed face at a pixel size, as texts are measured and drawn with
// it. A null face draws and measures nothing.
struct FaceSize {
  const void* face = nullptr;
  int pixels = 11;
  int ascent = 0, descent = 0;
  int max_advance = 0;
  bool bold = false;  // emboldened by the renderer when the face itself is not bold
};

// A rendered character: 8-bit coverage, rows from the top, placed from the
// pen position on the baseline.
struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<uint8_t> coverage;
};

struct Entries {
  // The face that draws a logical font: the family (DejaVu Sans when empty
  // or not installed) in the style; height as LOGFONT's lfHeight.
  FaceSize (*face_size)(const std::string& family, int height, bool bold, bool italic);
  // A character of a face, rendered once and kept until the faces are
  // released.
  const Glyph& (*glyph)(const FaceSize& face, uint32_t code);
  // Releases the faces, their glyphs and the font configuration (at exit);
  // after it no face is found.
  void (*release_text)();
  // The SDL2 display backend.
  std::unique_ptr<screen::Backend> (*make_screen_backend)();
  // A picture as PNG (8-bit RGB) to an open file, and one read from an open
  // file; false with the reason in error.
  bool (*write_png)(std::FILE* file, const gdi::Image& image, std::string& error);
  bool (*read_png)(std::FILE* file, gdi::Image& image, std::string& error);
};

// The media library's entries, the library loaded on the first call; null
// when it cannot be loaded (why, when given, says why). Thread-safe.
const Entries* entries(std::string* why = nullptr);

// Called by the media library's registration function.
ZORPLATFORM_API void register_entries(const Entries& entries);

// The media library's own functions, behind its entries (the layer calls
// them only through entries()).
FaceSize face_size(const std::string& family, int height, bool bold, bool italic);
const Glyph& glyph(const FaceSize& face, uint32_t code);
void release_text();
bool write_png(std::FILE* file, const gdi::Image& image, std::string& error);
bool read_png(std::FILE* file, gdi::Image& image, std::string& error);

}  // namespace plat::media
