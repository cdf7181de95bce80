// The ini file "zorva.ini" read as the postprocessor reads its technology
// settings (the section NC_GENERATOR, before the detail's mode.stg), and
// one section of it rewritten as the ini's writer rewrites one: the new
// section reads back as written and the settings read as before.
#include "fuzz_support.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "utils/ini_file.h"
#include "uvpost/technology_settings.h"

namespace {
std::string g_detail, g_settings;

// The settings the ini gives (no mode.stg), as the settings file holds them.
std::string settings_read() {
  std::remove(g_settings.c_str());
  uvpost::reset_settings();
  uvpost::Read_UP_param(g_detail.c_str());
  zor::fuzz::expect(uvpost::ModeStgWrite() == 0, "settings that were read cannot be written");
  return zor::fuzz::get(g_settings);
}

std::vector<std::string> section(const char* name) {
  std::vector<std::string> lines;
  if (IniFindSection(name))
    for (const char* line = IniNextLine(); line; line = IniNextLine()) lines.emplace_back(line);
  IniClose();
  return lines;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  setenv("ZORINI", (zor::fuzz::scratch().string() + "/").c_str(), 1);  // the folder of zorva.ini
  LocateIniFile();
  g_detail = (zor::fuzz::scratch() / "part.det").string();
  g_settings = (zor::fuzz::scratch() / "mode.stg").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("zorva.ini", data, size);
  const std::string before = settings_read();
  zor::fuzz::expect(IniBeginSection("FUZZ") == 1 && IniWriteLine("first line") == 1 && IniWriteLine("") == 1 &&
                        IniEndSection() == 1,
                    "a section cannot be rewritten");
  const std::vector<std::string> expected = {"first line\n", "\n", "\n"};
  zor::fuzz::expect(section("FUZZ") == expected, "a rewritten section does not read back as written");
  zor::fuzz::expect_same(before, settings_read(), "rewriting another section changed the settings read");
  zor::fuzz::forget_shown();
  return 0;
}
