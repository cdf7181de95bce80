/*
 * Replaces the 2D library's entry table with functions working on plain in-memory objects for as
 * long as a FakeLib2D lives. The entries are lambdas without captures, so those that need the
 * library's state reach it through one static pointer, which the constructor sets. Freeing an
 * object only records it; its memory stays owned by the library until destruction, so tests can
 * still compare and query pointers after a free.
 */
#pragma once
// A 2D library for tests: details are sets of objects, an object is its kind
// (1 element, 5 text, 6 dimension) and visibility.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "model/model_services.h"
#include "model/obj3d.h"

namespace zor::model::test {

struct FakeObject2D {
  int kind = 1;
  int visible = 1;
};

// The set holds plain pointers; the objects themselves belong to the FakeLib2D.
struct FakeDetail {
  std::set<FakeObject2D*> objects;
};

class FakeLib2D {
 public:
  FakeLib2D() {
    instance() = this;
    Lib2DEntries e;
    e.get_property = [](void* o, int p) { return p == 3 ? static_cast<FakeObject2D*>(o)->kind : 0; };
    e.set_property = [](void* o, int p, int v) {
      if (p == 2) static_cast<FakeObject2D*>(o)->visible = v;
    };
    e.create_empty_detail = []() -> void* { return instance()->new_detail(); };
    e.delete_detail = [](void* d) { instance()->drop_detail(static_cast<FakeDetail*>(d)); };
    e.delete_object = [](void* d, void* o) {
      auto* object = static_cast<FakeObject2D*>(o);
      // An object that is not in this detail gives 0 and is not recorded as freed.
      if (!static_cast<FakeDetail*>(d)->objects.erase(object)) return 0;
      instance()->free_object(object);
      return 1;
    };
    e.detach_object = [](void* d, void* o) {
      // The result is the number erased, 1 or 0; unlike deletion, the object is not freed.
      return static_cast<int>(static_cast<FakeDetail*>(d)->objects.erase(static_cast<FakeObject2D*>(o)));
    };
    e.attach_object = [](void* d, void* o) {
      static_cast<FakeDetail*>(d)->objects.insert(static_cast<FakeObject2D*>(o));
      return 1;
    };
    e.free_object = [](void* o) { instance()->free_object(static_cast<FakeObject2D*>(o)); };
    previous_ = set_lib2d_entries(e);
  }
  ~FakeLib2D() {
    // The previous table goes back before the pointer is cleared, so this object's entries are no
    // longer installed when it becomes null.
    set_lib2d_entries(previous_);
    instance() = nullptr;
  }

  FakeDetail* new_detail() {
    details_.push_back(std::make_unique<FakeDetail>());
    return details_.back().get();
  }
  void drop_detail(FakeDetail* d) {
    for (FakeObject2D* o : d->objects) free_object(o);
    d->objects.clear();
    ++deleted_details;
  }
  FakeObject2D* new_object(FakeDetail* d, int kind) {
    objects_.push_back(std::make_unique<FakeObject2D>());
    objects_.back()->kind = kind;
    d->objects.insert(objects_.back().get());
    return objects_.back().get();
  }
  // Nothing is filtered here, so an object freed twice appears twice in the list.
  void free_object(FakeObject2D* o) { freed.push_back(o); }
  bool is_freed(FakeObject2D* o) const { return std::find(freed.begin(), freed.end(), o) != freed.end(); }

  // Gives the entity a twin of the kind in the plane's detail.
  FakeObject2D* make_twin(Obj3D* entity, Obj3D* plane, int kind);

  std::vector<FakeObject2D*> freed;
  int deleted_details = 0;

 private:
  static FakeLib2D*& instance() {
    static FakeLib2D* lib = nullptr;
    return lib;
  }
  Lib2DEntries previous_;
  std::vector<std::unique_ptr<FakeDetail>> details_;
  std::vector<std::unique_ptr<FakeObject2D>> objects_;
};

}  // namespace zor::model::test
