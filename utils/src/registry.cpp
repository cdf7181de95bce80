/*
 * Reads and writes named registry values through a replaceable table of hooks, and stores window
 * placements and two directory paths on top of it. The int functions outside the namespace turn
 * the bool results of registry_read and registry_write into 1 or 0. Window placements use fixed
 * names under the root key, so a second window's save replaces the first one's.
 */
#include "utils/registry.h"

#include <cstdint>
#include <cstring>

#include "platform_hooks.h"
#include "utils/typed_states.h"

namespace utils {
namespace {
struct Registry {
  RegistryHooks hooks = detail::platform_registry_hooks();
};
RegistryHooks& registry() { return utils::session_states().get<Registry>().hooks; }
}

// Hands back the table that was in force, so that a caller can put it back later.
RegistryHooks set_registry_hooks(const RegistryHooks& hooks) {
  RegistryHooks old = registry();
  registry() = hooks;
  return old;
}

namespace {

// The subkey is appended as it is, so it must bring its own leading backslash, as "\\postzor"
// does.
std::string key_of(const char* subkey) { return std::string(kRegistryKey) + (subkey ? subkey : ""); }

const char* directory_value(int kind) {
  switch (kind) {
    case 0: return "AptPath";
    case 1: return "MshPath";
    default: return nullptr;
  }
}

}  // namespace

bool registry_write(const char* name, const char* subkey, size_t size, const void* data) {
  // A null data pointer is accepted only with size 0; a table without a write hook makes the call
  // fail.
  if (!registry().write || !name || (!data && size)) return false;
  return registry().write(key_of(subkey), name, data, size);
}

bool registry_read(const char* name, const char* subkey, size_t size, void* buffer) {
  if (!registry().read || !name || (!buffer && size)) return false;
  // A negative result of the hook means failure; 0 or more counts as read, even if that is less
  // than size.
  return registry().read(key_of(subkey), name, buffer, size) >= 0;
}

}  // namespace utils

int RegWriteValue(const char* value_name, const char* subkey, size_t size, const void* data) {
  return utils::registry_write(value_name, subkey, size, data) ? 1 : 0;
}
int RegWriteRootValue(const char* value_name, size_t size, const void* data) {
  return RegWriteValue(value_name, nullptr, size, data);
}
int RegReadValue(const char* value_name, const char* subkey, size_t size, void* buffer) {
  return utils::registry_read(value_name, subkey, size, buffer) ? 1 : 0;
}
int RegReadRootValue(const char* value_name, size_t size, void* buffer) {
  return RegReadValue(value_name, nullptr, size, buffer);
}

int SaveWindowState(utils::WindowRef window) {
  utils::WindowPlacement p;
  if (!utils::get_window_placement(window, &p)) return 0;
  const int32_t flags = p.flags, show = p.show_cmd;
  const int32_t rc[4] = {p.left, p.top, p.right, p.bottom};
  // The writes stop at the first failure, and values written before it stay in the registry.
  return RegWriteRootValue("flags", 4, &flags) && RegWriteRootValue("showCmd", 4, &show) &&
                 RegWriteRootValue("rcNormal", 16, rc)
             ? 1
             : 0;
}

// Starts from the current placement and changes the window only when all three values could be
// read, so a partly saved state is not applied.
int RestoreWindowState(utils::WindowRef window) {
  utils::WindowPlacement p;
  if (!utils::get_window_placement(window, &p)) return 0;
  int32_t flags = p.flags, show = p.show_cmd;
  int32_t rc[4] = {p.left, p.top, p.right, p.bottom};
  if (!RegReadRootValue("flags", 4, &flags) || !RegReadRootValue("showCmd", 4, &show) ||
      !RegReadRootValue("rcNormal", 16, rc))
    return 0;
  int width = 0, height = 0, icon_w = 0, icon_h = 0;
  // Only the left and top edges are tested. With a screen 1920 wide and icons 32 wide, a left edge
  // of 1888 is accepted and 1889 is refused.
  utils::screen_metrics(&width, &height, &icon_w, &icon_h);
  // A placement saved for a larger screen would put the window out of sight.
  if (rc[0] > width - icon_w || rc[1] > height - icon_h) return 0;
  p.flags = flags;
  p.show_cmd = show;
  p.left = rc[0];
  p.top = rc[1];
  p.right = rc[2];
  p.bottom = rc[3];
  return utils::set_window_placement(window, &p) ? 1 : 0;
}

int ZorGetDirectory(int kind, size_t size, char* buffer) {
  const char* name = utils::directory_value(kind);
  if (!name || !buffer || size == 0) return 0;
  if (!RegReadValue(name, "\\postzor", size, buffer)) return 0;
  buffer[size - 1] = 0;  // a stored text need not end inside the buffer
  return 1;
}

int ZorSetDirectory(int kind, const char* path) {
  const char* name = utils::directory_value(kind);
  if (!name || !path) return 0;
  // The terminator is stored with the text, hence the + 1.
  return RegWriteValue(name, "\\postzor", std::strlen(path) + 1, path);
}
