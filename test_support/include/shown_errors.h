#pragma once
// The error dialogs the UI driver saw: caption as title, text as text,
// and the numbers of the core's numbered errors among them (the dialog's
// title ends with the error's number).
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_driver.h"

inline std::vector<plat::ui::Shown> errors_shown() {
  std::vector<plat::ui::Shown> out;
  for (auto& s : plat::ui::shown())
    if (s.kind == plat::ui::ShownKind::Dialog && s.answer.rfind("ERRMES", 0) == 0) out.push_back(s);
  return out;
}

inline std::optional<plat::ui::Shown> last_error_shown() {
  auto all = errors_shown();
  if (all.empty()) return std::nullopt;
  return all.back();
}

inline std::vector<int> error_numbers_shown() {
  std::vector<int> out;
  for (auto& s : errors_shown()) {
    const std::size_t digits = s.title.find_last_not_of("0123456789");
    const std::size_t at = digits == std::string::npos ? 0 : digits + 1;
    if (at < s.title.size()) out.push_back(std::atoi(s.title.c_str() + at));
  }
  return out;
}

inline bool error_was_shown(int number) {
  for (int n : error_numbers_shown())
    if (n == number) return true;
  return false;
}
