#include "lib2d/exchange/drawing_file.h"

#include "base/messages.h"
#include "platform/replace_file.h"

namespace zor2d {
namespace {

constexpr int kCannotOpen = 101;
constexpr int kCannotWrite = 801;

}  // namespace

int WriteDrawingFile(const char* path, const std::function<bool(std::FILE*)>& write) {
  if (!path || !*path) {
    zor_error_message(kCannotOpen, "");
    return 0;
  }
  plat::FileReplacement file(path);
  if (!file.is_open()) {
    zor_error_message(kCannotOpen, path);
    return 0;
  }
  if (!write(file.file()) || std::ferror(file.file())) {
    file.abandon();
    zor_error_message(kCannotWrite, path);
    return 0;
  }
  if (!file.commit()) {
    zor_error_message(kCannotWrite, path);
    return 0;
  }
  return 1;
}

}  // namespace zor2d
