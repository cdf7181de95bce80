#pragma once
// The 2D mode's entries that the core calls when it hands a work plane's
// detail to the library (Begin_2D) and takes it back (End_2D).
#include <string>

struct Obj3D;

// What the library keeps about the mode between its entries.
struct Mode2DState {
  std::string program_folder;                 // ends with a separator
  std::string default_detail = "unknown.det";  // the model's path with ".det"
  bool active = false;                         // between Begin_2D and End_2D
  bool first_entry_done = false;               // the pure 2D mode read its default detail
};

Mode2DState& mode2d_state();
// Back to the state at load (tests).
void reset_mode2d_state();

extern "C" {
void InitPath2D();
// Enters the 2D mode with the detail of a plane (the plane is not used in
// the pure 2D mode); 1.
int Begin_2D(void* detail, Obj3D* plane);
void End_2D(Obj3D* plane);
void Zor2DRegisterModeEntries();
}
