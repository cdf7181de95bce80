/*
 * Looks up command ids and runs them, and answers questions about their tips, panels and module
 * access. DispatchCommand tries the command rows first and the panel table second, handing a panel
 * to the registered opener. The rows live in the session behind a shared mutex, while the module
 * mask is a separate atomic that is compared with the mask of each row. At start-up the rows must
 * still be in stored order when the panel buttons are registered; SortCommandTable then orders
 * them by id for fast lookup.
 */
#include "shell/command_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "command_context.h"
#include "command_rows.h"
#include "neighbour_services.h"
#include "shell/side_panels.h"
#include "registry_values.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "shell/command_handlers.h"
#include "base/messages.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr unsigned kDefaultModuleMask = 255;

// The table is sorted once by the window thread at start-up and read by
// every command thread afterwards.
struct Table {
  std::shared_mutex mutex;
  std::vector<CommandEntry> rows = stored_command_rows();
  bool sorted = false;
};

Table& table() { return zor::model::session().state<Table>(); }

// The modules the licence opens, read by every command thread.
struct ModuleMask {
  std::atomic<unsigned> mask{kDefaultModuleMask};
};
std::atomic<unsigned>& module_mask() { return zor::model::session().state<ModuleMask>().mask; }
// A hook filled once while the library loads (the side panels' opener),
// before any command runs: process-wide like the code it points to.
std::atomic<PanelOpener> g_panel_opener{nullptr};

// The caller must hold the table's mutex. Binary search works only after sorting, so until then
// the rows are scanned from the front.
const CommandEntry* find_locked(const Table& t, unsigned id) {
  if (t.sorted) {
    auto it = std::lower_bound(t.rows.begin(), t.rows.end(), id, [](const CommandEntry& e, unsigned v) { return e.id < v; });
    return it != t.rows.end() && it->id == id ? &*it : nullptr;
  }
  for (const auto& r : t.rows)
    if (r.id == id) return &r;
  return nullptr;
}

const MenuPanelEntry* find_panel(unsigned id, bool last) {
  const MenuPanelEntry* found = nullptr;
  for (const auto& p : kMenuPanelTable)
    if (p.id == id) {
      found = &p;
      if (!last) break;
    }
  return found;
}

}  // namespace

// The lock ends on return but the pointer leads into the rows, so it holds only until the table is
// sorted or reset.
const CommandEntry* find_command(unsigned id) {
  std::shared_lock lock(table().mutex);
  return find_locked(table(), id);
}

bool command_table_sorted() {
  std::shared_lock lock(table().mutex);
  return table().sorted;
}

void reset_command_table() {
  std::unique_lock lock(table().mutex);
  table().rows = stored_command_rows();
  table().sorted = false;
}

void set_panel_opener(PanelOpener fn) { g_panel_opener = fn; }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int DispatchCommand(unsigned id) {
  CommandHandler handler = nullptr;
  int sub_code = 0;
  {
    std::shared_lock lock(table().mutex);
    if (const CommandEntry* e = find_locked(table(), id)) {
      handler = e->handler;
      sub_code = e->sub_code;
    }
  }
  if (handler) {
    // Runs after the lock is released, so a handler may use the table or take long without holding
    // up others. The handler's own result is dropped: 1 means that the id was known.
    CommandScope scope(id);
    handler(sub_code);
    return 1;
  }
  if (const MenuPanelEntry* p = find_panel(id, false)) {
    if (PanelOpener open = g_panel_opener.load()) open(p->panel, p->level, p->side);
    return 1;
  }
  return 0;
}

void RegisterTableButtons() {
  std::vector<CommandEntry> rows;
  {
    std::shared_lock lock(table().mutex);
    rows = table().rows;
  }
  const unsigned mask = module_mask().load();
  // Buttons are added in row order, and on a copy, so AddPanelButton runs without the lock.
  for (const auto& r : rows)
    if (r.panel[0] && (r.module_mask & mask)) AddPanelButton(r.panel, r.id, r.strip, r.image - 1);
}

void SortCommandTable() {
  // Comes before the lock, as the mutex is not recursive and a table read in this call would block
  // under it.
  InitPanelButtons();
  std::unique_lock lock(table().mutex);
  auto& rows = table().rows;
  // A stable sort keeps rows of equal id in stored order, so lower_bound finds the same row as the
  // scan did.
  std::stable_sort(rows.begin(), rows.end(), [](const CommandEntry& a, const CommandEntry& b) { return a.id < b.id; });
  table().sorted = true;
}

CommandEntry* GetCommandTable(size_t* size_bytes) {
  std::shared_lock lock(table().mutex);
  if (size_bytes) *size_bytes = table().rows.size() * sizeof(CommandEntry);
  return table().rows.data();
}

const MenuPanelEntry* GetMenuPanelTable(size_t* count) {
  if (count) *count = kPanelRows;
  return kMenuPanelTable;
}

int GetCommandTipText(char* buffer, int size, unsigned id) {
  if (!buffer || size <= 0) return 0;
  int message = 0, line = 0;
  if (const CommandEntry* e = find_command(id)) {
    message = e->tip_message;
    line = e->tip_line;
  } else if (const MenuPanelEntry* p = find_panel(id, true)) {
    message = p->tip_message;
    line = p->tip_line;
  }
  if (message == 0) {
    plat::copy_bounded("**", buffer, size);
    return 0;
  }
  // Lines of the tip message are separated by carriage returns.
  std::string text = plat::get_message(message);
  std::string_view rest = text;
  for (int i = 1; i < line; ++i) {
    size_t cr = rest.find('\r');
    rest = cr == std::string_view::npos ? std::string_view{} : rest.substr(cr + 1);
  }
  rest = rest.substr(0, rest.find('\r'));
  plat::copy_bounded(rest, buffer, size);
  return 1;
}

int IsCommandEnabled(unsigned id) {
  if (IsPanelCommand(id)) return 1;
  const CommandEntry* e = find_command(id);
  return e && (e->module_mask & module_mask().load()) ? 1 : 0;
}

int IsPanelCommand(unsigned id) { return find_panel(id, false) ? 1 : 0; }

unsigned PanelCommandId(const char* panel) {
  if (!panel) return 0;
  for (const auto& p : kMenuPanelTable)
    if (std::strcmp(p.panel, panel) == 0) return p.id;
  return 0;
}

void GetModuleMask(unsigned* mask) {
  if (mask) *mask = module_mask().load();
}

void SetModuleMask(unsigned mask) {
  module_mask() = mask;
  write_registry_int("\\Sys", "Moduls", static_cast<int>(mask));
}

unsigned ReadModuleMask() {
  // Without a stored value the default 255 applies, which shares a bit with every row mask in
  // command_rows.cpp.
  return static_cast<unsigned>(read_registry_int("\\Sys", "Moduls").value_or(static_cast<int>(kDefaultModuleMask)));
}

void InitModuleMask() { module_mask() = ReadModuleMask(); }


}  // extern "C"
