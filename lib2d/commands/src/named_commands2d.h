#pragma once
// A group's commands put in the entry table under the names the command
// groups call: one table of names and int(int) entries per group.
#include <cstddef>

#include "base/entry_table.h"

namespace zor2d {

struct NamedCommand {
  const char* name;
  int (*command)(int);
};

// A command that takes no selector and answers nothing, as an entry.
template <void (*Command)()>
int command_entry(int) {
  Command();
  return 0;
}

template <std::size_t N>
void register_named_commands(const NamedCommand (&table)[N]) {
  for (const NamedCommand& c : table) ZorRegisterEntry(c.name, reinterpret_cast<void*>(c.command));
}

}  // namespace zor2d
