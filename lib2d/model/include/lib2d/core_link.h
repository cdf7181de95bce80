#pragma once
// What the 2D model needs of the core library: the display lock, the level
// table, numbered error messages, the working level, the mode and the
// model file's line input and output. Until the core library is linked these
// are kept here with the same names and behaviour, so that switching to the
// core's own services only drops this file.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

void EnterDisplay();
void LeaveDisplay();

// Holds the display lock for a scope.
struct DisplayLock2D {
  DisplayLock2D() { EnterDisplay(); }
  ~DisplayLock2D() { LeaveDisplay(); }
  DisplayLock2D(const DisplayLock2D&) = delete;
  DisplayLock2D& operator=(const DisplayLock2D&) = delete;
};

// Error n is shown as a numbered message; here it goes to the report sink
// (plat::report) with its number, where the host and tests read it.
void zor_error_message(int number, ...);

// 0 the 3D mode, 1 the 2D mode, 2 the 2D program alone.
int IsMode2D();
void SetMode2D(int mode);

// Level table: levels are numbered from 1.
int AddLevel(int level, int state, const char* comment);
void SetWorkingLevel(int level);
int GetWorkingLevel();
int GetMaxLevel();
int GetLevelState(int level);
const char* GetLevelComment(int level);
int GetLevelEntityNumber(int level);
int CalcLevelsEntNumber();
void InitLevel();

// The model file the core has open: line input (1 when a line was read)
// and formatted output (1 written; 0 on a write error, after error 801).
int Readf(char* buffer, int size);
int Writef(const char* format, ...);
// Where Readf and Writef read and write (the core opens its model file).
void SetModelFileStreams(std::FILE* in, std::FILE* out);

// Hooks the whole library calls; they do nothing.
void on_alloc_failure();
void on_write_error(const char* file_name, std::FILE* stream);
