// The print command of the 2D File menu: a window of the detail, given by
// two corners, drawn onto a page framed by its border and scaled to it.
// A job whose corners are not given (Esc, or a restart) is dropped, so no
// page is left behind half made.
#include <algorithm>
#include <cmath>

#include "base/entry_table.h"
#include "lib2d/clipboard_text2d.h"
#include "lib2d/select2d.h"
#include "lib2d/view2d.h"
#include "platform/gdi.h"
#include "shell/about_box.h"

namespace {

constexpr int kCornerPrompt = 25;

}  // namespace

extern "C" int PrintDetailWindow2D() {
  for (;;) {
    int width = 0, height = 0;
    HDC dc = ZorStartPrinter(&width, &height);
    if (!dc) return 0;
    Rectangle(dc, 0, 0, width, height);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int got = pick_point(kCornerPrompt, &x1, &y1);
    if (got > 0) got = pick_point(kCornerPrompt, &x2, &y2);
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
