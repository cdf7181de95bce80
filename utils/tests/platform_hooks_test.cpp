// The library on the platform layer itself: dialog fields of a real dialog,
// error boxes recorded by the UI driver, the registry-shaped store.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/winapi.h"
#include "utils/dialog_fields.h"
#include "utils/registry.h"
#include "utils/ui_hooks.h"

namespace ui = plat::ui;

namespace {

// The library and dialog names have to match those SetUp passes to create the dialog, and the
// tests reach the two edit fields by the numbers 300 and 301.
constexpr const char* kTemplates = R"(
library utilstest
dialog T_FIELDS 120 60 "Поля"
  control 300 edit "" at 10 10 60 12
  control 301 edit "" at 10 26 60 12
  control 1 defbutton "OK"
end
)";

// TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE leaves the other
// messages to its default handling.
INT_PTR quiet_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

class PlatformHooksTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The text behind << is evaluated only when the
  // assertion fails, so front() is not called on an empty list.
  static void SetUpTestSuite() {
    auto errors = plat::res::add_script(kTemplates, "utils_test.zrc");
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
  void SetUp() override {
    ui::reset();
    // Routes the library's dialog calls to the platform layer and keeps the former hooks, which
    // TearDown has to put back for later tests.
    old_ = utils::set_ui_hooks(utils::platform_ui_hooks());
    dlg_ = CreateDialogParamA(plat::res::instance("utilstest"), "T_FIELDS", nullptr, quiet_proc, 0);
    ASSERT_NE(dlg_, nullptr);
  }
  void TearDown() override {
    // The dialog goes first, while the platform hooks are still in place.
    DestroyWindow(dlg_);
    utils::set_ui_hooks(old_);
    ui::reset();
  }
  std::string field(int id) {
    char buf[64];
    GetDlgItemTextA(dlg_, id, buf, sizeof buf);
    return buf;
  }
  HWND dlg_ = nullptr;
  utils::UiHooks old_;
};

TEST_F(PlatformHooksTest, RangeReaderShowsTheNumberedMessageAndPutsTheLimit) {
  SetDlgItemTextA(dlg_, 300, "12");
  int v = 0;
  // 12 lies above the range of 1 to 10. The call fails, but variable and field both receive the
  // limit 10, and the focus moves to the field.
  EXPECT_EQ(GetDlgItemIntRange(dlg_, 300, &v, 1, 10), 0);
  EXPECT_EQ(v, 10);
  EXPECT_EQ(field(300), "10");
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg_, 300));
  auto box = ui::last_shown(ui::ShownKind::MessageBox);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Значение больше допустимого: 10");
  // The message number stands in the title, the limit in the text.
  EXPECT_EQ(box->title, "Ошибка 767");
}

TEST_F(PlatformHooksTest, ExpressionsInRealFieldsAndDivisionByZero) {
  // Degrees and minutes: 10 + 30 / 60 = 10.5. A valid expression is replaced in the field by its
  // value, while the failing one below stays as typed.
  SetDlgItemTextA(dlg_, 301, "10°30'");
  double d = 0;
  EXPECT_EQ(GetDlgItemDoubleExpr(dlg_, 301, &d), 1);
  EXPECT_EQ(d, 10.5);
  EXPECT_EQ(field(301), "10.5");
  SetDlgItemTextA(dlg_, 301, "1/0");
  EXPECT_EQ(GetDlgItemDoubleExpr(dlg_, 301, &d), 0);
  EXPECT_EQ(field(301), "1/0");
  EXPECT_TRUE(ui::was_shown("Деление на ноль"));
}

TEST_F(PlatformHooksTest, UpDownSetsItsBuddyField) {
  // Start value 5, range 1 to 20. The field is filled at creation, before any position is set.
  ASSERT_EQ(CreateUpDown(dlg_, 300, 310, 5, 1, 20), 1);
  HWND up_down = GetDlgItem(dlg_, 310);
  ASSERT_NE(up_down, nullptr);
  EXPECT_EQ(SendMessageA(up_down, UDM_GETPOS32, 0, 0), 5);
  EXPECT_EQ(field(300), "5");
  SendMessageA(up_down, UDM_SETPOS32, 0, 30);  // beyond the range
  EXPECT_EQ(field(300), "20");
}

TEST(PlatformRegistryTest, ValuesAreBinaryInTheSettingsStore) {
  const int32_t size = 7;
  ASSERT_EQ(RegWriteValue("MenuSize", "\\Menu", 4, &size), 1);
  HKEY key = nullptr;
  // Read with the plain registry calls, so that the full key path and the stored type are checked
  // apart from RegReadValue.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zorva Team\\Zorva-3D\\Version 7.0\\Menu", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  // On entry bytes tells how much room the buffer has; the query sets it to the size of the value.
  DWORD type = 0, bytes = 4;
  int32_t stored = 0;
  EXPECT_EQ(RegQueryValueExA(key, "MenuSize", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &bytes), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(stored, 7);
  int32_t back = 0;
  EXPECT_EQ(RegReadValue("MenuSize", "\\Menu", 4, &back), 1);
  EXPECT_EQ(back, 7);
  // The value has 4 bytes and the buffer 2, so the read fails instead of giving a part.
  char tiny[2];
  EXPECT_EQ(RegReadValue("MenuSize", "\\Menu", sizeof tiny, tiny), 0);
  EXPECT_EQ(RegReadValue("Nothing", "\\Menu", 4, &back), 0);
}

TEST(PlatformRegistryTest, MainWindowPlacementRoundTrips) {
  HWND w = CreateWindowExA(0, "STATIC", "main", 0, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(SaveWindowState(w), 1);
  // Moved away after saving, so that the old position can only come back through the restore.
  MoveWindow(w, 50, 60, 100, 100, FALSE);
  EXPECT_EQ(RestoreWindowState(w), 1);
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  // Left, top, right and bottom. This replaces the saved rectangle by one that starts at x = 5000,
  // off the screen, and the restore then refuses.
  const int32_t off_screen[4] = {5000, 20, 5300, 220};
  RegWriteRootValue("rcNormal", 16, off_screen);
  EXPECT_EQ(RestoreWindowState(w), 0);
  DestroyWindow(w);
}

}  // namespace
