#pragma once
// New toolpaths made from a stored toolpath of the detail: scaled, moved,
// mirrored, rotated (moved and rotated in several copies), copied to picked
// points, or several toolpaths joined into one. Each command writes
// "path.tmp", which its group lets the user confirm; a copy count of 0
// makes the confirmation replace the chosen toolpath.

namespace zor2d {

// The values the commands keep between runs.
struct ToolpathTransformValues {
  double factor = 1.0;
  double dx = 0.0, dy = 0.0;
  double angle = 0.0;  // degrees
  int join = 2;        // the link mode of joined toolpaths
  // The copy count and the check-box flag of each command's dialog:
  // scale, move, mirror, rotate, copy to points.
  int count[5] = {1, 1, 1, 1, 1};
  int flag[5] = {0, 0, 0, 0, 0};
};
ToolpathTransformValues& TransformValues();

}  // namespace zor2d

extern "C" {
// Each takes a buffer (260 bytes) for the chosen toolpath's path; 1 when
// "path.tmp" was written, else 0.
int ScaleToolpathCommand(char* name);
int MoveToolpathCommand(char* name);
int MirrorToolpathCommand(char* name);
int RotateToolpathCommand(char* name);
int CopyToolpathToPointsCommand(char* name);
int JoinToolpathsCommand();
}

void Zor2DRegisterToolpathTransforms();
