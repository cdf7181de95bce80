// A dialog script (.rcc) read as the dialog compiler reads it, its
// description compiled into the dialog file, which must decode to the same
// file. The script's folder is the current folder, where its BITMAP
// statements find "logo.bmp".
#include "fuzz_support.h"

#include <unistd.h>

#include <string_view>
#include <vector>

#include "rcc_compile.h"
#include "rcc_script.h"
#include "zsldlg/rrc_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  // The 2 x 2 picture of 24 bits a pixel that the seeds name.
  static const unsigned char kLogo[] = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0,
      24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 19, 11, 0, 0, 19, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      255, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  zor::fuzz::put("logo.bmp", kLogo, sizeof kLogo);
  if (chdir(zor::fuzz::scratch().c_str()) != 0) zor::fuzz::fail("cannot enter the scratch folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const dlgbuild::RccDialogDescription d = dlgbuild::ReadResourceScript(text);
  const std::vector<uint8_t> file = zsldlg::encode_rrc(dlgbuild::compile_description(d));
  std::string error;
  std::optional<zsldlg::RrcDialog> back = zsldlg::decode_rrc(file, &error);
  zor::fuzz::expect(back.has_value(), "a compiled script makes a dialog file that does not decode");
  zor::fuzz::expect(zsldlg::encode_rrc(*back) == file, "a compiled dialog decoded again encodes differently");
  zor::fuzz::forget_shown();
  return 0;
}
