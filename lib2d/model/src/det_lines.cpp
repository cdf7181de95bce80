/*
 * Carries the text of detail records to and from a plain file or the core's model file, and turns
 * record lines into numbers. The scan functions read up to a given count and stop at the first
 * token that does not fit; LineScanner builds on them to read mixed fields one by one. Outputs
 * remember a failure.
 */
#include "det_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail_file.h"

namespace {
// The model file the core reads or writes the drawings' records through,
// while it does; the session's.
struct ModelFileStreams {
  std::FILE* read = nullptr;
  std::FILE* write = nullptr;
};
ModelFileStreams& streams() { return session_context2d().parts.get<ModelFileStreams>(); }
}  // namespace

bool ModelFileDetInput::read(char* buf, int size) { return Readf(buf, size) != 0; }

// The error is reported once for each output, though later calls still try to write.
bool FileDetOutput::put(const std::string& text) {
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && !std::ferror(f);
  if (!ok && !error) {
    error = true;
    on_write_error(path, f);
  }
  return ok;
}

bool ModelFileDetOutput::put(const std::string& text) {
  if (status != 1) return false;
  // The text goes in as an argument, so percent signs in it are not taken as formats.
  if (!Writef("%s", text.c_str())) status = 0;
  return status == 1;
}

std::string det_format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, n);
  std::string s(n + 1, '\0');
  // The first pass used up the argument list, so it is started again.
  va_start(ap, fmt);
  std::vsnprintf(s.data(), s.size(), fmt, ap);
  va_end(ap);
  s.resize(n);
  return s;
}

// Entries of out past the returned count keep their values, so callers preset defaults. "inf",
// "nan" and overflowing numbers end the scan.
int scan_doubles(const char* line, double* out, int max) {
  int n = 0;
  const char* p = line;
  while (n < max) {
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) break;
    out[n++] = v;
    p = end;
  }
  return n;
}

int scan_ints(const char* line, int32_t* out, int max) {
  int n = 0;
  const char* p = line;
  while (n < max) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    if (end == p) break;
    // Too large values are clamped: 5000000000 becomes 2147483647.
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    out[n++] = static_cast<int32_t>(v);
    p = end;
  }
  return n;
}

// "30" is a code, but "30.5" is not, so a coordinate line is not mistaken for a record.
bool record_code(const char* line, int* code) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  const char* digits = p;
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  // At most nine characters, sign included, keep the value within an int.
  if (p - digits > 9) return false;
  *code = std::atoi(digits);
  return true;
}

bool is_list_end(const char* line) { return line[0] == '/'; }

void cut_newline(char* line) { line[std::strcspn(line, "\r\n")] = 0; }

std::FILE* det_read_file() { return streams().read; }
std::FILE* det_write_file() { return streams().write; }
void set_detail_read_file(std::FILE* f) { streams().read = f; }
void set_detail_write_file(std::FILE* f) { streams().write = f; }

bool LineScanner::i(int32_t& v) {
  if (!ok_ || scan_ints(p_, &v, 1) != 1) return ok_ = false;
  char* end;
  // scan_ints does not tell where it stopped, so the number is parsed again to move on.
  std::strtoll(p_, &end, 10);
  p_ = end;
  ++count_;
  return true;
}

bool LineScanner::d(double& v) {
  if (!ok_ || scan_doubles(p_, &v, 1) != 1) return ok_ = false;
  char* end;
  std::strtod(p_, &end);
  p_ = end;
  ++count_;
  return true;
}

void LineScanner::skip_word() {
  while (*p_ == ' ' || *p_ == '\t') ++p_;
  while (*p_ && *p_ != ' ' && *p_ != '\t' && *p_ != '\r' && *p_ != '\n') ++p_;
}
