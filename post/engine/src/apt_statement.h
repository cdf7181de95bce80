#pragma once
// One statement of an APT file as the engine hands it to a script: the
// major word, the text after "/", and the numbers and words among the
// comma-separated values.
#include <cstdio>
#include <string>
#include <vector>

#include "post/export.h"

namespace post {

struct AptStatement {
  std::string word;  // upper case
  std::string text;  // after "/", blanks trimmed
  std::vector<double> numbers;
  std::vector<std::string> words;  // upper case
  int line = 0;                    // first line of the statement
};

// Splits one statement. false when it has no major word or the word holds
// anything but letters, digits and "_".
POST_API bool ParseAptStatement(const std::string& source, AptStatement* out);

// Reads statements from an APT file: empty lines are skipped and a line
// ending in "$" continues on the next. LF and CR LF line ends.
class POST_API AptReader {
 public:
  explicit AptReader(std::FILE* file) : file_(file) {}
  AptReader(const AptReader&) = delete;
  AptReader& operator=(const AptReader&) = delete;
  // false at the end of the file; text holds the statement and line its
  // first line number.
  bool next(std::string* text, int* line);
  // The bytes read so far.
  long position() const { return offset_ + static_cast<long>(start_); }

 private:
  bool fill();
  bool read_line(std::string* line);
  std::FILE* file_;
  int line_ = 0;
  char buffer_[1 << 16];
  size_t start_ = 0, end_ = 0;  // the unread part of the buffer
  long offset_ = 0;             // of the buffer's first byte in the file
  bool eof_ = false;
  std::string piece_;
};

}  // namespace post
