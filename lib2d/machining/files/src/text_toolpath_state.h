#pragma once
// Process-wide state of the current text toolpath, shared by its writer and
// its readers.
#include <cstdio>

namespace zor2d::detail {

inline constexpr double kNoPointLow = -3.4028234663852886e38;
inline constexpr double kNoPointHigh = 3.4028234663852886e38;

struct TextToolpathState {
  std::FILE* file = nullptr;
  bool writing = false;
  bool write_failed = false;
  double last_coded[3] = {0.0, 0.0, 0.0};
  int move_written = 0;
  double last_moved[2] = {kNoPointLow, kNoPointLow};
  double last_punch[2] = {kNoPointHigh, kNoPointHigh};
  int punch_written = 0;
  char comment[76] = {};
};

TextToolpathState& TextState();

}  // namespace zor2d::detail
