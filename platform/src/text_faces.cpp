// The faces and glyphs of texts: logical fonts matched to installed
// TrueType faces through fontconfig, glyphs rendered by FreeType into 8-bit
// coverage. Part of the media library; the text functions of the device
// contexts measure and draw with them.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "media.h"

namespace plat::media {
namespace {

// The font configuration, faces and glyphs made so far, until released.
struct TextState {
  // Guards the FreeType faces as well as the maps, because setting a size or loading a glyph
  // changes the face itself.
  std::mutex mutex;
  FcConfig* config = nullptr;  // the configuration of its own the faces are matched in
  FT_Library library = nullptr;
  // A null entry marks a file that could not be opened, so it is not tried again.
  std::map<std::string, FT_Face> faces;  // by file
  std::map<std::tuple<std::string, bool, bool>, std::string> files;  // (family, bold, italic) -> file
  std::map<std::tuple<const void*, int, bool, uint32_t>, Glyph> glyphs;
  // Once set, neither the configuration nor FreeType is loaded again.
  bool released = false;
};

TextState& text_state() {
  static TextState* t = new TextState;
  return *t;
}

// The file fontconfig offers for a family in a style; the layer's own face
// when the family is not installed.
std::string font_file(TextState& t, const std::string& family, bool bold, bool italic) {
  const auto key = std::make_tuple(family, bold, italic);
  if (auto it = t.files.find(key); it != t.files.end()) return it->second;
  std::string file;
  if (!t.config && !t.released) t.config = FcInitLoadConfigAndFonts();
  if (!t.config) return file;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.empty() ? "DejaVu Sans" : family.c_str()));
  // A second family name gives fontconfig a fallback to match when the first is not installed.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(t.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(t.config, pattern, &result)) {
    FcChar8* path = nullptr;
    // The path belongs to match, so it is copied before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  // An empty result is remembered too, so a failed match is not repeated.
  t.files[key] = file;
  return file;
}

FT_Face face_of(TextState& t, const std::string& file) {
  if (file.empty()) return nullptr;
  if (auto it = t.faces.find(file); it != t.faces.end()) return it->second;
  if (t.released || (!t.library && FT_Init_FreeType(&t.library) != 0)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(t.library, file.c_str(), 0, &face) != 0) face = nullptr;
  t.faces[file] = face;
  return face;
}

FT_Face ft(const FaceSize& fs) { return static_cast<FT_Face>(const_cast<void*>(fs.face)); }

}  // namespace

// If no face can be opened, the result has a null face and no metrics are set.
FaceSize face_size(const std::string& family, int height, bool bold, bool italic) {
  TextState& t = text_state();
  std::lock_guard lk(t.mutex);
  FaceSize fs;
  FT_Face face = face_of(t, font_file(t, family, bold, italic));
  if (!face) face = face_of(t, font_file(t, "DejaVu Sans", bold, false));
  fs.face = face;
  if (!face) return fs;
  // Bold is imitated in glyph() when the matched face is not bold itself.
  fs.bold = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  // A negative height is the character size in pixels. A positive one is the whole cell and is
  // divided by the cell's share of the em: with ascender 1900, descender -500 and 2000 units per
  // em the cell is 1.2, so height 18 gives 15 pixels.
  if (height < 0) {
    fs.pixels = -height;
  } else if (height > 0) {
    const double cell = double(face->ascender - face->descender) / face->units_per_EM;
    fs.pixels = std::max(1, static_cast<int>(std::lround(height / cell)));
  } else {
    fs.pixels = 11;
  }
  fs.pixels = std::clamp(fs.pixels, 1, 1000);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(fs.pixels));
  // FreeType's metrics are in 64ths of a pixel and are rounded up: 833 becomes 896 / 64 = 14. The
  // descender is negative below the baseline, hence the sign change.
  fs.ascent = static_cast<int>((face->size->metrics.ascender + 63) / 64);
  fs.descent = static_cast<int>((-face->size->metrics.descender + 63) / 64);
  fs.max_advance = static_cast<int>((face->size->metrics.max_advance + 63) / 64);
  return fs;
}

// Ends the use of all faces and glyphs: FaceSize values and Glyph references handed out earlier
// must not be used afterwards.
void release_text() {
  TextState& t = text_state();
  std::lock_guard lk(t.mutex);
  t.released = true;
  t.glyphs.clear();
  t.faces.clear();
  if (t.library) FT_Done_FreeType(t.library);  // and every face made with it
  t.library = nullptr;
  if (t.config) FcConfigDestroy(t.config);
  t.config = nullptr;
}

// The returned reference stays valid until release_text(), since adding to a std::map does not
// move its entries. fs must hold a face that is not null.
const Glyph& glyph(const FaceSize& fs, uint32_t code) {
  TextState& t = text_state();
  std::lock_guard lk(t.mutex);
  const auto key = std::make_tuple(fs.face, fs.pixels, fs.bold, code);
  if (auto it = t.glyphs.find(key); it != t.glyphs.end()) return it->second;
  Glyph g;
  FT_Face face = ft(fs);
  // One face serves all sizes, so another text may have left it at a different one.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(fs.pixels));
  // A character the face lacks gives index 0, the face's missing-character glyph.
  FT_UInt index = FT_Get_Char_Index(face, code);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
    FT_GlyphSlot slot = face->glyph;
    // The strength is in 64ths of a pixel: at 20 pixels it is 60, just under one pixel.
    if (fs.bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, fs.pixels * 3);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& b = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(b.width);
      g.rows = static_cast<int>(b.rows);
      // Coverage rows are packed to the width, while FreeType's rows lie pitch bytes apart, so
      // they are copied one by one.
      g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
      for (int y = 0; y < g.rows; ++y)
        std::memcpy(&g.coverage[static_cast<size_t>(y) * g.width], b.buffer + static_cast<ptrdiff_t>(y) * b.pitch,
                    static_cast<size_t>(g.width));
    }
    // Rounds to the nearest pixel: 480 (7.5 pixels) gives 512 / 64 = 8. Imitated bold adds one
    // pixel for the thicker strokes. This is set even if rendering failed, so the text keeps its
    // spacing.
    g.advance = static_cast<int>((slot->advance.x + 32) / 64) + (fs.bold ? 1 : 0);
  }
  return t.glyphs.emplace(key, std::move(g)).first->second;
}

}  // namespace plat::media
