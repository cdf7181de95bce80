/*
 * Turns one-based panel item numbers into modelling commands and decides whether a finished
 * command starts again. Exported handlers keep a static table of operations, choose a repeat rule
 * and pass both to run_table, which starts the entry through call and lets repeats judge its
 * result. An operation is a direct function pointer or a name looked up at the moment of the call,
 * so a named command need not be registered before the tables exist. The position in a table is
 * the item number, so inserting or reordering entries changes what a panel item starts.
 */
#include "modelling/panel_handlers.h"

#include <cstddef>

#include "base/entry_table.h"
#include "model/model_services.h"
#include "modelling/arc_commands.h"
#include "modelling/bezier_surface_edit.h"
#include "modelling/curve_commands.h"
#include "modelling/curve_edit.h"
#include "modelling/line_commands.h"
#include "modelling/measure_commands.h"
#include "modelling/net_surface_command.h"
#include "modelling/surface_approximation.h"
#include "modelling/planar_section.h"
#include "modelling/shell_commands.h"
#include "modelling/point_commands.h"
#include "modelling/surface_boundary_curves.h"
#include "modelling/surface_intersection_command.h"

namespace {

constexpr int kErrBadArgument = 703;

// An operation: a function built into the core, or the name of one that
// a later part registers in the entry table (with the argument it takes,
// for the operations that take one).
struct Operation {
  // Wins over name when set. A table entry written as {Function} fills this field alone and leaves
  // the others at their defaults.
  int (*run)() = nullptr;
  const char* name = nullptr;
  // Negative means the entry takes no argument. 0 is a real argument, as in the last trim item of
  // M3D_Shell, so call tests for >= 0.
  int argument = -1;
};

// Tries the pointer, then the name with its argument, then the name without one. The value of an
// unavailable command is returned like any other result and so passes through the repeat rule too.
int call(const Operation& op) {
  if (op.run) return op.run();
  if (op.argument >= 0) return zor::shell::call_entry(op.name, op.argument);
  if (auto f = zor::shell::entry<int()>(op.name)) return f();
  return zor::shell::command_unavailable(op.name);
}

// Which results start a command again: -1 does so under NonZero only, 2 under NonZero and
// Positive, 1 under every rule except Never.
enum class Repeat { NonZero, Positive, One, Never };

bool repeats(Repeat rule, int result) {
  switch (rule) {
    case Repeat::NonZero:
      return result != 0;
    case Repeat::Positive:
      return result >= 1;
    case Repeat::One:
      return result == 1;
    // Never ends up here, so the result is ignored and one run is all there is.
    default:
      return false;
  }
}

// Runs operation k (from 1) of the table by the rule; an argument outside
// the table does nothing.
template <size_t N>
int run_table(const Operation (&table)[N], int k, Repeat rule) {
  // With seven entries, items 1 to 7 are valid and item 7 reads table[6]. The 0 returned here
  // looks the same to the caller as a command that ended with 0.
  if (k < 1 || k > static_cast<int>(N)) return 0;
  int result;
  // The result is tested after the run, so a valid item starts its command at least once, even
  // under Never.
  do {
    result = call(table[k - 1]);
  } while (repeats(rule, result));
  return result;
}

Operation named(const char* name) { return {nullptr, name, -1}; }

// The run field holds functions without parameters, so commands that take a mode are wrapped here
// with the mode fixed.
int ArcsThroughPoints() { return CirclesOrArcsThroughPoints(0); }
int CirclesThroughPoints() { return CirclesOrArcsThroughPoints(1); }
int ProjectCurveAlongView() { return ProjectCurveCommand(0); }
int DivideByEntity() { return DivideCurveCommand(0); }
int DivideAtPoint() { return DivideCurveCommand(1); }
int ProjectCurveByNearest() { return ProjectCurveCommand(1); }
// The argument must be 0 or more: call treats a negative one as absent and looks the name up as a
// function without parameters.
Operation named(const char* name, int argument) { return {nullptr, name, argument}; }

}  // namespace

extern "C" {

// Both 0 and a negative result end the repetition here.
int M3D_Points(int k) {
  static const Operation table[] = {
      {PointFromInput},   {PointsWhereEntitiesMeet}, {PointsAtSpanEnds},      {PointsAlongCurve},
      {PointOntoSurfaceCommand}, {PointsAtLinePlaneCrossings}, {PointsAtCurveCrossings},
  };
  return run_table(table, k, Repeat::Positive);
}

// Negative results restart the item as well; 0 alone ends it.
int M3D_Lines(int k) {
  static const Operation table[] = {
      {LinesThroughPointPairs}, {PolylineThroughPoints}, {LineNormalFromPoint},
      {LineAlongTangent},       {PolylineThroughPointSet}, {ParallelLineAtDistance},
      {ShowEscState},           {RevolvedSurfaceAxes},   {SplinesToPolylines},
  };
  return run_table(table, k, Repeat::NonZero);
}

int M3D_Curves(int k) {
  static const Operation table[] = {
      {SplineThroughPoints},           {ProjectCurveAlongView},           {ProjectCurveByNearest},
      {PlanarSectionCommand},           {IntersectSurfacesCommand},        named("WrapCurvesOnSurface"),
      named("DevelopCurve"),           named("OffsetCurves"),             {CurveToPointChain},
      {ApproximateCurves},             {SplineThroughPointSet},           named("UVLineCommand"),
      named("ExpressionCurve"),        {ProjectCurvesAlongView},          {SectionsThroughLines},
      {ProjectCurveFitted},           {SurfaceBoundaryCurves},    named("OutlineCurves"),
  };
  return run_table(table, k, Repeat::NonZero);
}

int M3D_Arcs(int k) {
  static const Operation table[] = {{ArcsThroughPoints}};
  return run_table(table, k, Repeat::NonZero);
}

int M3D_Circles(int k) {
  static const Operation table[] = {{CirclesThroughPoints}, {CircleCentreRadius}};
  return run_table(table, k, Repeat::NonZero);
}

// A result of 2 ends the repetition here, whereas NonZero or Positive would go on.
int M3D_GeomObj(int k) {
  static const Operation table[] = {named("GeomObj_TranslationSurfaces"), named("GeomObj_SweepSurfaces"),
                                    named("GeomObj_ThreeCurveSurface"), named("GeomObj_SweptPatchSurfaces")};
  return run_table(table, k, Repeat::One);
}

int M3D_Measure(int k) {
  static const Operation table[] = {{MeasurePoint},         named("EntityEnquiryCommand"),
                                    {MeasureModelExtent},   {MeasurePointToEntity},
                                    {MeasureLineAngles},    named("MeasureVolumeToPlane"),
                                    {MeasureTwoPoints},     named("MeasureVolume")};
  return run_table(table, k, Repeat::One);
}

int M3D_ModCrv(int k) {
  static const Operation table[] = {
      {EditControlPoints},          {DivideByEntity},              {JoinCurvesCommand},
      {ExtendCurvesCommand},        {ReverseCurvesCommand},        {BezierSurfaceToNurbs},
      {ChainCurvesCommand},         {giExtendSurfaceSide},         {RemoveDuplicateEntities},
      {DivideAtPoint},
  };
  // Tested before run_table because its own range check returns 0 without a message. The limit
  // repeats the table's length and must change with it.
  if (k < 1 || k > 10) {
    zor::model::error_message(kErrBadArgument);
    return 0;
  }
  // Only the divisions and the reversal say whether to go on.
  const Repeat rule = k == 2 || k == 5 || k == 10 ? Repeat::Positive : Repeat::Never;
  return run_table(table, k, rule);
}

int M3D_Shell(int k) {
  // Cases 1 and 11 trim by a curve and go on while the trim says so; the
  // other cases run their operation once (those that loop do so inside).
  static const Operation table[] = {
      named("TrimByCurveCommand", 1), {SplitByCurveCommand},    {UntrimSurfaceCommand},
      {ShellFromPickedSurfaces},      {ShellFromSelection},     {RemoveSurfaceFromShell},
      {ExplodeShell},                 {ReverseSurfacesInShell}, {EditShellOrientation},
      {ReverseShell},                 named("TrimByCurveCommand", 0),
  };
  // The limit 11 must follow the table's length, as must the item numbers in the rule below.
  if (k < 1 || k > 11) {
    zor::model::error_message(kErrBadArgument);
    return 0;
  }
  const Repeat rule = k == 1 || k == 11 ? Repeat::NonZero : Repeat::Never;
  return run_table(table, k, rule);
}

// Items 8 and 9 start the same fillet entry with arguments 1 and 3; M3D_MillBnd reaches it with 0,
// 2 and 5.
int M3D_Srfs(int k) {
  static const Operation table[] = {
      named("SurfaceDisplaySettings"), named("RuledSurfaceCommand"), named("RevolvedSurfaces"),
      named("NetSurfaceFromCurves"),   {NetSurfaceCommand},          named("SweptSurface"),
      named("BridgeSurface"),          named("FilletCommand", 1),    named("FilletCommand", 3),
      named("OffsetSurfaceCopies"),    named("BoundaryFromCurveOnSurface", 1), named("TaperSurface"),
      named("ResampleWireframes"),     {ApproximateSurfaceCommand},  named("ExtrudedSurfaces"),
      named("BallCorner"),             named("SurfaceFromBoundary"),
  };
  return run_table(table, k, Repeat::One);
}

int M3D_MillBnd(int k) {
  static const Operation table[] = {named("FilletCommand", 0),  named("FilletCommand", 2),
                                    named("FilletCommand", 5),  named("SlopeBoundary"),
                                    named("BoundaryFromCurveOnSurface", 0), named("SurfaceEdgeBoundary"),
                                    named("OutlineCurves")};
  if (k < 1 || k > 7) {
    zor::model::error_message(kErrBadArgument);
    return 0;
  }
  return run_table(table, k, Repeat::Never);
}

// The argument is ignored: whatever number arrives, the single entry runs once.
int M3D_MezUtil(int) {
  static const Operation table[] = {named("MeasurePointTable")};
  return run_table(table, 1, Repeat::Never);
}

}  // extern "C"
