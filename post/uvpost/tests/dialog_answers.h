/*
 * Builds field values and queues dialog answers for the tests: text() fills the string member,
 * check() the number, and answer() presses button 1 unless told otherwise.
 */
#pragma once
// Short forms of the UI driver's dialog answers.
#include "platform/ui_driver.h"

namespace uvpost_test {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

inline FieldValue text(int id, const char* t) { return FieldValue{id, FieldValue::Kind::Text, t, 0, 0}; }
inline FieldValue check(int id, int v) { return FieldValue{id, FieldValue::Kind::Check, "", v, 0}; }
inline void answer(const char* name, std::vector<FieldValue> fields, int button = 1) {
  plat::ui::push_dialog(DialogAnswer{name, std::move(fields), button});
}

}  // namespace uvpost_test
