#pragma once
// How the machining parameter records reach the parameter store: tables of
// rows (key, type, address of the caller's variable) read and written in one
// call. The store itself belongs to the utility library; until the 2D
// library is pointed at it, a process-wide table in memory answers, so that
// stored values survive between the calls of one session.
#include <functional>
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

struct ParamStoreBackend {
  // Reads every row the store holds into its variable; a key the store does
  // not hold leaves the variable as it is. Returns 1.
  std::function<int(const std::vector<ParamRow>&)> get;
  // Stores every row's variable under its key; 1, or 0 when one was refused.
  std::function<int(const std::vector<ParamRow>&)> set;
  // Writes every row into the given parameter file; 1 or 0.
  std::function<int(const char* path, const std::vector<ParamRow>&)> update_local_ini;
};

// Installs the backend (empty members fall back to the in-memory table);
// returns the previous one.
ParamStoreBackend SetParamStoreBackend(ParamStoreBackend backend);
// Empties the in-memory table.
void ResetLocalParamStore();

int ParamRowsGet(const std::vector<ParamRow>& rows);
int ParamRowsSet(const std::vector<ParamRow>& rows);
int ParamRowsUpdateLocalIni(const char* path, const std::vector<ParamRow>& rows);

}  // namespace zor2d
