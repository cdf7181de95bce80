#pragma once
// What an import made in the current detail, taken back when the import
// is refused halfway: every contour, element and text added after the
// import began. And the reading of an import's file whole, within a bound.
#include <cstddef>
#include <string>

#include "lib2d/detail.h"

namespace zor2d {

class ImportUndo2D {
 public:
  ImportUndo2D();
  // Deletes the objects made since construction.
  void take_back();

 private:
  Detail* detail_;
  Contour2D* contour_;
  Element2D* element_;
  Text2D* text_;
};

// The file's bytes; false with the error shown when it cannot be read or
// holds more than max_bytes.
bool read_import_file(const char* path, size_t max_bytes, std::string* text);

}  // namespace zor2d
