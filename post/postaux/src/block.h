#pragma once
// An NC block (one line of the program): its chain of fields, its order by
// the block layout and its text; and the cursor that finds or makes the
// field of a kind in a block.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "fields.h"
#include "kinds.h"
#include "postaux/export.h"

namespace postaux {

class POSTAUX_API GFieldPointer {
 public:
  GFieldPointer() = default;
  GFieldPointer(const GFieldPointer&) = delete;
  virtual ~GFieldPointer() = default;

  void orderByLayout();
  std::string text() const;
  void append_text(std::string& out) const;
  bool empty() const { return !first; }
  // Empties the block; its fields are kept as spares for the block's next
  // line, which mostly holds fields of the same kinds.
  void clear();
  GTField* find(int id) const;
  void append(std::unique_ptr<GTField> f);
  int count() const;
  // A spare field of the kind id and class, taken out of the spares.
  std::unique_ptr<GTField> take_spare(int id, const std::type_info& type);

  std::unique_ptr<GTField> first;

 private:
  std::unique_ptr<GTField> spare_;
};

// The block layout: kind ids in the order the fields are written. The ids
// a text names ("|seq|axisX|...|") are added to the layout.
POSTAUX_API void SetBlockLayout(const std::string& text);
void ParseBlockLayout(const std::string& text);
POSTAUX_API const std::vector<int>& block_layout();
POSTAUX_API void reset_block_layout();  // forgets the layout (tests)

// Field classes per kind class. Given a block, a spare field of that block
// is set to the new field's values instead of making one.
std::unique_ptr<GTField> make_provisional_field(const simvolic& kind, GFieldPointer* block = nullptr);
std::unique_ptr<GTField> make_field_by_value(const simvolic& kind, double value, GFieldPointer* block = nullptr);
std::unique_ptr<GTField> make_field_by_code(const simvolic& kind, const std::string& text,
                                            GFieldPointer* block = nullptr);

// Finds the field of a kind in a block; in an empty block it holds a
// provisional field that is dropped again unless an operation keeps it.
class POSTAUX_API GTFieldCursor {
 public:
  GTFieldCursor(GFieldPointer& block, const simvolic& kind);
  GTFieldCursor(const GTFieldCursor&) = delete;
  virtual ~GTFieldCursor();

  void set_value(double value);
  void set_code(const std::string& text);
  double value();
  std::string text();

  bool notFound = false;
  const simvolic& kind;
  GTField* field = nullptr;
  GFieldPointer* owner = nullptr;

 private:
  GFieldPointer& block_;
};

}  // namespace postaux
