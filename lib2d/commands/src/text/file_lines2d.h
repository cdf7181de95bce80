#pragma once
// Lines of the text files the text commands and the point import read.
#include <cstdio>
#include <string>

namespace zor2d {

// One line of the file, whole whatever its length, without its line end
// (LF or CRLF); false at the end of the file.
inline bool ReadWholeLine(std::FILE* f, std::string* line) {
  line->clear();
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

}  // namespace zor2d
