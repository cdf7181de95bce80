// The properties the core reads and writes on 2D objects, and the level
// operations on a picked group.
#include "lib2d/core_link.h"
#include "lib2d/context2d.h"
#include "lib2d/select2d.h"
#include "lib2d/copy2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/view2d.h"
#include "lib2d/object_ops2d.h"

namespace {

constexpr int kLevelPrompt = 470;
constexpr int kEveryKind = 0xFFFF;

int32_t kind_of(void* object) { return object ? *static_cast<int32_t*>(object) : 0; }

// The kind codes of property 3: point 0, line 1, arc 2, spline 3, contour
// 4, text 5, dimension 6; a circle is given 7 (the core tells only texts
// and dimensions apart).
int kind_code(void* object) {
  switch (kind_of(object)) {
    case kKindElement:
      switch (static_cast<Element2D*>(object)->type) {
        case kElemMarker: return 0;
        case kElemLine: return 1;
        case kElemArc: return 2;
        case kElemSpline: return 3;
        default: return 7;
      }
    case kKindContour: return 4;
    case kKindText: return 5;
    case kKindDimension: return 6;
    default: return 0;
  }
}

// The level of one object of a group; a contour's members and a
// dimension's text block go with it.
void put_on_level(int32_t kind, void* object, int level) {
  switch (kind) {
    case kKindElement: static_cast<Element2D*>(object)->level = level; break;
    case kKindText: static_cast<Text2D*>(object)->level = level; break;
    case kKindContour: {
      auto* c = static_cast<Contour2D*>(object);
      c->level = level;
      for (ContourLink* l = c->first; l; l = l->next)
        if (l->element) l->element->level = level;
      break;
    }
    case kKindDimension: {
      auto* d = static_cast<Dimension2D*>(object);
      d->level = level;
      d->text.level = level;
      break;
    }
    default: break;
  }
}

// An untransformed copy of one object, linked into the detail.
void* copy_object(int32_t kind, void* object) {
  set_transform_move(0, 0);
  switch (kind) {
    case kKindElement: return copy_element_transformed(static_cast<Element2D*>(object));
    case kKindContour: return copy_contour_transformed(static_cast<Contour2D*>(object));
    case kKindText: return copy_text(static_cast<Text2D*>(object));
    case kKindDimension: return copy_dimension(static_cast<Dimension2D*>(object));
    default: return nullptr;
  }
}

// The list the level dialog last grouped (the undo journal owns it).
struct LevelGroup2D {
  ObjectList2D* list = nullptr;
};
ObjectList2D*& level_group() { return session_context2d().parts.get<LevelGroup2D>().list; }

}  // namespace

extern "C" int GetProperty2D(void* object, int property) {
  if (!object) return 0;
  const ObjectFields2D f = object_fields2d(kind_of(object), object);
  if (!f.level) return 0;
  switch (property) {
    case 0: return *f.level;
    case 1: return *f.colour < 0 ? ~*f.colour : *f.colour;
    case 2: return *f.colour >= 0 ? 1 : 0;
    case 3: return kind_code(object);
    default: return 0;
  }
}

extern "C" void SetProperty2D(void* object, int property, int value) {
  if (!object) return;
  const ObjectFields2D f = object_fields2d(kind_of(object), object);
  if (!f.level) return;
  DisplayLock2D lock;
  switch (property) {
    case 0: *f.level = value; break;
    case 1: *f.colour = value; break;
    case 2:
      if (value != 0) {
        if (*f.colour < 0) *f.colour = ~*f.colour;
      } else if (*f.colour > 0) {
        *f.colour = ~*f.colour;  // colour 0 cannot be told hidden: it stays shown
      }
      break;
    default: break;
  }
}

extern "C" const char* Get_Zor_path2D() { return DetailPath2D().c_str(); }

extern "C" void* LevelGetGroup(int) {
  ObjectList2D* list = nullptr;
  if (SelectObjects2D(kLevelPrompt, kEveryKind, &list) <= 0 || !list) {
    Undo_freeStep(&list);
    level_group() = nullptr;
    return nullptr;
  }
  level_group() = list;
  return list;
}

// The whole level value is stored, and inside the display lock, since the
// redraw thread reads levels while it draws.
extern "C" void set_entities_level2D(void* list, int level) {
  DisplayLock2D lock;
  for (auto* n = static_cast<ObjectList2D*>(list); n; n = n->next)
    if (n->ref && n->ref->object) put_on_level(n->ref->kind, n->ref->object, level);
}

extern "C" void copy_entities_level2D(void* list, int level) {
  for (auto* n = static_cast<ObjectList2D*>(list); n; n = n->next) {
    if (!n->ref || !n->ref->object) continue;
    void* copy = copy_object(n->ref->kind, n->ref->object);
    if (!copy) continue;
    DisplayLock2D lock;
    put_on_level(n->ref->kind, copy, level);
  }
}

extern "C" void LevelDeselectGroup(void* list) {
  auto* l = static_cast<ObjectList2D*>(list);
  FreeSelection2D(&l);
  if (level_group() == list) level_group() = nullptr;
  RedrawDetail();
  set_detail_changed(1);
}
