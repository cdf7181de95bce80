#pragma once
// Small modal parameter dialogs of core commands (surface and curve
// commands, entity properties, shading). Each copies the caller's values
// in and writes them back only on OK; nonzero on OK, 0 on Cancel.

extern "C" {

// "UV_COOR": u, v of two surface points, each within its limits.
int UvCoorDialog(double values[4], const double lower[4], const double upper[4]);
// "SURFPARAM": four counts (2..1000) and a two-way choice.
void SurfParamDialog(int* a, int* b, int* c, int* d, int* choice);
// "EPROPERTY1": colour item and level (1..GetMaxLevel()).
int EntityPropertyDialog(int unused, int* colour, int* level);
// "EPROPERTY2": the same and four counts (2..1000).
int EntityPropertyDialog2(int unused, int* colour, int* level, int* a, int* b, int* c, int* d);
// "PRIPASPRM": three fractions, two counts (2..30000) and the button that
// accepted (0 OK, 1 and 2 the other two).
int PripasParamDialog(double* f1, double* f2, double* f3, int* n1, int* n2, int* button);
// "FUNCTPARAMDLG": t0, t1, step (not zero, towards t1) and three texts of
// 256 bytes.
int FunctParamDialog(double* t0, double* t1, double* dt, char* text1, char* text2, char* text3);
// "SHADEPARAMS": two three-way choices (1-based), two switches, the
// display switch and the shading accuracy "Sys/Shade/Accur".
int ShadeParamsDialog(int* mode1, int* flag1, int* mode2, int* flag2);
// The display switch of the shaded view that SHADEPARAMS sets.
int GetShadeDisplaySwitch();

}  // extern "C"
