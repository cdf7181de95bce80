#pragma once
// State shared by the model file's reader and writer: the one open file,
// its line buffer and form, and the header's defaults.
#include <cstdio>
#include <string>
#include <vector>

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
  long entity_start = -1;  // where the ":ENTITY" line of the record being read begins
  long line_start = -1;    // where the text in line begins in the file
  bool line_complete = true;  // line holds its line up to the end (else the rest is still unread)
};
OpenFile& open_file();

// What reading a model file could not take over: records it dropped make
// the read lossy (reported once with message 103); records of kinds it
// does not know are kept as they stood and written back by the save.
struct ReadLosses {
  bool lossy = false;             // the open model lost records of its file
  std::string path;               // that file
  std::vector<std::string> kept;  // records kept verbatim, in the order read
  bool reading_lost = false;      // the read under way dropped a record
};
ReadLosses& read_losses();

// Makes f the model file of this module and of Writef/Readf (null closes
// the hand-over, not the file).
void attach(FILE* f);

}  // namespace zor::model::file
