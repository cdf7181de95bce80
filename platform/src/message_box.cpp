/*
 * Shows message boxes either to a person on the screen or to the UI driver, which supplies the
 * answer; help calls and beeps are only recorded with the driver and report success.
 */
#include "platform/message_box.h"

#include <string>

#include "platform/ui_driver.h"
#include "screen_dialogs.h"

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  // A missing caption becomes "Error" on both paths.
  if (plat::ui::person_answers()) return plat::screen::person_message_box(owner, text, caption ? caption : "Error", type);
  return plat::ui::take_message_box(text ? text : "", caption ? caption : "Error", type);
}

BOOL WinHelpA(HWND, const char* help_file, UINT command, ULONG_PTR data) {
  plat::ui::record({plat::ui::ShownKind::Help, help_file ? help_file : "", "command " + std::to_string(command) + " data " + std::to_string(data), {}});
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  plat::ui::record({plat::ui::ShownKind::Beep, {}, std::to_string(type), {}});
  return TRUE;
}

BOOL Beep(DWORD frequency, DWORD duration) {
  // Returns at once; the duration is recorded, not waited for.
  plat::ui::record({plat::ui::ShownKind::Beep, {}, std::to_string(frequency) + " Hz " + std::to_string(duration) + " ms", {}});
  return TRUE;
}
