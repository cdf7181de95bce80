#pragma once
// The error dialogs the UI driver saw: caption as title, text as text.
#include <optional>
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
