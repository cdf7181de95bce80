// Characters stroked through the TrueType path of the text fonts (load,
// outline walk, placement, the device output) beside FreeType's bare
// FT_Load_Glyph and FT_Outline_Decompose of the same characters.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>

#include "lib2d/detail.h"
#include "lib2d/text_fonts.h"
#include "platform/font_families.h"

namespace {

// Sends the same generated string through two glyph walks whose callbacks only count, so neither
// side pays for real drawing. TrueTypePath registers its callbacks for kStrokeDevice and then
// renders character by character from the loaded font, while FreeTypeBare opens the face itself
// and decomposes unscaled outlines. Both report characters as items, which makes their rates
// comparable.
const char* const kFace = "DejaVu Sans";

// Cycles through the 94 printable ASCII characters from '!' to '~', leaving out the space. For n =
// 1000 that is ten full rounds and the first 60 characters again.
std::string characters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('!' + i % 94);
  return s;
}

int g_strokes = 0;
void Count(double, double) { ++g_strokes; }
void CountLine(int, double, double, double, double) { ++g_strokes; }
void CountBezier(int, const double*, const double*) { ++g_strokes; }

void TrueTypePath(benchmark::State& state) {
  TextStrokeOutput out;
  out.start = Count;
  out.line = CountLine;
  out.bezier = CountBezier;
  set_text_stroke_output(kStrokeDevice, out);
  FontEntry* font = get_font(kFace, 1);
  if (!ReadZkfFont(font)) {
    state.SkipWithError("no DejaVu Sans");
    return;
  }
  const std::string text = characters(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double x = 0, y = 0;
    for (size_t i = 0; i < text.size(); ++i)
      render_text_strokes(font, kStrokeDevice, &text[i], 0, 2, 0, 0, 2, &x, &y, 0, nullptr, nullptr);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The comma operator counts first and then yields 0, since FT_Outline_Decompose stops at the first
// callback that returns anything else.
int Move(const FT_Vector*, void*) { return ++g_strokes, 0; }
int Line(const FT_Vector*, void*) { return ++g_strokes, 0; }
int Conic(const FT_Vector*, const FT_Vector*, void*) { return ++g_strokes, 0; }
int Cubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return ++g_strokes, 0; }

void FreeTypeBare(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  const std::string file = plat::truetype_font_file(kFace);
  // The order matters: the library must exist before a face is opened, and an empty file name is
  // caught before FT_New_Face gets it.
  if (FT_Init_FreeType(&library) != 0 || file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    state.SkipWithError("no DejaVu Sans");
    return;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  FT_Outline_Funcs funcs{};
  funcs.move_to = Move;
  funcs.line_to = Line;
  funcs.conic_to = Conic;
  funcs.cubic_to = Cubic;
  const std::string text = characters(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (char c : text) {
      const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
      // FT_LOAD_NO_SCALE keeps the outline in font units, so the face needs no size set
      // beforehand. A glyph that fails to load is passed over.
      if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0)
        FT_Outline_Decompose(&face->glyph->outline, &funcs, nullptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The face goes before the library, because FT_Done_FreeType also destroys the faces still open
  // in it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace

BENCHMARK(TrueTypePath)->Arg(1000)->Arg(10000);
BENCHMARK(FreeTypeBare)->Arg(1000)->Arg(10000);
