/*
 * Runs a caller's write callback on a replacement for the target file, commits it only after the
 * writing succeeded, and reports each failure with a message and a result of 0.
 */
#include "lib2d/exchange/drawing_file.h"

#include "base/messages.h"
#include "platform/replace_file.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kCannotOpen = 101;
constexpr int kCannotWrite = 801;

}  // namespace

int WriteDrawingFile(const char* path, const std::function<bool(std::FILE*)>& write) {
  if (!path || !*path) {
    error_message2d(kCannotOpen, "");
    return 0;
  }
  plat::FileReplacement file(path);
  if (!file.is_open()) {
    error_message2d(kCannotOpen, path);
    return 0;
  }
  // The stream's error flag also catches a failed write that the callback did not notice.
  if (!write(file.file()) || std::ferror(file.file())) {
    file.abandon();
    error_message2d(kCannotWrite, path);
    return 0;
  }
  if (!file.commit()) {
    error_message2d(kCannotWrite, path);
    return 0;
  }
  return 1;
}

}  // namespace zor2d
