// The settings store's file read as a new process reads it, then a value
// set as the programs set theirs. A file that reads is rewritten with the
// value and reads again with it; a file that does not read is never
// overwritten.
#include "fuzz_support.h"

#include <cstring>

#include "platform/registry.h"

namespace {
std::string g_path;
constexpr char kValue[] = "kept";

HKEY fuzz_key() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zorva\\Fuzz", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                  nullptr, &key, &disposition);
  return key;
}

bool reads_the_value() {
  HKEY key = fuzz_key();
  char data[16] = {};
  DWORD type = 0, size = sizeof data;
  const LONG status = RegQueryValueExA(key, "Mark", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return status == 0 && type == REG_SZ && std::strcmp(data, kValue) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_path = (zor::fuzz::scratch() / "registry.txt").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zor::fuzz::put("registry.txt", bytes);
  plat::registry::use_file(g_path);
  const bool readable = plat::registry::load_error().empty();
  HKEY key = fuzz_key();
  RegSetValueExA(key, "Mark", 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), sizeof kValue);
  RegCloseKey(key);
  if (readable) {
    plat::registry::reload();
    zor::fuzz::expect(plat::registry::load_error().empty(), "a file the store wrote does not read");
    zor::fuzz::expect(reads_the_value(), "a value set is not in the file the store wrote");
  } else {
    zor::fuzz::expect_same(zor::fuzz::get(g_path), bytes, "a file that did not read was overwritten");
  }
  plat::registry::use_file({});
  zor::fuzz::forget_shown();
  return 0;
}
