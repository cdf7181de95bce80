// A stroke font file (.zkf) in the fonts folder, loaded as a text's font is
// and every character of it drawn, measured and made into contours, the
// way texts are shown, sized and exploded. A file loads exactly when the
// reader's own check of its glyph records and kerning lists passes.
#include "fuzz_support.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib2d/alloc2d.h"
#include "lib2d/core_entries2d.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/zkf_font.h"
#include "base/shell_state.h"

namespace {

FontEntry* g_font = nullptr;
long g_strokes = 0;

void finite(double x, double y) {
  zor::fuzz::expect(std::isfinite(x) && std::isfinite(y), "a font stroke is not finite");
  ++g_strokes;
}

TextStrokeOutput counting_output() {
  TextStrokeOutput o;
  o.start = [](double x, double y) { finite(x, y); };
  o.line = [](int, double x1, double y1, double x2, double y2) { finite(x1, y1), finite(x2, y2); };
  o.arc = [](int, double sx, double sy, double mx, double my, double ex, double ey, double, double, double) {
    finite(sx, sy), finite(mx, my), finite(ex, ey);
  };
  o.curve = [](int, const SplineData2D*) { ++g_strokes; };
  o.bezier = [](int, const double xs[4], const double ys[4]) {
    for (int i = 0; i < 4; ++i) finite(xs[i], ys[i]);
  };
  return o;
}

// Every character followed by the next, so that kerning pairs are looked
// up too; conformal and stretched placements (arcs become Bezier chains).
void draw_every_character(int mode) {
  const signed char spacing[3] = {5, -7, 0};
  for (int code = 1; code < 256; ++code) {
    const char text[3] = {static_cast<char>(code), static_cast<char>(code == 255 ? 1 : code + 1), '\0'};
    for (const double ax : {10.0, 15.0}) {
      double x = 5, y = 5;
      render_text_strokes(g_font, mode, text, 3, ax, 0, 0, 10, &x, &y, code % 3, spacing, text);
      zor::fuzz::expect(std::isfinite(x) && std::isfinite(y), "the pen after a character is not finite");
      double px = 5, py = 5;
      char_advance(g_font, text, ax, 0, 0, 10, &px, &py, code % 3, spacing, text);
    }
    (void)font_has_glyph(g_font, text);
  }
}

void measure_a_text() {
  begin_text_measure(g_font, 1);
  double x = 0, y = 0;
  const char* text = "Text 0123 \xC0\xE1\xE2";
  for (const char* c = text; *c; ++c)
    render_text_strokes(g_font, kStrokeScreen, c, 3, 10, 0, 0, 10, &x, &y, kKernFont, nullptr, text);
  double length = 0, low = 0, high = 0;
  end_text_measure(g_font, &length, &low, &high);
  zor::fuzz::expect(std::isfinite(length) && std::isfinite(low) && std::isfinite(high),
                    "a measured text is not finite");
}

// Texts exploded into contours of the current detail.
void explode_every_character() {
  Detail* d = create_detail("part");
  new_detail(d);
  draw_every_character(kStrokeGeometry);
  while (last_chain_detail()) free_block(last_chain_detail());
  set_current_detail(d);
  delete_detail(d);
  free2d(d);
  set_current_detail(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  Zor2DRegisterEntries();  // what the host does after loading the library
  zor::shell::set_mode(2);
  const std::filesystem::path fonts = zor::fuzz::scratch() / "FONTS";
  std::filesystem::create_directories(fonts);
  set_fonts_folder(fonts.string());
  for (int mode : {kStrokeScreen, kStrokeToolpath, kStrokeDevice}) set_text_stroke_output(mode, counting_output());
  char path[260] = "fuzz";
  // A file of a known version, so that the name resolves to it; each input
  // is written over it.
  zor::fuzz::put("FONTS/FUZZ.zkf", std::string_view("\x05\0", 2));
  resolve_font_path(path);
  zor::fuzz::expect(std::filesystem::path(path).filename() == "FUZZ.zkf", "the fuzzed font's name does not resolve");
  g_font = get_font(path, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("FONTS/FUZZ.zkf", data, size);
  settings2d() = Settings2D{};
  unload_font(g_font);
  const bool valid = zkf_check_image(data, size) == 0;
  const int loaded = ReadZkfFont(g_font);
  zor::fuzz::expect(loaded == (valid ? 1 : 0), "a font loads other than its check says");
  if (loaded) {
    draw_every_character(kStrokeScreen);
    draw_every_character(kStrokeToolpath);
    measure_a_text();
    explode_every_character();
  }
  unload_font(g_font);
  zor::fuzz::forget_shown();
  return 0;
}
