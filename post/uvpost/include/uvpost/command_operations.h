#pragma once
// Command operations of a program: stop, rotation, origin, APT text and
// the inclusion of another CAM system's APT file.
#include <string>

#include "platform/win_types.h"
#include "uvpost/export.h"

namespace uvpost {

// The values of a new command; they persist from one command to the next.
struct CommandValues {
  int kind = 0;  // 0 stop, 1 rotation, 2 origin, 3 APT text, 4 inclusion
  double a = 0, b = 0, c = 0;
  int number = 1;  // 0..10000, rotation and origin
  int stop_kind = 0;
  int check = 0;
  std::string text;              // at most 255 characters
  std::string file = "a.apt ";   // at most 257 characters
  int dialect = 1;
};
CommandValues& command_values();

// "A90 C45 /2/": the angles above 2^-23 in magnitude, then the number when
// above 0.
UVPOST_API std::string RotationName(double a, double b, double c, int number);
// The name of an inclusion: its dialect's format with the file name
// (empty for a dialect outside the table).
UVPOST_API std::string InclusionName(int dialect, const std::string& file);

// Inserts the command of the values at the insertion point under name.
// Returns 1, or 0 when the command kind is unknown.
UVPOST_API int MakeCommandOperation(const CommandValues& v, const std::string& name);
// The command point a new command starts from: the start point, moved by
// every rotation and origin up to the insertion point.
UVPOST_API void LastCommandPoint(double point[3]);
// A new command through the command dialog, named by the user; a rotation
// or origin is remembered for its point pick. 1 added, 0 not.
UVPOST_API int AddCommandOperation(HWND owner);

}  // namespace uvpost
