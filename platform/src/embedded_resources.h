#pragma once
// The resource scripts of platform/res, compiled in by the build
// (cmake/EmbedResources.cmake writes the table).
#include <cstddef>

namespace plat::res::embedded {

struct File {
  const char* name;  // path below platform/res, for error messages
  const char* text;
};

extern const File kFiles[];
extern const size_t kFileCount;

}  // namespace plat::res::embedded
