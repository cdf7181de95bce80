// Loading a text's font and the strokes of one character. Stroke fonts
// are decoded here straight from the file image kept in the entry; a
// TrueType entry goes to its twin.
#include "lib2d/text_fonts.h"

#include <cmath>

#include "font_data.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/geometry2d.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "lib2d/messages2d.h"

namespace {

// Sets stroke_data only after the image has parsed, so a failed load leaves the entry unloaded and
// the next ReadZkfFont tries again.
int load_stroke_font(FontEntry* font) {
  DisplayLock2D lock;
  // The entry keeps its own copy of the image: the mapping goes at once.
  const plat::MappedFile file(stroke_font_path(font->name));
  if (!file.is_open()) return 0;
  auto* data = new FontData2D;
  if (parse_zkf_font(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &data->zkf) != 0) {
    delete data;
    error_message2d(kZkfBadFont);
    return 0;
  }
  // The grid is the divisor that turns design units into fractions of the character's vectors.
  data->grid = data->zkf.grid_height;
  font->stroke_data = data;
  return 1;
}

// The font codes of a character and the one after it: OEM codes for fonts
// below version 5.
void font_codes(const FontData2D& d, const char* text, int* code, int* next) {
  // The second byte is read only when the first is not the terminator, so the last character of a
  // string pairs with 0 and nothing past the end is touched.
  char pair[2] = {text[0], text[0] ? text[1] : '\0'};
  if (d.zkf.version < 5) CharToOemBuffA(pair, pair, 2);
  *code = static_cast<unsigned char>(pair[0]);
  *next = static_cast<unsigned char>(pair[1]);
}

// The pen over the glyph: advance width plus kerning, in design units.
struct GlyphEnd {
  double w = 0;
  bool seen = false;
};

// Draws one character and moves the pen at c.x, c.y past it. While a measurement is open the same
// walk records only heights and the advance, because GlyphStrokes2D then gets the measure and
// sends out no strokes.
void stroke_render(FontEntry* font, FontData2D& d, const CharCall2D& c) {
  DisplayLock2D lock;
  int code, next;
  font_codes(d, c.text, &code, &next);
  // A zero grid takes the same way out as a missing glyph, since the grid is divided by below.
  if (!zkf_has_glyph(d.zkf, code) || d.grid == 0) return missing_glyph(c, 0, code, true);
  TextMeasure2D& m = text_measure(0);
  const int k = call_kerning(font, c, code, next);
  GlyphStrokes2D g(c, d.grid, m.on ? &m : nullptr, stroke_contour_height(0));
  ZkfGlyphWalk walk(d.zkf, code);
  ZkfCommand cmd;
  GlyphEnd end;
  while (walk.next(&cmd)) {
    // Operation 0 opens a glyph and carries its advance width in x[0]. Meeting it a second time
    // means the walk has reached the next glyph, so it ends there.
    if (cmd.op == 0) {
      if (end.seen) break;
      end = GlyphEnd{static_cast<double>(cmd.x[0]), true};
      g.move(0, 0);
      continue;
    }
    switch (cmd.op) {
      case 1:
      case 7:
      case 8:
        g.move(cmd.x[0], cmd.y[0]);
        break;
      case 3:
        g.arc(cmd.x[0], cmd.y[0], cmd.x[1], cmd.y[1]);
        break;
      case 4:
        g.bezier(cmd.x[0], cmd.y[0], cmd.x[1], cmd.y[1], cmd.x[2], cmd.y[2]);
        break;
      default:
        g.line(cmd.x[0], cmd.y[0]);
    }
  }
  // The pen moves only here, after the strokes, because they are all placed relative to the
  // glyph's origin.
  g.finish(end.w, k, c.x, c.y);
}

// The advance width of a glyph: its first command.
double stroke_advance_width(const FontData2D& d, int code) {
  // Yields 0 when the walk is empty or does not begin with operation 0.
  ZkfGlyphWalk walk(d.zkf, code);
  ZkfCommand cmd;
  return walk.next(&cmd) && cmd.op == 0 ? cmd.x[0] : 0;
}

CharCall2D call(int mode, const char* text, int colour, double ax, double ay, double ux, double uy, double* x,
                double* y, int kerning_mode, const signed char* spacing, const char* text_start) {
  return CharCall2D{mode, text, colour, ax, ay, ux, uy, x, y, kerning_mode, spacing, text_start};
}

}  // namespace

// Null stands for both no entry and an entry not loaded yet; the routines below use it as their
// test for a loaded font.
FontData2D* font_data(const FontEntry* font) { return font ? static_cast<FontData2D*>(font->stroke_data) : nullptr; }

// Loads on first use and returns 1 at once when the data is already there, so it may be called
// before every use of the font.
int ReadZkfFont(FontEntry* font) {
  if (!font) return 0;
  if (font->stroke_data) return 1;
  return font->truetype ? truetype_load(font) : load_stroke_font(font);
}

// Releasing keeps the decoded data in the entry; only unload_font drops it. Pairs of ReadZkfFont
// and release_font therefore load a font once.
void release_font(FontEntry*) {}
void close_font_file(FontEntry*) {}

// The TrueType part goes before the data block that holds it. Clearing the pointer lets a later
// ReadZkfFont load the font again.
void unload_font(FontEntry* font) {
  FontData2D* d = font_data(font);
  if (!d) return;
  if (d->kind == 1) truetype_unload(d);
  delete d;
  font->stroke_data = nullptr;
}

int font_has_glyph(FontEntry* font, const char* text) {
  FontData2D* d = font_data(font);
  if (!d || !text) return 0;
  if (d->kind == 1) return truetype_has_glyph(d, text);
  int code, next;
  font_codes(*d, text, &code, &next);
  return zkf_has_glyph(d->zkf, code) ? 1 : 0;
}

// The last character of a string gets no kerning, as nothing follows it. Spacing set by hand takes
// the place of the font's pair kerning; when kKernText comes without a spacing array, the pair
// kerning is used instead.
int call_kerning(FontEntry* font, const CharCall2D& c, int code, int next) {
  if (!c.text[0] || !c.text[1]) return 0;
  if (c.kerning_mode == kKernText && c.spacing && c.text_start)
    return text_spacing(font, c.text, c.spacing, c.text_start);
  if (c.kerning_mode == kKernFont || c.kerning_mode == kKernText) return font_kerning(font, code, next);
  return 0;
}

void render_text_strokes(FontEntry* font, int mode, const char* text, int colour, double ax, double ay, double ux,
                         double uy, double* x, double* y, int kerning_mode, const signed char* spacing,
                         const char* text_start) {
  FontData2D* d = font_data(font);
  if (!text || !d) return;
  const CharCall2D c = call(mode, text, colour, ax, ay, ux, uy, x, y, kerning_mode, spacing, text_start);
  if (d->kind == 1) return truetype_render(font, c);
  stroke_render(font, *d, c);
}

// Moves the pen as render_text_strokes would, but draws and measures nothing for a stroke font. A
// missing glyph moves it by the whole advance vector, the same step that missing_glyph takes.
void char_advance(FontEntry* font, const char* text, double ax, double ay, double ux, double uy, double* x,
                  double* y, int kerning_mode, const signed char* spacing, const char* text_start) {
  FontData2D* d = font_data(font);
  if (!text || !d) return;
  const CharCall2D c = call(kStrokeScreen, text, 0, ax, ay, ux, uy, x, y, kerning_mode, spacing, text_start);
  if (d->kind == 1) return truetype_advance(font, c);
  DisplayLock2D lock;
  int code, next;
  font_codes(*d, text, &code, &next);
  if (!zkf_has_glyph(d->zkf, code) || d->grid == 0) {
    *x += ax, *y += ay;
    return;
  }
  // The advance as a fraction of the full vector: width 14 plus kerning 2 on a grid of 20 gives
  // 0.8 of (ax, ay).
  const double s = (stroke_advance_width(*d, code) + call_kerning(font, c, code, next)) / d->grid;
  *x += s * ax;
  *y += s * ay;
}

// Stored kerning counts in steps of two design units, hence the doubling; char_spacing_units
// halves it again to get back to stored units.
int font_kerning(FontEntry* font, int code, int next_code) {
  const FontData2D* d = font_data(font);
  if (!d) return 0;
  if (d->kind == 1) return truetype_kerning(d, code, next_code);
  return 2 * zkf_kerning_units(d->zkf, code, next_code);
}

// The entry is found by the distance from text_start, so text and text_start must point into the
// same string. A stored value of 3 gives 6 design units.
int text_spacing(FontEntry*, const char* text, const signed char* spacing, const char* text_start) {
  if (!spacing || !text_start || !text || text < text_start) return 0;
  return 2 * spacing[text - text_start];
}

// Returns stored units, not design units. Under kKernText a missing spacing array gives 0 here,
// whereas call_kerning turns to the font's pairs.
int char_spacing_units(FontEntry* font, const char* text, int kerning_mode, const signed char* spacing,
                       const char* text_start) {
  if (!text || !text[0]) return 0;
  if (kerning_mode == kKernText) return spacing && text_start ? text_spacing(font, text, spacing, text_start) / 2 : 0;
  if (kerning_mode != kKernFont) return 0;
  const FontData2D* d = font_data(font);
  if (!d) return 0;
  int code = static_cast<unsigned char>(text[0]), next = static_cast<unsigned char>(text[1]);
  if (d->kind == 0) font_codes(*d, text, &code, &next);
  return font_kerning(font, code, next) / 2;
}

// The array must reach beyond index, as only negative indexes are refused.
void adjust_char_spacing(FontEntry* font, int index, double delta, signed char* spacing) {
  const FontData2D* d = font_data(font);
  if (!d || !spacing || index < 0) return;
  // Delta is a fraction of the full advance, and half a grid unit matches the doubling in
  // text_spacing. With grid 100, delta 0.25 and spacing 0 the value is 12.5, cut to 12. The limits
  // of 120 keep it inside a signed char.
  double v = spacing[index] + d->grid * delta * 0.5;
  v = std::trunc(v);
  if (v > 120) v = 120;
  if (v < -120) v = -120;
  spacing[index] = static_cast<signed char>(v);
}

// Stroke and TrueType fonts have separate accumulators, so begin, add and end must be called with
// a font of the same kind.
void begin_text_measure(FontEntry* font, int on) {
  TextMeasure2D& m = text_measure(font && font->truetype ? 1 : 0);
  m.on = on;
  if (on) {
    m.length = 0;
    // The range starts crossed, low above high, so that one which nothing has widened can be told
    // from a real one.
    m.low = 3.4028234663852886e38;
    m.high = -3.4028234663852886e38;
  }
}

// Does nothing outside a measurement, so the walks can report their gaps while picking too.
void add_text_measure(FontEntry* font, double length) {
  TextMeasure2D& m = text_measure(font && font->truetype ? 1 : 0);
  if (m.on) m.length += length;
}

// Without an open measurement the outputs stay as the caller set them; measure presets them to 0
// for this reason.
void end_text_measure(FontEntry* font, double* length, double* low, double* high) {
  TextMeasure2D& m = text_measure(font && font->truetype ? 1 : 0);
  if (!m.on) return;
  *length = m.length;
  *low = m.low;
  *high = m.high;
  m.on = 0;
}

void text_width_from_font(Text2D* t) {
  if (!t) return;
  // A TrueType entry is accepted without loading it, while a stroke font must load. Width 0 marks
  // a text whose font cannot be had.
  if (t->font && (t->font->truetype || ReadZkfFont(t->font))) {
    t->width = t->height;
    release_font(t->font);
  } else {
    t->width = 0;
  }
}
