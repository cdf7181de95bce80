// The script rows that exchange machining contours: the contours of an APT
// toolpath's procedures made into drawing contours, and picked objects
// written as contour procedures to "conts.tmp".
#include <cstdio>

#include "lib2d/alloc2d.h"
#include "lib2d/machining/apt_macro_handover.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/macros2d.h"
#include "lib2d/select2d.h"
#include "lib2d/undo2d.h"
#include "platform/replace_file.h"
#include "zsl/zsl.h"

namespace zor2d {
namespace {

ZslPayload& arg(void** a, int k) { return *static_cast<ZslPayload*>(a[k]); }

// Argument 0 receives the number of contours and argument 1 is the handle array. The count is
// zeroed before the first exit, so a toolpath without contours gives a defined 0.
int create_macro_conts(void** a) {
  BCnt* list = GetAptMacroContours();
  int n = 0;
  for (const BCnt* c = list; c; c = c->next) ++n;
  arg(a, 0).i = 0;
  if (!n) return 1;
  BCntsToEntities(list);
  auto* handles = static_cast<ZslArray*>(a[1]);
  // The array is enlarged when too short and never cut down, so argument 0, not the array's
  // length, tells how many handles are valid.
  if (handles->count < n) SetArraySize(handles, n, ZSL_HANDLE);
  int made = 0;
  for (const BCnt* c = list; c; c = c->next) {
    handles->elements[made] = ZslValue{ZSL_HANDLE, {}};
    // The handle refers to the owner of the contour, which is why this pass over the list comes
    // after BCntsToEntities.
    handles->elements[made].v.h = NewMacroRef2D(kKindContour, c->owner);
    ++made;
  }
  arg(a, 0).i = made;
  return 1;
}

// A list of copies of the first count handles, empty ones skipped.
ObjectList2D* list_of_handles(const ZslArray* handles, int count) {
  ObjectList2D* first = nullptr;
  ObjectList2D** tail = &first;
  // Both limits count: a count of 5 over an array of 3 reads 3 entries, and a negative count gives
  // an empty list.
  for (int i = 0; i < count && i < handles->count; ++i) {
    const auto* r = static_cast<const ObjectRef2D*>(handles->elements[i].v.h);
    if (!r || !r->object) continue;
    auto* node = alloc_record2d<ObjectList2D>();
    auto* copy = alloc_record2d<ObjectRef2D>();
    // When either allocation fails, the half-made node is released and the nodes linked so far are
    // still returned.
    if (!node || !copy) {
      free2d(node);
      free2d(copy);
      break;
    }
    *copy = *r;
    node->ref = copy;
    *tail = node;
    tail = &node->next;
  }
  return first;
}

int write_contours_to_macro(void** a) {
  ObjectList2D* list = list_of_handles(static_cast<const ZslArray*>(a[2]), arg(a, 1).i);
  BuildBCnts(list, 1, 0);
  // The contours are taken out of the builder here, so this function owns them and frees them
  // after the file is written.
  BCnt* contours = TakeBCntBuilderList();
  plat::replace_file("conts.tmp", [&](std::FILE* f) {
    WriteAptContours(f, contours);
    return true;
  });
  FreeBCntList(&contours);
  FreeSelection2D(&list);
  return 1;
}

}  // namespace

void RegisterAptMacroHandover() {
  apt_toolpath_drawer().draw = [](const char* path) {
    AptRemarksToMacro(path);
    return 1;
  };
  macro_contour_rows2d().create_macro_conts = &create_macro_conts;
  macro_contour_rows2d().write_contours_to_macro = &write_contours_to_macro;
}

}  // namespace zor2d
