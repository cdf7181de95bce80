// zor5d: the parameter dialogs of the 5-axis strategies and the texts of
// their messages. Each dialog entry shows its dialog and returns the record
// the strategy reads by word position: word 0 the answer (0 cancelled, 2
// apply in the follow-up dialogs, else 1), the fields at their words. A
// field's control id is 1000 + its word. The values entered last are
// offered again within the run.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "fiveaxis/dialog_records5x.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/resources.h"

namespace {

using zor::fiveaxis::Mill5xDialogParams;
namespace fa = zor::fiveaxis;

constexpr int kFieldBase = 1000;
constexpr int kApply = 3;  // the follow-up dialogs' apply button

// Text: a row selection (digits and , ; > / . spaces) the library keeps;
// its word holds 1 when one is given.
enum class Kind { Int, Double, Check, Text };
constexpr size_t kMaxText = 127;

struct Field {
  int word;
  Kind kind;
  double initial;
  double low, high;  // accepted range
};

// A rule between fields: the word whose field takes the focus when the
// record breaks it, or -1 when it holds.
using FormCheck = int (*)(const Mill5xDialogParams&);

struct DialogForm {
  const char* name;  // template name
  int words;
  std::vector<Field> fields;
  FormCheck check = nullptr;
};

// A corner radius beyond half the diameter has no flat face to rest on:
// the cylinder about the axis would get a negative radius.
template <int Diameter, int Corner>
int corner_within_diameter(const Mill5xDialogParams& r) {
  return r.get_double(Corner) > r.get_double(Diameter) / 2 ? Corner : -1;
}

using Fields = std::vector<Field>;

Fields join(std::initializer_list<Fields> groups) {
  Fields all;
  for (const Fields& g : groups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

// The cutter of the contour, spiral and roughing dialogs: radius, third
// size and cutter type.
Fields cutter_fields() {
  using K = Kind;
  return {{2, K::Double, 5, 1e-6, 1e4}, {4, K::Double, 0, 0, 1e4}, {6, K::Int, 1, 0, 100}};
}

// The lead-in and lead-out: each a kind (none, line, arc) and three values.
Fields lead_fields(int in_kind, int out_kind) {
  using K = Kind;
  Fields f;
  for (int kind : {in_kind, out_kind}) {
    f.push_back({kind, K::Int, 0, 0, 2});
    for (int w = kind + 2; w <= kind + 6; w += 2) f.push_back({w, K::Double, 0, -1e4, 1e4});
  }
  return f;
}

// The clearances before the lead-in and after the lead-out.
Fields clearance_fields(int first) {
  using K = Kind;
  return {{first, K::Double, 0, 0, 1e4}, {first + 2, K::Double, 0, 0, 1e4}};
}

// The allowance, the leads with their clearances and the step: words 8 to
// 30, alike in the contour, spiral and roughing dialogs.
Fields allowance_to_step_fields() {
  using K = Kind;
  return join({{{8, K::Double, 0, -1e3, 1e3}}, lead_fields(10, 18), clearance_fields(26),
               {{30, K::Double, 1, 1e-6, 1e4}}});
}

const std::vector<DialogForm>& forms() {
  using K = Kind;
  static const std::vector<DialogForm> f = {
      {"D5_CONTOUR", fa::contour_words::kCount,
       join({cutter_fields(), allowance_to_step_fields(), {{32, K::Int, 4, 0, 4}}})},
      {"D5_MIDDLE", fa::middle_words::kCount,
       {{1, K::Int, 1, 1, 1000}, {2, K::Check, 0, 0, 1}, {3, K::Check, 0, 0, 1}, {4, K::Double, 1, 1e-6, 1e4}}},
      {"D5_BRIDGE", fa::bridge_words::kCount,
       {{1, K::Check, 0, 0, 1},
        {2, K::Int, 2, 0, 2},
        {3, K::Check, 0, 0, 1},
        {4, K::Check, 0, 0, 1},
        {6, K::Double, 1, -1e3, 1e3},
        {8, K::Double, 1, -1e3, 1e3}}},
      {"D5_EBRIDGE", fa::ebridge_words::kCount, {{2, K::Double, 1, -1e3, 1e3}, {4, K::Double, 1, -1e3, 1e3}}},
      {"D5_CONVEC", fa::convec_words::kCount,
       {{1, K::Int, 1, 1, 1000},
        {2, K::Double, 20, 1e-6, 1e4},
        {4, K::Double, 0, -360, 360},
        {6, K::Double, 0, -360, 360},
        {8, K::Double, 0, -360, 360},
        {10, K::Double, 0, -360, 360},
        {12, K::Check, 0, 0, 1}}},
      {"D5_SINVEC", fa::sinvec_words::kCount, {{2, K::Double, 0, -1e4, 1e4}, {4, K::Double, 20, 1e-6, 1e4}}},
      {"D5_ESINVEC", fa::esinvec_words::kCount, {{2, K::Double, 0, -360, 360}, {4, K::Double, 0, -360, 360}}},
      {"D5_TWOLINES", fa::twolines_words::kCount,
       join({{{2, K::Double, 10, 1e-6, 1e4},
              {4, K::Double, 0, 0, 1e4},
              {8, K::Double, 0, 0, 1e4},
              {10, K::Int, 1, 0, 100},
              {11, K::Int, 1, 1, 1e3},
              {12, K::Double, 0, 0, 1e4},
              {14, K::Double, 0, -1e3, 1e3},
              {16, K::Double, 0, -1e3, 1e3}},
             lead_fields(18, 26),
             {{34, K::Check, 0, 0, 1}},
             clearance_fields(36),
             {{44, K::Double, 1, 1e-6, 1e4}, {46, K::Check, 0, 0, 1}}}),
       corner_within_diameter<fa::twolines_words::kDiameter, fa::twolines_words::kCornerRadius>},
      {"D5_SPIRAL", fa::spiral_words::kCount,
       join({cutter_fields(),
             {{7, K::Int, 3, 2, 1e4}},
             allowance_to_step_fields(),
             {{32, K::Int, 0, 0, 4},
              {33, K::Int, 0, 0, 4},
              {34, K::Check, 0, 0, 1},
              {35, K::Check, 0, 0, 1},
              {42, K::Check, 0, 0, 1},
              {43, K::Check, 0, 0, 1}}})},
      {"D5_ROUGH", fa::rough_words::kCount,
       join({cutter_fields(),
             {{7, K::Int, 5, 1, 1e4}},
             allowance_to_step_fields(),
             {{32, K::Check, 0, 0, 1},
              {33, K::Int, 0, 0, 4},
              {34, K::Int, 0, 0, 4},
              {35, K::Text, 0, 0, 0},
              {36, K::Int, 0, 0, 1e3},
              {38, K::Double, 0, 0, 1e4},
              {40, K::Double, 0, 0, 1e4}}})},
      {"D5_SINGLE", fa::single_words::kCount,
       join({{{2, K::Double, 10, 1e-6, 1e4},
              {4, K::Double, 5, 0, 1e4},
              {6, K::Double, 0, 0, 1e4},
              {8, K::Int, 1, 0, 100},
              {9, K::Int, 3, 2, 1e4},
              {10, K::Double, 0, -1e3, 1e3},
              {12, K::Double, 2, -90, 90},
              {14, K::Double, 0, -90, 90},
              {16, K::Double, 0, -90, 90}},
             lead_fields(18, 26),
             clearance_fields(34),
             {{38, K::Double, 1, 1e-6, 1e4}}})},
      {"D5_UVSPIRAL", fa::uvspiral_words::kCount,
       {{2, K::Double, 0, 0, 1},
        {4, K::Double, 0, 0, 1},
        {6, K::Double, 1, 0, 1},
        {8, K::Check, 0, 0, 1}}},
  };
  return f;
}

// The values shown when a dialog opens: its last accepted ones.
std::map<std::string, Mill5xDialogParams>& last_values() {
  static std::map<std::string, Mill5xDialogParams> v;
  return v;
}

// The texts of the last accepted dialogs, by dialog.
std::map<std::string, std::string>& last_texts() {
  static std::map<std::string, std::string> t;
  return t;
}

struct OpenDialog {
  const DialogForm* form;
  Mill5xDialogParams record;
  std::string text;
};

// Digits and the separators only, and no step of 0 (which would repeat
// its row for ever).
bool row_text_ok(const std::string& t) {
  if (t.size() > kMaxText || t.find_first_not_of("0123456789,;>/. ") != std::string::npos) return false;
  for (size_t slash = t.find('/'); slash != std::string::npos; slash = t.find('/', slash + 1)) {
    const char* step = t.c_str() + slash + 1;
    char* end = nullptr;
    if (std::strtod(step, &end) == 0 && end != step) return false;
  }
  return true;
}

void show(HWND dlg, const Field& f, const OpenDialog& d) {
  const Mill5xDialogParams& r = d.record;
  char text[64];
  if (f.kind == Kind::Text) {
    SetDlgItemTextA(dlg, kFieldBase + f.word, d.text.c_str());
    return;
  }
  if (f.kind == Kind::Check) {
    CheckDlgButton(dlg, kFieldBase + f.word, r.get_int(f.word) ? 1 : 0);
    return;
  }
  if (f.kind == Kind::Int)
    std::snprintf(text, sizeof text, "%d", r.get_int(f.word));
  else
    std::snprintf(text, sizeof text, "%.10g", r.get_double(f.word));
  SetDlgItemTextA(dlg, kFieldBase + f.word, text);
}

// False for a text that is no number in the field's range (the field keeps
// the focus and the dialog stays open).
bool read(HWND dlg, const Field& f, Mill5xDialogParams& r, std::string& kept_text) {
  if (f.kind == Kind::Text) {
    char text[kMaxText + 2] = {};
    GetDlgItemTextA(dlg, kFieldBase + f.word, text, sizeof text);
    const std::string t = text;
    if (!row_text_ok(t)) return false;
    kept_text = t;
    r.set_int(f.word, t.empty() ? 0 : 1);
    return true;
  }
  if (f.kind == Kind::Check) {
    r.set_int(f.word, IsDlgButtonChecked(dlg, kFieldBase + f.word) ? 1 : 0);
    return true;
  }
  char text[64] = {};
  GetDlgItemTextA(dlg, kFieldBase + f.word, text, sizeof text);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == text || !end || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < f.low || v > f.high)
    return false;
  if (f.kind == Kind::Int) {
    if (v != std::floor(v)) return false;
    r.set_int(f.word, int(v));
  } else {
    r.set_double(f.word, v);
  }
  return true;
}

INT_PTR dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<OpenDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dlg, DWLP_USER, lp);
    d = reinterpret_cast<OpenDialog*>(lp);
    for (const Field& f : d->form->fields) show(dlg, f, *d);
    return TRUE;
  }
  if (msg != WM_COMMAND || !d) return FALSE;
  const int id = LOWORD(wp);
  if (id == IDCANCEL) return EndDialog(dlg, 0), TRUE;
  if (id != IDOK && id != kApply) return FALSE;
  Mill5xDialogParams r = d->record;
  std::string text = d->text;
  for (const Field& f : d->form->fields)
    if (!read(dlg, f, r, text)) {
      MessageBeep(0);
      SetFocus(GetDlgItem(dlg, kFieldBase + f.word));
      return TRUE;
    }
  if (const int broken = d->form->check ? d->form->check(r) : -1; broken >= 0) {
    MessageBeep(0);
    SetFocus(GetDlgItem(dlg, kFieldBase + broken));
    return TRUE;
  }
  d->record = r;
  d->text = text;
  EndDialog(dlg, id == kApply ? fa::kAnswerApply : 1);
  return TRUE;
}

template <int N>
fa::DialogRecord5x<N> run(const char* name) {
  const DialogForm* form = nullptr;
  for (const DialogForm& f : forms())
    if (std::string(f.name) == name) form = &f;
  fa::DialogRecord5x<N> out{};
  if (!form || form->words != N) return out;
  auto& kept = last_values();
  if (!kept.count(name)) {
    Mill5xDialogParams initial;
    for (const Field& f : form->fields) {
      if (f.kind == Kind::Double)
        initial.set_double(f.word, f.initial);
      else
        initial.set_int(f.word, int(f.initial));
    }
    kept[name] = initial;
  }
  OpenDialog open{form, kept[name], last_texts()[name]};
  const INT_PTR answer =
      DialogBoxParamA(plat::res::instance("zor5dres"), name, nullptr, dialog_proc, reinterpret_cast<LPARAM>(&open));
  if (answer <= 0) return out;  // cancelled, or no template: nothing to run
  kept[name] = open.record;
  last_texts()[name] = open.text;
  open.record.set_int(0, int(answer));
  for (int w = 0; w < N; ++w) out.words[w] = open.record.words[w];
  return out;
}

}  // namespace

// The record types are complete before the entries return them.
template struct zor::fiveaxis::DialogRecord5x<6>;
template struct zor::fiveaxis::DialogRecord5x<10>;
template struct zor::fiveaxis::DialogRecord5x<14>;
template struct zor::fiveaxis::DialogRecord5x<34>;
template struct zor::fiveaxis::DialogRecord5x<40>;
template struct zor::fiveaxis::DialogRecord5x<42>;
template struct zor::fiveaxis::DialogRecord5x<44>;
template struct zor::fiveaxis::DialogRecord5x<52>;

extern "C" {

__attribute__((visibility("default"))) fa::DialogRecord5x<34> GetContourDialog() { return run<34>("D5_CONTOUR"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<6> GetMiddleDialog() { return run<6>("D5_MIDDLE"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<10> GetBridgeDialog() { return run<10>("D5_BRIDGE"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<6> GetEBridgeDialog() { return run<6>("D5_EBRIDGE"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<14> GetConvecDialog() { return run<14>("D5_CONVEC"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<6> GetSinvecDialog() { return run<6>("D5_SINVEC"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<6> GetESinvecDialog() { return run<6>("D5_ESINVEC"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<52> GetTwoLinesDialog() { return run<52>("D5_TWOLINES"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<44> GetSpiralDialog() { return run<44>("D5_SPIRAL"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<42> GetRoughDialog() { return run<42>("D5_ROUGH"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<40> GetSingleDialog() { return run<40>("D5_SINGLE"); }
__attribute__((visibility("default"))) fa::DialogRecord5x<10> GetUVSpiralDialog() { return run<10>("D5_UVSPIRAL"); }

// The text of message n of the library's catalogue (a format for its
// caller), valid until the next call on the thread; empty when unknown.
__attribute__((visibility("default"))) const char* get_message_string_5d(int n) {
  thread_local std::string text;
  text = plat::res::find_string(n, "zor5dres").value_or(std::string());
  return text.c_str();
}

// The row selection of the last accepted roughing dialog (its record's
// row word is 1 when there is one); empty before.
__attribute__((visibility("default"))) const char* get_row_text_5d() {
  thread_local std::string text;
  text = last_texts()["D5_ROUGH"];
  return text.c_str();
}

__attribute__((visibility("default"))) int Zor5dRegisterEntries() {
  ZorRegisterEntry("GetContourDialog", reinterpret_cast<void*>(GetContourDialog));
  ZorRegisterEntry("GetMiddleDialog", reinterpret_cast<void*>(GetMiddleDialog));
  ZorRegisterEntry("GetBridgeDialog", reinterpret_cast<void*>(GetBridgeDialog));
  ZorRegisterEntry("GetEBridgeDialog", reinterpret_cast<void*>(GetEBridgeDialog));
  ZorRegisterEntry("GetConvecDialog", reinterpret_cast<void*>(GetConvecDialog));
  ZorRegisterEntry("GetSinvecDialog", reinterpret_cast<void*>(GetSinvecDialog));
  ZorRegisterEntry("GetESinvecDialog", reinterpret_cast<void*>(GetESinvecDialog));
  ZorRegisterEntry("GetTwoLinesDialog", reinterpret_cast<void*>(GetTwoLinesDialog));
  ZorRegisterEntry("GetSpiralDialog", reinterpret_cast<void*>(GetSpiralDialog));
  ZorRegisterEntry("GetRoughDialog", reinterpret_cast<void*>(GetRoughDialog));
  ZorRegisterEntry("GetSingleDialog", reinterpret_cast<void*>(GetSingleDialog));
  ZorRegisterEntry("GetUVSpiralDialog", reinterpret_cast<void*>(GetUVSpiralDialog));
  ZorRegisterEntry("get_row_text_5d", reinterpret_cast<void*>(get_row_text_5d));
  ZorRegisterEntry("get_message_string_5d", reinterpret_cast<void*>(get_message_string_5d));
  return 1;
}

}  // extern "C"
