#pragma once
// The strategy page of equidistant contour milling ("CEQ_STR") with the two
// corner angles the 2D milling hands to the contour offset, the strategy
// page of cone engraving ("CONGR_STR"), and the tabbed dialog of
// equidistant contour milling.
#include <vector>

#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/param_store_access.h"
#include "platform/win_types.h"

namespace zor2d {

// The corner angles of the contour offset: rolling (178) and cutting (0).
struct OffsetAngles {
  double rolling = 178.0;
  double cutting = 0.0;
};
OffsetAngles& OffsetCornerAngles();

HWND CreateDlgCeqStr(HWND parent);
// 0 at the first refused field (the page must stay), else 1.
int TabSaveDlgCeqStr(HWND page);
// The angles come from the module's corner angles, not from the record.
void SetTabParamsCeqStr(const MillContEqwParams& p);
// The angles go into the record and into the module's corner angles.
void GetTabParamsCeqStr(MillContEqwParams* p);

struct ConeEngravingStrategy {  // "Sys/2D/Congrave/Strateg/"
  int RType = 0, Order = 0, bDoCorn = 0;
  double Filling = 0.6, MaxAngle = 20, DepthProcessing = 0.1, H_Safe = 1, H_Trans = 1, Step = 0.1;
};
std::vector<ParamRow> ConeEngravingTable(ConeEngravingStrategy* p);
const char* CongrStrPicture(int rtype);
HWND CreateDlgCongrStr(HWND parent);
int TabSaveDlgCongrStr(HWND page);
void SetTabParamsCongrStr(const ConeEngravingStrategy& p);
void GetTabParamsCongrStr(ConeEngravingStrategy* p);

// Cutter, strategy and processing pages over the owner window; always
// opens on the cutter page. 1 after OK.
int EqwContourMillDialog(HWND owner, MillContEqwParams* strategy, Freza5Record* cutter);

}  // namespace zor2d
