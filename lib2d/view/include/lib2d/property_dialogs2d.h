#pragma once
// The property dialogs of the entity popup menu: level and colour of an
// object, and the values of a contour, a text (height, width, slant) or a
// dimension. The level is chosen among 1 .. the core's highest level, the
// colour from the colour list. 1 on OK with the variables set, 0 on
// Cancel with them untouched; a refused field keeps the dialog open.
extern "C" {
int ElementPropertyDialog(int* colour, int* level);
int ContourPropertyDialog(int* colour, int* level, double* value1, double* value2);
int TextPropertyDialog(int* colour, int* level, double* height, double* width, double* slant);
int DimensionPropertyDialog(int* colour, int* level, double* value1, double* value2, int* flag);
}

// Forgets the dialogs' places (tests).
void reset_property_dialogs2d();
