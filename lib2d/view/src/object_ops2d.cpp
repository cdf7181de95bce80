/*
 * Reaches the fields and the drawing of a 2D object known just by a kind number and an untyped
 * pointer. A switch on the kind casts the pointer and passes it to the matching typed routine, so
 * the kind must be the object's real one. Unknown kinds are ignored.
 */
#include "lib2d/object_ops2d.h"

#include "lib2d/view2d.h"

namespace {

// A negative kind is the complement of the plain one: -4 gives ~(-4) = 3.
int32_t plain(int32_t kind) { return kind < 0 ? ~kind : kind; }

template <class T>
ObjectFields2D fields(T* o) {
  // These addresses lie inside the object, so writing through them changes it, and they die with
  // it.
  return ObjectFields2D{&o->level, &o->colour, &o->selected};
}

}  // namespace

ObjectFields2D object_fields2d(int32_t kind, void* object) {
  if (!object) return {};
  switch (plain(kind)) {
    case kKindElement: return fields(static_cast<Element2D*>(object));
    case kKindContour: return fields(static_cast<Contour2D*>(object));
    case kKindText: return fields(static_cast<Text2D*>(object));
    case kKindDimension: return fields(static_cast<Dimension2D*>(object));
    default: return {};
  }
}

void draw_object2d(int32_t kind, void* object) {
  switch (plain(kind)) {
    case kKindElement: DrawElement2D(static_cast<Element2D*>(object)); break;
    case kKindContour: DrawContour2D(static_cast<Contour2D*>(object)); break;
    case kKindText: DrawText2D(static_cast<Text2D*>(object)); break;
    case kKindDimension: DrawDimension2D(static_cast<Dimension2D*>(object)); break;
    default: break;
  }
}

void erase_object2d(int32_t kind, void* object, bool contour_whole) {
  switch (plain(kind)) {
    case kKindElement: EraseElement2D(static_cast<Element2D*>(object)); break;
    case kKindContour:
      // The whole erase redraws members that another shown contour also holds; the other one
      // leaves the members blank.
      if (contour_whole) EraseContour2D(static_cast<Contour2D*>(object));
      else EraseContourMembers2D(static_cast<Contour2D*>(object));
      break;
    case kKindText: EraseText2D(static_cast<Text2D*>(object)); break;
    case kKindDimension: EraseDimension2D(static_cast<Dimension2D*>(object)); break;
    default: break;
  }
}
