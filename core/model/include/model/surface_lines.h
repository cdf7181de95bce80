#pragma once
// The display lines of a surface as the exchange writers hand them on: a
// trimmed surface (curves lying on it) gives its trim display polylines, an
// untrimmed one its v-lines and then its u-lines.
#include <functional>

#include "base/export.h"
#include "model/entity_data.h"

namespace zor::model {

// Calls line(points, n) for each display line in order and stops at the
// first false; false when a call gave false or the display data is
// inconsistent (a line would run outside the display points).
ZOR3D_API bool for_each_display_line(const SurfaceData* s, const std::function<bool(const Point3d*, int)>& line);

}  // namespace zor::model
