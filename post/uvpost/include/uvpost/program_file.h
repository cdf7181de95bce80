#pragma once
// The machining program: its operations, each a 98-byte head and a block of
// 50 doubles (or, for command operations, text in the same 400 bytes), and
// the binary program file (.pNN) that stores them with the program-wide
// technology settings. The APT generator reads the same file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "uvpost/export.h"

namespace uvpost {

enum OpType : int16_t {
  OP_2D = 1, OP_3D = 2, OP_CYCL = 3, OP_PROC = 4, OP_STOP = 5, OP_CALL = 6, OP_CMD = 7,
  OP_CALL_CYCL = 8, OP_LATH = 10, OP_5D = 15, OP_4D = 16, OP_ROT = 17, OP_ORG = 18, OP_INC = 20,
  OP_PUNCH = 21, OP_MACRO = 23,
};

// An operation that names a toolpath the APT generator writes out.
UVPOST_API bool IsToolpathOperation(int type);

struct ProgOperation {
  std::string name;  // at most 79 characters in the file
  int16_t type = 0;
  int16_t number = 0;
  int16_t flag = 1;
  std::array<double, 50> params{};  // raw 400 bytes for OP_CMD and OP_INC
};

// The program being composed: its title and operations.
struct MachiningProgram {
  std::string title;  // at most 131 characters in the file
  std::vector<ProgOperation> operations;
  int current = 0;  // the current operation
  bool modified = false;
  bool post_known = false;  // the current postprocessor has been read
  std::string current_post;
};
UVPOST_API MachiningProgram& program();
UVPOST_API void reset_program();

// Elements [11] to [13] of every enabled operation that carries the
// settings snapshot become the operation point.
void PropagateOperationPoint();

inline constexpr int kProgramHeaderSize = 184;
inline constexpr int kRecordHeadSize = 98;
inline constexpr int kParamBlockSize = 404;
inline constexpr int kProgramVersion = 117;

// Writes the program and the settings: 0 done, 801 when the file could not
// be written (reported; an existing file stays as it was).
UVPOST_API int ProgFileWrite(const char* path);
// Reads a program file: 1 read (also when it ended early), 0 when it could
// not be opened, its header was short or memory ran out before the first
// operation.
UVPOST_API int ProgFileRead(const char* path);
// The file's bytes for the current program and settings.
std::string program_file_bytes();

}  // namespace uvpost
