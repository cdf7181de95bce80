#pragma once
// The machining command groups of the 2D mode: M2D_Mill (the machining
// commands, each run under the next free toolpath name of the detail and
// confirmed as a toolpath), M2D_TranPath (transformations of toolpaths into
// a new toolpath), M2D_ZorE2d (the postprocessor settings and the cutter
// dialogs) and the work-tree command. Their commands are reached by name
// as the other groups' are (command_groups2d.h).

// How M2D_Mill runs a command around its call.
enum class MillRun2D {
  Save,        // next name, confirmed after a non-zero result
  Loop,        // next name and confirmation each run, again until it returns 0
  LoopToEnd,   // the same until it returns -1 (a 0 is not confirmed)
  SavesItself  // the command confirms its own toolpaths
};

struct MillRow2D {
  int sub_code;
  const char* command;
  int argument;
  MillRun2D run;
};

// The rows of M2D_Mill (20 and 21 are the cutter database and the work
// tree, which run without a toolpath name).
const MillRow2D* FindMillRow2D(int sub_code);

extern "C" {
int M2D_Mill(int sub_code);
int M2D_TranPath(int sub_code);
int M2D_ZorE2d(int sub_code);
// The outside work-tree library's dialog loop; 525 when the library is not
// there.
int JobTreeCommand(int);
}

// Registers the groups.
void Zor2DRegisterMachiningGroups();
