#pragma once
#include "base/export.h"
// The toolpaths of the current model: up to 999 files beside the model
// file, toolpath n being the model's path with the extension n. Numbering,
// listing, the comment each file carries, and the form of a file.
//
// Comments: a text toolpath's first line is "C" and the comment (39
// characters, OEM code page); a binary toolpath keeps 80 comment bytes at
// offset 20. Comments are handed out and taken in the ANSI code page.

extern "C" {

inline constexpr int kMaxToolpathNumber = 999;

// The lowest free toolpath number with its path in path (260 bytes); -1
// after error 603 when all are taken (path then names toolpath 999).
ZOR3D_API int zor_init_path_name(char* path);
// Path of toolpath n of the current model into path (260 bytes).
void MakeToolpathPath(char* path, int n);

// 2n owned strings: n rows, then n details; null when there is none (error
// 602) or on failure. The caller frees the strings and the array (free).
char** ListToolpaths(int* count);
// Lets the user choose one toolpath: its number with its path in path; -1
// when there is no list (path untouched), below 1 when cancelled (path emptied).
ZOR3D_API int zor_get_toolpath_number(char* path);
// Lets the user tick several toolpaths: a new array of their paths and
// their count; -1 and null when there is no list or the user cancels, 0 and
// null when nothing was ticked. Freed with zor_free_toolpath_n.
ZOR3D_API char** zor_get_toolpath_n(int* count);
// Frees the first count strings and the array.
ZOR3D_API void zor_free_toolpath_n(int count, char** list);

// 1 for the text form (also for a file that cannot be opened or is empty).
ZOR3D_API int IsTextToolpath(const char* path);
// 1 with the comment (at most size - 1 characters); 0 after error 120.
ZOR3D_API int ReadToolpathComment(const char* path, char* buffer, int size);
// 1 when rewritten, 0 after error 120; the toolpath is replaced only after
// the new file was written completely.
int WriteToolpathComment(const char* path, const char* comment);

// The label of a kind code of the technology library ("2D", "3D", ...).
const char* ToolpathKindLabel(int kind);

}  // extern "C"
