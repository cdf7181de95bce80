// A script dialog file (.rrc) decoded from its bytes as LOADDIALOG reads it,
// each picture's bitmap inspected and the dialog shown as SHOWDIALOG shows
// it (closed by the UI driver). A dialog that decodes encodes to a file
// that decodes to the same file again.
#include "fuzz_support.h"

#include <string>
#include <vector>

#include "dialog_runner.h"
#include "platform/ui_driver.h"
#include "zsldlg/rrc_file.h"

using namespace zsldlg;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::optional<RrcDialog> d = decode_rrc(std::vector<uint8_t>(data, data + size), &error);
  if (!d) {
    zor::fuzz::expect(!error.empty(), "a refused dialog file gives no reason");
    return 0;
  }
  for (const RrcPicture& p : d->pictures) (void)inspect_bitmap(p.bitmap);
  const std::vector<uint8_t> first = encode_rrc(*d);
  std::optional<RrcDialog> again = decode_rrc(first, &error);
  zor::fuzz::expect(again.has_value(), "an encoded dialog does not decode");
  zor::fuzz::expect(encode_rrc(*again) == first, "a dialog decoded again encodes differently");
  plat::ui::DialogAnswer close;
  // Under the name the dialog is looked up by: a name holding a zero byte
  // is cut there, finds no template and the dialog is not made.
  close.name = d->header.name.c_str();
  close.button = 2;  // the close box
  plat::ui::push_dialog(close);
  std::string button;
  run_dialog(*d, nullptr, &button);
  zor::fuzz::forget_shown();
  return 0;
}
