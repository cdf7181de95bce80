#pragma once
#include "utils/export.h"
// Paths, temporary names, file search and whole-file helpers. Paths may be
// given in the system's Windows form (drive letter, backslashes, any letter
// case); they are resolved for this file system when a file is opened.
#include <string>

#include "utils/ui_hooks.h"

// Splits a path as the C run-time's path splitting does: drive ("c:"),
// folder (with its final separator), name, extension (with its dot). Any
// output may be null.
UTILS_API void SplitPath(const char* path, std::string* drive, std::string* folder, std::string* name, std::string* extension);
// Joins the parts; a separator is added after a folder that lacks one and a
// dot before an extension that lacks one. Null or empty parts are left out.
UTILS_API std::string MakePath(const char* drive, const char* folder, const char* name, const char* extension);
// The path with its name and/or extension (either may be null) replaced.
UTILS_API std::string ReplacePathParts(const char* path, const char* name, const char* extension);

// A new empty file in the system's temporary folder whose name begins with
// the first three characters of prefix; its path goes to out. 1 made, 0 not.
UTILS_API int MakeTempFileName(std::string& out, const char* prefix);
// The same in the folder of path, with the first three characters of the
// file name of path as prefix; path receives the new name.
UTILS_API int MakeTempNameBeside(std::string& path);
// The start-up test of the temporary folder: a file made there is opened
// for writing, closed and deleted; when that fails the folder is created
// and the test repeated once. 1 when a file could be written.
UTILS_API int TempWriteTest();

// 1 when at least one file or folder matches the path or pattern ('*', '?'
// in the last component, letter case ignored).
UTILS_API int FileExists(const char* pattern);
// With an empty name buffer starts a search of pattern, otherwise continues
// it; the name found (without folder) is copied into name (size bytes, cut
// to fit). 1 found, 0 no further file.
UTILS_API int FindFileNext(const char* pattern, char* name, int size);
UTILS_API void FindFileClose();

// 1 when source was copied onto destination (an existing one is replaced).
UTILS_API int CopyFileOver(const char* destination, const char* source);
// 1 when the file was deleted, else 0.
UTILS_API int DeleteFileByName(const char* path);

// The whole file (bytes as they are) becomes the window text: 1 or 0.
UTILS_API int LoadTextFileToWindow(utils::WindowRef window, const char* path);
// The window text is written to path (replacing it only after a complete
// write): 1 when every character was written.
UTILS_API int SaveWindowTextToFile(utils::WindowRef window, const char* path);

namespace utils {
// Whole-file reading and writing behind the window functions above.
UTILS_API bool read_text_file(const char* path, std::string& text);
UTILS_API bool write_text_file(const char* path, const std::string& text);
// Windows-style wildcard match of one file name, letter case ignored.
UTILS_API bool wildcard_match(const char* pattern, const char* name);
}  // namespace utils
