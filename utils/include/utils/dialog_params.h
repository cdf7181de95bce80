#pragma once
#include "utils/export.h"
// Dialog values kept in the parameter store: a dialog describes its
// variables as an array of ZdpParam and reads, stores or writes them to a
// parameter file in one call.
#include "utils/param_store.h"

enum ZdpType : int {
  ZDP_INT = 0,       // int variable
  ZDP_DOUBLE = 1,    // double variable
  ZDP_TEXT_PTR = 2,  // const char* variable (points to the text)
  ZDP_TEXT_BUF = 3,  // char[ZDP_TEXT_BUF_SIZE] variable
};
constexpr int ZDP_TEXT_BUF_SIZE = 256;

struct ZdpParam {
  const char* key;  // parameter name, e.g. "Sys/Mill3D/Equid/Step"
  int type;         // ZdpType
  void* address;    // the caller's variable
};

// Reads every parameter the store holds into its variable (absent keys leave
// the variable alone; type 2 receives a pointer to the store's text; type 3
// is cut to 255 characters). Returns 1.
UTILS_API int ZDP_Get(const ZdpParam* params, int count);
// Stores every variable; types 2 and 3 as texts. 1, or 0 when the store
// refused one of them.
UTILS_API int ZDP_Set(const ZdpParam* params, int count);
// Writes the variables into the parameter file of the program folder, or
// into the given file; other entries of the file are kept. 1, or 0 when
// the file could not be read or written, or an entry could not be added.
UTILS_API int ZDP_UpdateIni(const ZdpParam* params, int count);
UTILS_API int ZDP_UpdateLocalIni(const char* path, const ZdpParam* params, int count);
