// The stored offset parameters and the classic offset entry, which hands
// its requests to the piece-based offset.
#include <cmath>

#include "contour/offset.h"
#include "offset_context.h"
#include "offset_levels.h"
#include "offset_selector.h"

namespace {

OffsetParams& gParams = gOffsetContext.offsetParams.params;
OffsetParams& gSaved = gOffsetContext.offsetParams.saved;
int& gAlgorithm = gOffsetContext.offsetParams.algorithm;
int& gOption = gOffsetContext.offsetParams.option;

constexpr double kDegToRad = 0.01745329237161969;
constexpr double kRadToDeg = 57.29578;

double ClampAngle(double a) {
  if (!(a >= 0.1)) return 0.1;  // also NaN
  return a > 179.9 ? 179.9 : a;
}

void Store(double distance, double step, int mode, int levels, double angleA, double angleB,
           bool asPassed) {
  gParams.distance = distance;
  gParams.step = step;
  gParams.mode = mode;
  gParams.levels = levels;
  if (asPassed) {
    gParams.cornerAngleMin = angleA;
    gParams.cornerAngleMax = angleB;
  } else {
    gParams.cornerAngleMin = ClampAngle(angleA) * kDegToRad;
    gParams.cornerAngleMax = ClampAngle(angleB) * kDegToRad;
    if (gParams.cornerAngleMin + 0.02 > gParams.cornerAngleMax) gParams.cornerAngleMax = 0;
  }
  gSaved = gParams;
}

void Load(double* distance, double* step, int* mode, int* levels, double* angleA, double* angleB,
          bool asStored) {
  *distance = gParams.distance;
  *step = gParams.step;
  *mode = gParams.mode;
  *levels = gParams.levels;
  *angleA = asStored ? gParams.cornerAngleMin : gParams.cornerAngleMin * kRadToDeg;
  *angleB = asStored ? gParams.cornerAngleMax : gParams.cornerAngleMax * kRadToDeg;
}

}  // namespace

void SetOffsetParams(double distance, double step, int mode, int levels, double angleA,
                     double angleB) {
  Store(distance, step, mode, levels, angleA, angleB, false);
}

void SetOffsetParamsEx(double distance, double step, int mode, int cornerFlags, int levels,
                       double angleA, double angleB) {
  gParams.cornerFlags = cornerFlags;
  Store(distance, step, mode, levels, angleA, angleB, cornerFlags != 0);
}

void GetOffsetParams(double* distance, double* step, int* mode, int* levels, double* angleA,
                     double* angleB) {
  Load(distance, step, mode, levels, angleA, angleB, false);
}

void GetOffsetParamsEx(double* distance, double* step, int* mode, int* cornerFlags, int* levels,
                       double* angleA, double* angleB) {
  *cornerFlags = gParams.cornerFlags;
  Load(distance, step, mode, levels, angleA, angleB, gParams.cornerFlags != 0);
}

void SetOffsetAlgorithm(int flag) { gAlgorithm = flag; }
int GetOffsetAlgorithm() { return gAlgorithm; }
void SetOffsetOption(int value) { gOption = value; }

int OffsetContours(int keepReversed, double accuracy, BCnt** contours, BCnt** result) {
  gParams = gSaved;
  if (result) *result = nullptr;
  if (!contours || !result) return kOffsetNothingToDo;
  if (!gAlgorithm) return OffsetContoursLevels(keepReversed, accuracy, contours, result);
  return OffsetContoursAlt(keepReversed, accuracy, gParams.mode, gParams.cornerFlags,
                           gParams.levels, gParams.distance, gParams.step, gParams.cornerAngleMin,
                           gParams.cornerAngleMax, contours, result);
}
