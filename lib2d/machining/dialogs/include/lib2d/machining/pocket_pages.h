#pragma once
// The pages of the two pocketing dialogs: offset pocketing ("EQW_STR"
// strategy, "EQW_PAR" parameters) and zigzag pocketing ("SH_STR",
// "SH_PAR"), with the plunge page "EQW_CUT" and the processing page
// "PAROBRC" beside them, and the operations' parameter records.
#include <vector>

#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/param_store_access.h"
#include "platform/win_types.h"

namespace zor2d {

struct PocketEqwParams {
  int Mill = 1, OrCont = 0, SpeedW = 0;
  double RCirc = 1.0;
  double AngleRolling = 178, AngleShaving = 0, Allowanse = 0, Overlap = 0.5;
  int Cutting = 0;
  double RScrew = 1.0;
};
struct PocketShadingParams {
  int Mill = 1, OrCont = 0, SpeedW = 0, Cont = 0, Plan = 1;
  double RCirc = 1.0;
  int Order = 0, Transfer = 1, Hatching = 1;
  double AngleRolling = 178, AngleShaving = 0, AngleShading = 0, Out = 0.5, Allowanse = 0, Overlap = 0.5;
  int Cutting = 0;
  double RScrew = 1.0;
};
// "Sys/2D/PocketEqw/..." (10 rows) and "Sys/2D/PocketShading/..." (17 rows).
std::vector<ParamRow> PocketEqwTable(PocketEqwParams* p);
std::vector<ParamRow> PocketShadingTable(PocketShadingParams* p);

// The pages' copies.
struct EqwStrValues {
  int Mill = 1, OrCont = 0, SpeedW = 0;
  double RCirc = 1.0;
};
struct EqwParValues {
  double AngleRolling = 178, AngleShaving = 0, Allowanse = 0, Overlap = 0.5;
};
struct ShStrValues {
  int Mill = 1, OrCont = 0, SpeedW = 0, Cont = 0, Plan = 1;
  double RCirc = 1.0;
  int Order = 0, Transfer = 1, Hatching = 1;
};
struct ShParValues {
  double AngleRolling = 178, AngleShaving = 0, AngleShading = 0, Out = 0.5, Allowanse = 0, Overlap = 0.5;
};
EqwStrValues& EqwStrPage();
EqwParValues& EqwParPage();
ShStrValues& ShStrPage();
ShParValues& ShParPage();
// The strategy picture of the zigzag page for its values.
const char* ShStrPicture(const ShStrValues& v);

HWND CreateDlgEqwStr(HWND parent);
HWND CreateDlgEqwPar(HWND parent);
HWND CreateDlgShStr(HWND parent);
HWND CreateDlgShPar(HWND parent);
// 0 at the first refused field (the page must stay), else 1.
int TabSaveDlgEqwStr(HWND page);
int TabSaveDlgEqwPar(HWND page);
int TabSaveDlgShStr(HWND page);
int TabSaveDlgShPar(HWND page);
void SetTabParamsEqwStr(const PocketEqwParams& p);
void GetTabParamsEqwStr(PocketEqwParams* p);
void SetTabParamsEqwPar(const PocketEqwParams& p);
void GetTabParamsEqwPar(PocketEqwParams* p);
void SetTabParamsShStr(const PocketShadingParams& p);
void GetTabParamsShStr(PocketShadingParams* p);
void SetTabParamsShPar(const PocketShadingParams& p);
void GetTabParamsShPar(PocketShadingParams* p);

// The two tabbed dialogs: cutter, strategy, parameters, plunge, processing.
// 1 after OK (the records and the postprocessor settings were updated).
int OffsetPocketDialog(PocketEqwParams* strategy, Freza5Record* cutter);
int ZigzagPocketDialog(PocketShadingParams* strategy, Freza5Record* cutter);

}  // namespace zor2d
