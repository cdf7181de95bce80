#pragma once
// The cutter page "GR3_INSTR": the milling cutter of the tabbed milling and
// engraving dialogs of the 2D library and of the core's 3D strategy
// dialogs. It holds one cutter (cylindrical, toroidal, spherical or
// conical) in its page variables, keeps the values of each shape while the
// user switches shapes, draws the cutter to scale and loads, stores and
// deletes named cutters in the cutter database.
#include <cstdint>

#include "platform/win_types.h"
#include "lib2d/machining/machining_params.h"

extern "C" {

// Exports for the dialogs of other deliverables.
HWND CreateDlgGr3Freza5(HWND parent);
// 1 when the page's fields were read; 0 when a field was refused (its range
// message was shown and it holds the focus): the page must stay.
int TabSaveDlgGr3Freza5(HWND page);
void SetTabParamsGr3Freza5(const zor2d::Freza5Record* cutter);
void GetTabParamsGr3Freza5(zor2d::Freza5Record* cutter);

}  // extern "C"

namespace zor2d {

// The same page from the template "CONGR_INSTR" (cone engraving).
HWND CreateDlgCongrFreza5(HWND parent);
double GetCutterPageLength();
// As SetTabParamsGr3Freza5; the four kinds become the database kinds of
// the types 0 to 3 (a type of kind 0 has no button).
void SetTabParamsKindsGr3Freza5(const Freza5Record* cutter, const std::int32_t kinds[4]);
void GetCutterPageTipAndLength(double* tip, double* length);

// Cutter types.
enum CutterType { kCylindrical = 0, kToroidal = 1, kSpherical = 2, kConical = 3 };

// The page variables (tests): the cutter, its type and the cone sizing mode
// (0 the diameter is entered, 1 the length).
struct CutterPageState {
  Freza5Record cutter;
  int type = kSpherical;
  int mode = 0;
  Freza5Record memory[4];
  std::int32_t kinds[4] = {1, 1, 4, 2};
};
CutterPageState& CutterPage();
void ResetCutterPage();

// Registers the page's exports with the core's entry table.
int Zor2DRegisterCutterPageEntries();

}  // namespace zor2d
