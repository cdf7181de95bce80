#pragma once
// Root of the kernel's curve and surface classes, with run-time class
// records: whether an object is a kind of a class is answered by walking
// the chain of base records, compared by identity.
#include <cstddef>

class giObject;

struct giClassInfo {
  const char* class_name;
  std::size_t object_size;
  unsigned schema;                 // 0xFFFF in every record
  giObject* (*creator)();          // no kernel record has one
  const giClassInfo* base;         // NULL for giObject
  const giClassInfo* next;         // unused

  // 1 when this record is `rec` or derives from it.
  int is_derived_from(const giClassInfo* rec) const;
  // A new object through the creator; NULL (reported) without one.
  giObject* create_object() const;
};

// Declares the record and its accessor inside a class body.
#define GI_DECLARE_CLASS(cls)               \
 public:                                    \
  static const giClassInfo class_record;    \
  const giClassInfo* class_info() const override;

// Defines them in the class's source file.
#define GI_IMPLEMENT_CLASS(cls, basecls)                                              \
  const giClassInfo cls::class_record = {#cls,   sizeof(cls), 0xFFFF, nullptr,        \
                                         &basecls::class_record, nullptr};            \
  const giClassInfo* cls::class_info() const { return &cls::class_record; }

#define GI_CLASS(cls) (&cls::class_record)

class giObject {
 public:
  static const giClassInfo class_record;

  virtual const giClassInfo* class_info() const;
  virtual ~giObject();

  int is_kind_of(const giClassInfo* rec) const { return is_kind_of(this, rec); }
  // The same test for an object that may be missing ("defect", answer 0).
  static int is_kind_of(const giObject* obj, const giClassInfo* rec);
};

// `obj` when it is a kind of `rec`'s class, else NULL (NULL gives NULL silently).
giObject* gi_cast(const giClassInfo* rec, giObject* obj);
const giObject* gi_cast(const giClassInfo* rec, const giObject* obj);
