#pragma once
#include "utils/export.h"
// The ini file "zorva.ini": named sections (a header line '#' + name, then
// the section's lines up to the next header) that are read one section at a
// time and rewritten one section at a time, keeping the rest of the file.
// Its folder is named by the environment variable ZORINI, else it lies in
// the program folder. One section is read or rewritten at a time.

// Sets the ini path from ZORINI or the program path; returns 1.
UTILS_API int LocateIniFile();
// The path LocateIniFile set (empty before).
UTILS_API const char* IniFilePath();

// 1 when the section exists: the file is then open after its header line
// (the whole of it, however long).
UTILS_API int IniFindSection(const char* name);
// The next line of the section with its line end (up to 127 characters at
// a time: a longer line comes in pieces), or null at the section's end: a
// line that begins with '#' (a later piece of a long line does not end it).
UTILS_API const char* IniNextLine();
UTILS_API void IniClose();

// Rewriting one section: IniBeginSection copies the file up to the section
// into a temporary file beside it (the header lines on the way keep only
// their names) and starts the new section; IniWriteLine adds one line;
// IniEndSection copies the rest after the old section and puts the new file
// in place of the old one. A section the file lacks is appended at its end.
// The ini file is replaced only after a complete, checked write.
UTILS_API int IniBeginSection(const char* name);
UTILS_API int IniWriteLine(const char* text);
UTILS_API int IniEndSection();
