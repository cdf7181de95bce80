#pragma once
// The 2D parameters (dialog "PARAM2D" and their loading when 2D mode
// begins), the calculator table "CALC" over named variables with its
// expression evaluator, and the context help of the 2D dialogs.
#include <cstdint>
#include <string>

#include "platform/win_types.h"

struct HELPINFO;

// ---- 2D parameters ----
// The values of the store's keys "Sys/2D/Zor2dparam/" (the library's
// settings keep the tolerances, the grid and the colours).
struct Params2D {
  double tolerance = 0.01, draft_tolerance = 0.1;
  double grid_x = 10, grid_y = 10;
  int32_t colours[7] = {12, 12, 12, 12, 12, 12, 8};  // marker, line, arc, spline, text, dimension, contour
};
Params2D& params2d();
// 0: texts the text commands and the DXF reader take over are converted
// from the OEM code page; 1: they stay as they are.
int& text_code_page2d();
// The wire-EDM strategy values the EDM dialogs own ("Sys/2D/EDM2D/Strateg/"
// and "Sys/2D/EDM4D/Strateg/"), in the order of their keys.
struct EdmStrategy2D {
  int32_t mode = 0, num_eq = 0;
  double ediam = 0.25, e1 = 0.125, en = 0, not_dw = 2, lr = 0.3, r = 0.3, alfa = 30;
  int32_t clock = 1, change = 1, rbp = 2, zag = 0, auto_point = 1, end_point = 1, pick = 1, sp = 0;
  int32_t param = 0, inter = 0, otr = 0;  // 4D only
  double z1 = 0, z2 = 10, accur = 0.01;    // 4D only
};
EdmStrategy2D& edm2d_strategy();
EdmStrategy2D& edm4d_strategy();
// Writes the two-axis (17 keys) or four-axis (23 keys) table into the
// parameter file; ZDP_UpdateIni's result.
int StoreEdmStrategy2D(bool four_axes);
extern "C" int GetParam2dfromIni();
int Param2dDialog();

// ---- Calculator variables: a name of at most 30 characters, a value ----
int CalcVariableCount();
const char* CalcVariableName(int index);
double CalcVariableValue(int index);
// The index of the variable of that exact name, or -1.
int CalcVariableIndex(const char* name);
// A new variable (or the value of an existing one); its index, -1 when refused.
int SetCalcVariableValue(const char* name, double value);
void RenameCalcVariableAt(int index, const char* name);
void RemoveCalcVariableAt(int index);
void ClearCalcVariables();

// ---- Calculator ----
extern "C" int Zor_calc_tab(double* value, char* text);
int EvalCalcExpression(const char* text, double* value);
const char* ParseCalcNumber(const char* text, double* value);
int CheckCalcNumberText(const char* text);
extern "C" const char* calculator_v(char* text);

// ---- Context help ----
extern "C" int ShowHelpPic2d(const HELPINFO* info);
int ShowDialogHelp(const HELPINFO* info);
// The pair list (control id, help context, ..., 0, 0) of a template, or
// null when the table has no entry of that name.
const unsigned* HelpPairs2D(const std::string& template_name);
// Number of entries of the help table.
int HelpTableSize2D();
