// The display lines of a surface for the exchange writers.
#include "model/surface_lines.h"

namespace zor::model {

// Passes display polylines to the callback: the trimmed runs if present, otherwise the v lines and
// then the u lines stored behind them. A false from the callback stops the walk; a surface without
// display points succeeds.
bool for_each_display_line(const SurfaceData* s, const std::function<bool(const Point3d*, int)>& line) {
  if (!s || !s->display) return s != nullptr;
  if (s->curves && s->trim_count > 0 && s->trim_starts) {
    for (int k = 0; k < s->trim_count; ++k) {
      // Starts 0, 5, 9 give runs of 5 and 4 points, so trim_starts needs trim_count + 1 entries.
      const int a = s->trim_starts[k], b = s->trim_starts[k + 1];
      if (a < 0 || b < a) return false;
      if (!line(s->display + a, b - a)) return false;
    }
    return true;
  }
  const Point3d* p = s->display;
  for (int i = 0; i < s->vline_count; ++i, p += s->pts_per_vline)
    if (!line(p, s->pts_per_vline)) return false;
  for (int i = 0; i < s->uline_count; ++i, p += s->pts_per_uline)
    if (!line(p, s->pts_per_uline)) return false;
  return true;
}

}  // namespace zor::model
