// The right-click popup of the 2D window.
#include "lib2d/commands2d.h"
#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "lib2d/object_ops2d.h"

namespace {

constexpr int kMenuObject = 902;
constexpr int kMenuSpace = 903;
constexpr int kHighlightColour = 11;  // model colour drawn in palette 14
constexpr int kAllElementKinds = 31;

// What one popup carries from PopupEntityEnquiry_2D, which fills it, to the flash or command call
// that ends it. While found is true, ref names an object that still has the highlight as its model
// colour, and saved_colour is the colour it has to get back.
struct Popup2D {
  ObjectRef2D ref{};
  bool found = false;
  int32_t saved_colour = 0;
};

Popup2D& P() {
  return session_context2d().parts.get<Popup2D>();
}

// The object under a window pixel, of any kind and colour.
bool locate(int x, int y, ObjectRef2D* out) {
  double wx, wy;
  PixelToWorld2D(x, y, &wx, &wy);
  set_locator2d(wx, wy);
  set_pick_color_mask(-1);
  *out = ObjectRef2D{};
  out->x = wx, out->y = wy;
  // Elements are tried before texts and dimensions, so an element wins where they lie close
  // together. One that is part of a contour is reported as the whole contour, with the element
  // itself in sub_object.
  if (Element2D* e = find_element_near(kAllElementKinds)) {
    if (Contour2D* c = e->contour_count ? find_contour_of_element(e) : nullptr) {
      out->kind = kKindContour, out->object = c;
    } else {
      out->kind = kKindElement, out->object = e;
    }
    out->sub_object = e;
    return true;
  }
  if (Text2D* t = find_text_near()) {
    out->kind = kKindText, out->object = t;
    return true;
  }
  if (Dimension2D* d = find_dimension_near()) {
    out->kind = kKindDimension, out->object = d;
    return true;
  }
  return false;
}

// Needs ref and saved_colour intact, so it must run before ref is cleared. It changes only the
// model colour; drawing is left to the caller.
void put_colour_back() {
  Popup2D& p = P();
  if (!p.found) return;
  if (int32_t* c = object_fields2d(p.ref.kind, p.ref.object).colour) {
    DisplayLock2D lock;
    *c = p.saved_colour;
  }
}

}  // namespace

extern "C" int PopupEntityEnquiry_2D(int x, int y, int* menu, int* state) {
  Popup2D& p = P();
  p.found = locate(x, y, &p.ref);
  if (p.found) {
    int32_t* c = object_fields2d(p.ref.kind, p.ref.object).colour;
    p.saved_colour = *c;
    {
      DisplayLock2D lock;
      *c = kHighlightColour;
    }
    draw_object2d(p.ref.kind, p.ref.object);
    if (menu) *menu = kMenuObject;
  } else {
    p.ref = ObjectRef2D{};
    if (menu) *menu = kMenuSpace;
    double sx, sy, snap;
    // Bit 0 of state[1] is set when GetGrid2D returns 1 and is otherwise left as the caller passed
    // it.
    if (GetGrid2D(&sx, &sy, &snap) == 1 && state) state[1] |= 1;
  }
  return 1;
}

// Ends the popup. found and ref are cleared last, so a second call finds nothing to restore.
extern "C" int PopupEntityFlash_2D() {
  Popup2D& p = P();
  if (p.found) {
    put_colour_back();
    draw_object2d(p.ref.kind, p.ref.object);
  }
  p.found = false;
  p.ref = ObjectRef2D{};
  return 1;
}

extern "C" int PopupEntityCommand_2D(int command) {
  Popup2D& p = P();
  InteractionHooks2D& h = interaction_hooks2d();
  if (p.found) {
    if (command == 1) {
      // The colour goes back first, or the object would be hidden with the highlight as its model
      // colour.
      put_colour_back();
      HideObject2D(&p.ref);
      set_detail_changed(1);
      p.found = false;  // hidden: nothing to flash back
    } else if (command == 2) {
      // The object keeps its highlight while the hook runs; the flash call below restores it.
      if (h.enquire_object) h.enquire_object(&p.ref);
    } else if (command == 3) {
      put_colour_back();
      // ref stays filled because the hook needs it. With found cleared, the flash call below does
      // not touch an object that the edit may have replaced.
      p.found = false;
      if (h.edit_properties) h.edit_properties(&p.ref);
    } else if (command == 4) {
      // One undo step of its own; the object is gone, nothing to flash back.
      put_colour_back();
      p.found = false;
      Undo_beginStep();
      Undo_deleteObject(&p.ref);
      Undo_closeStep();
      SetUndoButton2D();
      RedrawDetail();
    }
    PopupEntityFlash_2D();
    return 1;
  }
  // With no object under the cursor the same command numbers stand for actions on the whole
  // window.
  switch (command) {
    case 1: RedrawDetail(); break;
    case 2: ToggleGrid2D(false); break;
    case 3: ZoomOut2D(); break;
    case 4: ShowHiddenObjects2D(); break;
    case 5: InvertVisibility2D(); break;
    default: break;
  }
  return 1;
}
