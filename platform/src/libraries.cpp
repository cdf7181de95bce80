/*
 * Opens shared libraries at run time and finds functions in them by name. One path loads a library
 * from a given file and runs its registration function, explaining a failure in words. The other
 * maps a library's file name to a local shared object, keeps its handle for later calls and
 * returns an entry point.
 */
#include "platform/libraries.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/core_entry.h"

namespace plat {

bool load_library(const std::filesystem::path& path, const char* register_function, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    why = "no such file";
    return false;
  }
  // RTLD_NOW reports unresolved symbols here instead of at a later call.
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

void* outside_library_entry(const char* file, const char* entry) {
  if (!file || !*file || !entry || !*entry) return nullptr;
  static std::mutex mutex;
  static std::map<std::string, void*> loaded;
  std::lock_guard lock(mutex);
  // A failed load leaves null in the map, so the next call tries again.
  void*& handle = loaded[file];
  if (!handle) {
    // "Foo.dll" becomes "libFoo.so".
    std::string stem = std::filesystem::path(file).stem().string();
    const std::string name = "lib" + stem + ".so";
    std::error_code ec;
    const std::filesystem::path beside = library_folder() / name;
    if (std::filesystem::exists(beside, ec)) handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
  }
  // "_Run@8" is looked up as "_Run_8".
  std::string symbol = entry;
  for (char& c : symbol)
    if (c == '@') c = '_';
  return dlsym(handle, symbol.c_str());
}

std::filesystem::path library_folder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&library_folder), &info) || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace plat
