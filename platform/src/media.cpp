// The media library, loaded on first use.
#include "media.h"

#include <mutex>

#include "platform/libraries.h"

namespace plat::media {
namespace {

struct Loaded {
  std::once_flag once;
  Entries entries{};
  bool registered = false;
  std::string why;  // why the library could not be loaded
};

Loaded& loaded() {
  static Loaded* l = new Loaded;  // outlives every thread that draws at exit
  return *l;
}

}  // namespace

void register_entries(const Entries& e) {
  loaded().entries = e;
  loaded().registered = true;
}

const Entries* entries(std::string* why) {
  Loaded& l = loaded();
  std::call_once(l.once, [&] {
    const std::filesystem::path path = library_folder() / kLibrary;
    if (!load_library(path, kRegisterFunction, l.why)) l.why = path.string() + ": " + l.why;
  });
  if (l.registered) return &l.entries;
  if (why) *why = l.why;
  return nullptr;
}

}  // namespace plat::media
