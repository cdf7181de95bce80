// The clipboard text of the 2D mode. A pasted sketch is carried out by the
// sketch reader of the exchange layer, reached by its entry name.
#include "lib2d/clipboard_text2d.h"

#include <cstring>
#include <string>

#include "base/entry_table.h"
#include "lib2d/view2d.h"
#include "platform/window_input.h"

namespace {

constexpr size_t kLongestLine = 250;

}  // namespace

extern "C" {

int PasteSymbolText2D(const char* text, size_t size) {
  if (!text || size == 0) return 0;
  auto paste_line = zor::shell::entry<int(const char*)>("PasteCommandLine2D");
  if (!paste_line) return zor::shell::command_unavailable("PasteCommandLine2D");
  const size_t length = strnlen(text, size);
  size_t at = 0;
  int passed = 0;
  while (at < length) {
    const char* feed = static_cast<const char*>(std::memchr(text + at, '\n', length - at));
    if (!feed) break;
    const size_t n = static_cast<size_t>(feed - (text + at));
    if (n <= 1 || n > kLongestLine) break;
    const std::string line(text + at, n);
    if (passed == 0 && line.compare(0, 5, "zorva") != 0) break;
    paste_line(line.c_str());
    ++passed;
    at += n + 1;
    if (at + 1 >= size) break;
  }
  if (passed) DrawDetailContents2D();
  return passed;
}

int PasteClipboardText2D() {
  if (!OpenClipboard(nullptr)) return 1;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const auto* text = static_cast<const char*>(GlobalLock(data))) {
      PasteSymbolText2D(text, std::strlen(text) + 1);  // the block holds the text and its zero
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return 1;
}

int CopyTextToClipboard2D(const char* text) {
  if (!text || !OpenClipboard(nullptr)) return 0;
  EmptyClipboard();
  const size_t size = std::strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  int put = 0;
  if (block) {
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    put = SetClipboardData(CF_TEXT, block) ? 1 : 0;  // the clipboard owns a block it took
    if (!put) GlobalFree(block);
  }
  CloseClipboard();
  return put;
}

}  // extern "C"

void Zor2DRegisterClipboardText() {
  ZorRegisterEntry("PasteClipboardText2D", reinterpret_cast<void*>(+[](int) { return PasteClipboardText2D(); }));
  ZorRegisterEntry("CopyTextToClipboard2D", reinterpret_cast<void*>(&CopyTextToClipboard2D));
}
