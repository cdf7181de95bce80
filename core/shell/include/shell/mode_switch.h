#pragma once
// The switch between the 3D mode and the 2D mode of the 2D library: a
// work plane's detail handed to it and taken back, menus, panels and
// toolbar of the mode, and the 2D-only mode on one plane "XY".
#include "model/obj3d.h"

extern "C" {

// Command 40258: enter the 2D mode on a chosen plane in mode 0, leave it
// otherwise.
int Toggle2DMode();
// Command 40068: leave the 2D mode.
int Leave2DCommand(int sub_code);
// Command 40290 (mode 2 at the first size): the plane "XY" and its detail.
int Start2DOnly(int sub_code);
// The planes panel: 1 the 2D switch, 15 and 16 an APT or NC program in the
// APT editor from the 2D mode; the other sub-codes are the modelling
// library's.
int M3D_Planes(int sub_code);
// kind 0 APT program, 1 NC program.
int RunWith3DModel(int kind);
void SwitchTo3DMenus();
void SwitchTo2DMenus();
void SetMode2DOnly();
// A new committed plane "XY" on the origin; its detail, or null.
void* CreateDefault2DPlane();
// The plane the user chooses from the work planes (or by picking an entity
// lying on one); null when there is none or the choice was cancelled.
Obj3D* ChoosePlane();
const char* GetModelTitle();
int EditModelTitle();

}  // extern "C"

namespace zor::shell {
// The plane whose detail the 2D library holds (null in the 3D mode).
Obj3D* current_2d_plane();
// How often the shading was rebuilt by an entry into the 2D mode.
int shading_rebuilds();
// Back to the state at load (tests).
void reset_mode_switch();
}  // namespace zor::shell
