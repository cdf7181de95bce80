#pragma once
// The 2D library's module-wide settings that the detail file carries:
// tolerance and grid, window, default text parameters, drafting and tool
// values, the show-3D-objects setting and the header texts of the file.
#include <cstdint>
#include <string>
#include "lib2d/export.h"

struct TextParams2D {
  int32_t layout = 1;
  double height = 5, width = 5, spacing1 = 0, spacing2 = 1, slant = 0, angle = 0;
  int32_t per_char_flag = 0;
  int32_t alignment = 0;
};

// Current values of the cutter and drilling dialogs (their meaning belongs
// to the machining commands; the file stores them in this order and type).
struct ToolParams2D {
  int32_t mill_i = 0;
  double mill_d[6] = {};
  int32_t lathe_i[2] = {};
  double lathe_d[5] = {};
  int32_t lathe_j[3] = {};
  int32_t cyl_i = 0;
  double cyl_d[3] = {};
  int32_t drill_i = 0;
  double drill_d[3] = {};
};

struct Settings2D {
  double tolerance = 0.01;  // the 2D (model) tolerance
  double grid_x = 10, grid_y = 10, grid_snap = 0.5;
  int32_t grid_on = 0;
  double window[4] = {-100, -100, 100, 100};  // x0, y0, width, height
  int32_t show3d = 0;
  TextParams2D text;
  double draft_tolerance = 0.1, dim_text_height = 3.5, dim_text_size2 = 0, dim_text_slant = 0;
  ToolParams2D tools;
  std::string font_name;  // current text font
  int32_t font_truetype = 0;
  // header texts of the detail file
  std::string header_name = "unknown";
  std::string header_modified;
};

// The one settings block of the library.
ZOR2D_API Settings2D& settings2d();

// What a drawing's record stream carries of the settings (window,
// tolerance and grid, text, drafting and tool values, the show-3D flag and
// the default colours): each plane's drawing keeps its own copy, which its
// records are written from, so that saving a model never gives one plane
// another plane's settings.
struct DrawingSettings2D {
  Settings2D settings;
  int32_t colours[7] = {};
};
DrawingSettings2D current_drawing_settings();
// Puts a drawing's settings into the module's (not the header texts, the
// font or the grid switch).
void apply_drawing_settings(const DrawingSettings2D& d);

double get_Zor_epsilon_2d();
void set_Zor_epsilon_2d(double tolerance);

// The 2D tolerance at the given value for the length of a scope; the old
// value comes back on every exit.
struct ToleranceScope2D {
  double saved = get_Zor_epsilon_2d();
  explicit ToleranceScope2D(double tolerance) { set_Zor_epsilon_2d(tolerance); }
  ~ToleranceScope2D() { set_Zor_epsilon_2d(saved); }
  ToleranceScope2D(const ToleranceScope2D&) = delete;
  ToleranceScope2D& operator=(const ToleranceScope2D&) = delete;
};
// The 2D tolerance as ten drafting tolerances for the length of a scope,
// so that rounding to a tenth of it rounds to the drafting tolerance.
struct DraftingToleranceScope2D : ToleranceScope2D {
  DraftingToleranceScope2D() : ToleranceScope2D(10 * settings2d().draft_tolerance) {}
};
// Returns the grid-on flag.
int GetGrid2D(double* step_x, double* step_y, double* snap);
void zor_set_grid_param(double step_x, double step_y, double snap, int32_t on);

// Today's date as the detail file's date text: "%2d-%02d-%02d" of the day,
// the month counted from 0 and the years since 1900, cut to nine characters.
std::string date_text(int year, int month1, int day);
std::string today_date_text();
// Tests fix "today"; (0, 0, 0) returns to the clock.
ZOR2D_API void set_today_for_tests(int year, int month1, int day);
