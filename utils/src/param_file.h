#pragma once
// Parts of the parameter-file code shared inside the library.
#include <string>

#include "utils/param_store.h"

namespace utils::detail {

// One parameter-table line without its line end: "name type value".
std::string format_param_line(const char* name, int type, int i, double d, const char* s);

enum class LoadStatus { Loaded, Missing, NoMemory };

// ZPRM_LoadIni that tells a file that is not there (or has no count line)
// from one that could not be held in memory: only the first may be written
// anew from scratch.
LoadStatus load_ini_lines(const char* path, IniLineBuffer* buffer);

}  // namespace utils::detail
