// The dispatch tables of the 2D command groups and the group entries the
// core's command table calls.
#include "lib2d/command_groups2d.h"

#include <algorithm>
#include <cstring>

#include "lib2d/temp_points2d.h"
#include "base/entry_table.h"

namespace {

using Rows = std::vector<GroupRow2D>;

// Rows of consecutive sub-codes from first that call one command with the
// arguments given in order.
Rows with_arguments(int first, const char* command, std::initializer_list<int> arguments) {
  Rows rows;
  // The sub-code rises by one per argument: first 5 with {1, 2, 3} gives the rows 5 to 1, 6 to 2
  // and 7 to 3. The order of the list therefore decides which menu code passes which argument.
  for (int a : arguments) rows.push_back({first++, command, a});
  return rows;
}

// Merges two row lists into sub-code order; for M2D_Trans the rows 5 to 7 land between 4 and 8.
// The sort is not stable and the lookup takes the first match, so a sub-code must not occur in
// both lists.
Rows joined(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end(), [](const GroupRow2D& x, const GroupRow2D& y) { return x.sub_code < y.sub_code; });
  return a;
}

const std::vector<CommandGroup2D>& groups() {
  // Built on the first call and constant from then on, so pointers to its groups and rows stay
  // valid while the program runs. Each group holds its entry name, its rows (sub-code, command
  // name, argument) and whether EndCommand2D follows the command. One command may serve several
  // rows: IntersectionPoints2D gets 1 from M2D_Points and 0 from M2D_Modify.
  static const std::vector<CommandGroup2D> g = {
      {"M2D_Points",
       {{1, "PointsAtPicks2D", 0}, {2, "PointsOnElement2D", 0}, {3, "PointAtDistance2D", 0},
        {4, "PointsAtTangentAngle2D", 0}, {5, "PointAtPercent2D", 0}, {6, "PointBetweenPoints2D", 0},
        {7, "ElementKeyPoints2D", 0}, {8, "ArcCentrePoints2D", 0}, {9, "IntersectionPoints2D", 1},
        {10, "DividePoints2D", 0}},
       true},
      {"M2D_Lines",
       {{1, "LinesThroughPoints2D", 0}, {2, "LinesFromObjects2D", 0}, {3, "LinePrimitiveContour2D", 0},
        {4, "LineRelativeToElement2D", 1}, {5, "LineRelativeToCurve2D", 0}, {6, "ParallelOrConcentric2D", 0},
        {7, "LinesFromStartPoint2D", 0}, {8, "LinesOnElements2D", 1}, {9, "LinesOnElements2D", 2},
        {10, "LineRelativeToElement2D", 2}, {11, "LineRelativeToElement2D", 3}},
       true},
      {"M2D_Arcs",
       {{1, "ArcThroughThreePoints2D", 0}, {2, "ArcFromCentreAndValues2D", 0}, {3, "ArcFromCentreAndPoints2D", 0},
        {4, "ArcOnObjects2D", 0}, {5, "ArcOnObjects2D", 1}, {6, "ArcFromPointsAndValues2D", 0},
        {7, "ArcFromObjects2D", 0}, {8, "ArcFromPointOnElement2D", 0}, {9, "ArcFromPointOnElementValues2D", 0},
        {10, "ParallelOrConcentric2D", 0}, {11, "ArcFromPointAndElement2D", 0}, {12, "CirclesAtCentres2D", 0}},
       true},
      {"M2D_Curves",
       joined(with_arguments(1, "SplineThroughPoints2D", {1, 2, 3}),
              {{4, "SplineWithValues2D", 0}, {5, "FreeSpline2D", 0}, {6, "ParametricCurve2D", 0},
               {7, "RecomputeSpline2D", 0}, {8, "SplineToArcContour", 0}, {9, "SplineThroughObjectPoints2D", 0}}),
       true},
      {"M2D_Contours",
       {{1, "BuildContour2D", 1}, {2, "BuildContour2D", 2}, {3, "InspectContour2D", 0},
        {4, "DissolveContours2D", 0}, {5, "SplitContour2D", 0}, {6, "ContourToSpline", 0},
        {7, "EngravingOrder2D", 0}, {8, "ConvertSplineArcForm2D", 0}, {9, "EditContourParams2D", 0}},
       true},
      {"M2D_Text",
       {{1, "ChooseCurrentFont2D", 0}, {2, "TextParamsDialog", 0}, {3, "NewText2D", 0},
        {4, "ChangeTextFont2D", 0}, {5, "ChangeTextString2D", 0}, {6, "MoveText2D", 0},
        {7, "TextOperation2D", 0}, {8, "TextAlongCurve2D", 0}, {9, "TextToStrokes2D", 0},
        {10, "TextsFromFile2D", 0}, {11, "StartFontEditor2D", 0}, {12, "PasteClipboardText2D", 0},
        {13, "CopyPickedToClipboard2D", 0}, {14, "NewText2D", 1}},
       true},
      {"M2D_Export", with_arguments(1, "ExportDrawing2D", {1, 2, 3, 4, 5, 6}), false},
      {"M2D_File",
       {{1, "FileOpen2D", 0}, {2, "FileInsert2D", 0}, {3, "FileSaveAs2D", 0}, {4, "FileSavePicked2D", 0},
        {5, "ReadCoordinateTextFile2D", 0}, {6, "FileNew2D", 0}, {7, "FileSave2D", 0},
        {9, "RenameDetail2D", 0}, {10, "PrintDrawing2D", 0}},
       false},
      {"M2D_Import",
       {{1, "ImportIges2D", 0}, {2, "ImportDxf2D", 0}, {3, "ImportEps2D", 0}, {4, "ImportMil2D", 0}},
       false},
      {"M2D_Prim",
       {{1, "CirclePrimitive2D", 0}, {2, "RectanglePrimitive2D", 0}, {3, "KeywayPrimitive2D", 0},
        {4, "CylinderOutlines2D", 0}, {5, "ConeOutlines2D", 0}, {6, "SphereOutlines2D", 0},
        {7, "TorusOutlines2D", 0}, {8, "EndFaceOutlines2D", 0}, {9, "FramePrimitive2D", 0},
        {10, "EllipsePrimitive2D", 0}, {11, "EditPickedObject2D", 0}},
       true},
      {"M2D_Modify",
       {{1, "EditPickedObject2D", 0}, {2, "OffsetCopies2D", 0}, {3, "ChangeArc2D", 0},
        {4, "IntersectionPoints2D", 0}, {5, "ChangeAtPoint2D", 0}, {6, "ReverseObjects2D", 0},
        {7, "ModifyElements2D", 0}, {8, "InsertArcsInContour2D", 0}},
       true},
      {"M2D_Trans",
       joined(with_arguments(5, "TransformObjects2D", {1, 2, 3}),
              {{1, "ScaledCopies2D", 0}, {2, "MovedCopies2D", 0}, {3, "MirroredCopies2D", 0},
               {4, "RotatedCopies2D", 0}, {8, "MoveRelativeToObject2D", 0}, {9, "DynamicMoveCopies2D", 0},
               {10, "DynamicRotateCopies2D", 0}, {11, "DragCopies2D", 0}}),
       true},
      {"M2D_Measure",
       {{1, "MeasurePointCoordinates2D", 0}, {2, "MeasureObject2D", 0}, {3, "MeasureExtents2D", 0},
        {4, "MeasureBetweenPoints2D", 0}, {5, "MeasurePointToElement2D", 0}, {6, "MeasureLine2D", 0},
        {7, "MeasureOnContour2D", 0}, {8, "MeasureMachiningContours2D", 0}, {9, "MeasureObjectValues2D", 0}},
       true},
      {"M2D_Dim",
       joined(with_arguments(2, "LinearDimension2D", {1, 2, 0}),
              {{1, "DimensionSettings2D", 0}, {5, "LineDimension2D", 0}, {6, "ArcDimension2D", 1},
               {7, "ArcDimension2D", 2}, {8, "CoordinateDimension2D", 0}, {9, "RelayoutDimensionText2D", 0},
               {10, "EditDimensionText2D", 0}, {11, "MoveDimension2D", 0}, {12, "CopyDimensions2D", 0}}),
       true},
      {"M2D_Punch", with_arguments(1, "PunchCommand", {3, 0, 1, 2, 4, 5}), true},
  };
  return g;
}

}  // namespace

const std::vector<CommandGroup2D>& command_groups2d() { return groups(); }

// Exact, case-sensitive comparison; entry must not be null. Gives null for a name without a table
// group, such as M2D_InOut.
const CommandGroup2D* FindCommandGroup2D(const char* entry) {
  for (const CommandGroup2D& g : groups())
    if (std::strcmp(g.entry, entry) == 0) return &g;
  return nullptr;
}

// The result points into the group's own rows and lives no longer than they do. Codes may have
// gaps: M2D_File goes from 7 to 9, so 8 gives null.
const GroupRow2D* FindGroupRow2D(const CommandGroup2D& group, int sub_code) {
  for (const GroupRow2D& r : group.rows)
    if (r.sub_code == sub_code) return &r;
  return nullptr;
}

// The name is resolved at each call, so a command may be registered after the table is built. The
// int(int) given here has to match the registered function, since the entry table holds untyped
// pointers.
int RunGroupRow2D(const GroupRow2D& row) {
  if (auto command = zor::shell::entry<int(int)>(row.command)) return command(row.argument);
  return zor::shell::command_unavailable(row.command);
}

int RunCommandGroup2D(const char* entry, int sub_code) {
  const CommandGroup2D* group = FindCommandGroup2D(entry);
  // An unknown group returns before EndCommand2D, as there is no flag to consult.
  if (!group) return 0;
  int result = 0;
  // A sub-code without a row leaves the result at 0 but still goes on to the end_command step
  // below.
  if (const GroupRow2D* row = FindGroupRow2D(*group, sub_code)) result = RunGroupRow2D(*row);
  // Runs after the command has returned, and also when it was unavailable; its own outcome does
  // not change the result. The export, file and import groups have the flag off.
  if (group->end_command) EndCommand2D();
  return result;
}

namespace {

// Carries a string literal as a template argument, which a bare literal cannot be. The characters
// are copied into a public array, and N counts the terminating zero ("M2D_Dim" gives 8), so text
// can be used as a C string.
template <size_t N>
struct GroupName {
  char text[N];
  // Left implicit so that register_group<"M2D_Dim"> can convert the literal and deduce N.
  constexpr GroupName(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// The core passes a sub-code only, so each group needs a function of its own that knows its name;
// every instantiation has a distinct address.
template <GroupName Name>
int group_entry(int sub_code) {
  return RunCommandGroup2D(Name.text, sub_code);
}

template <GroupName Name>
void register_group() {
  // Name.text belongs to a template parameter object with static storage, so the pointer stays
  // valid after this call.
  ZorRegisterEntry(Name.text, reinterpret_cast<void*>(&group_entry<Name>));
}

}  // namespace

// Each name has to match a group in the table above. The compiler does not compare them: a name
// without a group would register an entry that returns 0 for every sub-code.
void Zor2DRegisterCommandGroups() {
  register_group<"M2D_Points">();
  register_group<"M2D_Lines">();
  register_group<"M2D_Arcs">();
  register_group<"M2D_Curves">();
  register_group<"M2D_Contours">();
  register_group<"M2D_Text">();
  register_group<"M2D_Export">();
  register_group<"M2D_File">();
  register_group<"M2D_Import">();
  register_group<"M2D_Prim">();
  register_group<"M2D_Modify">();
  register_group<"M2D_Trans">();
  register_group<"M2D_Measure">();
  register_group<"M2D_Dim">();
  register_group<"M2D_Punch">();
  // Handles its sub-codes itself, so it is registered directly instead of through group_entry.
  ZorRegisterEntry("M2D_InOut", reinterpret_cast<void*>(&M2D_InOut));
  // This and the next are not groups but commands that rows name: sub-code 9 of M2D_File and 11 of
  // M2D_Text.
  ZorRegisterEntry("RenameDetail2D", reinterpret_cast<void*>(&RenameDetail2D));
  ZorRegisterEntry("StartFontEditor2D", reinterpret_cast<void*>(&StartFontEditor2D));
}
