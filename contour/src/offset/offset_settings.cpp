// The offsets' typed entry and the stored settings of the classic entry.
#include "contour/offset_settings.h"

#include "offset_context.h"
#include "offset_driver.h"

namespace zor::contour {

namespace {

// Agrees with pi/180 to eight significant digits only; a more exact value would slightly shift the
// angles made here.
constexpr double kDegToRad = 0.01745329237161969;

double ClampAngle(double a) {
  if (!(a >= 0.1)) return 0.1;  // also NaN
  return a > 179.9 ? 179.9 : a;
}

}  // namespace

CornerLimits CornerAngles(double firstDegrees, double secondDegrees) {
  CornerLimits c;
  c.first = ClampAngle(firstDegrees) * kDegToRad;
  c.second = ClampAngle(secondDegrees) * kDegToRad;
  // The second angle must exceed the first by at least 0.02 radians, about 1.15 degrees, or it
  // becomes 0, a value the clamp itself cannot give: 30 and 31 degrees give 0.5236 and 0.5411, so
  // second is 0.
  if (c.first + 0.02 > c.second) c.second = 0;
  return c;
}

int Offset(const OffsetSettings& s, double accuracy, BCnt** contours, BCnt** result,
           Direction direction) {
  return RunOffsetDriver(direction == Direction::Reversed ? 1 : 0, accuracy,
                         static_cast<int>(s.mode), CornerFlagsWord(s), s.levels, s.distance, s.step,
                         s.corners.first, s.corners.second, contours, result);
}

void StoreOffsetSettings(const OffsetSettings& s) {
  OffsetParams& p = gOffsetContext.offsetParams.params;
  p.distance = s.distance;
  p.step = s.step;
  p.mode = static_cast<int>(s.mode);
  p.levels = s.levels;
  p.cornerFlags = CornerFlagsWord(s);
  p.cornerAngleMin = s.corners.first;
  p.cornerAngleMax = s.corners.second;
  // Copied last, so that `saved` matches every field just written through `p`.
  gOffsetContext.offsetParams.saved = p;
}

OffsetSettings StoredOffsetSettings() {
  const OffsetParams& p = gOffsetContext.offsetParams.params;
  OffsetSettings s;
  s.distance = p.distance;
  s.step = p.step;
  s.mode = static_cast<Mode>(p.mode);
  s.levels = p.levels;
  SetCornerFlagsWord(&s, p.cornerFlags);
  // Already in radians, as they were stored; CornerAngles would convert them a second time.
  s.corners = {p.cornerAngleMin, p.cornerAngleMax};
  return s;
}

}  // namespace zor::contour
