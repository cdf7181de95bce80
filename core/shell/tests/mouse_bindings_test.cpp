// The mouse bindings read from the registry at start-up.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "shell/redraw_thread.h"
#include "../src/neighbour_services.h"

namespace {

// Both helpers and LoadMouseBindings meet at this key under HKEY_CURRENT_USER.
constexpr const char* kKey = "Software\\Zorva Team\\Zorva-3D\\Version 7.0";

// Writes the int as its four raw bytes, typed REG_BINARY. The ASSERT leaves just this helper, so a
// calling test runs on after a failure here.
void store(const char* name, int value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// A key that cannot be opened counts as nothing to delete.
void forget(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, name);
  RegCloseKey(key);
}

TEST(MouseBindings, MissingValuesKeepTheDefaultsAndThePopupLosesTheLeftButton) {
  for (const char* name : {"CTLROT", "CTLMOV", "CTLSCL", "CTLPOPMENU"}) forget(name);
  zor::shell::set_mouse_bindings({9, 17, 25});
  zor::shell::set_popup_binding(20);
  LoadMouseBindings();
  auto b = zor::shell::mouse_bindings();
  EXPECT_EQ(b.rotate, 9);
  EXPECT_EQ(b.pan, 17);
  EXPECT_EQ(b.zoom, 25);
  EXPECT_EQ(zor::shell::popup_binding(), 20);
  // 21 is 20 with MK_LBUTTON (1) added. Loading drops that bit, so the popup binding reads 20
  // again, while 26 for the zoom arrives unchanged.
  store("CTLPOPMENU", 21);
  store("CTLSCL", 26);
  LoadMouseBindings();
  EXPECT_EQ(zor::shell::popup_binding(), 20);
  EXPECT_EQ(zor::shell::mouse_bindings().zoom, 26);
  // The registry outlives the process, so stored values would reach later runs.
  for (const char* name : {"CTLSCL", "CTLPOPMENU"}) forget(name);
  zor::shell::set_mouse_bindings({9, 17, 25});
}

}  // namespace
