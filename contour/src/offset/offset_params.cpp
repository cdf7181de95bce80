// The classic offset entries: the stored parameters in the engine's
// positional numbers, turned into the typed settings (and back), and the
// entry that runs with them.
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "offset_context.h"
#include "offset_levels.h"
#include "offset_selector.h"

namespace {

namespace zc = zor::contour;

// These references alias the shared offset context, so an assignment through them changes the
// context itself. `params` is the working copy, which OffsetContours overwrites from `saved` at
// the start of each run.
OffsetParams& gParams = gOffsetContext.offsetParams.params;
OffsetParams& gSaved = gOffsetContext.offsetParams.saved;
int& gAlgorithm = gOffsetContext.offsetParams.algorithm;
int& gOption = gOffsetContext.offsetParams.option;

// 180/pi rounded to seven digits, so degrees read back carry a tiny excess: a stored pi/2 comes
// out as about 90.0000008, which an exact comparison with 90 would miss.
constexpr double kRadToDeg = 57.29578;

// The stored settings with these values; the corner values are degrees
// unless `asPassed`.
void Store(zc::OffsetSettings s, double distance, double step, int mode, int levels,
           double angleA, double angleB, bool asPassed) {
  s.distance = distance;
  s.step = step;
  s.mode = static_cast<zc::Mode>(mode);
  s.levels = levels;
  s.corners = asPassed ? zc::CornerLimits{angleA, angleB} : zc::CornerAngles(angleA, angleB);
  zc::StoreOffsetSettings(s);
}

// The reverse of Store: `asStored` hands the corner values out untouched, otherwise they are
// scaled from radians to degrees. Every pointer is written without a test, so none may be null.
void Load(double* distance, double* step, int* mode, int* levels, double* angleA, double* angleB,
          bool asStored) {
  const zc::OffsetSettings s = zc::StoredOffsetSettings();
  *distance = s.distance;
  *step = s.step;
  *mode = static_cast<int>(s.mode);
  *levels = s.levels;
  *angleA = asStored ? s.corners.first : s.corners.first * kRadToDeg;
  *angleB = asStored ? s.corners.second : s.corners.second * kRadToDeg;
}

}  // namespace

void SetOffsetParams(double distance, double step, int mode, int levels, double angleA,
                     double angleB) {
  // The corner flags stay as they were.
  Store(zc::StoredOffsetSettings(), distance, step, mode, levels, angleA, angleB, false);
}

void SetOffsetParamsEx(double distance, double step, int mode, int cornerFlags, int levels,
                       double angleA, double angleB) {
  // Starts from default settings rather than the stored ones, so a field not set here does not
  // carry over from an earlier call, unlike in SetOffsetParams.
  zc::OffsetSettings s;
  zc::SetCornerFlagsWord(&s, cornerFlags);
  Store(s, distance, step, mode, levels, angleA, angleB, cornerFlags != 0);
}

void GetOffsetParams(double* distance, double* step, int* mode, int* levels, double* angleA,
                     double* angleB) {
  Load(distance, step, mode, levels, angleA, angleB, false);
}

void GetOffsetParamsEx(double* distance, double* step, int* mode, int* cornerFlags, int* levels,
                       double* angleA, double* angleB) {
  *cornerFlags = gParams.cornerFlags;
  // The unit follows the flags as in SetOffsetParamsEx: with nonzero flags the angles come back as
  // stored, with zero flags in degrees.
  Load(distance, step, mode, levels, angleA, angleB, gParams.cornerFlags != 0);
}

// Zero makes OffsetContours take the levels path; any other value sends it to zc::Offset.
// OffsetContoursAlt does not consult it.
void SetOffsetAlgorithm(int flag) { gAlgorithm = flag; }
int GetOffsetAlgorithm() { return gAlgorithm; }
void SetOffsetOption(int value) { gOption = value; }

int OffsetContoursAlt(int keepReversed, double accuracy, int mode, int cornerFlags,
                      int extraLayers, double distance, double step, double cornerAngleMin,
                      double cornerAngleMax, BCnt** contours, BCnt** result) {
  zc::OffsetSettings s;
  s.distance = distance;
  s.step = step;
  s.mode = static_cast<zc::Mode>(mode);
  s.levels = extraLayers;
  zc::SetCornerFlagsWord(&s, cornerFlags);
  // The angles go in unconverted whatever `cornerFlags` holds: 90 stays 90 here, even with zero
  // flags, where SetOffsetParamsEx would read it as degrees.
  s.corners = {cornerAngleMin, cornerAngleMax};
  return zc::Offset(s, accuracy, contours, result,
                    keepReversed ? zc::Direction::Reversed : zc::Direction::AsGiven);
}

int OffsetContours(int keepReversed, double accuracy, BCnt** contours, BCnt** result) {
  // Comes before the argument checks, so even a call that finds nothing to do resets the working
  // parameters.
  gParams = gSaved;
  // Cleared before `contours` is tested, so a caller passing null contours still gets a null
  // result list.
  if (result) *result = nullptr;
  if (!contours || !result) return kOffsetNothingToDo;
  if (!gAlgorithm) return OffsetContoursLevels(keepReversed, accuracy, contours, result);
  return zc::Offset(zc::StoredOffsetSettings(), accuracy, contours, result,
                    keepReversed ? zc::Direction::Reversed : zc::Direction::AsGiven);
}
