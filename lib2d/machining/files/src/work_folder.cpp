/*
 * Provides the folder for machining work files: the override if one is set, otherwise a temporary
 * folder created on first use and deleted with the session state. One lock guards both paths.
 */
#include "lib2d/machining/work_folder.h"
#include "lib2d/context2d.h"

#include <stdlib.h>

#include <mutex>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace zor2d {
namespace {

struct WorkFolder {
  std::mutex lock;
  std::filesystem::path own;       // made for this process
  std::filesystem::path override;  // set by tests
  // Removes just the process's own folder; an override stays. The error code form keeps a failed
  // removal from throwing out of the destructor.
  ~WorkFolder() {
    std::error_code ec;
    if (!own.empty()) std::filesystem::remove_all(own, ec);
  }
};

WorkFolder& W() {
  return session_context2d().parts.get<WorkFolder>();
}

std::filesystem::path make_own() { return plat::make_temp_folder("zor2d-"); }

}  // namespace

std::filesystem::path MachiningWorkFolder() {
  WorkFolder& w = W();
  std::lock_guard<std::mutex> hold(w.lock);
  if (!w.override.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(w.override, ec);
    return w.override;
  }
  // Makes a new folder if the earlier one has disappeared.
  if (w.own.empty() || !std::filesystem::is_directory(w.own)) w.own = make_own();
  return w.own;
}

void SetMachiningWorkFolder(const std::filesystem::path& folder) {
  WorkFolder& w = W();
  std::lock_guard<std::mutex> hold(w.lock);
  w.override = folder;
}

}  // namespace zor2d
