#pragma once
// Small changes of single entities that commands and the popup menu make:
// colour, level, erasing the screen image, and the rounding of enquiry
// numbers to the working tolerance.
#include "model/obj3d.h"

extern "C" {

// The colour (0..15) with the line style of the entity's category; a 2D
// twin gets the colour too. The model is marked changed.
void Obj3D_SetColour(Obj3D* entity, int colour);
// The level, for the entity and its 2D twin.
void Obj3D_SetLevel(Obj3D* entity, int level);
// Erases the entity's screen image.
void Obj3D_Erase(Obj3D* entity);
// x rounded to the nearest multiple of "Sys/Main/Tolerance" (0.05 when
// unset, at least the smallest tolerance); halves round up.
double RoundToTolerance(double x);

}  // extern "C"
