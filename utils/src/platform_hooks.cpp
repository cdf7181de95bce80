// The window layer and the registry-shaped store of the platform, as the
// utility library uses them by default.
#include "platform_hooks.h"

#include <cstring>
#include <string>

#include "platform/winapi.h"

namespace utils::detail {
namespace {

// WindowRef points to const, while the window calls take a plain handle, so the const is cast away
// here in one place.
HWND hwnd(WindowRef w) { return reinterpret_cast<HWND>(const_cast<void*>(w)); }

// Headless there is no screen to ask; window placements are checked
// against this one.
constexpr int kScreenWidth = 1920, kScreenHeight = 1080, kIconSize = 32;

// Error message id: string id + 20000 under the title string 61, in a box
// with one button, owned by the dialog when there is one.
void show_error_box(WindowRef dlg, int id, const char* arg) {
  std::string text = plat::get_message(id + 20000);
  // An id without a message still shows something: the box then holds the bare number.
  if (text.empty()) text = "%d";
  text = fill_message(text, arg, id);
  // The title gets no argument, so a "%s" in it becomes empty.
  std::string caption = fill_message(plat::get_message(61), nullptr, id);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBoxA(hwnd(dlg), text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

std::string window_text(WindowRef w) {
  // One character more than the length, because GetWindowTextA also writes a closing zero.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(hwnd(w))) + 1, '\0');
  int n = GetWindowTextA(hwnd(w), text.data(), static_cast<int>(text.size()));
  // The reported length may exceed the real one, so the text is cut to what was copied. A result
  // of 0, also on failure, gives an empty string.
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

int get_placement(WindowRef w, WindowPlacement* p) {
  WINDOWPLACEMENT wp{};
  // The structure's size has to be set before the call, which fails without it.
  wp.length = sizeof wp;
  if (!GetWindowPlacement(hwnd(w), &wp)) return 0;
  *p = {static_cast<int>(wp.flags), static_cast<int>(wp.showCmd), wp.rcNormalPosition.left, wp.rcNormalPosition.top,
        wp.rcNormalPosition.right, wp.rcNormalPosition.bottom};
  return 1;
}

int set_placement(WindowRef w, const WindowPlacement* p) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  // The current placement is read first so that the fields WindowPlacement does not carry, such as
  // the minimized and maximized positions, keep their values.
  if (!GetWindowPlacement(hwnd(w), &wp)) return 0;
  wp.flags = static_cast<UINT>(p->flags);
  wp.showCmd = static_cast<UINT>(p->show_cmd);
  wp.rcNormalPosition = {p->left, p->top, p->right, p->bottom};
  return SetWindowPlacement(hwnd(w), &wp) ? 1 : 0;
}

// The key is created under the current user when it does not exist yet, and the bytes are stored
// as they are.
bool registry_write(const std::string& key, const std::string& name, const void* data, size_t size) {
  HKEY k = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &k,
                      &disposition) != ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(k, name.c_str(), 0, REG_BINARY, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

// Returns the number of bytes read, or -1 on failure, so 0 means a value that exists but is empty.
long registry_read(const std::string& key, const std::string& name, void* buffer, size_t size) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
  // got goes in as the size of the buffer and comes back as the size of the value. A value larger
  // than the buffer is an error and ends as -1.
  DWORD type = 0, got = static_cast<DWORD>(size);
  LONG r = RegQueryValueExA(k, name.c_str(), nullptr, &type, static_cast<BYTE*>(buffer), &got);
  RegCloseKey(k);
  return r == ERROR_SUCCESS ? static_cast<long>(got) : -1;
}

}  // namespace

// Replaces the first "%s" and the first "%d" by plain search, so other percent signs stay as they
// are and the two may come in either order. "Error %d in %s" with "x" and 5 becomes "Error 5 in
// x".
std::string fill_message(std::string text, const char* arg, int number) {
  size_t s = text.find("%s");
  if (s != std::string::npos) text.replace(s, 2, arg ? arg : "");
  size_t d = text.find("%d");
  if (d != std::string::npos) text.replace(d, 2, std::to_string(number));
  return text;
}

// Fills the hook table with calls to the window layer. The lambdas bridge the differences in
// signature, and none captures anything, so the table depends on no object's lifetime.
UiHooks platform_ui_hooks() {
  UiHooks h;
  h.error_message = show_error_box;
  h.get_item_text = [](WindowRef dlg, int id, char* buffer, int size) {
    return static_cast<int>(GetDlgItemTextA(hwnd(dlg), id, buffer, size));
  };
  h.set_item_text = [](WindowRef dlg, int id, const char* text) { return SetDlgItemTextA(hwnd(dlg), id, text) ? 1 : 0; };
  h.set_focus = [](WindowRef dlg, int id) { SetFocus(GetDlgItem(hwnd(dlg), id)); };
  // Every non-zero value becomes 1, since 2 would put a three-state button into its undetermined
  // state.
  h.check_button = [](WindowRef dlg, int id, int on) { CheckDlgButton(hwnd(dlg), id, on ? 1u : 0u); };
  h.get_window_text = window_text;
  h.set_window_text = [](WindowRef w, const std::string& text) { return SetWindowTextA(hwnd(w), text.c_str()) ? 1 : 0; };
  h.get_message = [](int id) { return plat::get_message(id); };
  h.message_box = [](WindowRef owner, const char* text, const char* caption, unsigned flags) {
    return MessageBoxA(hwnd(owner), text, caption, flags);
  };
  h.get_placement = get_placement;
  h.set_placement = set_placement;
  h.screen_metrics = [](int* w, int* hh, int* iw, int* ih) {
    *w = kScreenWidth;
    *hh = kScreenHeight;
    *iw = kIconSize;
    *ih = kIconSize;
  };
  return h;
}

// Both hooks work under the current user's root, so a value written through one is found by the
// other under the same key and name.
RegistryHooks platform_registry_hooks() {
  RegistryHooks h;
  h.write = registry_write;
  h.read = registry_read;
  return h;
}

}  // namespace utils::detail
