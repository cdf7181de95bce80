/*
 * Splits toolpath text into records while counting lines, so that a damaged record can be reported
 * at its code line.
 */
#include "toolpath_records.h"

#include <cstdlib>

namespace agen {

bool ReadTextLine(std::FILE* file, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  // True for a blank line and for a last line without a line feed, false only when nothing was
  // left to read.
  return any;
}

bool RecordReader::read_line(std::string* line) {
  if (!ReadTextLine(file_, line)) return false;
  ++line_;
  return true;
}

RecordReader::Status RecordReader::next(PathRecord* r) {
  std::string line;
  do {
    if (!read_line(&line)) return kEnd;
  } while (line.find_first_not_of(" \t") == std::string::npos);
  *r = PathRecord{};
  r->line = line_;
  char* end = nullptr;
  const long code = std::strtol(line.c_str(), &end, 10);
  if (end == line.c_str()) return kDamaged;
  r->code = static_cast<int>(code);
  if (r->code <= 1) {
    if (!read_line(&line) || std::sscanf(line.c_str(), "%lg %lg %lg %d", &r->x, &r->y, &r->z, &r->feed) != 4)
      return kDamaged;
    double axis[3];
    // The axis must parse but its values are dropped; reading its line here leaves the next call
    // at a code line.
    if (r->code == 1 && (!read_line(&line) || std::sscanf(line.c_str(), "%lg %lg %lg", &axis[0], &axis[1], &axis[2]) != 3))
      return kDamaged;
  } else if (r->code >= 1000 && r->code <= 1100) {
    if (!read_line(&r->text)) return kDamaged;
  }
  return kRecord;
}

}  // namespace agen
