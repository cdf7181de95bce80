// Text output of the device contexts: logical fonts drawn with the faces
// and glyphs of the media library (installed TrueType faces matched
// through fontconfig, rendered by FreeType into 8-bit coverage), blended
// into the raster in the text colour; the system colours and the frame
// helpers of the controls.
#include "platform/gdi_text.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "gdi_impl.h"
#include "media.h"
#include "platform/codepage.h"

namespace plat::gdi {
namespace {

using namespace impl;
using media::FaceSize;
using media::Glyph;

// At exit the media library's faces are released under the state lock, so
// that no thread is drawing with them; a thread that draws after that
// draws no text.
void release_faces() {
  std::lock_guard lk(state().mutex);
  if (const media::Entries* m = media::entries()) m->release_text();
}

// The media library's text entries, null when it cannot be loaded (texts
// are then neither drawn nor measured).
const media::Entries* text_entries() {
  // The initialiser runs once, on the first call, and its answer is kept: a library that failed to
  // load is not tried again, and the exit handler is registered at most once.
  static const media::Entries* m = [] {
    const media::Entries* e = media::entries();
    if (e) std::atexit(release_faces);
    return e;
  }();
  return m;
}

// The face and pixel size that draw a logical font (under the state lock).
FaceSize face_size(const Font* font) {
  const media::Entries* m = text_entries();
  // Callers test the face of the result before they ask for glyphs, because glyph_of uses the
  // entries without a null check.
  if (!m) return FaceSize{};
  // Weights from 600 up count as bold, so 400 (normal) draws regular and 700 (bold) draws bold.
  // With no font selected, the request is an empty face name at height -11, regular and upright.
  const bool bold = font && font->weight >= 600;
  return m->face_size(font ? font->face : std::string(), font ? font->height : -11, bold, font && font->italic);
}

// A character of a face that is there.
const Glyph& glyph_of(const FaceSize& fs, uint32_t code) { return text_entries()->glyph(fs, code); }

// The characters of a text: UTF-8 when it is valid, else Windows-1251.
std::vector<uint32_t> code_points(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length of the sequence, and 0 marks a byte that cannot start one.
    // For the bytes D0 AF, D0 >> 5 is 6, so n is 2; the mask 0x7F >> 2 leaves 0x10, and adding the
    // six low bits of AF gives 0x42F, the letter Я.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // One bad or cut-off sequence makes the whole text Windows-1251, including the part already
    // decoded, so that a text is never read in two encodings.
    if (n == 0 || i + n > s.size()) return code_points(plat::cp1251_to_utf8(s));
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return code_points(plat::cp1251_to_utf8(s));
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Sums the advances of the characters in [from, to). A tab counts as eight spaces wherever it
// stands, not as a jump to a tab stop; draw_run advances by the same rule, and the two must stay
// alike or alignment and backgrounds no longer fit the drawn text.
int line_width(const FaceSize& fs, const std::vector<uint32_t>& cps, size_t from, size_t to) {
  int w = 0;
  for (size_t i = from; i < to; ++i) w += cps[i] == '\t' ? glyph_of(fs, ' ').advance * 8 : glyph_of(fs, cps[i]).advance;
  return w;
}

// The box drawing may change: the raster, the context's clip and an extra
// rectangle (device pixels).
struct Box {
  // The right and bottom edges are exclusive. A box with x1 <= x0 or y1 <= y0 is empty, and the
  // loops over it draw nothing.
  int x0, y0, x1, y1;
};

// The Painter is built only to read the bounds it works out from the raster and the context. It
// takes a raster it may write to, hence the const_cast, though no pixel is changed here.
Box clip_box(const Raster& r, const Dc& dc, const RECT* extra) {
  Painter p(const_cast<Raster&>(r), dc);
  Box b{p.x0, p.y0, p.x1, p.y1};
  if (extra) {
    b.x0 = std::max<int>(b.x0, extra->left);
    b.y0 = std::max<int>(b.y0, extra->top);
    b.x1 = std::min<int>(b.x1, extra->right);
    b.y1 = std::min<int>(b.y1, extra->bottom);
  }
  return b;
}

// Mixes each 8-bit channel by coverage a, from 0 (all dst) to 255 (all src). Adding 127 before the
// division rounds to the nearest value: dst 200, src 100 and a 64 give (38200 + 6400 + 127) / 255
// = 175, where plain truncation would give 174. The top byte of the result is zero.
COLORREF blend(COLORREF dst, COLORREF src, int a) {
  auto ch = [&](int shift) {
    const int d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
    return static_cast<COLORREF>((d * (255 - a) + s * a + 127) / 255) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

// The area is cut to the box before any pixel is addressed, so it may lie partly or wholly outside
// the raster. The top byte of each stored pixel is kept at zero.
void fill_box(Raster& r, const Box& b, RECT area, COLORREF c) {
  for (int y = std::max<int>(area.top, b.y0); y < std::min<int>(area.bottom, b.y1); ++y)
    for (int x = std::max<int>(area.left, b.x0); x < std::min<int>(area.right, b.x1); ++x)
      r.px[static_cast<size_t>(y) * r.width + x] = c & 0x00FFFFFF;
}

// Draws characters from..to with the left end of their baseline at (x,
// base); underlined characters get a line below the baseline.
void draw_run(Raster& r, const Box& b, const FaceSize& fs, const std::vector<uint32_t>& cps, size_t from, size_t to,
              int x, int base, COLORREF color, const std::vector<bool>* underline, bool underline_all) {
  for (size_t i = from; i < to; ++i) {
    // A tab is drawn as the glyph of a space but moves on by eight advances, as line_width
    // measured it.
    const uint32_t code = cps[i] == '\t' ? ' ' : cps[i];
    const Glyph& g = glyph_of(fs, code);
    const int advance = cps[i] == '\t' ? g.advance * 8 : g.advance;
    for (int gy = 0; gy < g.rows; ++gy) {
      // The glyph's top is the height of its first row above the baseline: with base 20 and top 9
      // the first row lands on y 11. Rows and columns outside the box are skipped one by one, so a
      // glyph may be cut at any edge.
      const int y = base - g.top + gy;
      if (y < b.y0 || y >= b.y1) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const int px = x + g.left + gx;
        const int a = g.coverage[static_cast<size_t>(gy) * g.width + gx];
        if (a == 0 || px < b.x0 || px >= b.x1) continue;
        COLORREF& d = r.px[static_cast<size_t>(y) * r.width + px];
        // Full coverage needs no mixing, so the colour is stored directly; partly covered edge
        // pixels are mixed with what is already there. Backgrounds must therefore be filled before
        // the run is drawn.
        d = a == 255 ? (color & 0x00FFFFFF) : blend(d, color, a);
      }
    }
    // The flags may be absent or shorter than the text; characters beyond their end are not
    // underlined.
    if (underline_all || (underline && i < underline->size() && (*underline)[i])) {
      // The line is one pixel thick and sits lower for larger fonts: 1 pixel below the baseline at
      // 13 pixels, 2 at 24. It covers the full advance, so the lines of neighbouring characters
      // join.
      const int y = base + std::max(1, fs.pixels / 10);
      if (y >= b.y0 && y < b.y1)
        for (int px = std::max(x, b.x0); px < std::min(x + advance, b.x1); ++px) r.px[static_cast<size_t>(y) * r.width + px] = color & 0x00FFFFFF;
    }
    x += advance;
  }
}

// A text laid out in lines for DrawText: each line's characters (prefix
// ampersands taken out) and which of them are underlined.
struct Laid {
  std::vector<uint32_t> cps;
  std::vector<bool> underline;
  // Each pair is a half-open range of indexes into cps and underline, which always have the same
  // length. The newline or space at which a line was broken belongs to no range.
  std::vector<std::pair<size_t, size_t>> lines;
};

// Works in two passes: the first takes out prefixes and carriage returns, the second splits what
// is left into lines. Widths are thus measured on the characters that will be drawn, without the
// ampersands.
Laid lay_out(const FaceSize& fs, std::string_view text, UINT format, int width) {
  Laid l;
  const auto raw = code_points(text);
  for (size_t i = 0; i < raw.size(); ++i) {
    // "&File" becomes "File" with the F underlined, and "&&" becomes one plain ampersand. An
    // ampersand at the very end has nothing to mark and stays as it is.
    if (!(format & DT_NOPREFIX) && raw[i] == '&' && i + 1 < raw.size()) {
      ++i;
      l.cps.push_back(raw[i]);
      l.underline.push_back(raw[i] != '&');
      continue;
    }
    // Dropping the carriage return leaves one break for each "\r\n".
    if (raw[i] == '\r') continue;
    l.cps.push_back(raw[i]);
    l.underline.push_back(false);
  }
  const bool single = (format & DT_SINGLELINE) != 0;
  size_t start = 0;
  // The loop runs one step past the last character to close the final line. An empty text
  // therefore gives one empty line, and a text ending in a newline gives an empty line after it.
  for (size_t i = 0; i <= l.cps.size(); ++i) {
    if (i < l.cps.size() && (single || l.cps[i] != '\n')) continue;
    // Break [start, i) at word ends where it runs past the width.
    size_t from = start;
    // Each turn takes off the longest start that ends before a space and fits. With characters 1
    // wide and a width of 10, "hello big world" has spaces at 5 and 9; the cut falls at 9, giving
    // [0, 9), and the rest starts at 10, past the space.
    while ((format & DT_WORDBREAK) && !single && from < i && line_width(fs, l.cps, from, i) > width) {
      size_t cut = from;
      for (size_t k = from; k < i; ++k) {
        if (l.cps[k] == ' ' && line_width(fs, l.cps, from, k) <= width) cut = k;
      }
      if (cut == from) break;  // one word wider than the box stays whole
      l.lines.emplace_back(from, cut);
      from = cut + 1;
    }
    l.lines.emplace_back(from, i);
    start = i + 1;
  }
  return l;
}

}  // namespace

SIZE dialog_font_units() {
  std::lock_guard lk(state().mutex);
  make_stock();
  auto font = get<Font>(stock_handle(SYSTEM_FONT), Kind::Font);
  const FaceSize fs = face_size(font.get());
  // Without a face nothing can be measured, so a fixed size of 6 by 13 is returned.
  if (!fs.face) return SIZE{6, 13};
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const auto cps = code_points(kAlphabet);
  const int w = line_width(fs, cps, 0, cps.size());
  // The average width of the 52 letters, rounded to nearest: a total of 312 gives (12 + 1) / 2 =
  // 6, and 338, an average of 6.5, gives (13 + 1) / 2 = 7.
  return SIZE{(w / 26 + 1) / 2, fs.ascent + fs.descent};
}

}  // namespace plat::gdi

using namespace plat::gdi;
using namespace plat::gdi::impl;

// Keeps only the height, weight, italic, underline and face name; the other LOGFONTA fields have
// no effect on drawing. A weight of 0 means "don't care" and is stored as normal.
HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  std::lock_guard lk(state().mutex);
  auto f = std::make_shared<Font>();
  f->height = lf->lfHeight;
  f->weight = lf->lfWeight ? lf->lfWeight : FW_NORMAL;
  f->italic = lf->lfItalic != 0;
  f->underline = lf->lfUnderline != 0;
  // The name may fill its array with no terminator, so the search for its end stops at the array
  // size.
  f->face.assign(lf->lfFaceName, strnlen(lf->lfFaceName, sizeof lf->lfFaceName));
  return static_cast<HFONT>(add_object(f));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // At most size - 1 bytes are copied into the zeroed structure, so the name stays terminated and
  // a longer one is cut.
  if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  // The state lock is taken inside this call, so it is not held here.
  return CreateFontIndirectA(&lf);
}

// Returns the colour that was set before, so that a caller can restore it, or CLR_INVALID for an
// unknown context.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->text_color, color & 0x00FFFFFF);
}

COLORREF GetTextColor(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  return dc ? dc->text_color : CLR_INVALID;
}

// The flags are stored as given and interpreted when text is drawn. The result is the former
// value, or all bits set for an unknown context.
UINT SetTextAlign(HDC hdc, UINT align) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return static_cast<UINT>(-1);
  return std::exchange(dc->text_align, align);
}

UINT GetTextAlign(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  return dc ? dc->text_align : static_cast<UINT>(-1);
}

// The array of character distances is ignored: characters are always spaced by their own advances.
// The position is converted to device pixels first, and the text is then measured and placed in
// those pixels.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const int*) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  const FaceSize fs = face_size(dc->font.get());
  const std::string_view s(text ? text : "", text ? length : 0);
  const auto cps = code_points(s);
  const int width = fs.face ? line_width(fs, cps, 0, cps.size()) : 0;
  POINT at = to_device(*dc, (dc->text_align & TA_UPDATECP) ? dc->cur : POINT{x, y});
  // The alignment values share bits: TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that
  // of TA_BOTTOM. The wide masks and the comparisons for equality below keep them apart; a plain
  // test for TA_RIGHT would also hold for centred text.
  const UINT h = dc->text_align & TA_CENTER, v = dc->text_align & TA_BASELINE;
  // For a text 30 wide at x 100, left is 70 when right-aligned, 85 when centred and 100 otherwise.
  int left = h == TA_RIGHT ? at.x - width : h == TA_CENTER ? at.x - width / 2 : at.x;
  // With ascent 12, descent 3 and y 50, the baseline is 50 for TA_BASELINE, 47 for TA_BOTTOM and
  // 62 for the default top alignment.
  int base = v == TA_BASELINE ? at.y : v == TA_BOTTOM ? at.y - fs.descent : at.y + fs.ascent;
  // The current position moves before the test for a raster, so later output continues at the
  // right place even if this text is not drawn. Centred text leaves it where it was.
  if (dc->text_align & TA_UPDATECP) dc->cur.x += h == TA_RIGHT ? -width : h == TA_CENTER ? 0 : width;
  auto raster = target_of(*dc);
  if (!raster || !fs.face) return TRUE;
  RECT device_rect{};
  if (rect) {
    POINT a = to_device(*dc, POINT{rect->left, rect->top}), b = to_device(*dc, POINT{rect->right, rect->bottom});
    device_rect = RECT{a.x, a.y, b.x, b.y};
  }
  const Box box = clip_box(*raster, *dc, (options & ETO_CLIPPED) && rect ? &device_rect : nullptr);
  // The order matters: first the caller's rectangle, then the cell behind the text, then the
  // glyphs, which are mixed with the background they find.
  if ((options & ETO_OPAQUE) && rect) fill_box(*raster, box, device_rect, dc->bk_color);
  if (dc->bk_mode == OPAQUE) fill_box(*raster, box, RECT{left, base - fs.ascent, left + width, base + fs.descent}, dc->bk_color);
  draw_run(*raster, box, fs, cps, 0, cps.size(), left, base, dc->text_color, nullptr, dc->font && dc->font->underline);
  return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length) {
  // A negative length would turn into a huge count in the cast to UINT below.
  if (length < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

// Decodes and measures as ExtTextOutA does, so the extent matches the drawn advance. The height is
// that of one line whatever the text holds, since line breaks are not interpreted here.
BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size) {
  if (!size || length < 0) return FALSE;
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  const FaceSize fs = face_size(dc->font.get());
  const auto cps = code_points(std::string_view(text ? text : "", text ? static_cast<size_t>(length) : 0));
  size->cx = fs.face ? line_width(fs, cps, 0, cps.size()) : 0;
  size->cy = fs.ascent + fs.descent;
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
  if (!tm) return FALSE;
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  const FaceSize fs = face_size(dc->font.get());
  *tm = TEXTMETRICA{};
  tm->tmAscent = fs.ascent;
  tm->tmDescent = fs.descent;
  tm->tmHeight = fs.ascent + fs.descent;
  // The part of the line height beyond the font's pixel size: ascent 12 and descent 3 with 13
  // pixels give 2. It is never negative.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - fs.pixels);
  tm->tmWeight = dc->font ? dc->font->weight : FW_NORMAL;
  // Without a face the two widths stay 0, as no glyph can be asked for.
  if (fs.face) {
    tm->tmAveCharWidth = glyph_of(fs, 'x').advance;
    tm->tmMaxCharWidth = fs.max_advance;
  }
  return TRUE;
}

// Returns the height of all lines together, also when there is no raster to draw on, and 0 when
// the arguments, the context or the face are missing. A negative length means that the text ends
// at its terminator.
int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
  if (!rect || !text) return 0;
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return 0;
  const FaceSize fs = face_size(dc->font.get());
  if (!fs.face) return 0;
  const std::string_view s(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
  const int line_h = fs.ascent + fs.descent;
  const Laid l = lay_out(fs, s, format, rect->right - rect->left);
  const int total = line_h * static_cast<int>(l.lines.size());
  // Only measures: the left and top edges stay, right and bottom are moved to fit the widest line
  // and the sum of the lines, and nothing is drawn. Word breaks have already used the width that
  // came in.
  if (format & DT_CALCRECT) {
    int w = 0;
    for (auto [a, b] : l.lines) w = std::max(w, line_width(fs, l.cps, a, b));
    rect->right = rect->left + w;
    rect->bottom = rect->top + total;
    return total;
  }
  auto raster = target_of(*dc);
  if (!raster) return total;
  POINT a = to_device(*dc, POINT{rect->left, rect->top}), b = to_device(*dc, POINT{rect->right, rect->bottom});
  const RECT box_rect{a.x, a.y, b.x, b.y};
  const Box box = clip_box(*raster, *dc, (format & DT_NOCLIP) ? nullptr : &box_rect);
  int top = a.y;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = a.y + (b.y - a.y - line_h) / 2;
    else if (format & DT_BOTTOM) top = b.y - line_h;
  }
  for (auto [from, to] : l.lines) {
    // Copies of the line, because the ellipsis below changes them while the layout stays
    // untouched.
    std::vector<uint32_t> cps(l.cps.begin() + static_cast<long>(from), l.cps.begin() + static_cast<long>(to));
    std::vector<bool> under(l.underline.begin() + static_cast<long>(from), l.underline.begin() + static_cast<long>(to));
    int w = line_width(fs, cps, 0, cps.size());
    if ((format & DT_END_ELLIPSIS) && w > b.x - a.x) {
      // Characters are removed from the end until the rest and the dots fit: in a box 50 wide with
      // dots 9 wide, at most 41 remain for the text. If nothing fits, the dots alone are left.
      const int dots = line_width(fs, {'.', '.', '.'}, 0, 3);
      while (!cps.empty() && line_width(fs, cps, 0, cps.size()) + dots > b.x - a.x) cps.pop_back();
      cps.insert(cps.end(), {'.', '.', '.'});
      under.resize(cps.size(), false);
      w = line_width(fs, cps, 0, cps.size());
    }
    const int x = (format & DT_CENTER) ? a.x + (b.x - a.x - w) / 2 : (format & DT_RIGHT) ? b.x - w : a.x;
    if (dc->bk_mode == OPAQUE) fill_box(*raster, box, RECT{x, top, x + w, top + line_h}, dc->bk_color);
    draw_run(*raster, box, fs, cps, 0, cps.size(), x, top + fs.ascent, dc->text_color, &under, dc->font && dc->font->underline);
    top += line_h;
  }
  return total;
}

// ---- System colours and frames ----------------------------------------------------

DWORD GetSysColor(int index) {
  // A fixed palette that does not depend on the desktop's settings. No lock is taken here, which
  // lets DrawEdge and GetSysColorBrush ask for colours while they hold the state lock. Unknown
  // indexes give 0, the same value as black.
  switch (index) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(58, 110, 165);
    case COLOR_ACTIVECAPTION: return RGB(0, 84, 153);
    case COLOR_INACTIVECAPTION: return RGB(191, 205, 219);
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(100, 100, 100);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(180, 180, 180);
    case COLOR_APPWORKSPACE: return RGB(171, 171, 171);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(67, 78, 84);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    default: return 0;
  }
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index > COLOR_INFOBK) return nullptr;
  std::lock_guard lk(state().mutex);
  // The handle follows from the index, 0x205 for index 5, so repeated calls return the same brush.
  // The object is made on first use.
  const uintptr_t handle = 0x200 + static_cast<uintptr_t>(index);
  if (!state().objects.count(handle)) {
    auto b = std::make_shared<Brush>();
    b->color = GetSysColor(index);
    b->stock = true;
    state().objects[handle] = b;
  }
  return reinterpret_cast<HBRUSH>(handle);
}

namespace {

// Draws in device pixels through the context's clip (no mix mode).
template <class F>
bool with_device(HDC hdc, const RECT* rect, F f) {
  // A null rectangle or an unknown context gives false. A context without a raster counts as
  // success, though f is not called. The callback runs under the state lock, so it must not call
  // functions that take that lock themselves.
  if (!rect) return false;
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return false;
  auto raster = target_of(*dc);
  if (!raster) return true;
  Painter p(*raster, *dc);
  POINT a = to_device(*dc, POINT{rect->left, rect->top}), b = to_device(*dc, POINT{rect->right, rect->bottom});
  f(p, *raster, RECT{a.x, a.y, b.x, b.y});
  return true;
}

// Draws a frame one pixel thick just inside r, whose right and bottom edges are exclusive. Bottom
// and right come last, so where all sides are drawn their colour wins in the top-right and
// bottom-left corners. An empty rectangle draws nothing.
void frame(Painter& p, RECT r, COLORREF top_left, COLORREF bottom_right, UINT sides) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (sides & BF_TOP)
    for (int x = r.left; x < r.right; ++x) p.put(x, r.top, top_left);
  if (sides & BF_LEFT)
    for (int y = r.top; y < r.bottom; ++y) p.put(r.left, y, top_left);
  if (sides & BF_BOTTOM)
    for (int x = r.left; x < r.right; ++x) p.put(x, r.bottom - 1, bottom_right);
  if (sides & BF_RIGHT)
    for (int y = r.top; y < r.bottom; ++y) p.put(r.right - 1, y, bottom_right);
}

}  // namespace

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  const bool ok = with_device(hdc, rect, [&](Painter& p, Raster&, RECT r) {
    // The edge is two nested one-pixel frames, outer and inner, each drawn only if its bits are
    // set. If both the raised and the sunken bit of a frame are given, raised wins.
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
      const bool raised = edge & BDR_RAISEDOUTER;
      frame(p, r, GetSysColor(raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW), GetSysColor(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT), flags);
    }
    // The inner frame lies one pixel further in, whether or not the outer one was drawn.
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
      const bool raised = edge & BDR_RAISEDINNER;
      frame(p, r, GetSysColor(raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW), GetSysColor(raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT), flags);
    }
  });
  // The caller's rectangle shrinks by the two frames, from (0, 0, 20, 10) to (2, 2, 18, 8). This
  // is done in the caller's own coordinates, not in device pixels.
  if (ok && (flags & BF_ADJUST)) *rect = RECT{rect->left + 2, rect->top + 2, rect->right - 2, rect->bottom - 2};
  return ok;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  COLORREF c = 0;
  {
    // The lock covers only the brush lookup and is released at the end of this block, because
    // with_device locks the same mutex. The colour is copied out for use after that.
    std::lock_guard lk(state().mutex);
    auto b = get<Brush>(brush, Kind::Brush);
    if (!b) return 0;
    // A null brush paints nothing, which counts as success.
    if (b->null) return 1;
    c = b->color;
  }
  return with_device(hdc, rect, [&](Painter& p, Raster&, RECT r) { frame(p, r, c, c, BF_RECT); }) ? 1 : 0;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  return with_device(hdc, rect, [](Painter& p, Raster& raster, RECT r) {
    // Inverting the colour bits makes the drawing its own undo: a second call with the same
    // rectangle restores the pixels. The raster is written directly here, so the clip has to be
    // tested for each pixel.
    auto flip = [&](int x, int y) {
      if (p.inside(x, y)) raster.px[static_cast<size_t>(y) * raster.width + x] ^= 0x00FFFFFF;
    };
    for (int x = r.left; x < r.right; x += 2) {
      flip(x, r.top);
      // In a rectangle one pixel high, top and bottom are the same row; flipping it twice would
      // erase the dots. The right column below is guarded in the same way.
      if (r.bottom - 1 > r.top) flip(x, r.bottom - 1);
    }
    // The top row has already flipped the left corner, so the dots continue two pixels further
    // down, and the bottom row is left out.
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
      flip(r.left, y);
      if (r.right - 1 > r.left) flip(r.right - 1, y);
    }
  });
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  return with_device(hdc, rect, [](Painter& p, Raster& raster, RECT r) {
    // As with the focus rectangle, a second call restores the picture.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (p.inside(x, y)) raster.px[static_cast<size_t>(y) * raster.width + x] ^= 0x00FFFFFF;
  });
}

// ---- Stretching ----------------------------------------------------------------------

int SetStretchBltMode(HDC hdc, int mode) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  // Only these two modes are accepted; another one returns 0 and leaves the current mode
  // unchanged.
  if (!dc || (mode != COLORONCOLOR && mode != HALFTONE)) return 0;
  return std::exchange(dc->stretch_mode, mode);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, int src_width,
                int src_height, DWORD rop) {
  std::lock_guard lk(state().mutex);
  auto d = get_dc(dest), s = get_dc(src);
  // Only plain copies with positive sizes are done, so mirroring through negative sizes is
  // refused.
  if (!d || !s || rop != SRCCOPY || width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return FALSE;
  auto dr = target_of(*d), sr = target_of(*s);
  if (!dr || !sr) return TRUE;
  const auto in = std::make_shared<Raster>(*sr);  // the source may be the destination
  Painter p(*dr, *d);
  // Source pixels per destination pixel: above 1 when shrinking, below 1 when enlarging.
  const double fx = double(src_width) / width, fy = double(src_height) / height;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      if (!p.inside(x + i, y + j)) continue;
      const double u0 = src_x + i * fx, v0 = src_y + j * fy;
      int a0 = static_cast<int>(u0), b0 = static_cast<int>(v0);
      int a1 = a0 + 1, b1 = b0 + 1;
      // Halftone averages all source pixels the destination pixel touches; the other mode takes
      // just the one at (a0, b0). Shrinking 10 columns to 4 gives a step of 2.5, so column 1
      // covers 2.5 to 5 and averages source columns 2, 3 and 4.
      if (d->stretch_mode == HALFTONE) {
        a1 = std::max(a0 + 1, static_cast<int>(std::ceil(u0 + fx)));
        b1 = std::max(b0 + 1, static_cast<int>(std::ceil(v0 + fy)));
      }
      unsigned long sum[3] = {0, 0, 0}, n = 0;
      for (int b = b0; b < b1; ++b)
        for (int a = a0; a < a1; ++a) {
          // Positions outside the source are not counted in n, so they do not darken the average
          // at its edges.
          if (a < 0 || b < 0 || a >= in->width || b >= in->height) continue;
          const COLORREF c = in->px[static_cast<size_t>(b) * in->width + a];
          sum[0] += c & 0xFF, sum[1] += (c >> 8) & 0xFF, sum[2] += (c >> 16) & 0xFF;
          ++n;
        }
      // Adding n / 2 rounds to nearest: 1 and 2 average to (3 + 1) / 2 = 2. Where no source pixel
      // was found, the destination keeps its colour.
      if (n) p.put(x + i, y + j, RGB((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n));
    }
  }
  return TRUE;
}
