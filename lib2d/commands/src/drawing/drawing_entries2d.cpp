// The drawing commands in the entry table, under the names the command
// groups call.
#include "lib2d/drawing_commands2d.h"
#include "base/entry_table.h"
#include "../named_commands2d.h"

namespace {
using zor2d::NamedCommand;
// Ties the name of each drawing command to the function that runs it and hands the whole table
// over in one call. The strings are the keys and the pointers the code behind them, so a key has
// to stay as its callers spell it even when the function is renamed. In the last seven rows the
// two differ: EngravingOrder2D, for example, runs AutoContoursCommand, so follow the pointer and
// not the key when looking for the code.
constexpr NamedCommand kCommands[] = {
    {"LinesThroughPoints2D", &LinesThroughPoints2D},
    {"LinesFromObjects2D", &LinesFromObjects2D},
    {"LinePrimitiveContour2D", &LinePrimitiveContour2D},
    {"LineRelativeToElement2D", &LineRelativeToElement2D},
    {"LineRelativeToCurve2D", &LineRelativeToCurve2D},
    {"ParallelOrConcentric2D", &ParallelOrConcentric2D},
    {"LinesFromStartPoint2D", &LinesFromStartPoint2D},
    {"LinesOnElements2D", &LinesOnElements2D},
    {"ArcThroughThreePoints2D", &ArcThroughThreePoints2D},
    {"ArcFromCentreAndValues2D", &ArcFromCentreAndValues2D},
    {"ArcFromCentreAndPoints2D", &ArcFromCentreAndPoints2D},
    {"ArcOnObjects2D", &ArcOnObjects2D},
    {"ArcFromPointsAndValues2D", &ArcFromPointsAndValues2D},
    {"ArcFromObjects2D", &ArcFromObjects2D},
    {"ArcFromPointOnElement2D", &ArcFromPointOnElement2D},
    {"ArcFromPointOnElementValues2D", &ArcFromPointOnElementValues2D},
    {"ArcFromPointAndElement2D", &ArcFromPointAndElement2D},
    {"SplineThroughPoints2D", &SplineThroughPoints2D},
    {"SplineWithValues2D", &SplineWithValues2D},
    {"FreeSpline2D", &FreeSpline2D},
    {"SplineThroughObjectPoints2D", &SplineThroughObjectPoints2D},
    {"ParametricCurve2D", &ParametricCurve2D},
    {"BuildContour2D", &BuildContour2D},
    {"DissolveContours2D", &DissolveContours2D},
    {"SplitContour2D", &SplitContour2D},
    {"SplineToArcContour", &SplinesToArcContoursCommand},
    {"ContourToSpline", &ContoursToSplinesCommand},
    {"ConvertSplineArcForm2D", &ToArcContoursCommand},
    {"RecomputeSpline2D", &RefitSplineCommand},
    {"EngravingOrder2D", &AutoContoursCommand},
    {"InspectContour2D", &ReleaseContourEndsCommand},
    {"EditContourParams2D", &ContourValuesCommand},
};
}  // namespace

void Zor2DRegisterDrawingCommands() {
  // The array goes over as a whole, so a new row in kCommands needs no change here.
  zor2d::register_named_commands(kCommands);
}
