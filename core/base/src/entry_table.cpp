#include "base/entry_table.h"

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "base/messages.h"
#include "base/shell_calls.h"

namespace zor::shell {
namespace {

// Error shown when a command's part of the system is not available.
constexpr int kCommandUnavailable = 996;

// The entries the libraries of the run register as they load: the code of
// the process, the same for every session.
struct Entries {
  std::shared_mutex mutex;
  std::map<std::string, void*> by_name;
  std::atomic<unsigned> generation{0};
};

Entries& entries() {
  static Entries e;
  return e;
}

}  // namespace

void* find_entry(const char* name) {
  if (!name) return nullptr;
  std::shared_lock lock(entries().mutex);
  auto it = entries().by_name.find(name);
  return it == entries().by_name.end() ? nullptr : it->second;
}

unsigned entry_generation() { return entries().generation.load(); }

int call_entry(const char* name, int argument) {
  if (auto fn = entry<int(int)>(name)) return fn(argument);
  return command_unavailable(name);
}

int command_unavailable(const char* handler) {
  zor_error_message(kCommandUnavailable, zor::base::current_command_id(), handler ? handler : "");
  return 0;
}

}  // namespace zor::shell

extern "C" void ZorRegisterEntry(const char* name, void* function) {
  using zor::shell::entries;
  if (!name) return;
  std::unique_lock lock(entries().mutex);
  if (function)
    entries().by_name[name] = function;
  else
    entries().by_name.erase(name);
  ++entries().generation;
}
