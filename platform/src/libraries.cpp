#include "platform/libraries.h"

#include <dlfcn.h>

#include "platform/core_entry.h"

namespace plat {

bool load_library(const std::filesystem::path& path, const char* register_function, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    why = "no such file";
    return false;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* e = dlerror();
    why = e ? e : "dlopen failed";
    return false;
  }
  auto registration = reinterpret_cast<ZorRegisterLibraryFn>(dlsym(handle, register_function));
  if (!registration) {
    why = std::string("the library has no ") + register_function;
    return false;
  }
  if (!registration()) {
    why = std::string(register_function) + " failed";
    return false;
  }
  return true;
}

std::filesystem::path library_folder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&library_folder), &info) || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace plat
