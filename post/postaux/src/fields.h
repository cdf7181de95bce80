#pragma once
// The field classes of an NC block: a text field and the numeric fields.
#include <memory>
#include <string>

#include "number_format.h"
#include "postaux/export.h"

namespace postaux {

struct GTNameKey {
  std::string name;
  int id = 0;
};

class POSTAUX_API GTField : public GTNameKey {
 public:
  GTField(int id_, std::string name_, FieldFormat format_);
  virtual ~GTField();
  // Appends the field's text to a block's line.
  virtual void append_text(std::string& out) const = 0;
  std::string text() const;
  virtual void set(int code, short group);
  virtual void set(double value);
  virtual void set(const std::string& text);
  // A number given for the field's kind: a group field takes it as its code.
  virtual void set_number(double value) { set(value); }

  FieldFormat format;
  std::unique_ptr<GTField> next;  // the rest of the block's chain
};

class POSTAUX_API GTSimpleTextField : public GTField {
 public:
  GTSimpleTextField(int id_, std::string text, FieldFormat format_, std::string name_);
  void append_text(std::string& out) const override;
  void set(const std::string& text) override;
  using GTField::set;

  std::string textValue;
};

class POSTAUX_API GTAloneField : public GTSimpleTextField {
 public:
  GTAloneField(int id_, std::string code, FieldFormat format_, std::string name_, double number_);
  void append_text(std::string& out) const override;
  void set(double value) override;
  using GTSimpleTextField::set;
  virtual double value() const { return number; }

  double number;

 protected:
  // The digits this class writes: seven significant digits, or the integer part.
  virtual Digits digits() const { return real_digits(number); }
};

class GTCoordinate : public GTAloneField { public: using GTAloneField::GTAloneField; };
class GTCorrection : public GTAloneField { public: using GTAloneField::GTAloneField; };
class GTCycleParametr : public GTAloneField { public: using GTAloneField::GTAloneField; };
class GTSpeed : public GTAloneField { public: using GTAloneField::GTAloneField; };

class GTIntegerField : public GTAloneField {
 public:
  using GTAloneField::GTAloneField;

 protected:
  Digits digits() const override { return integer_digits(number); }
};
class GTTool : public GTIntegerField { public: using GTIntegerField::GTIntegerField; };
class GTLabel : public GTIntegerField { public: using GTIntegerField::GTIntegerField; };
class POSTAUX_API GTSequence : public GTIntegerField {
 public:
  using GTIntegerField::GTIntegerField;
  // A sequence numbered -1 writes nothing.
  void append_text(std::string& out) const override;
};

class POSTAUX_API GTGroupField : public GTAloneField {
 public:
  GTGroupField(int id_, std::string code, FieldFormat format_, std::string name_, double number_, short group_);
  void set(int code, short group) override;
  void set(double value) override;
  void set_number(double value) override { set(static_cast<int>(value), short{0}); }
  using GTAloneField::set;
  short group() const { return groupNo; }
  int code() const;

  short groupNo;

 protected:
  Digits digits() const override { return integer_digits(number); }
};

// Reports a set operation that the field class does not support.
void report_unsupported(const char* what);

}  // namespace postaux
