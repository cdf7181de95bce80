#pragma once
#include "lib2d/export.h"
// What the core calls in the 2D library: the entries it finds in its entry
// table (registered by Zor2DRegisterEntries) and the registration function
// the host calls once after loading the library (see the host's load
// table).
struct Obj3D;

extern "C" {

// Adds one to counts[level] for every contour, every element that belongs
// to no contour, every text and every dimension of the current detail whose
// level lies in 1..max_level. The core's level count calls it in the 2D modes.
void GetEntNumber2D(int* counts, int max_level);

// The detail of a plane entity, as the core's model keeps it.
void* CreateEmptyDetail();
void DeleteDetail(void* detail);
// Its records inside the plane's record of the core's open model file:
// 1 done, 0 failed (a failed read drops the plane record). Reading then
// sets the detail's plane position from the plane entity's frame.
int WriteDetail(void* detail);
int ReadDetail(void* detail, Obj3D* plane);
// Deletes the object by its kind (a contour member stays); 0 for a null
// detail or object.
int DeleteObject2D(void* detail, void* object);

// Registers the library's entries with the core; 1 done. The host calls it
// once after loading the library (see the host's load table).
ZOR2D_API int Zor2DRegisterEntries();

}  // extern "C"
