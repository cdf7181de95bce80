#pragma once
// The windows a person answers on the screen where the UI driver would:
// message boxes, the file dialog and a typed-text prompt, each a modal
// dialog of the calling thread.
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_dialog.h"

namespace plat::screen {

int person_message_box(HWND owner, const char* text, const char* caption, UINT type);
// The chosen path (folder mode: a folder), nullopt when cancelled.
std::optional<std::string> person_file_dialog(const OPENFILENAMEA& ofn, bool save, bool folder);
std::optional<std::string> person_text(std::string_view prompt);

}  // namespace plat::screen
