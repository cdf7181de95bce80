// The 23 macro functions of the script dialog extension. Each takes the
// dialog's name first (-1 when it is not the held dialog's) and a control's
// name second (-2 when the held dialog has no control of that kind and
// name); the last argument is the result.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dialog_runner.h"
#include "platform/paths.h"
#include "zsl/zsl.h"
#include "zsldlg/zsldlg.h"

namespace zsldlg {
namespace {

// The state all the macro functions share. loaded is needed besides the name: a null or empty name
// would otherwise match the empty header of a dialog that was never loaded.
struct Held {
  RrcDialog dialog;
  bool loaded = false;
  HWND owner = nullptr;
};

// Built on first use, so it is ready whether a host registers the functions or looks at the held
// dialog first.
Held& held() {
  static Held h;
  return h;
}

// An argument is a pointer to the script's variable, and these accessors return references, so
// assigning through them writes the variable. The index must hold the type that the function's row
// in kRows declares.
char*& str(void** a, int i) { return *static_cast<char**>(a[i]); }
int32_t& num(void** a, int i) { return *static_cast<int32_t*>(a[i]); }
double& real(void** a, int i) { return *static_cast<double*>(a[i]); }
// Makes a null script string equal to an empty one; building or comparing a std::string with a
// null pointer is undefined.
const char* text_or_empty(const char* s) { return s ? s : ""; }

// True when the first argument names the held dialog; otherwise the result
// (argument at index result) becomes -1.
bool same_dialog(void** a, int result) {
  const Held& h = held();
  if (h.loaded && h.dialog.header.name == text_or_empty(str(a, 0))) return true;
  num(a, result) = -1;
  return false;
}

// Names need not be unique, so all matches come back in list order. The pointers lead into the
// list itself and last only until that list grows or is replaced.
template <class T>
std::vector<T*> named(std::vector<T>& list, const char* name) {
  std::vector<T*> out;
  for (T& c : list)
    if (c.name == text_or_empty(name)) out.push_back(&c);
  return out;
}

// The controls of one kind named by argument 1; empty (and result -2) when none.
template <class T>
std::vector<T*> controls(void** a, std::vector<T>& list, int result) {
  std::vector<T*> found = named(list, str(a, 1));
  // Writes the result only on failure. Callers therefore set it to 0 before calling; doing so
  // afterwards would wipe out the -2.
  if (found.empty()) num(a, result) = -2;
  return found;
}

// The result is -1 for a wrong extension, -2 for a file that does not open, -3 for a malformed
// one, and otherwise the dialog's own number. As in the other functions, the return value is 1
// even on failure; scripts learn of errors from the result argument.
int load_dialog(void** a) {
  int32_t& result = num(a, 1);
  const std::string path = text_or_empty(str(a, 0));
  // The comparison is case-sensitive: "a.rrc" passes, "a.RRC" gives -1.
  if (std::filesystem::path(path).extension().string() != ".rrc") return result = -1, 1;
  std::ifstream in(plat::resolve_path(path), std::ios::binary);
  if (!in) return result = -2, 1;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Held& h = held();
  // The old dialog is dropped before decoding, so a malformed file leaves nothing loaded and later
  // calls answer -1. A wrong extension or a file that does not open returns earlier and keeps the
  // old dialog.
  h.dialog = RrcDialog{};
  h.loaded = false;
  std::optional<RrcDialog> d = decode_rrc(bytes);
  if (!d) return result = -3, 1;
  h.dialog = std::move(*d);
  h.loaded = true;
  result = h.dialog.header.number;
  return 1;
}

int show_dialog(void** a) {
  if (!same_dialog(a, 2)) return 1;
  std::string button;
  num(a, 2) = run_dialog(held().dialog, held().owner, &button);
  // The button variable changes only on success; the codes -2 and -3 of run_dialog pass through
  // with the name untouched.
  if (num(a, 2) == 0) str(a, 1) = StrReset(str(a, 1), button.c_str());
  return 1;
}

// Common part of the three setters: set turns argument 2 into text, and each edit field with the
// name receives it. The value appears on screen the next time the dialog is shown.
template <class Set>
int set_value(void** a, Set set) {
  if (!same_dialog(a, 3)) return 1;
  num(a, 3) = 0;
  for (RrcEdit* e : controls(a, held().dialog.edits, 3)) e->value = set(a);
  return 1;
}

int set_int_value(void** a) {
  return set_value(a, [](void** x) { return std::to_string(num(x, 2)); });
}
int set_real_value(void** a) {
  return set_value(a, [](void** x) {
    char buf[64];
    // Ten significant digits without trailing zeros: 2.5 becomes "2.5" and 1234567.891234 becomes
    // "1234567.891".
    std::snprintf(buf, sizeof buf, "%.10g", real(x, 2));
    return std::string(buf);
  });
}
int set_text_value(void** a) {
  return set_value(a, [](void** x) { return std::string(text_or_empty(str(x, 2))); });
}

// The value text of the last edit field of that name ("" for none).
const RrcEdit* last_edit(void** a, int result) {
  if (!same_dialog(a, result)) return nullptr;
  num(a, result) = 0;
  std::vector<RrcEdit*> found = controls(a, held().dialog.edits, result);
  // Setters write all fields of a name, getters read the last one. Null means the result already
  // holds -1 or -2, and the caller leaves its output argument alone.
  return found.empty() ? nullptr : found.back();
}

int get_int_value(void** a) {
  // Text without a leading number, or no value, gives 0; "12abc" gives 12.
  if (const RrcEdit* e = last_edit(a, 3)) num(a, 2) = std::atoi(e->value.value_or("").c_str());
  return 1;
}
int get_real_value(void** a) {
  if (const RrcEdit* e = last_edit(a, 3)) real(a, 2) = std::atof(e->value.value_or("").c_str());
  return 1;
}
int get_text_value(void** a) {
  // The temporary string lives until the end of this statement, long enough for StrReset to read
  // it.
  if (const RrcEdit* e = last_edit(a, 3)) str(a, 2) = StrReset(str(a, 2), e->value.value_or("").c_str());
  return 1;
}
int clear_value(void** a) {
  if (!same_dialog(a, 2)) return 1;
  num(a, 2) = 0;
  // Sets an empty string rather than no value, so the next showing writes blank text into the
  // field.
  for (RrcEdit* e : controls(a, held().dialog.edits, 2)) e->value = std::string();
  return 1;
}

int set_select(void** a) {
  if (!same_dialog(a, 3)) return 1;
  num(a, 3) = 0;
  std::vector<RrcStateControl*> found = controls(a, held().dialog.radios, 3);
  // Leaves before anything is cleared: an unknown name does not disturb the current selection.
  if (found.empty()) return 1;
  if (num(a, 2) > 0) {
    for (RrcStateControl& r : held().dialog.radios) r.state = 0;  // one selection in the whole dialog
    found.front()->state = 1;
  } else {
    // Switching off touches only the named button and selects no other in its place.
    found.front()->state = 0;
  }
  return 1;
}
int set_check(void** a) {
  if (!same_dialog(a, 3)) return 1;
  num(a, 3) = 0;
  // Any positive number checks the box: 5 is stored as 1, 0 and -1 as 0.
  for (RrcStateControl* c : controls(a, held().dialog.checks, 3)) c->state = num(a, 2) > 0 ? 1 : 0;
  return 1;
}
template <class List>
int state_of(void** a, List& list) {
  if (!same_dialog(a, 3)) return 1;
  num(a, 3) = 0;
  std::vector<RrcStateControl*> found = controls(a, list, 3);
  // The state is handed over as held, so a value from the file passes unchanged until a setter or
  // a showing replaces it.
  if (!found.empty()) num(a, 2) = found.front()->state;
  return 1;
}
int is_selected(void** a) { return state_of(a, held().dialog.radios); }
int is_checked(void** a) { return state_of(a, held().dialog.checks); }

int enable_control(void** a) {
  if (!same_dialog(a, 3)) return 1;
  RrcDialog& d = held().dialog;
  const char* name = str(a, 1);
  RrcControl* c = nullptr;
  // The kinds are searched in this order and the first match wins: if a push button and an edit
  // share a name, only the button changes. Other kinds are not searched and give -2.
  if (auto f = named(d.push_buttons, name); !f.empty()) c = f.front();
  else if (auto e = named(d.edits, name); !e.empty()) c = e.front();
  else if (auto r = named(d.radios, name); !r.empty()) c = r.front();
  else if (auto k = named(d.checks, name); !k.empty()) c = k.front();
  if (!c) return num(a, 3) = -2, 1;
  c->enabled = num(a, 2) > 0;
  num(a, 3) = 0;
  return 1;
}

// ---- Drop lists ----------------------------------------------------------

int add_element(void** a) {
  if (!same_dialog(a, 4)) return 1;
  num(a, 4) = 0;
  for (RrcDropList* d : controls(a, held().dialog.drop_lists, 4)) {
    const int32_t pos = num(a, 3);
    // In a list of three, position 1 inserts before the second item, while 3, 9 and -1 all append.
    const auto at = pos < 0 || size_t(pos) > d->items.size() ? d->items.end() : d->items.begin() + pos;
    d->items.insert(at, text_or_empty(str(a, 2)));
  }
  return 1;
}
int delete_element(void** a) {
  // same_dialog sets only the result, argument 4, so the index in argument 3 gets its -1 here.
  if (!same_dialog(a, 4)) return num(a, 3) = -1, 1;
  num(a, 4) = 0;
  std::vector<RrcDropList*> found = controls(a, held().dialog.drop_lists, 4);
  if (found.empty()) num(a, 3) = -1;
  for (RrcDropList* d : found) {
    // Starts afresh for each list of the name, so the index reported is that of the last list. A
    // -3 from an earlier list stays in the result.
    num(a, 3) = -1;
    for (size_t i = 0; i < d->items.size(); ++i)
      if (d->items[i] == text_or_empty(str(a, 2))) {
        // Only the first equal item goes: deleting "a" from a, b, a reports 0 and leaves b, a.
        d->items.erase(d->items.begin() + long(i));
        num(a, 3) = int32_t(i);
        break;
      }
    if (num(a, 3) < 0) num(a, 4) = -3;
  }
  return 1;
}
int delete_element_num(void** a) {
  if (!same_dialog(a, 3)) return 1;
  num(a, 3) = 0;
  const int32_t i = num(a, 2);
  for (RrcDropList* d : controls(a, held().dialog.drop_lists, 3)) {
    if (i < 0 || size_t(i) >= d->items.size()) {
      // A list too short for the index sets -3 but does not stop the others from losing their
      // item.
      num(a, 3) = -3;
      continue;
    }
    d->items.erase(d->items.begin() + i);
  }
  return 1;
}
// For functions that work on one list even when the name repeats. Null means the result already
// holds the error.
RrcDropList* first_list(void** a, int result) {
  if (!same_dialog(a, result)) return nullptr;
  num(a, result) = 0;
  std::vector<RrcDropList*> found = controls(a, held().dialog.drop_lists, result);
  return found.empty() ? nullptr : found.front();
}
int delete_all_elements(void** a) {
  if (RrcDropList* d = first_list(a, 2)) {
    d->items.clear();
    // With no items, get_element finds 0 out of range and reports none; once items are added
    // again, the first counts as selected.
    d->selected = 0;
  }
  return 1;
}
int get_list_dimension(void** a) {
  if (RrcDropList* d = first_list(a, 3)) num(a, 2) = int32_t(d->items.size());
  return 1;
}
int get_element(void** a) {
  RrcDropList* d = first_list(a, 4);
  // Deleting items does not adjust selected, so it can lie past the end; such an index is treated
  // as no selection.
  if (d && d->selected >= 0 && size_t(d->selected) < d->items.size()) {
    str(a, 2) = StrReset(str(a, 2), d->items[size_t(d->selected)].c_str());
    num(a, 3) = d->selected;
  } else {
    str(a, 2) = StrReset(str(a, 2), nullptr);
    num(a, 3) = -1;
  }
  return 1;
}
int set_sel_element(void** a) {
  RrcDropList* d = first_list(a, 4);
  // Set after first_list but before its null test, so the index is -1 on every failure.
  num(a, 3) = -1;
  if (!d) return 1;
  // Cleared before the search: a text that is not in the list also loses the former selection.
  d->selected = -1;
  for (size_t i = 0; i < d->items.size(); ++i)
    if (d->items[i] == text_or_empty(str(a, 2))) {
      d->selected = int32_t(i);
      break;
    }
  num(a, 3) = d->selected;
  if (d->selected < 0) num(a, 4) = -3;
  return 1;
}
int set_sel_element_num(void** a) {
  RrcDropList* d = first_list(a, 3);
  if (!d) return 1;
  const int32_t i = num(a, 2);
  if (i < 0 || size_t(i) >= d->items.size()) {
    // An index out of range removes the selection as well as reporting -3.
    d->selected = -1;
    num(a, 3) = -3;
  } else {
    d->selected = i;
  }
  return 1;
}
int reset_dialog(void** a) {
  if (same_dialog(a, 1)) num(a, 1) = 0;
  return 1;
}

// Each pair of letters describes one argument, and its second letter must agree with the accessor
// used at that index: s with str, i with num, r with real. In "vsvsvrvi" argument 2 is therefore
// read by real and argument 3, the result, by num.
const ZslCallEntry kRows[] = {
    {"LOADDIALOG", "vsvi", load_dialog},
    {"SHOWDIALOG", "vsvsvi", show_dialog},
    {"SETINTVALUE", "vsvsvivi", set_int_value},
    {"SETREALVALUE", "vsvsvrvi", set_real_value},
    {"SETTEXTVALUE", "vsvsvsvi", set_text_value},
    {"GETINTVALUE", "vsvsvivi", get_int_value},
    {"GETREALVALUE", "vsvsvrvi", get_real_value},
    {"GETTEXTVALUE", "vsvsvsvi", get_text_value},
    {"CLEARVALUE", "vsvsvi", clear_value},
    {"SETSELECT", "vsvsvivi", set_select},
    {"SETCHECK", "vsvsvivi", set_check},
    {"ISSELECTED", "vsvsvivi", is_selected},
    {"ISCHECKED", "vsvsvivi", is_checked},
    {"ENABLECONTROL", "vsvsvivi", enable_control},
    {"ADDELEMENT", "vsvsvsvivi", add_element},
    {"DELETEELEMENT", "vsvsvsvivi", delete_element},
    {"DELETEELEMENTNUM", "vsvsvivi", delete_element_num},
    {"DELETEALLELEMENTS", "vsvsvi", delete_all_elements},
    {"GETLISTDIMENSION", "vsvsvivi", get_list_dimension},
    {"GETELEMENT", "vsvsvsvivi", get_element},
    {"SETSELELEMENT", "vsvsvsvivi", set_sel_element},
    {"SETSELELEMENTNUM", "vsvsvivi", set_sel_element_num},
    {"RESETDIALOG", "vsvi", reset_dialog},
};

}  // namespace

// LOADDIALOG assigns into this same object, so the reference stays good across loads, but pointers
// to single controls do not.
RrcDialog& held_dialog() { return held().dialog; }

}  // namespace zsldlg

extern "C" void RegisterDlgFunc(HWND owner) {
  // Each call replaces the owner and leaves the loaded dialog alone, so a dialog can outlast the
  // run that loaded it.
  zsldlg::held().owner = owner;
  ZSL_AddCallTable(zsldlg::kRows, int(std::size(zsldlg::kRows)));
}
