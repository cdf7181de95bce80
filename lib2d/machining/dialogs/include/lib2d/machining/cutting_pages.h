#pragma once
// The four pages of the cutting dialog "REZKA" (approach and retreat,
// correction, sequence, transitions) over the four blocks of the cutting
// operation's parameters, the 42-row table that holds them under
// "Sys/2D/Cutting/<block>/<name>", and the dialog itself.
#include <vector>

#include "lib2d/machining/param_store_access.h"
#include "platform/win_types.h"

namespace zor2d {

struct CuttingAppRet {  // "AppRet", page "R_PO"
  int normal = 1, tangent = 1, tangential_arc = 1, noAppRet = 1, inclin = 1;
  double lengthAppNorm = 0.5, lengthRetNorm = 0.5, lengthAppTang = 0.5, lengthRetTang = 0.5, radius = 0.5,
         angl = 60, minRetreat = 0.01, lengthInclin = 5, lengthRetInclin = 5, lengthRetAngl = 60,
         lengthAngInclin = 45;
};

struct CuttingCorrect {  // "Correct", page "R_KORR"
  int yes_no = 0, norm_tang = 0;
  double length_on = 0.5, length_off = 0.5, shift = 5, radius = 0, MAObk = 180, MAObr = 0;
  int no_equidistant = 1, clearance = 1;
};

struct CuttingPathtracing {  // "Pathtracing", page "R_SEQ"
  int oder = 0, right_left = 1, contbillet = 0, detail = 0, ignor = 0;
  double distance = 0;
  int use_arch = 0;
  double arch_thickness = 0.2;
  int fromin = 0;
};

struct CuttingTransitions {  // "Cutting", page "R_PER_VR"
  int jumps = 0, cutvertslop = 0, cutautohand = 0;
  double minlength = 0.5, handcutting = 2.0;
  int startpoint = 0, usepoint = 0;
};

struct CuttingParams {
  CuttingAppRet app_ret;
  CuttingCorrect correct;
  CuttingPathtracing pathtracing;
  CuttingTransitions cutting;
};

// The 42 rows, block after block in the order of the fields above.
std::vector<ParamRow> CuttingTable(CuttingParams* p);

// Each page: the creator (child of the tab control), the check (0 at the
// first refused field, which keeps the focus: the page must stay), the
// loader and the storer of its block.
HWND CreateDlgRPo(HWND parent);
int TabSaveDlgRPo(HWND page);
void SetTabParamsRPo(const CuttingAppRet* block);
void GetTabParamsRPo(CuttingAppRet* block);

HWND CreateDlgRKorr(HWND parent);
int TabSaveDlgRKorr(HWND page);
void SetTabParamsRKorr(const CuttingCorrect* block);
void GetTabParamsRKorr(CuttingCorrect* block);

HWND CreateDlgRSeq(HWND parent);
int TabSaveDlgRSeq(HWND page);
void SetTabParamsRSeq(const CuttingPathtracing* block);
void GetTabParamsRSeq(CuttingPathtracing* block);

HWND CreateDlgRPerVr(HWND parent);
int TabSaveDlgRPerVr(HWND page);
void SetTabParamsRPerVr(const CuttingTransitions* block);
void GetTabParamsRPerVr(CuttingTransitions* block);

// Reads the table from the parameter store into p, runs "REZKA" and, after
// OK, stores the pages into p and writes the table back into the store;
// "save as defaults" writes it into the parameter file. 1 after OK, 0
// after Cancel (p keeps what the store gave it).
int CuttingDialog(CuttingParams* p);

}  // namespace zor2d
