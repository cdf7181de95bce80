// A block of drawing objects picked by the person and its box.
#include "lib2d/exchange/block_pick2d.h"

#include "lib2d/exchange/text_anchor.h"
#include "lib2d/select2d.h"
#include "lib2d/view2d.h"
#include "base/entry_table.h"
#include "shell/table_dialog.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kBlockKinds = 95;  // every kind but dimensions
constexpr int kExtentsTable = 119, kMarkColour = 14;
constexpr double kFar = 3.4028234663852886e38;

// The reverse mode is zeroed before and after the pick, so no setting carries over in either
// direction. The caller owns the returned list and must free it; null means nothing was picked.
ObjectList2D* select_block() {
  SetReverseSelection2D(0);
  ObjectList2D* list = nullptr;
  const int status = SelectObjects2D(0, kBlockKinds, &list);
  SetReverseSelection2D(0);
  if (status < 1 || !list) {
    FreeSelection2D(&list);
    return nullptr;
  }
  return list;
}

struct Box {
  // Starts inside out, so that any ordinary coordinate lies below the minimum and above the
  // maximum.
  double xmin = kFar, ymin = kFar, xmax = -kFar, ymax = -kFar;
};

Box box_of(const ObjectList2D* list) {
  Box b;
  zor2d::SelectionExtents(list, &b.xmin, &b.ymin, &b.xmax, &b.ymax);
  return b;
}

}  // namespace

// Any of the four pointers may be null, and when 0 is returned none of them is written.
extern "C" int Get_2D_Block(double* xmin, double* xmax, double* ymin, double* ymax) {
  ObjectList2D* list = select_block();
  if (!list) return 0;
  const Box b = box_of(list);
  FreeSelection2D(&list);
  if (xmin) *xmin = b.xmin;
  if (xmax) *xmax = b.xmax;
  if (ymin) *ymin = b.ymin;
  if (ymax) *ymax = b.ymax;
  return 1;
}

namespace zor2d {

void MeasureExtentsCommand() {
  for (;;) {
    ObjectList2D* list = select_block();
    if (!list) return;
    const Box b = box_of(list);
    set_safe_plane2D(kMarkColour, b.xmin, b.ymin, b.xmax, b.ymax);
    // The last two values are width and height: a box from (10, 5) to (40, 25) shows 30 and 20.
    show_table2d(kExtentsTable, b.xmin, b.ymin, b.xmax, b.ymax, b.xmax - b.xmin, b.ymax - b.ymin);
    set_safe_plane2D(0, 0, 0, 0, 0);
    FreeSelection2D(&list);
  }
}

void Zor2DRegisterBlockPick() {
  ZorRegisterEntry("Get_2D_Block", reinterpret_cast<void*>(&Get_2D_Block));
  // The unary plus turns the lambda into a plain function pointer, which the cast needs.
  ZorRegisterEntry("MeasureExtents2D", reinterpret_cast<void*>(+[](int) {
                     MeasureExtentsCommand();
                     return 0;
                   }));
}

}  // namespace zor2d
