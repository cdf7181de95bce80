/*
 * Gives access to the settings of the current detail context, copies them out together with the
 * colours and puts such a copy back. The grid setter also marks the detail as changed when a step
 * really moves. The date text comes from the clock unless the session holds a fixed date, which is
 * kept apart from the detail's settings.
 */
#include "lib2d/settings2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "lib2d/context2d.h"
#include "lib2d/detail.h"

namespace {
// The date tests fix for the session (not a setting of a detail).
struct FixedToday2D {
  int date[3] = {0, 0, 0};  // year, month (1..12), day; 0 = the clock
};
int* fixed_today() { return session_context2d().parts.get<FixedToday2D>().date; }
}  // namespace

Settings2D& settings2d() { return detail_context2d().settings; }

DrawingSettings2D current_drawing_settings() {
  DrawingSettings2D d;
  d.settings = settings2d();
  get_colour_settings(d.colours);
  return d;
}

// Copies field by field: a setting not named here, such as grid_on, keeps its present value.
void apply_drawing_settings(const DrawingSettings2D& d) {
  Settings2D& s = settings2d();
  const Settings2D& from = d.settings;
  s.tolerance = from.tolerance;
  s.grid_x = from.grid_x, s.grid_y = from.grid_y, s.grid_snap = from.grid_snap;
  std::copy(std::begin(from.window), std::end(from.window), s.window);
  s.show3d = from.show3d;
  s.text = from.text;
  s.draft_tolerance = from.draft_tolerance;
  s.dim_text_height = from.dim_text_height, s.dim_text_size2 = from.dim_text_size2;
  s.dim_text_slant = from.dim_text_slant;
  s.tools = from.tools;
  set_colour_settings(d.colours);
}

double get_Zor_epsilon_2d() { return settings2d().tolerance; }
void set_Zor_epsilon_2d(double tolerance) { settings2d().tolerance = tolerance; }

int GetGrid2D(double* step_x, double* step_y, double* snap) {
  const Settings2D& s = settings2d();
  if (step_x) *step_x = s.grid_x;
  if (step_y) *step_y = s.grid_y;
  if (snap) *snap = s.grid_snap;
  return s.grid_on;
}

void zor_set_grid_param(double step_x, double step_y, double snap, int32_t on) {
  Settings2D& s = settings2d();
  // Must compare before the new steps are stored. A change of snap or on alone does not mark the
  // detail.
  if (std::fabs(step_x - s.grid_x) > s.tolerance || std::fabs(step_y - s.grid_y) > s.tolerance)
    set_detail_changed(1);
  s.grid_x = step_x;
  s.grid_y = step_y;
  s.grid_snap = snap;
  s.grid_on = on;
}

// Takes the month as 1..12 but prints it from 0, and the year from 1900: 7 March 2024 gives "
// 7-02-124", exactly the nine characters kept.
std::string date_text(int year, int month1, int day) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%2d-%02d-%02d", day, month1 - 1, year - 1900);
  std::string s(buf);
  if (s.size() > 9) s.resize(9);
  return s;
}

std::string today_date_text() {
  if (const int* today = fixed_today(); today[0]) return date_text(today[0], today[1], today[2]);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return date_text(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Year 0 returns today_date_text to the clock.
void set_today_for_tests(int year, int month1, int day) {
  int* today = fixed_today();
  today[0] = year;
  today[1] = month1;
  today[2] = day;
}
