#pragma once
// Line tools of the detail record stream: where lines come from and go to,
// and the number scanning of record lines (sscanf-like: numbers separated
// by white space, scanning stops at the first token that is not a number).
#include <cstdint>
#include <cstdio>
#include <string>

struct DetInput {
  virtual ~DetInput() = default;
  // Reads the next line (at most size - 1 characters, newline kept); false at
  // the end of the input or on an error.
  virtual bool read(char* buf, int size) = 0;
  virtual bool failed() const { return false; }
};

struct FileDetInput : DetInput {
  std::FILE* f;
  explicit FileDetInput(std::FILE* file) : f(file) {}
  bool read(char* buf, int size) override { return f && std::fgets(buf, size, f) != nullptr; }
  bool failed() const override { return f && std::ferror(f); }
};

// The core's model file (Readf).
struct ModelFileDetInput : DetInput {
  bool read(char* buf, int size) override;
};

struct DetOutput {
  virtual ~DetOutput() = default;
  // Writes literal text; false when the line could not be written.
  virtual bool put(const std::string& text) = 0;
};

struct FileDetOutput : DetOutput {
  std::FILE* f;
  const char* path;
  bool error = false;
  FileDetOutput(std::FILE* file, const char* p) : f(file), path(p) {}
  bool put(const std::string& text) override;
};

// The core's model file (Writef): the first failing line stops the output.
struct ModelFileDetOutput : DetOutput {
  int status = 1;
  bool put(const std::string& text) override;
};

// printf into a std::string.
std::string det_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

int scan_doubles(const char* line, double* out, int max);
int scan_ints(const char* line, int32_t* out, int max);
// The record code at the start of a line: an integer followed by white space
// or the end of the line.
bool record_code(const char* line, int* code);
bool is_list_end(const char* line);
// Cuts the line at its first newline or carriage return.
void cut_newline(char* line);

// The line tools' current text files for the punch-outline records.
std::FILE* det_read_file();
std::FILE* det_write_file();

// Reads numbers of a line one after the other, like sscanf with a format of
// "%d" and "%lg" fields: after the first field that fails, all fail.
class LineScanner {
 public:
  explicit LineScanner(const char* line) : p_(line) {}
  bool i(int32_t& v);
  bool d(double& v);
  // Skips one word (such as "Colors" or "L") before the numbers.
  void skip_word();
  int count() const { return count_; }

 private:
  const char* p_;
  bool ok_ = true;
  int count_ = 0;
};
