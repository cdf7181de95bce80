// A table postprocessor script (.pss) in the POST folder, read as the
// table postprocessor's editor reads it into its settings, and classified
// as the writer classifies a script before replacing it. Settings that
// were read make a script that reads back to the same script.
#include "fuzz_support.h"

#include <filesystem>

#include "base/shell_state.h"
#include "ptable/table_post_script.h"
#include "ptable/table_post_settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  const std::filesystem::path root = zor::fuzz::scratch();
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(root / "POST");
  ZorSetExePath((root / "bin" / "zor").string().c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = zor::fuzz::put("POST/fuzz.pss", data, size);
  ptable::reset_table_post_settings();
  IsTablePostScript(path.c_str());
  if (TablePostReader("fuzz") == 1) {
    const ptable::TablePostSettings& s = ptable::table_post_settings();
    if (ptable::unwritable_text(s).empty()) {
      const std::string first = ptable::generate_script(s, nullptr, nullptr);
      ptable::reset_table_post_settings();
      ptable::read_script_text(first, ptable::table_post_settings());
      zor::fuzz::expect_same(first, ptable::generate_script(ptable::table_post_settings(), nullptr, nullptr),
                             "a script made from the settings read back differs");
    }
  }
  zor::fuzz::forget_shown();
  return 0;
}
