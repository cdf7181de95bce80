// The print job of the drawing commands: one page drawn into a raster and
// written to the file the printer dialog named, as PNG or, for a name
// ending in ".pdf", as one A4 page of a PDF document holding the raster.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "base/shell_state.h"
#include "platform/gdi.h"
#include "platform/replace_file.h"
#include "platform/ui_driver.h"
#include "shell/about_box.h"
#include "shell/file_dialogs.h"
#include "model/session.h"

namespace {

constexpr int kPageWidth = 1240, kPageHeight = 1754;  // A4 at 150 dpi
constexpr double kDotsPerInch = 150.0;

// One job per session, and a null dc means there is none. kept is the object that was selected in
// the DC before the page.
struct PrintJob {
  HDC dc = nullptr;
  HBITMAP page = nullptr;
  HGDIOBJ kept = nullptr;
  std::string path;
};
PrintJob& job() { return zor::model::session().state<PrintJob>(); }

bool is_pdf(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  // tolower is undefined for negative values, which plain char can hold for non-ASCII bytes.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".pdf";
}

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
  auto* f = static_cast<std::FILE*>(closure);
  // A short write becomes a cairo error, which ends up in the surface status checked after
  // finishing.
  return std::fwrite(data, 1, length, f) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The page raster as one A4 page (points: 1/72 inch) of a PDF document,
// written through the file-replace routine so a failed write leaves the
// old file as it was.
bool write_pdf_page(const plat::gdi::Image& page, const std::string& path) {
  if (page.width <= 0 || page.height <= 0) return false;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
  // On failure cairo returns an error surface, not null, and it still has to be destroyed.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return false;
  }
  // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < page.height; ++y) {
    // Rows are found by stride, which cairo may make larger than four bytes per pixel.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < page.width; ++x) {
      const COLORREF c = page.at(x, y);  // 0x00BBGGRR
      // COLORREF keeps red in the low byte, cairo in bits 16 to 23: pure red 0x000000FF becomes
      // 0x00FF0000.
      row[x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  cairo_surface_mark_dirty(image);
  // For the full page, 1240 by 1754 pixels give 595.2 by 841.92 points.
  const double points_w = page.width * 72.0 / kDotsPerInch, points_h = page.height * 72.0 / kDotsPerInch;
  const bool written = plat::replace_file(path, [&](std::FILE* f) {
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(&write_to_file, f, points_w, points_h);
    cairo_t* cr = cairo_create(pdf);
    // One pixel becomes 0.48 point, so the raster exactly fills the page.
    cairo_scale(cr, 72.0 / kDotsPerInch, 72.0 / kDotsPerInch);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing sends the remaining output through write_to_file, so it must come while f is open
    // and before the status is read.
    cairo_surface_finish(pdf);
    const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return ok;
  });
  cairo_surface_destroy(image);
  return written;
}

// The old object is selected back first because a bitmap cannot be deleted while a DC holds it.
// Without a job this does nothing.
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

// The returned DC stays owned by the job; the caller draws on it and passes it to ZorStopPrinter
// or ZorAbortPrinter. On cancel or failure the result is null and both sizes are 0.
HDC ZorStartPrinter(int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  plat::ui::record({plat::ui::ShownKind::Status, "printer", "Print1: Printing", {}});
  char file[260] = "page.png";
  const std::vector<std::string> kinds = {"PNG (*.png)\r*.png", "PDF (*.pdf)\r*.pdf"};
  // Asked before close_job, so cancelling leaves a job that is already open untouched.
  if (!zor::shell::file_dialog(GethWndGW(), file, nullptr, true, false, kinds)) return nullptr;
  close_job();
  PrintJob& j = job();
  j.dc = CreateCompatibleDC(nullptr);
  j.page = j.dc ? CreateCompatibleBitmap(j.dc, kPageWidth, kPageHeight) : nullptr;
  if (!j.page) {
    // close_job does not fit here: nothing has been selected yet, so only the DC needs deleting.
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
  // A null or foreign DC returns 0 and leaves the current job alone.
  if (!dc || dc != j.dc) return 0;
  const bool written = is_pdf(j.path) ? write_pdf_page(plat::gdi::bitmap_image(j.page), j.path)
                                       : plat::gdi::write_bitmap_png(j.page, j.path);
  // The job ends even if writing failed, so the DC must not be used afterwards.
  close_job();
  return written ? 1 : 0;
}

// Drops the page without writing a file.
void ZorAbortPrinter(HDC dc) {
  if (dc && dc == job().dc) close_job();
}

}  // extern "C"
