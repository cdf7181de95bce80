#include "shell/colour_lists.h"

#include <string>

#include "model/gdi_layer.h"
#include "platform/dialog.h"
#include "shell/messages.h"

namespace zor::shell {
namespace {

constexpr int kNames = 138;
constexpr int kItems = 16;
constexpr size_t kNameLimit = 19;
constexpr int kPaletteOfItem[12] = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14};

}  // namespace

int colour_of_item(int item) {
  if (item >= 0 && item < 12) return kPaletteOfItem[item];
  // The entry that shows as white is taken again at every use: it follows
  // the colour scheme.
  if (item == 12) return ZorGetWhiteColorIndex();
  return 0;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int InitColorList(HWND dialog, int combo, int selection) {
  HWND box = GetDlgItem(dialog, combo);
  if (!box) return 0;
  SendMessageA(box, CB_RESETCONTENT, 0, 0);
  const std::string names = get_message(kNames);
  size_t start = 0;
  for (int i = 0; i < kItems; ++i) {
    std::string name;
    if (start < names.size()) {
      size_t end = names.find('\r', start);
      name = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? names.size() : end + 1;
    }
    name.resize(std::min(name.size(), kNameLimit));
    const LRESULT at = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(at), colour_of_item(i));
  }
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  return 1;
}

int GetColorList(HWND dialog, int combo) {
  const auto sel = static_cast<int>(SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0));
  return sel < 0 ? 0 : sel;
}

int DrawColorItem(int combo, int control, const void* draw_item) {
  // Headless, the swatches are not painted: the list's texts and item
  // data carry what a person would read.
  return draw_item && combo == control ? 1 : 0;
}

}  // extern "C"
