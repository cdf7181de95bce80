// The print command of the 2D File menu: a window of the detail, given by
// two corners, drawn onto a page framed by its border and scaled to it.
// A job whose corners are not given (Esc, or a restart) is dropped, so no
// page is left behind half made.
#include <algorithm>
#include <cmath>

#include "base/entry_table.h"
#include "lib2d/clipboard_text2d.h"
#include "lib2d/context2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/view2d.h"
#include "platform/gdi.h"
#include "shell/about_box.h"

namespace {

constexpr int kCornerPrompt = 25;
constexpr int kBandColour = 15;

// The window being given: a rectangle from its first corner to the cursor.
struct PrintBand {
  double x = 0, y = 0;
  PreviewImage2D image;
};
PrintBand& band() {
  return session_context2d().parts.get<PrintBand>();
}
void band_figure(double x, double y) { DrawRectangleBox2D(kBandColour, band().x, band().y, x, y); }
void band_callback(int px, int py, int phase) { RunPreview2D(band().image, band_figure, px, py, phase); }

// The second corner asked with the rectangle following the cursor; the
// band is taken away again whatever the answer.
int second_corner(double x1, double y1, double* x2, double* y2) {
  band() = PrintBand{x1, y1, {}};
  SetRubberBand2D(&band_callback);
  const int got = pick_point(kCornerPrompt, x2, y2);
  ResetRubberBand2D();
  SetRubberBand2D(nullptr);
  return got;
}

}  // namespace

extern "C" int PrintDetailWindow2D() {
  for (;;) {
    int width = 0, height = 0;
    HDC dc = ZorStartPrinter(&width, &height);
    if (!dc) return 0;
    Rectangle(dc, 0, 0, width, height);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int got = pick_point(kCornerPrompt, &x1, &y1);
    if (got > 0) got = second_corner(x1, y1, &x2, &y2);
    if (got <= 0) {
      ZorAbortPrinter(dc);
      if (got < 0) return 0;
      continue;  // a restart asks for the job again
    }
    DrawDetailToDC2D(dc, width, height, std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1));
    return ZorStopPrinter(dc);
  }
}

void Zor2DRegisterPrintWindow() {
  ZorRegisterEntry("PrintDrawing2D", reinterpret_cast<void*>(+[](int) { return PrintDetailWindow2D(); }));
}
