/*
 * Builds the output text of a block's fields. text() collects what the virtual append_text adds,
 * and numeric fields add the digits chosen by their class's digits(), so a new kind of field
 * overrides either of these. The set overloads work the other way round: one a class does not
 * override ends in the GTField version, which reports the call and leaves the field as it was.
 */
#include "fields.h"

#include <cmath>
#include <cstdio>

namespace postaux {

// Execution continues after the message, so a caller gets no sign that its value was dropped.
void report_unsupported(const char* what) {
  std::printf("PURE VIRTUAL FUNCTION.\n ERR - GField.%s\n", what);
  std::fflush(stdout);
}

GTField::GTField(int id_, std::string name_, FieldFormat format_) : format(std::move(format_)) {
  name = std::move(name_);
  id = id_;
}

// Moving rest->next out before the old node is deleted leaves that node with an empty chain, so
// its own destructor loop ends at once.
GTField::~GTField() {
  // Unlink the chain iteratively, so a long block never recurses deeply.
  std::unique_ptr<GTField> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

std::string GTField::text() const {
  std::string s;
  append_text(s);
  return s;
}

void GTField::set(int, short) { report_unsupported("set(int,short)"); }
void GTField::set(double) { report_unsupported("set(double)"); }
void GTField::set(const std::string&) { report_unsupported("set(string)"); }

GTSimpleTextField::GTSimpleTextField(int id_, std::string text, FieldFormat format_, std::string name_)
    : GTField(id_, std::move(name_), std::move(format_)), textValue(std::move(text)) {}

void GTSimpleTextField::append_text(std::string& out) const { format.append_template(out, textValue); }
void GTSimpleTextField::set(const std::string& text) { textValue = text; }

GTAloneField::GTAloneField(int id_, std::string code, FieldFormat format_, std::string name_, double number_)
    : GTSimpleTextField(id_, std::move(code), std::move(format_), std::move(name_)), number(number_) {}

void GTAloneField::append_text(std::string& out) const { format.append_numeric(out, textValue, digits()); }
void GTAloneField::set(double value) { number = value; }

void GTSequence::append_text(std::string& out) const {
  // Truncation widens the test: -1.5 is silent like -1, while -2 is written.
  if (std::isfinite(number) && std::trunc(number) == -1.0) return;
  GTIntegerField::append_text(out);
}

GTGroupField::GTGroupField(int id_, std::string code, FieldFormat format_, std::string name_, double number_,
                           short group_)
    : GTAloneField(id_, std::move(code), std::move(format_), std::move(name_), number_), groupNo(group_) {}

void GTGroupField::set(int code, short group) {
  number = code;
  groupNo = group;
}

// A bare double carries no group, so it is refused here; set_number is the route for numbers and
// stores the truncated code with group 0.
void GTGroupField::set(double) { report_unsupported("set(double)"); }

int GTGroupField::code() const { return static_cast<int>(number); }

}  // namespace postaux
