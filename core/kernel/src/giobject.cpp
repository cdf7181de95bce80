/*
 * Answers at run time whether an object belongs to a class or to one derived from it. An object
 * hands out its class record, the records are linked through base, and a cast walks that chain and
 * returns the same pointer or null.
 */
#include "kernel/giobject.h"

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "GIOBJECT";
}

// The null base ends the walk in is_derived_from().
const giClassInfo giObject::class_record = {"giObject", sizeof(giObject), 0xFFFF,
                                            nullptr,    nullptr,          nullptr};

const giClassInfo* giObject::class_info() const { return &giObject::class_record; }

giObject::~giObject() = default;

// Records are compared by address, so a class must have a single record. A class counts as derived
// from itself.
int giClassInfo::is_derived_from(const giClassInfo* rec) const {
  GI_CHECK(rec != nullptr, "defect");
  if (!rec) return 0;
  for (const giClassInfo* r = this; r; r = r->base)
    if (r == rec) return 1;
  return 0;
}

giObject* giClassInfo::create_object() const {
  GI_CHECK(creator != nullptr, "defect");
  return creator ? creator() : nullptr;
}

int giObject::is_kind_of(const giObject* obj, const giClassInfo* rec) {
  GI_CHECK(obj != nullptr, "defect");
  if (!obj) return 0;
  const giClassInfo* own = obj->class_info();
  GI_CHECK(own != nullptr, "defect");
  if (!own) return 0;
  return own->is_derived_from(rec);
}

// A null obj simply gives null here, while is_kind_of() reports it.
giObject* gi_cast(const giClassInfo* rec, giObject* obj) {
  if (!obj) return nullptr;
  return giObject::is_kind_of(obj, rec) ? obj : nullptr;
}

const giObject* gi_cast(const giClassInfo* rec, const giObject* obj) {
  if (!obj) return nullptr;
  return giObject::is_kind_of(obj, rec) ? obj : nullptr;
}
