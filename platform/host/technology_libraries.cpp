#include "technology_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

namespace zorhost {
namespace {

struct TechnologyLibrary {
  const char* file;
  const char* register_function;
};

// The technology settings and program composition, then the APT generator
// it calls through the core's entry table.
constexpr TechnologyLibrary kLibraries[] = {
    {"libuvpost.so", "UvpostRegisterEntries"},
    {"libagen.so", "AgenRegisterEntries"},
};

}  // namespace

void load_technology_libraries(const std::string& program_folder) {
  for (const TechnologyLibrary& lib : kLibraries) {
    const std::filesystem::path path = std::filesystem::path(program_folder) / lib.file;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
      const char* e = dlerror();
      std::fprintf(stderr, "zor: %s: %s\n", path.c_str(), e ? e : "dlopen failed");
      continue;
    }
    if (auto fn = reinterpret_cast<void (*)()>(dlsym(handle, lib.register_function))) fn();
  }
}

}  // namespace zorhost
