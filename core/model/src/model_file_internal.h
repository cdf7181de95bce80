#pragma once
// State shared by the model file's reader and writer: the one open file,
// its line buffer and form, and the header's defaults.
#include <cstdio>

#include "model/model_file.h"

namespace zor::model::file {

constexpr int kLineSize = 256;
// Messages of the model file.
constexpr int kMsgBadRecord = 103;
constexpr int kMsgOpenFailed = 120;
constexpr int kMsgReading = 129;
constexpr int kMsgTooDense = 310;
constexpr int kMsgNoBoundary = 510;
constexpr int kMsgEntitiesRead = 527;
constexpr int kMsgWriteFailed = 801;

struct OpenFile {
  FILE* file = nullptr;
  char line[kLineSize] = {};
  bool new_form = true;
  bool write_failed = false;
};
OpenFile& open_file();

// Makes f the model file of this module and of Writef/Readf (null closes
// the hand-over, not the file).
void attach(FILE* f);

}  // namespace zor::model::file
