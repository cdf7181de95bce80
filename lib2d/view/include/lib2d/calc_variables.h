#pragma once
// The calculator's named variables: an ordered list of names (at most 30
// characters, case counts) with double values, found by name, by the
// identifier at the start of an expression text, and by position (from 1),
// and the small dialog "CALCVAL" in which the calculator table edits one
// variable's name and value text.
#include "platform/win_types.h"

struct CalcVariable {
  char name[32];
  CalcVariable* next;
  double value;
};

extern "C" {

// A new variable (value 0) at the end, named by the text up to its first
// line feed, cut to 30 characters; null when it cannot be allocated.
CalcVariable* AddCalcVariable(const char* text);
int CalcVariableExists(const char* name);
CalcVariable* GetCalcVariable(const char* name);
// Copies the identifier at the start of text (a letter or '$', then letters
// and digits; at most 31 characters kept) into name[32]; the position
// behind it, or null (name empty) when text does not begin with one.
const char* ScanCalcIdentifier(const char* text, char* name);
CalcVariable* FindCalcVariable(const char* text);
// 1 when the variable was in the list (it is freed), else 0.
int RemoveCalcVariable(CalcVariable* variable);
int CountCalcVariables();
CalcVariable* GetCalcVariableAt(int position);
double GetCalcVariableValueAt(int position);
CalcVariable* SetCalcVariable(const char* name, double value);
void FreeCalcVariables();
// "CALCVAL": 1 after OK with both texts copied back (at most 49
// characters each), 0 after Cancel with the buffers unchanged.
int EditCalcVariableText(HWND owner, char* name, char* value, int focus_value);

}  // extern "C"
