#pragma once
// An NC block (one line of the program): its chain of fields, its order by
// the block layout and its text; and the cursor that finds or makes the
// field of a kind in a block.
#include <memory>
#include <string>
#include <vector>

#include "fields.h"
#include "kinds.h"

namespace postaux {

class GFieldPointer {
 public:
  GFieldPointer() = default;
  GFieldPointer(const GFieldPointer&) = delete;
  virtual ~GFieldPointer() = default;

  void orderByLayout();
  std::string text() const;
  void append_text(std::string& out) const;
  bool empty() const { return !first; }
  void clear() { first.reset(); }
  GTField* find(int id) const;
  void append(std::unique_ptr<GTField> f);
  int count() const;

  std::unique_ptr<GTField> first;
};

// The block layout: kind ids in the order the fields are written.
void SetBlockLayout(const std::string& text);
void ParseBlockLayout();
const std::vector<int>& block_layout();
void reset_block_layout();  // forgets the layout (tests)

// Field classes per kind class.
std::unique_ptr<GTField> make_provisional_field(const simvolic& kind);
std::unique_ptr<GTField> make_field_by_value(const simvolic& kind, double value);
std::unique_ptr<GTField> make_field_by_code(const simvolic& kind, const std::string& text);

// Finds the field of a kind in a block; in an empty block it holds a
// provisional field that is dropped again unless an operation keeps it.
class GTFieldCursor {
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
