#pragma once
#include "utils/export.h"
// The parameter store: one process-wide table of named values (integers,
// reals, texts) with path-like names ("Sys/Main/Tolerance"). Dialogs keep
// their values here, the model file carries the whole table and the
// parameter file "zorparam.ini" of the program folder fills it at start-up.
//
// Table text: a count line, then one line per entry sorted by name in byte
// order: name, blank, type digit, blank, value. Reals are written with as
// many significant digits as they need to read back exactly (never fewer
// than "%g" shows), since only this system reads the table.
//
// Messages: 201 out of memory, 912 a name with a blank, tab, CR or LF (or an
// empty name), 914 (with the name) a name used with another type, 1312 a
// text value with CR or LF. No lock: one caller at a time.
#include <cstdio>
#include <string>
#include <vector>

enum ZprmType : int { ZPRM_INT = 0, ZPRM_DOUBLE = 1, ZPRM_TEXT = 2 };

// Frees every entry; count and capacity become 0.
UTILS_API void ZPRM_reset();

// Stores a value under name with the given type; 1 stored, 0 refused.
// The value's own type must fit the type code (an int is accepted for a
// double); a type code other than 0, 1, 2 is refused without a trace.
UTILS_API int ZPRM_Set(const char* name, int type, int value);
UTILS_API int ZPRM_Set(const char* name, int type, double value);
UTILS_API int ZPRM_Set(const char* name, int type, const char* value);

// 1 found, 0 absent or refused; out is untouched on 0. A text comes back as
// a pointer owned by the store, valid until the entry changes or the store
// is reset.
UTILS_API int ZPRM_Get(const char* name, int type, int* out);
UTILS_API int ZPRM_Get(const char* name, int type, double* out);
UTILS_API int ZPRM_Get(const char* name, int type, const char** out);

// Sorts the store and writes the table text; 1 written, 0 write error.
UTILS_API int ZPRM_WriteTable(FILE* file);
// Reads a table text: 1 when the count line and that many lines were read
// (or the count is below 1), 0 when the count line is missing or the file
// ends early. Entries read go through ZPRM_Set.
UTILS_API int ZPRM_ReadTable(FILE* file);

// Whole parameter files. Writing goes through a temporary file beside the
// target, renamed over it after a checked write. 0 when the file cannot be
// opened (or written).
UTILS_API int ZPRM_WriteIniFile(const char* path);
UTILS_API int ZPRM_ReadIniFile(const char* path);

// A parameter file held as lines, to update single entries of it. The count
// line of the file is not kept: it is written from the number of lines.
struct IniLineBuffer {
  int count = 0;
  std::vector<std::string> lines;
};

// Reads a parameter file into buffer (which is emptied first). 1 or 0.
UTILS_API int ZPRM_LoadIni(const char* path, IniLineBuffer* buffer);
// Replaces the line of one entry (matched by its name and the blank after
// it) or appends it. 1 or 0; on 0 the buffer keeps every line it had.
UTILS_API int ZPRM_UpdateIniPar(IniLineBuffer* buffer, const char* name, int type, int value);
UTILS_API int ZPRM_UpdateIniPar(IniLineBuffer* buffer, const char* name, int type, double value);
UTILS_API int ZPRM_UpdateIniPar(IniLineBuffer* buffer, const char* name, int type, const char* value);
// Sorts the lines and writes them as a parameter file (temporary file and
// rename); frees the buffer when free_after is nonzero. 1 or 0 (the buffer
// is kept on 0).
UTILS_API int ZPRM_SaveIni(const char* path, IniLineBuffer* buffer, int free_after);
UTILS_API void ZPRM_FreeIni(IniLineBuffer* buffer);

// Number of entries and allocated capacity (grows by 1024 entries).
UTILS_API int ZPRM_Count();
UTILS_API int ZPRM_Capacity();

namespace utils {
// A real as the parameter table writes it: the shortest "%.*g" form (at
// least six significant digits) that reads back to the same double.
UTILS_API std::string format_table_real(double value);
}  // namespace utils
