// Objects copied through the current transform, in place or as a number
// of copies, and the object-level transforms of the script functions.
#include <cmath>

#include "lib2d/copy2d.h"
#include "lib2d/object_ops2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/transform_commands2d.h"
#include "lib2d/view2d.h"
#include "base/command_queries.h"

namespace {

// Makes transformed copies of 2D objects, either replacing each source or adding a number of
// copies. Every path goes through CopyObjectThroughTransform2D, which picks the copy routine by
// kind while the transform itself is shared state that has to be set beforehand. The list version
// records its work in one undo step, while the single-object version forgets and frees its source.
// The helpers cast an untyped pointer by kind, so kind and object must always match.
void record_created(int32_t kind, void* object) {
  switch (kind) {
    case kKindElement: Undo_createE(static_cast<Element2D*>(object)); break;
    case kKindContour: Undo_createC(static_cast<Contour2D*>(object)); break;
    case kKindText: Undo_createT(static_cast<Text2D*>(object)); break;
    case kKindDimension: Undo_createD(static_cast<Dimension2D*>(object)); break;
    default: break;
  }
}

// The copy takes the place of its source: selection state, level, colour.
void take_over(const ObjectRef2D& source, const ObjectRef2D& copy) {
  const ObjectFields2D from = object_fields2d(source.kind, source.object);
  const ObjectFields2D to = object_fields2d(copy.kind, copy.object);
  if (from.level && to.level) *to.level = *from.level;
  // Each field is copied where both objects supply a pointer to it, so a kind without a colour or
  // level is passed over.
  if (from.colour && to.colour) *to.colour = *from.colour;
  if (from.selected && to.selected) *to.selected = *from.selected;
}

void free_object(const ObjectRef2D& ref) {
  switch (ref.kind) {
    case kKindElement: delete_element(static_cast<Element2D*>(ref.object)); break;
    case kKindContour: delete_contour(static_cast<Contour2D*>(ref.object)); break;
    case kKindText: delete_text(static_cast<Text2D*>(ref.object)); break;
    case kKindDimension: delete_dimension(static_cast<Dimension2D*>(ref.object)); break;
    default: break;
  }
}

}  // namespace

// A failed copy or an unknown kind gives back a null object, which callers test before they use
// the result.
ObjectRef2D CopyObjectThroughTransform2D(const ObjectRef2D& source) {
  ObjectRef2D copy{};
  void* made = nullptr;
  switch (source.kind) {
    case kKindElement: made = copy_element_transformed(static_cast<const Element2D*>(source.object)); break;
    case kKindContour: made = copy_contour(static_cast<const Contour2D*>(source.object)); break;
    case kKindText: made = copy_text(static_cast<const Text2D*>(source.object)); break;
    case kKindDimension: made = copy_dimension(static_cast<const Dimension2D*>(source.object)); break;
    default: break;
  }
  if (made) copy.kind = source.kind, copy.object = made;
  return copy;
}

bool ApplyTransformCopies2D(ObjectList2D* selection, int count, TransformSetter2D set, const void* data) {
  // A count of 0 or less means one pass with i = 1 that replaces the source; a count of 3 calls
  // the setter with i = 1, 2 and 3.
  const bool in_place = count <= 0;
  const int copies = in_place ? 1 : count;
  bool stopped = false;
  Undo_beginStep();
  for (ObjectList2D* n = selection; n && !stopped; n = n->next) {
    if (!n->ref || !n->ref->object) continue;
    for (int i = 1; i <= copies; ++i) {
      if (zor_esc_hit()) {
        stopped = true;
        break;
      }
      set(i, 0, data);
      // Each copy starts from the source, not from the copy before it, so the spacing comes from
      // the i given to the setter.
      ObjectRef2D copy = CopyObjectThroughTransform2D(*n->ref);
      // Further stages transform the copy again; the objects in between go.
      for (int stage = 1; copy.object && set(i, stage, data); ++stage) {
        const ObjectRef2D further = CopyObjectThroughTransform2D(copy);
        // The object in between was neither drawn nor recorded for undo, so it can be freed at
        // once.
        free_object(copy);
        copy = further;
      }
      // When a stage fails, the source stays as it was, in place too.
      if (!copy.object) continue;
      if (in_place) take_over(*n->ref, copy);
      draw_object2d(copy.kind, copy.object);
      record_created(copy.kind, copy.object);
      if (!in_place) continue;
      erase_object2d(n->ref->kind, n->ref->object, true);
      // The reference must still name the source here; it is pointed at the copy afterwards, so
      // the selection follows the replacement.
      Undo_deleteObject(n->ref);
      n->ref->object = copy.object;
    }
  }
  // Copies made before an Esc stay in the drawing, so their step is kept
  // too: otherwise undo could not take them back.
  Undo_closeStep();
  // The setter leaves its last transform current, so it is cleared after an Esc as well.
  set_transform_none();
  return !stopped;
}

void transform_object_ref(ObjectRef2D* ref, int kind, double x1, double y1, double x2, double y2, double value) {
  if (!ref || !ref->object || ref->kind == kKindDimension) return;
  switch (kind) {
    case 1: set_transform_rotate(x1, y1, value); break;
    case 2: set_transform_move(x2, y2); break;
    case 3: set_transform_scale(x1, y1, value); break;
    case 4: set_transform_mirror(x1, y1, x2, y2); break;
    default: return;
  }
  const ObjectRef2D copy = CopyObjectThroughTransform2D(*ref);
  // Cleared before the result is tested, so a failed copy leaves no transform behind either.
  set_transform_none();
  if (!copy.object) return;
  draw_object2d(copy.kind, copy.object);
  erase_object2d(ref->kind, ref->object, true);
  // An older undo step may still name the source: it must not reach the
  // freed object.
  Undo_forgetObject(ref);
  free_object(*ref);
  ref->object = copy.object;
}

void duplicate_object_ref(const ObjectRef2D* source, ObjectRef2D* target) {
  if (!source || !target) return;
  set_transform_move(0, 0);
  const ObjectRef2D copy = CopyObjectThroughTransform2D(*source);
  // The target is written after a successful copy, so on failure it keeps its old contents.
  if (!copy.object) return;
  draw_object2d(copy.kind, copy.object);
  target->kind = copy.kind, target->object = copy.object;
}
