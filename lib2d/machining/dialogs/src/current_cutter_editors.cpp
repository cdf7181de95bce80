// The cutter dialogs over the detail's current tool values: the values the
// detail file carries in its tool records, changed only after OK.
#include <cstdio>

#include "lib2d/detail.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/cutter_dialogs.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

// The cylindrical cutter's name lives beside the detail's values (the file
// keeps no name).
struct CurrentCutterNames {
  char cylindrical[40] = "default";
};
CurrentCutterNames& names() {
  return session_context2d().parts.get<CurrentCutterNames>();
}

// A tool never set holds only zeros: its dialog then starts from its own
// initial values rather than from an out-of-range position 0.
template <size_t N>
bool never_set(int position, const double (&values)[N]) {
  if (position != 0) return false;
  for (double v : values)
    if (v != 0) return false;
  return true;
}

}  // namespace

void ResetCurrentCutterNames() { names() = CurrentCutterNames{}; }

}  // namespace zor2d

using zor2d::never_set;

extern "C" {

int EditCurrentCylindricalCutter() {
  ToolParams2D& t = settings2d().tools;
  int position = t.cyl_i;
  double v[3] = {t.cyl_d[0], t.cyl_d[1], t.cyl_d[2]};  // diameter, corner radius, length
  if (never_set(position, t.cyl_d)) position = 1, v[0] = 10, v[1] = 0, v[2] = 10;
  char name[40];
  std::snprintf(name, sizeof name, "%s", zor2d::names().cylindrical);
  if (!EditCylindricalCutter(&position, &v[0], &v[1], &v[2], name)) return 0;
  t.cyl_i = position;
  for (int i = 0; i < 3; ++i) t.cyl_d[i] = v[i];
  std::snprintf(zor2d::names().cylindrical, sizeof zor2d::names().cylindrical, "%s", name);
  set_detail_changed(1);
  return 1;
}

int EditCurrentConicalCutter() {
  ToolParams2D& t = settings2d().tools;
  int position = t.mill_i;
  double v[6];  // Konus, Radius, Min_diametr, Diametr, Length, Length_max
  for (int i = 0; i < 6; ++i) v[i] = t.mill_d[i];
  if (never_set(position, t.mill_d)) {
    position = 1;
    for (double& x : v) x = 10;
  }
  if (!EditConicalCutter(&position, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])) return 0;
  t.mill_i = position;
  for (int i = 0; i < 6; ++i) t.mill_d[i] = v[i];
  set_detail_changed(1);
  return 1;
}

int EditCurrentDrillTool() {
  ToolParams2D& t = settings2d().tools;
  int position = t.drill_i;
  double v[3] = {t.drill_d[0], t.drill_d[1], t.drill_d[2]};  // angle, diameter, length
  if (never_set(position, t.drill_d)) position = 1, v[0] = 30, v[1] = 10, v[2] = 10;
  if (!EditDrillTool(&position, &v[0], &v[1], &v[2])) return 0;
  t.drill_i = position;
  for (int i = 0; i < 3; ++i) t.drill_d[i] = v[i];
  set_detail_changed(1);
  return 1;
}

}  // extern "C"
