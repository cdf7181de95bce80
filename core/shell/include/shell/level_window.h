#pragma once
// The level dialogs as windows of the screen (see level_window.cpp).

namespace zor::shell {

// On the screen, registers the windows that answer the level dialogs for a
// person; headless nothing changes.
void use_level_windows();

}  // namespace zor::shell
