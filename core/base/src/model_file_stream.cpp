/*
 * Holds one model file per session and offers line reading and formatted writing on it.
 * SetModelFile must supply an open file first, and the file stays the caller's to close.
 */
#include "base/model_file_stream.h"

#include <cstdarg>
#include <mutex>

#include "base/messages.h"
#include "base/session_states.h"

namespace {

constexpr int kWriteError = 801;

struct ModelFile {
  std::mutex mutex;
  FILE* file = nullptr;
};

ModelFile& model_file() { return zor::base::session_state<ModelFile>(); }

}  // namespace

extern "C" {

void SetModelFile(FILE* file) {
  std::lock_guard lock(model_file().mutex);
  model_file().file = file;
}

int Writef(const char* format, ...) {
  FILE* f;
  {
    std::lock_guard lock(model_file().mutex);
    f = model_file().file;
  }
  int written = -1;
  if (f && format) {
    va_list args;
    va_start(args, format);
    written = std::vfprintf(f, format, args);
    va_end(args);
  }
  // ferror stays set until cleared, so after one failed write later calls also report the error
  // and return 0.
  if (written < 0 || (f && std::ferror(f))) {
    zor_error_message(kWriteError);
    return 0;
  }
  return 1;
}

int Readf(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  FILE* f;
  {
    std::lock_guard lock(model_file().mutex);
    f = model_file().file;
  }
  buffer[0] = 0;
  return f && std::fgets(buffer, size, f) ? 1 : 0;
}

}  // extern "C"
