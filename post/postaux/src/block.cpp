/*
 * Keeps the fields of one NC block in a singly linked chain, orders them by the block layout and
 * joins their texts. Layout names are turned into kind ids and stored in the postaux context, so
 * the layout is shared by the blocks. The three make functions choose the field class from the
 * kind and reuse a spare field of the block where one fits. GTFieldCursor sits on top: it looks up
 * a kind's field, changes it or appends a new one, and takes back the provisional field it put
 * into an empty block if nothing was written.
 */
#include "block.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "postaux_context.h"

namespace postaux {

namespace {

// Infinity marks a number that was not given. Zero can't serve, since it is a valid coordinate.
constexpr double kNotSet = std::numeric_limits<double>::infinity();

struct LayoutName {
  const char* name;
  int id;
};

// In the order names are compared.
const LayoutName kLayoutNames[] = {
    {"comment", kComment}, {"narrow_string", 25}, {"narrow_string1", 26}, {"narrow_string2", 27},
    {"narrow_string3", 28}, {"narrow_string4", 29}, {"narrow_string5", 30}, {"seq", kSeq},
    {"axisX", kAxisX}, {"axisY", kAxisY}, {"axisZ", kAxisZ}, {"axisI", kAxisI}, {"axisJ", kAxisJ},
    {"axisK", kAxisK}, {"axisA", kAxisA}, {"axisB", kAxisB}, {"axisC", kAxisC}, {"axisU", kAxisU},
    {"axisV", kAxisV}, {"axisW", kAxisW}, {"feed", kFeed}, {"spindle", kSpindle}, {"tool", kTool},
    {"len_cor", kLenCor}, {"rad_cor", kRadCor}, {"sub", kSub}, {"header", kHeader}, {"parP", kParP},
    {"parQ", kParQ}, {"parR", kParR}, {"DWELL", kDwell},
};

// The number follows the seven characters of "g-group" or "m-group": "g-group12" gives 12, and a
// bare "g-group" gives 0.
int group_number(const std::string& name) {
  if (name.size() <= 7) return 0;
  return static_cast<int>(std::strtol(name.c_str() + 7, nullptr, 10));
}

// Fixed names must match exactly and are tried before the groups. For an unknown name *id is left
// untouched and the result is false.
bool layout_id(const std::string& name, int* id) {
  for (const LayoutName& n : kLayoutNames)
    if (name == n.name) {
      *id = n.id;
      return true;
    }
  if (name.find("g-group") != std::string::npos) {
    *id = kGGroup0 + group_number(name);
    return true;
  }
  if (name.find("m-group") != std::string::npos) {
    *id = kMGroup0 + group_number(name);
    return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------------ block

void GFieldPointer::clear() {
  // The chain just used goes in front of the older spares, so take_spare meets the latest fields
  // first. An empty block returns at once, as there is no tail to hang the spares on.
  if (!first) return;
  GTField* tail = first.get();
  while (tail->next) tail = tail->next.get();
  tail->next = std::move(spare_);
  spare_ = std::move(first);
}

std::unique_ptr<GTField> GFieldPointer::take_spare(int id, const std::type_info& type) {
  for (std::unique_ptr<GTField>* slot = &spare_; *slot; slot = &(*slot)->next) {
    const GTField& field = **slot;
    // The exact class is compared, not just the id, because field() casts the spare to that class
    // without a further check.
    if (field.id != id || typeid(field) != type) continue;
    // The field is unlinked before it is handed out: moving its next into the slot closes the gap
    // and leaves the field with no successor.
    std::unique_ptr<GTField> f = std::move(*slot);
    *slot = std::move(f->next);
    return f;
  }
  return nullptr;
}

GTField* GFieldPointer::find(int id) const {
  for (GTField* f = first.get(); f; f = f->next.get())
    if (f->id == id) return f;
  return nullptr;
}

void GFieldPointer::append(std::unique_ptr<GTField> f) {
  std::unique_ptr<GTField>* slot = &first;
  while (*slot) slot = &(*slot)->next;
  *slot = std::move(f);
}

int GFieldPointer::count() const {
  int n = 0;
  for (GTField* f = first.get(); f; f = f->next.get()) ++n;
  return n;
}

// Takes the first field of each layout id out of the chain in layout order, then hangs the rest
// behind in their old order. With the fields X, seq, Z and the layout seq, axisX the result is
// seq, X, Z. Fields move by ownership, so pointers to them stay valid. A second field with the
// same id stays in the rest unless the layout names the id again.
void GFieldPointer::orderByLayout() {
  const std::vector<int>& layout = postaux_context().layout;
  if (layout.empty()) return;
  std::unique_ptr<GTField> ordered;
  std::unique_ptr<GTField>* tail = &ordered;
  for (int id : layout) {
    for (std::unique_ptr<GTField>* slot = &first; *slot; slot = &(*slot)->next) {
      if ((*slot)->id != id) continue;
      std::unique_ptr<GTField> f = std::move(*slot);
      *slot = std::move(f->next);
      *tail = std::move(f);
      tail = &(*tail)->next;
      break;
    }
  }
  if (!ordered) return;
  *tail = std::move(first);
  first = std::move(ordered);
}

std::string GFieldPointer::text() const {
  std::string s;
  append_text(s);
  return s;
}

void GFieldPointer::append_text(std::string& out) const {
  for (GTField* f = first.get(); f; f = f->next.get()) f->append_text(out);
}

// ------------------------------------------------------------------ layout

void SetBlockLayout(const std::string& text) { ParseBlockLayout(text); }

void ParseBlockLayout(const std::string& t) {
  // Names are added behind those already stored; nothing is replaced. Text before the first bar is
  // skipped, and so are unknown names. In "|seq|axisX|" each closing bar also opens the next name,
  // so the last one opens an empty name, which matches nothing. A last name without a closing bar
  // still counts.
  std::vector<int>& layout = postaux_context().layout;
  size_t pos = 0;
  while (pos < t.size()) {
    const size_t bar = t.find('|', pos);
    if (bar == std::string::npos) return;
    const size_t further = t.find('|', bar + 1);
    const std::string name = t.substr(bar + 1, further == std::string::npos ? std::string::npos : further - bar - 1);
    int id = 0;
    if (layout_id(name, &id)) layout.push_back(id);
    if (further == std::string::npos) return;
    pos = further;
  }
}

const std::vector<int>& block_layout() { return postaux_context().layout; }

// Since parsing only adds ids, this is needed before a different layout can take effect on its
// own.
void reset_block_layout() { postaux_context().layout.clear(); }

// ------------------------------------------------------------------ fields per kind

namespace {

// Labels are given this one shared format instead of the format of their kind.
const FieldFormat& no_format() {
  static const FieldFormat none("");
  return none;
}

void assign_if_changed(std::string& to, std::string_view from) {
  if (to != from) to.assign(from);
}

// A field of class F as its constructor makes it: a spare of the block set
// to these values (a kind's code, format and name seldom change between
// the lines that reuse its field, so the texts are compared before they are
// copied), else a new one. A text field takes no number.
template <class F>
std::unique_ptr<GTField> field(GFieldPointer* block, int id, const std::string& text, const FieldFormat& format,
                               std::string_view name, double number = 0.0, short group = 0) {
  // Without a block there are no spares, and a new field is made. A spare still carries the values
  // of its last use, so everything the constructor would set has to be set again below; a new
  // member of a field class needs the same care.
  std::unique_ptr<GTField> spare = block ? block->take_spare(id, typeid(F)) : nullptr;
  if (!spare) {
    if constexpr (std::is_same_v<F, GTSimpleTextField>) return std::make_unique<F>(id, text, format, std::string(name));
    else if constexpr (std::is_same_v<F, GTGroupField>)
      return std::make_unique<F>(id, text, format, std::string(name), number, group);
    else return std::make_unique<F>(id, text, format, std::string(name), number);
  }
  auto* f = static_cast<F*>(spare.get());
  assign_if_changed(f->textValue, text);
  if (f->format.text() != format.text()) f->format = format;
  assign_if_changed(f->name, name);
  if constexpr (std::is_base_of_v<GTAloneField, F>) f->number = number;
  if constexpr (std::is_same_v<F, GTGroupField>) f->groupNo = group;
  return spare;
}

}  // namespace

// Makes the placeholder for a cursor on an empty block. Most kinds start with kNotSet, so an
// untouched number can be told from a real one; sequences and groups have start values of their
// own.
std::unique_ptr<GTField> make_provisional_field(const simvolic& k, GFieldPointer* b) {
  switch (k.field_class()) {
    case FieldClass::Text: return field<GTSimpleTextField>(b, k.id, k.code, k.format, "");
    case FieldClass::Sequence: return field<GTSequence>(b, kSeq, k.code, k.format, "sequence", 3.0);
    case FieldClass::Coordinate: return field<GTCoordinate>(b, k.id, k.code, k.format, k.name, kNotSet);
    case FieldClass::Speed: return field<GTSpeed>(b, k.id, k.code, k.format, "speed", kNotSet);
    case FieldClass::Tool: return field<GTTool>(b, kTool, k.code, k.format, "tool", kNotSet);
    case FieldClass::Correction: return field<GTCorrection>(b, k.id, k.code, k.format, "correction", kNotSet);
    case FieldClass::Label: return field<GTLabel>(b, k.id, k.code, no_format(), "label", kNotSet);
    case FieldClass::Cycle: return field<GTCycleParametr>(b, k.id, k.code, k.format, "cycle", kNotSet);
    case FieldClass::Group: return field<GTGroupField>(b, k.id, k.code, k.format, "", -1.0, -1);
  }
  return nullptr;
}

std::unique_ptr<GTField> make_field_by_value(const simvolic& k, double v, GFieldPointer* b) {
  switch (k.field_class()) {
    case FieldClass::Text: return field<GTSimpleTextField>(b, k.id, k.code, k.format, k.name);
    case FieldClass::Sequence: return field<GTSequence>(b, kSeq, k.code, k.format, "sequence", v);
    case FieldClass::Coordinate: return field<GTCoordinate>(b, k.id, k.code, k.format, k.name, v);
    case FieldClass::Speed: return field<GTSpeed>(b, k.id, k.code, k.format, "speed", v);
    case FieldClass::Tool: return field<GTTool>(b, kTool, k.code, k.format, "tool", v);
    case FieldClass::Correction: return field<GTCorrection>(b, k.id, k.code, k.format, k.name, v);
    case FieldClass::Label: return field<GTLabel>(b, k.id, k.code, no_format(), "label", v);
    case FieldClass::Cycle: return field<GTCycleParametr>(b, k.id, k.code, k.format, k.name, v);
    case FieldClass::Group: return field<GTGroupField>(b, k.id, k.code, k.format, k.name, v, 0);
  }
  return nullptr;
}

// Here the caller's text replaces the code of the kind. The result can be null, so it must be
// checked before it is appended.
std::unique_ptr<GTField> make_field_by_code(const simvolic& k, const std::string& text, GFieldPointer* b) {
  switch (k.field_class()) {
    case FieldClass::Text: return field<GTSimpleTextField>(b, k.id, text, k.format, k.name);
    case FieldClass::Coordinate: return field<GTCoordinate>(b, k.id, text, k.format, k.name, 0.0);
    case FieldClass::Speed: return field<GTSpeed>(b, k.id, text, k.format, "speed", kNotSet);
    case FieldClass::Tool: return field<GTTool>(b, kTool, text, k.format, "tool", kNotSet);
    case FieldClass::Correction: return field<GTCorrection>(b, k.id, text, k.format, k.name, kNotSet);
    case FieldClass::Cycle: return field<GTCycleParametr>(b, k.id, text, k.format, k.name, kNotSet);
    default: return nullptr;  // sequences, labels and groups take no code from here
  }
}

// ------------------------------------------------------------------ cursor

GTFieldCursor::GTFieldCursor(GFieldPointer& block, const simvolic& k) : kind(k), block_(block) {
  // In a filled block without this kind, field points to the first field only as a stand-by and
  // notFound guards it: check notFound before using field. An empty block gets a provisional field
  // instead, notFound stays false, and owner records that the field may have to be removed.
  if (!block.empty()) {
    field = block.find(k.id);
    notFound = field == nullptr;
    if (notFound) field = block.first.get();
    return;
  }
  block.first = make_provisional_field(k, &block);
  field = block.first.get();
  owner = &block;
}

GTFieldCursor::~GTFieldCursor() {
  // A write sets field to null, so this runs only when the provisional field was never written.
  // clear() moves it to the spares. The block must therefore outlive the cursor.
  if (field && owner) owner->clear();  // the provisional field is the block's only one
}

void GTFieldCursor::set_value(double v) {
  if (notFound) {
    // The new field goes to the end of the chain; orderByLayout puts it in its place later.
    block_.append(make_field_by_value(kind, v, &block_));
    return;
  }
  field->set_number(v);
  // Null also tells the destructor to keep a provisional field. Read through the cursor before
  // writing, since text() needs field.
  field = nullptr;  // the field stays in the block
}

void GTFieldCursor::set_code(const std::string& text) {
  if (notFound) {
    // Sequences, labels and groups yield no field here, and the block stays as it was.
    if (auto f = make_field_by_code(kind, text, &block_)) block_.append(std::move(f));
    return;
  }
  field->set(text);
  field = nullptr;
}

double GTFieldCursor::value() {
  if (notFound) return kNotSet;
  // Fields that carry no number, such as plain text, fail the cast and give kNotSet, the same
  // answer as a missing field.
  if (auto* a = dynamic_cast<GTAloneField*>(field)) return a->value();
  return kNotSet;
}

std::string GTFieldCursor::text() {
  if (notFound) return "";
  return field->text();
}

}  // namespace postaux
