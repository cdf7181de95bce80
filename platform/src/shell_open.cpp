#include "platform/shell_open.h"

#include <filesystem>
#include <string>

#include "line_tokens.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui_driver.h"

namespace {

HINSTANCE result(int code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

bool empty(const char* s) { return !s || !*s; }

}  // namespace

HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char* parameters, const char* folder, int) {
  if (!empty(verb) && !plat::detail::iequals(verb, "open")) return result(SE_ERR_NOASSOC);
  if (!empty(parameters) || !empty(folder)) return result(SE_ERR_NOASSOC);
  if (empty(file)) return result(SE_ERR_FNF);
  // Only an existing regular file is handed on: a folder, a device or a
  // name that is no file never reaches the desktop's opener.
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(plat::resolve_path(file), ec);
  if (ec || !std::filesystem::is_regular_file(path, ec)) return result(SE_ERR_FNF);
  if (!plat::ui::person_answers()) {
    plat::ui::take_open(path.string());
    return result(SE_OPENED);
  }
  // The full path starts with a slash: the opener cannot read it as an option.
  const std::filesystem::path opener = plat::find_in_path("xdg-open");
  if (opener.empty()) return result(SE_ERR_NOASSOC);
  if (!plat::start_process({"xdg-open", path.string()}, nullptr, nullptr, opener.string())) return result(SE_ERR_ACCESSDENIED);
  return result(SE_OPENED);
}
