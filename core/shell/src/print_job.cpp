// The print job of the drawing commands: one page drawn into a raster and
// written to the file the printer dialog named.
#include <string>

#include "base/shell_state.h"
#include "platform/gdi.h"
#include "platform/ui_driver.h"
#include "shell/about_box.h"
#include "shell/file_dialogs.h"

namespace {

constexpr int kPageWidth = 1240, kPageHeight = 1754;  // A4 at 150 dpi

struct PrintJob {
  HDC dc = nullptr;
  HBITMAP page = nullptr;
  HGDIOBJ kept = nullptr;
  std::string path;
};
PrintJob& job() {
  static PrintJob j;
  return j;
}

void close_job() {
  PrintJob& j = job();
  if (!j.dc) return;
  SelectObject(j.dc, j.kept);
  DeleteObject(j.page);
  DeleteDC(j.dc);
  j = PrintJob{};
}

}  // namespace

extern "C" {

HDC ZorStartPrinter(int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  plat::ui::record({plat::ui::ShownKind::Status, "printer", "Print1: Printing", {}});
  char file[260] = "page.png";
  if (!zor::shell::file_dialog(GethWndGW(), file, nullptr, true, false, {"PNG (*.png)\r*.png"})) return nullptr;
  close_job();
  PrintJob& j = job();
  j.dc = CreateCompatibleDC(nullptr);
  j.page = j.dc ? CreateCompatibleBitmap(j.dc, kPageWidth, kPageHeight) : nullptr;
  if (!j.page) {
    if (j.dc) DeleteDC(j.dc);
    j = PrintJob{};
    return nullptr;
  }
  j.kept = SelectObject(j.dc, j.page);
  const RECT all{0, 0, kPageWidth, kPageHeight};
  FillRect(j.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  j.path = file;
  if (width) *width = kPageWidth;
  if (height) *height = kPageHeight;
  return j.dc;
}

int ZorStopPrinter(HDC dc) {
  PrintJob& j = job();
  if (!dc || dc != j.dc) return 0;
  const bool written = plat::gdi::write_bitmap_png(j.page, j.path);
  close_job();
  return written ? 1 : 0;
}

void ZorAbortPrinter(HDC dc) {
  if (dc && dc == job().dc) close_job();
}

}  // extern "C"
