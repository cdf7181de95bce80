#pragma once
// The tool record of the drilling operations and its exchange with the
// tool database through the hand-over file "cutter.tmp": one layout per
// drilling tool kind (drill 3, lathe drill 11, tap 20, countersink 21,
// reamer 22, boring tool 23, centre drill 24).

namespace zor2d {

struct DrillTool {
  double Diametr = 3.0;
  double Step = 0.1;
  double Length = 10.0;
  double Tip = 120.0;  // point angle, degrees
  double Shank_diametr = 3.0;
  double Length_max = 20.0;
  int Number = 1;
  int Type = 0;  // kind index 0..5 of the drilling page
  int Uidentificator = 0;
  char Name[256] = "default";
};

// Hand-over kind codes of the drilling tools besides the drill (3) and the
// lathe drill (11).
enum DrillHandoverKind { kKindTap = 20, kKindCountersink = 21, kKindReamer = 22, kKindBoringTool = 23, kKindCentreDrill = 24 };

// The hand-over kind of a drilling page kind index (brought into 0..5).
int DrillKindCode(int kind_index);

// Writes the tool in the layout of the kind; false when the file could not
// be written (nothing is left behind then).
bool WriteDrillCutterMemory(const DrillTool& tool, int kind);
// Reads the file in the layout of the kind into the tool; a missing file
// leaves the tool as it was. Short files of the drill (an older dialog
// wrote the edge angle and no shank) and of the lathe drill are completed.
void ReadDrillCutterMemory(DrillTool& tool, int kind);

}  // namespace zor2d
