#pragma once
// How the machining parameter records reach the parameter store: tables of
// rows (key, type, address of the caller's variable) read and written in one
// call through the dialog-parameter functions of the utility library.
#include <string>
#include <vector>

namespace zor2d {

enum ParamRowType : int {
  kParamInt = 0,         // int32 variable
  kParamDouble = 1,      // double variable
  kParamTextBuffer = 3,  // char[256] variable: stored text, cut to 255 characters
};
inline constexpr int kParamTextBufferSize = 256;

struct ParamRow {
  std::string key;  // e.g. "Sys/2D/MillContEqw/Strateg/EntryType"
  int type;         // ParamRowType
  void* address;    // the caller's variable
};

// Reads every row the store holds into its variable; a key the store does
// not hold leaves the variable as it is. Returns 1.
int ParamRowsGet(const std::vector<ParamRow>& rows);
// Stores every row's variable under its key; 1, or 0 when one was refused.
int ParamRowsSet(const std::vector<ParamRow>& rows);
// Writes every row into the given parameter file; 1 or 0.
int ParamRowsUpdateLocalIni(const char* path, const std::vector<ParamRow>& rows);
// The same into the parameter file of the program folder.
int ParamRowsUpdateIni(const std::vector<ParamRow>& rows);

}  // namespace zor2d
