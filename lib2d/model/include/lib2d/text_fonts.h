#pragma once
// The fonts of texts and dimension texts: stroke fonts (kind 0, ZKF files
// in the folder FONTS beside the program folder) and TrueType faces
// (kind 1, read through FreeType), loaded into their FontEntry, and the
// strokes of one character at a time placed in the drawing by two vectors:
// the advance vector a spans the character's width box along the
// baseline, the up vector u the text height across it. A design point
// (X, Y) lands at pen + X·a/h + Y·u/h, h being the font's grid height
// (for a TrueType face the height of its capital A).
//
// The strokes go to one of the output modes below. Modes 0 and 3 are the
// model's own; the screen, the toolpath and the drawing output device are
// filled in by the parts of the library that own them.
#include <string>
#include "lib2d/export.h"

struct FontEntry;
struct SplineData2D;
struct Text2D;

enum TextStrokeMode : int {
  kStrokeScreenReport = -1,  // the screen, a missing glyph reported (error 521)
  kStrokeGeometry = 0,       // new contours of lines, arcs and splines
  kStrokeScreen = 1,
  kStrokeToolpath = 2,
  kStrokePick = 3,           // the picking distance search
  kStrokeDevice = 4,         // the current drawing output device
};

// Kerning modes: the font's pairs; the text's own spacing bytes (or the
// font's pairs when the text has none); any other value none.
enum : int { kKernFont = 0, kKernText = 1 };

// Receivers of the strokes of one output mode, in drawing coordinates.
// `start` opens a new pass (toolpath) or move-to (device) before the next
// stroke after a move; `arc` runs from s through m to e about (cx, cy);
// `curve` is a chain of Bezier segments (an arc under a non-conformal
// placement). A missing receiver drops its strokes.
struct TextStrokeOutput {
  void (*start)(double x, double y) = nullptr;
  void (*line)(int colour, double x1, double y1, double x2, double y2) = nullptr;
  void (*arc)(int colour, double sx, double sy, double mx, double my, double ex, double ey, double cx, double cy,
              double r) = nullptr;
  void (*curve)(int colour, const SplineData2D* chain) = nullptr;
  void (*bezier)(int colour, const double xs[4], const double ys[4]) = nullptr;
};
// Modes 1, 2 and 4 (mode -1 uses mode 1's).
ZOR2D_API void set_text_stroke_output(int mode, const TextStrokeOutput& output);
const TextStrokeOutput& text_stroke_output(int mode);

// ---- Font files ----
// The fonts folder (FONTS beside the program folder); tests point it elsewhere.
std::string fonts_folder();
ZOR2D_API void set_fonts_folder(const std::string& folder);
// Rewrites `name` (room for 260 characters) into the path of its stroke
// font file: the fonts folder, the name part in upper case, ".zkf". A font
// that cannot be opened or is of no known version is said (error 522) and
// replaced by the standard font STANDART. Nothing while the current font
// is a TrueType face.
ZOR2D_API void resolve_font_path(char* name);
// The same for a name held in a string: its resolved path.
std::string stroke_font_path(const std::string& name);
// 1 when the font exists (a TrueType face of that name while the current
// font is TrueType); rewrites `name` into the stroke font's path.
int font_file_exists(char* name);
int truetype_face_exists(const char* face);

// ---- Loading ----
// 1 when the font is loaded (or was), 0 when it cannot be had. A stroke
// font whose file is not a valid font is refused with error 103.
ZOR2D_API int ReadZkfFont(FontEntry* font);
// Called after every use; the font stays loaded while its entry lives.
void release_font(FontEntry* font);
// The font file is read whole and closed while loading: nothing stays open.
void close_font_file(FontEntry* font);
// Frees what loading took (the font list, when it frees the entry).
ZOR2D_API void unload_font(FontEntry* font);

// ---- Characters ----
// 1 when the first character of text has a glyph.
ZOR2D_API int font_has_glyph(FontEntry* font, const char* text);
// The strokes of the character at text (text[1] is its kerning partner)
// from the pen (*x, *y) to the output of `mode`; the pen moves on to where
// the next character starts. `colour` is the drawing colour of the screen;
// a negative colour leaves out a missing glyph altogether. `spacing` and
// `text_start` are the text's per-character spacing bytes and its first
// character, used by kerning mode 1.
ZOR2D_API void render_text_strokes(FontEntry* font, int mode, const char* text, int colour, double ax, double ay, double ux,
                         double uy, double* x, double* y, int kerning_mode, const signed char* spacing,
                         const char* text_start);
// Moves the pen over one character exactly as render_text_strokes would.
ZOR2D_API void char_advance(FontEntry* font, const char* text, double ax, double ay, double ux, double uy, double* x,
                  double* y, int kerning_mode, const signed char* spacing, const char* text_start);
// The kerning of a pair of font codes in design units (twice the stored value).
int font_kerning(FontEntry* font, int code, int next_code);
// Twice the spacing byte of the character at text; 0 without an array.
int text_spacing(FontEntry* font, const char* text, const signed char* spacing, const char* text_start);
// The stored adjustment between the character at text and the next one:
// kerning mode 0 the font's pair, 1 the text's byte (0 without an array).
int char_spacing_units(FontEntry* font, const char* text, int kerning_mode, const signed char* spacing,
                       const char* text_start);
// Changes the spacing byte at index by delta text heights (grid height ·
// delta / 2 units, truncated, limited to -120..120).
void adjust_char_spacing(FontEntry* font, int index, double delta, signed char* spacing);

// ---- Measuring (one state per font kind) ----
// While on, rendering measures instead of drawing: the laid length and the
// lowest and highest point heights.
ZOR2D_API void begin_text_measure(FontEntry* font, int on);
void add_text_measure(FontEntry* font, double length);
ZOR2D_API void end_text_measure(FontEntry* font, double* length, double* low, double* high);

// The text's width becomes its height when its font can be had, else 0.
void text_width_from_font(Text2D* text);
