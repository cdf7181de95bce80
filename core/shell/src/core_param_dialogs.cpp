/*
 * Runs modal parameter dialogs through one shared window procedure. Each dialog function copies
 * the caller's values into a state struct on its stack, and run() opens the template with a
 * pointer to that struct. The procedure hands the struct to the dialog's own init function, which
 * fills the fields, and to its accept function, which reads and checks them. The caller's
 * variables are written only after the dialog ended with a confirming button, so a cancelled
 * dialog leaves them as they were. The shading dialog also keeps two of its values in the
 * parameter store.
 */
#include "shell/core_param_dialogs.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "panel_fields.h"
#include "platform/dialog.h"
#include "shell/colour_lists.h"
#include "shell/command_table.h"
#include "shell/dialog_utils.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/session.h"
#include "utils/dialog_fields.h"
#include "utils/param_store.h"

namespace zor::shell {
namespace {

// These limits serve both the check on reading and the range of the up-down controls, so the two
// cannot drift apart.
constexpr int kCountMin = 2, kCountMax = 1000;
constexpr int kCounts[4] = {3001, 3002, 3003, 3004};
constexpr int kZeroStep = 713;
constexpr int kWrongSign = 104;
constexpr double kSmallestStep = 1.1920928955078125e-7;  // 2^-23
constexpr int kTextSize = 256;

// Where the person left each of these dialogs, by its template name, for
// the run.
struct ModalPlaces {
  std::map<std::string, DialogPlace> by_name;
};
// The first use of a name creates its entry. References into a std::map stay valid when other
// names are added later.
DialogPlace& place_of(const char* name) { return zor::model::session().state<ModalPlaces>().by_name[name]; }

// One modal dialog: the template and the procedure of its own fields. The
// state of one call travels in the dialog's user slot.
template <class State>
struct Modal {
  // Also the key under which the dialog's place is kept.
  const char* name;
  void (*init)(HWND, State&);
  // False keeps the dialog open, either because a field was refused or because the button is not
  // one that confirms.
  bool (*accept)(HWND, State&, int button);  // true: end with the button
};

// One instance is made per state type. State must have the members modal and on_command, since the
// procedure reaches the dialog's own code through them.
template <class State>
INT_PTR modal_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG stores the pointer; a dialog gets some messages, such as WM_SETFONT,
  // before that.
  auto* s = reinterpret_cast<State*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // The pointer that run() passed. It stays valid while the dialog is open because run() does
      // not return before the dialog ends.
      s = reinterpret_cast<State*>(lp);
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      ZorSetDlgName(dlg, s->modal->name);
      place_of(s->modal->name).restore(dlg);
      s->modal->init(dlg, *s);
      return TRUE;
    case WM_DESTROY:
      if (s) place_of(s->modal->name).keep(dlg);
      return FALSE;
    case WM_COMMAND:
      // Handled before accept, so cancelling never depends on valid fields. Windows also sends
      // IDCANCEL for Esc and for the close box.
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      // BN_CLICKED is 0, so Enter, which arrives as IDOK with code 0, passes too, while
      // notifications such as EN_CHANGE do not. When accept refuses, the message goes on to
      // on_command.
      if (HIWORD(wp) == BN_CLICKED && s->modal->accept(dlg, *s, LOWORD(wp))) {
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
      }
      return s->on_command ? s->on_command(dlg, *s, wp) : FALSE;
    case WM_HSCROLL:
      // Trackbars report movement with this message. The handler gets 0 in place of wp, so it has
      // to read the positions from the controls.
      return s && s->on_command ? s->on_command(dlg, *s, 0) : FALSE;
  }
  return FALSE;
}

template <class State>
INT_PTR run(State& s) {
  // Returns the button id given to EndDialog. A dialog that could not be created gives 0 or -1,
  // which the callers treat like a cancel because they compare with the confirming ids.
  return DialogBoxParamA(GetResInstance(), s.modal->name, GethWndGW(), modal_proc<State>, reinterpret_cast<LPARAM>(&s));
}

// Stops at the first refused field, by which time earlier entries of out may already be replaced.
// The callers pass the state's array, so the values outside the dialog are not touched.
bool read_counts(HWND dlg, int out[4]) {
  for (int i = 0; i < 4; ++i)
    if (!read_field(dlg, IntField{kCounts[i], kCountMin, kCountMax}, &out[i])) return false;
  return true;
}

void show_counts(HWND dlg, const int v[4]) {
  for (int i = 0; i < 4; ++i) SetDlgItemIntText(dlg, kCounts[i], v[i]);
}

// ---- UV_COOR ----

struct UvState {
  const Modal<UvState>* modal;
  BOOL (*on_command)(HWND, UvState&, WPARAM) = nullptr;
  double v[4];
  // The limits are not copied: both arrays belong to the caller and must stay valid until the
  // dialog ends.
  const double* lower;
  const double* upper;
};
constexpr int kUvFields[4] = {3099, 3100, 3101, 3102};
const Modal<UvState> kUvDialog{"UV_COOR",
                               [](HWND dlg, UvState& s) {
                                 for (int i = 0; i < 4; ++i) SetDlgItemDoubleText(dlg, kUvFields[i], s.v[i]);
                               },
                               [](HWND dlg, UvState& s, int button) {
                                 if (button != IDOK) return false;
                                 for (int i = 0; i < 4; ++i) {
                                   // Each value has its own range, so the four limits must be in
                                   // the same order as the four values.
                                   const DoubleField field{kUvFields[i], s.lower[i], s.upper[i]};
                                   if (!read_field(dlg, field, &s.v[i])) return false;
                                 }
                                 return true;
                               }};

// ---- SURFPARAM ----

struct SurfState {
  const Modal<SurfState>* modal;
  BOOL (*on_command)(HWND, SurfState&, WPARAM) = nullptr;
  int v[4];
  int choice;
};
const Modal<SurfState> kSurfDialog{"SURFPARAM",
                                   [](HWND dlg, SurfState& s) {
                                     show_counts(dlg, s.v);
                                     // Any value other than 0 selects the second button. Accept
                                     // returns exactly 0 or 1, so a choice of 5 comes back as 1
                                     // when confirmed unchanged.
                                     CheckRadioButton(dlg, 3198, 3199, s.choice ? 3199 : 3198);
                                   },
                                   [](HWND dlg, SurfState& s, int button) {
                                     if (button != IDOK || !read_counts(dlg, s.v)) return false;
                                     s.choice = IsDlgButtonChecked(dlg, 3199) ? 1 : 0;
                                     return true;
                                   }};

// ---- EPROPERTY1 / EPROPERTY2 ----

constexpr int kLevelCombo = 3253;
constexpr int kColourCombo = 3265;
constexpr int kSpins[4] = {3332, 3333, 3334, 3335};

struct PropState {
  const Modal<PropState>* modal;
  BOOL (*on_command)(HWND, PropState&, WPARAM) = nullptr;
  int colour;
  int level;
  // Tells the shared init and accept functions whether the template has the four count fields;
  // when false, v is neither shown nor read.
  bool counts;
  int v[4];
};

void prop_init(HWND dlg, PropState& s) {
  InitLevelList(dlg, kLevelCombo, s.level);
  InitColorList(dlg, kColourCombo, s.colour);
  if (!s.counts) return;
  show_counts(dlg, s.v);
  for (int i = 0; i < 4; ++i) CreateUpDown(dlg, kCounts[i], kSpins[i], s.v[i], kCountMin, kCountMax);
}

bool prop_accept(HWND dlg, PropState& s, int button) {
  if (button != IDOK) return false;
  if (s.counts && !read_counts(dlg, s.v)) return false;
  const int sel = static_cast<int>(SendDlgItemMessageA(dlg, kLevelCombo, CB_GETCURSEL, 0, 0));
  // List rows count from 0 and levels from 1, so row 0 is level 1. With nothing selected the
  // message returns -1 and the old level stays.
  if (sel >= 0) s.level = sel + 1;
  s.colour = GetColorList(dlg, kColourCombo);
  return true;
}

// Both templates use the same functions; the counts flag in the state makes the difference.
const Modal<PropState> kProp1Dialog{"EPROPERTY1", prop_init, prop_accept};
const Modal<PropState> kProp2Dialog{"EPROPERTY2", prop_init, prop_accept};

// ---- PRIPASPRM ----

constexpr int kTracks[3] = {3130, 3131, 3132};
constexpr int kTrackTexts[3] = {3171, 3173, 3174};
constexpr int kPassMin = 2, kPassMax = 30000;

struct PripasState {
  const Modal<PripasState>* modal;
  BOOL (*on_command)(HWND, PripasState&, WPARAM);
  double f[3];
  int n1, n2;
  // The position of the confirming button (0, 1 or 2), not its control id.
  int button = 0;
};

// The texts are made from the trackbars' present positions, so they show what accept will read. A
// fraction of 0.5 appears as "0.500".
void show_fractions(HWND dlg) {
  for (int i = 0; i < 3; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%5.3f", GetTrackbarFraction(dlg, kTracks[i], 0));
    SetDlgItemTextA(dlg, kTrackTexts[i], text);
  }
}

const Modal<PripasState> kPripasDialog{"PRIPASPRM",
                                       [](HWND dlg, PripasState& s) {
                                         // The trackbars must be set before show_fractions, which
                                         // reads them back.
                                         for (int i = 0; i < 3; ++i) SetTrackbarFraction(dlg, kTracks[i], s.f[i], 0);
                                         show_fractions(dlg);
                                         SetDlgItemIntText(dlg, 3133, s.n1);
                                         SetDlgItemIntText(dlg, 3134, s.n2);
                                       },
                                       [](HWND dlg, PripasState& s, int button) {
                                         // Three buttons confirm: ids 1, 3 and 4 become 0, 1 and
                                         // 2. Id 2 is IDCANCEL, which modal_proc has already
                                         // handled. Any other control gives -1 and leaves the
                                         // dialog open.
                                         const int index = button == IDOK ? 0 : button == 3 ? 1 : button == 4 ? 2 : -1;
                                         if (index < 0) return false;
                                         if (!read_field(dlg, IntField{3133, kPassMin, kPassMax}, &s.n1) ||
                                             !read_field(dlg, IntField{3134, kPassMin, kPassMax}, &s.n2))
                                           return false;
                                         for (int i = 0; i < 3; ++i) s.f[i] = GetTrackbarFraction(dlg, kTracks[i], 0);
                                         s.button = index;
                                         return true;
                                       }};

// ---- FUNCTPARAMDLG ----

constexpr int kT[3] = {3078, 3079, 3080};
constexpr int kTexts[3] = {3081, 3082, 3083};

struct FunctState {
  const Modal<FunctState>* modal;
  BOOL (*on_command)(HWND, FunctState&, WPARAM) = nullptr;
  double t[3];
  std::string text[3];
};

const Modal<FunctState> kFunctDialog{"FUNCTPARAMDLG",
                                     [](HWND dlg, FunctState& s) {
                                       for (int i = 0; i < 3; ++i) {
                                         SetDlgItemDoubleText(dlg, kT[i], s.t[i]);
                                         // 255 characters and the terminating zero fill the
                                         // 256-byte buffer that accept reads into.
                                         SendDlgItemMessageA(dlg, kTexts[i], EM_LIMITTEXT, kTextSize - 1, 0);
                                         SetDlgItemTextA(dlg, kTexts[i], s.text[i].c_str());
                                       }
                                     },
                                     [](HWND dlg, FunctState& s, int button) {
                                       if (button != IDOK) return false;
                                       // Read into a local array first, so a refused entry leaves
                                       // the state as it was.
                                       double t[3];
                                       for (int i = 0; i < 3; ++i)
                                         if (!read_field(dlg, DoubleField{kT[i], -FLT_MAX, FLT_MAX}, &t[i])) return false;
                                       // Must be tested apart from the sign: a step of 0 makes the
                                       // product below 0, which that test lets pass.
                                       if (std::fabs(t[2]) < kSmallestStep) {
                                         zor_error_message(kZeroStep);
                                         return false;
                                       }
                                       // The step must lead from the start to the end. From 0 to
                                       // 10 with step -0.5 the product is -5 and is refused; from
                                       // 10 to 0 with the same step it is 5 and passes. Equal
                                       // start and end give 0, so either sign is accepted.
                                       if ((t[1] - t[0]) * t[2] < 0) {
                                         zor_error_message(kWrongSign);
                                         return false;
                                       }
                                       for (int i = 0; i < 3; ++i) {
                                         s.t[i] = t[i];
                                         char buf[kTextSize];
                                         GetDlgItemTextA(dlg, kTexts[i], buf, sizeof buf);
                                         s.text[i] = buf;
                                       }
                                       return true;
                                     }};

// ---- SHADEPARAMS ----

constexpr int kMode1[3] = {3325, 3326, 3327};
constexpr int kMode2[3] = {3328, 3330, 3331};
constexpr const char* kShadeAccuracy = "Sys/Shade/Accur";
constexpr const char* kShadeDisplay = "Sys/Shade/Display";
constexpr double kAccuracyDefault = 0.1;

struct ShadeState {
  const Modal<ShadeState>* modal;
  BOOL (*on_command)(HWND, ShadeState&, WPARAM) = nullptr;
  // mode1 and mode2 count from 1, while the radio groups count from 0.
  int mode1, flag1, mode2, flag2, display;
  double accuracy;
};

const Modal<ShadeState> kShadeDialog{"SHADEPARAMS",
                                     [](HWND dlg, ShadeState& s) {
                                       // The clamp keeps a mode outside 1 to 3 on an existing
                                       // button: mode 0 gives index 0, mode 5 gives index 2.
                                       CheckRadioGroup(dlg, kMode1, 3, std::max(0, std::min(2, s.mode1 - 1)));
                                       CheckRadioGroup(dlg, kMode2, 3, std::max(0, std::min(2, s.mode2 - 1)));
                                       CheckDlgButton(dlg, 3110, s.flag1 ? 1 : 0);
                                       CheckDlgButton(dlg, 3111, s.flag2 ? 1 : 0);
                                       CheckDlgButton(dlg, 3087, s.display ? 1 : 0);
                                       SetDlgItemDoubleText(dlg, 3329, s.accuracy);
                                     },
                                     [](HWND dlg, ShadeState& s, int button) {
                                       if (button != IDOK) return false;
                                       // The lower limit, 2^-52, keeps zero and negative
                                       // accuracies out.
                                       if (!read_field(dlg, DoubleField{3329, std::ldexp(1.0, -52), 10000.0}, &s.accuracy)) return false;
                                       for (int i = 0; i < 3; ++i) {
                                         // Reverses the shift made on opening: button index 2
                                         // gives mode 3.
                                         if (IsDlgButtonChecked(dlg, kMode1[i])) s.mode1 = i + 1;
                                         if (IsDlgButtonChecked(dlg, kMode2[i])) s.mode2 = i + 1;
                                       }
                                       s.flag1 = IsDlgButtonChecked(dlg, 3110) ? 1 : 0;
                                       s.flag2 = IsDlgButtonChecked(dlg, 3111) ? 1 : 0;
                                       s.display = IsDlgButtonChecked(dlg, 3087) ? 1 : 0;
                                       return true;
                                     }};

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

// Returns 1 with all four values replaced, or 0 with none changed.
int UvCoorDialog(double values[4], const double lower[4], const double upper[4]) {
  UvState s{&kUvDialog, nullptr, {values[0], values[1], values[2], values[3]}, lower, upper};
  if (run(s) != IDOK) return 0;
  for (int i = 0; i < 4; ++i) values[i] = s.v[i];
  return 1;
}

// Returns nothing, so the caller cannot tell a cancel from a confirmation without changes.
void SurfParamDialog(int* a, int* b, int* c, int* d, int* choice) {
  SurfState s{&kSurfDialog, nullptr, {*a, *b, *c, *d}, *choice};
  if (run(s) != IDOK) return;
  *a = s.v[0], *b = s.v[1], *c = s.v[2], *d = s.v[3], *choice = s.choice;
}

int EntityPropertyDialog(int, int* colour, int* level) {
  PropState s{&kProp1Dialog, nullptr, *colour, *level, false, {}};
  if (run(s) != IDOK) return 0;
  *colour = s.colour;
  *level = s.level;
  return 1;
}

int EntityPropertyDialog2(int, int* colour, int* level, int* a, int* b, int* c, int* d) {
  PropState s{&kProp2Dialog, nullptr, *colour, *level, true, {*a, *b, *c, *d}};
  if (run(s) != IDOK) return 0;
  *colour = s.colour;
  *level = s.level;
  *a = s.v[0], *b = s.v[1], *c = s.v[2], *d = s.v[3];
  return 1;
}

int PripasParamDialog(double* f1, double* f2, double* f3, int* n1, int* n2, int* button) {
  PripasState s{&kPripasDialog,
                [](HWND dlg, PripasState&, WPARAM) -> BOOL {
                  // Runs after each trackbar movement to keep the texts in step. FALSE leaves the
                  // message to the default handling.
                  show_fractions(dlg);
                  return FALSE;
                },
                {*f1, *f2, *f3},
                *n1,
                *n2};
  const INT_PTR r = run(s);
  // The dialog ends with the id of the pressed button, so all three confirming ids must be let
  // through here, matching the list in accept.
  if (r != IDOK && r != 3 && r != 4) return 0;
  *f1 = s.f[0], *f2 = s.f[1], *f3 = s.f[2], *n1 = s.n1, *n2 = s.n2, *button = s.button;
  return 1;
}

// The three texts go in and out through the same buffers, each of which must have room for 256
// bytes.
int FunctParamDialog(double* t0, double* t1, double* dt, char* text1, char* text2, char* text3) {
  char* texts[3] = {text1, text2, text3};
  FunctState s{&kFunctDialog, nullptr, {*t0, *t1, *dt}, {}};
  // strnlen bounds the read, so a longer text is cut to its first 255 characters.
  for (int i = 0; i < 3; ++i) s.text[i].assign(texts[i], strnlen(texts[i], kTextSize - 1));
  if (run(s) != IDOK) return 0;
  *t0 = s.t[0], *t1 = s.t[1], *dt = s.t[2];
  for (int i = 0; i < 3; ++i) std::snprintf(texts[i], kTextSize, "%s", s.text[i].c_str());
  return 1;
}

int ShadeParamsDialog(int* mode1, int* flag1, int* mode2, int* flag2) {
  // The caller supplies only the modes and flags. The accuracy and the display switch belong to
  // the parameter store and are loaded here on each call.
  ShadeState s{&kShadeDialog, nullptr, *mode1, *flag1, *mode2, *flag2, GetShadeDisplaySwitch(), kAccuracyDefault};
  ZPRM_Get(kShadeAccuracy, ZPRM_DOUBLE, &s.accuracy);
  if (run(s) != IDOK) return 0;
  *mode1 = s.mode1, *flag1 = s.flag1, *mode2 = s.mode2, *flag2 = s.flag2;
  // Reached only after OK, so cancelling leaves the stored values alone as well as the caller's.
  ZPRM_Set(kShadeAccuracy, ZPRM_DOUBLE, s.accuracy);
  ZPRM_Set(kShadeDisplay, ZPRM_INT, s.display);
  return 1;
}

// Reads the switch from the store at each call, so a change confirmed in the dialog is seen by the
// next caller.
int GetShadeDisplaySwitch() {
  int on = 0;
  ZPRM_Get(kShadeDisplay, ZPRM_INT, &on);
  return on;
}

}  // extern "C"
