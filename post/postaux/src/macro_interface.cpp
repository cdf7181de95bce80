// The functions and zna_* names that postprocessor scripts see, and the
// exchange between the per-block names and the current block.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "postaux/postaux.h"
#include "postaux_context.h"
#include "program.h"
#include "zsl/zsl.h"

namespace postaux {

namespace {

// Marks a real name the script has not set. Infinity equals itself, so plain == and != work as
// tests, which NaN would not allow.
constexpr double kNotSetReal = std::numeric_limits<double>::infinity();
constexpr int32_t kNotSetInteger = 2147483647;

// Pointers to the payloads of the registered names.
constexpr int kReals = kScriptReals;
// The position in this list is the index into names.reals and into the table in real_kind, so the
// two lists must change together.
const char* const kRealNames[kReals] = {"zna_x", "zna_y", "zna_z", "zna_a", "zna_b", "zna_c",
                                        "zna_i", "zna_j", "zna_k", "zna_u", "zna_v", "zna_w",
                                        "zna_p", "zna_q", "zna_r", "zna_d", "zna_e", "zna_feed"};
const char* const kIntNames[] = {"zna_h#", "zna_l#", "zna_o#", "zna_tool#", "zna_spn#", "zna_gcode#", "zna_mcode#",
                                 "zna_gcode_grp#", "zna_mcode_grp#", "zna_step#", "zna_num_start#", "zna_buffer#",
                                 "zna_autoseq#"};
// Indexes names.ints, so the order must match kIntNames; the assertions below compare sizes and
// would not notice two swapped entries.
enum IntName { H, L, O, TOOL, SPN, GCODE, MCODE, GCODE_GRP, MCODE_GRP, STEP, NUM_START, BUFFER, AUTOSEQ, kInts };
static_assert(kInts == kScriptInts);
constexpr int kPairs = kScriptPairs;
const char* const kPairLetters[kPairs] = {"x", "y", "z", "a", "b", "c", "i", "j", "k", "u", "v", "w", "p",
                                          "q", "r", "d", "e", "h", "l", "o", "feed", "tool", "spn", "gcode", "mcode"};
// Follows the order of kPairLetters. Index PX belongs to "x", whose names become zna_x_fmt$ and
// zna_x_code$.
enum Pair { PX, PY, PZ, PA, PB, PC, PI, PJ, PK, PU, PV, PW, PP, PQ, PR, PD, PE, PH, PL, PO, PFEED, PTOOL, PSPN, PG, PM };
const char* const kTextNames[] = {"zna_NL_code$", "zna_start_block$", "zna_fini_block$", "zna_msh_file$",
                                  "zna_sequence$", "zna_comment$", "zna_cdr_frm$", "zna_narrow$",
                                  "zna_narrow1$", "zna_narrow2$", "zna_narrow3$", "zna_narrow4$",
                                  "zna_narrow5$", "zna_seq_fmt$"};
// NARROW0 is 7 and the six narrow names fill 7 to 12, which is why SEQ_FMT is set to 13 by hand.
// Another text name before it shifts these numbers.
enum TextName { NL_CODE, START_BLOCK, FINI_BLOCK, MSH_FILE, SEQUENCE, COMMENT, CDR_FRM, NARROW0, SEQ_FMT = 13, kTexts };
static_assert(kTexts == kScriptTexts);
static_assert(sizeof kIntNames / sizeof kIntNames[0] == kInts && sizeof kTextNames / sizeof kTextNames[0] == kTexts);

ScriptNames& script_names() { return postaux_context().names; }

// The kinds the per-block reals address, in the order of kRealNames.
simvolic* real_kind(int i) {
  FixedKinds& k = fixed_kinds();
  // Filled on the first call and kept, so the fixed kinds must stay at the same addresses.
  // reset_fixed_kinds assigns over them in place, which keeps these pointers valid.
  static simvolic* const kinds[kReals] = {&k.axisX, &k.axisY, &k.axisZ, &k.axisA,   &k.axisB, &k.axisC,
                                          &k.axisI, &k.axisJ, &k.axisK, &k.axisU,   &k.axisV, &k.axisW,
                                          &k.parP,  &k.parQ,  &k.parR,  &k.len_cor, &k.dwell, &k.feed};
  return kinds[i];
}

// Tests the pointer and not the length, so an empty string still counts as text given by the
// script.
bool has_text(char** t) { return t && *t; }

// Truncates toward zero, so 12.9 gives 12. The range is tested before the cast because converting
// an out-of-range double to an integer is undefined. Infinity, NaN and values too large come back
// as the unset marker, values too small as INT32_MIN.
int32_t to_integer(double v) {
  if (!std::isfinite(v)) return kNotSetInteger;
  if (v >= 2147483647.0) return kNotSetInteger;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Rounds to float precision, so 0.1 becomes about 0.1000000015; field values keep roughly seven
// significant digits.
double single(double v) { return static_cast<double>(static_cast<float>(v)); }

// Clears the names that describe one block. Formats, codes and program settings such as zna_step#
// keep their values from block to block.
void ResetBlockVariables() {
  const ScriptNames& names = script_names();
  for (double* r : names.reals) *r = kNotSetReal;
  *names.seq = kNotSetReal;
  for (int i : {H, L, O, TOOL, SPN, GCODE, MCODE}) *names.ints[i] = kNotSetInteger;
  for (int i : {int(COMMENT), NARROW0 + 0, NARROW0 + 1, NARROW0 + 2, NARROW0 + 3, NARROW0 + 4, NARROW0 + 5})
    *names.texts[i] = StrReset(*names.texts[i], nullptr);
}

// Valid for i from 0 to 5 and only while the kind arrays are built, since the vector is empty
// otherwise.
const simvolic& narrow_kind(int i) { return kind_arrays().narrow[static_cast<size_t>(i)]; }

// Copies the names the script has set into the current block. A name still at its marker is
// skipped, so it does not overwrite what the block holds for that kind.
void StoreBlockVariables() {
  const ScriptNames& names = script_names();
  FixedKinds& k = fixed_kinds();
  for (int i = 0; i < kReals; ++i)
    if (*names.reals[i] != kNotSetReal) SetBlockValue(*real_kind(i), single(*names.reals[i]));
  const double seq = *names.seq;
  // The value -1 passes even under automatic numbering, because it is how a script asks for a
  // block without a number. Other numbers count only when the script does the numbering, and lose
  // their fraction: 10.7 is stored as 10.
  if (seq == -1.0 || (!writer().auto_numbering && seq != kNotSetReal && !std::isnan(seq)))
    SetBlockValue(k.seq, std::trunc(seq));
  int32_t* const* n = names.ints;
  if (*n[H] != kNotSetInteger) SetBlockValue(k.rad_cor, *n[H]);
  if (*n[L] != kNotSetInteger) SetBlockValue(k.sub, *n[L]);
  if (*n[O] != kNotSetInteger) SetBlockValue(k.header, *n[O]);
  // Tool and spindle numbers go through float, so they are exact up to 16777216; the integers
  // above are passed unrounded.
  if (*n[TOOL] != kNotSetInteger) SetBlockValue(k.tool, single(*n[TOOL]));
  if (*n[SPN] != kNotSetInteger) SetBlockValue(k.spindle, single(*n[SPN]));
  if (*n[GCODE] != kNotSetInteger) SetGroupCode(false, *n[GCODE]);
  if (*n[MCODE] != kNotSetInteger) SetGroupCode(true, *n[MCODE]);
  if (has_text(names.texts[COMMENT])) SetBlockText(k.comment, *names.texts[COMMENT]);
  for (int i = 0; i < 6; ++i)
    if (has_text(names.texts[NARROW0 + i])) SetBlockText(narrow_kind(i), *names.texts[NARROW0 + i]);
}

// Counterpart of StoreBlockVariables for a block just moved to. The G and M code names are not
// read back, so a caller has to reset the names first.
void LoadBlockVariables() {
  const ScriptNames& names = script_names();
  FixedKinds& k = fixed_kinds();
  for (int i = 0; i < kReals; ++i) *names.reals[i] = GetBlockValue(*real_kind(i));
  int32_t* const* n = names.ints;
  *n[H] = to_integer(GetBlockValue(k.rad_cor));
  *n[L] = to_integer(GetBlockValue(k.sub));
  *n[O] = to_integer(GetBlockValue(k.header));
  *n[TOOL] = to_integer(GetBlockValue(k.tool));
  *n[SPN] = to_integer(GetBlockValue(k.spindle));
  // Under automatic numbering the name stays unset, so a block's number is not taken for one
  // chosen by the script.
  if (!writer().auto_numbering) *names.seq = GetBlockValue(k.seq);
  if (has_text(names.texts[COMMENT]))
    *names.texts[COMMENT] = StrReset(*names.texts[COMMENT], GetBlockText(k.comment).c_str());
  for (int i = 0; i < 6; ++i) {
    char** t = names.texts[NARROW0 + i];
    if (has_text(t)) *t = StrReset(*t, GetBlockText(narrow_kind(i)).c_str());
  }
}

// Applies one pair of format and code names. A null kind leaves out that half, and a name without
// text leaves the kind's present setting alone. The block_part flag picks the setters that also
// take in the block.
void apply_pair(int pair, simvolic* fmt_kind, simvolic* code_kind, bool block_part) {
  const ScriptNames& names = script_names();
  if (fmt_kind && has_text(names.fmt[pair])) {
    if (block_part) SetKindFormatAndBlock(*fmt_kind, *names.fmt[pair]);
    else SetKindFormat(*fmt_kind, *names.fmt[pair]);
  }
  if (code_kind && has_text(names.code[pair])) {
    if (block_part) SetKindCodeAndBlock(*code_kind, *names.code[pair]);
    else SetKindCode(*code_kind, *names.code[pair]);
  }
}

void create_program() {
  const ScriptNames& names = script_names();
  const int32_t buffer = *names.ints[BUFFER];
  // A size outside 3 to 32766 falls back to 100, which covers the initial 0 of zna_buffer#.
  const int size = buffer >= 3 && buffer <= 32766 ? buffer : 100;
  NcProgram& p = make_program(size);
  FixedKinds& k = fixed_kinds();
  simvolic* axes[12] = {&k.axisX, &k.axisY, &k.axisZ, &k.axisA, &k.axisB, &k.axisC,
                        &k.axisI, &k.axisJ, &k.axisK, &k.axisU, &k.axisV, &k.axisW};
  // Relies on the first twelve Pair values, PX to PW, standing in the same order as axes.
  for (int i = 0; i < 12; ++i) apply_pair(PX + i, axes[i], axes[i], true);
  // The null format kind means that P, Q and R take a code letter here but no format.
  apply_pair(PP, nullptr, &k.parP, true);
  apply_pair(PQ, nullptr, &k.parQ, true);
  apply_pair(PR, nullptr, &k.parR, true);
  apply_pair(PD, &k.len_cor, &k.len_cor, true);
  apply_pair(PE, &k.dwell, &k.dwell, true);
  apply_pair(PH, &k.len_cor, &k.rad_cor, true);
  apply_pair(PL, &k.sub, &k.sub, false);
  apply_pair(PO, &k.header, &k.header, false);
  apply_pair(PFEED, &k.feed, &k.feed, true);
  apply_pair(PTOOL, &k.tool, &k.tool, true);
  apply_pair(PSPN, &k.spindle, &k.spindle, true);
  if (has_text(names.fmt[PG])) SetGroupFormats(false, *names.fmt[PG]);
  if (has_text(names.fmt[PM])) SetGroupFormats(true, *names.fmt[PM]);
  if (has_text(names.texts[NL_CODE])) p.line_end = *names.texts[NL_CODE];
  if (has_text(names.texts[MSH_FILE])) SetOutputName(*names.texts[MSH_FILE]);
  if (has_text(names.texts[SEQUENCE])) SetSequenceCode(*names.texts[SEQUENCE]);
  if (has_text(names.texts[SEQ_FMT])) SetSequenceFormat(*names.texts[SEQ_FMT]);
  // A program's block layout is its own: one left by an earlier run in this
  // process would reorder its fields.
  reset_block_layout();
  if (has_text(names.texts[CDR_FRM])) SetBlockLayout(*names.texts[CDR_FRM]);
  int32_t* const* n = names.ints;
  if (*n[GCODE_GRP] != kNotSetInteger) SetGroupCount(false, static_cast<int16_t>(*n[GCODE_GRP]));
  if (*n[MCODE_GRP] != kNotSetInteger) SetGroupCount(true, static_cast<int16_t>(*n[MCODE_GRP]));
  // A step of 0 is turned into 1; an unset step leaves the new program's own value.
  if (*n[STEP] != kNotSetInteger) p.step = *n[STEP] == 0 ? 1 : *n[STEP];
  if (*n[NUM_START] != kNotSetInteger) p.first_number = *n[NUM_START];
  if (has_text(names.texts[START_BLOCK])) p.start_text = *names.texts[START_BLOCK];
  if (has_text(names.texts[FINI_BLOCK])) p.finish_text = *names.texts[FINI_BLOCK];
  writer().auto_numbering = *n[AUTOSEQ] != 0;
  sync_writer();
  // Opens the first block, since the script functions store into the current block before they
  // append another.
  p.blocks->ring->Append();
}

// Creates the program on the first call that needs it; later calls return at once until the flag
// is cleared. Formats, codes and numbering must therefore be set before that call, while per-block
// names must be set after it, because they are reset here.
void ensure_program() {
  bool& created = postaux_context().program_created;
  if (created) return;
  created = true;
  ResetBlockVariables();
  create_program();
}

// The cast is unchecked, so the function's row in kRows must provide an integer at index i.
int32_t& int_arg(void** a, int i) { return *static_cast<int32_t*>(a[i]); }

int f_mash_create(void**) { return ensure_program(), 0; }

// Does not store the per-block names, so values set since the last store are not added to the
// block. Clearing the flag lets the next script call start a new program.
int f_mash_finish(void**) {
  if (program()) {
    sync_writer();
    destroy_program();
  }
  postaux_context().program_created = false;
  return 0;
}

// Closes a block: the names go into the current one, an empty one is appended, and the names are
// cleared so that no value carries over.
int f_cdr_create(void**) {
  ensure_program();
  StoreBlockVariables();
  program()->blocks->ring->Append();
  ResetBlockVariables();
  return 0;
}

// Stores without appending or resetting, so the names keep their values and the next store writes
// them again. The start and finish texts are the program settings a script can still change here
// after creation.
int f_cdr_update(void**) {
  const ScriptNames& names = script_names();
  ensure_program();
  if (has_text(names.texts[START_BLOCK])) program()->start_text = *names.texts[START_BLOCK];
  if (has_text(names.texts[FINI_BLOCK])) program()->finish_text = *names.texts[FINI_BLOCK];
  sync_writer();
  StoreBlockVariables();
  return 0;
}

// Storing comes before the move so that pending values land in the block being left. The reset
// before loading matters for names that LoadBlockVariables skips: an old G code would otherwise be
// stored into the new block.
void move_by(int n) {
  ensure_program();
  StoreBlockVariables();
  program()->blocks->ring->Move(n);
  ResetBlockVariables();
  LoadBlockVariables();
}

int f_cdr_move(void** a) { return move_by(int_arg(a, 0)), 0; }
int f_cdr_reward(void**) { return move_by(-1), 0; }
int f_cdr_forward(void**) { return move_by(1), 0; }

// Leaves the names as they are, so the next store puts their values back into the cleared block;
// f_cdr_delete resets them as well to prevent that.
int f_cdr_erase(void**) {
  ensure_program();
  program()->blocks->ring->ClearCurrent();
  return 0;
}

int f_cdr_delete(void**) {
  f_cdr_erase(nullptr);
  ResetBlockVariables();
  return 0;
}

int f_cdr_init(void**) { return ResetBlockVariables(), 0; }

// Passes the code on at once, whereas zna_gcode# waits for the next store.
int f_g_func(void** a) { return ensure_program(), SetGroupCode(false, int_arg(a, 0)), 0; }
int f_m_func(void** a) { return ensure_program(), SetGroupCode(true, int_arg(a, 0)), 0; }
int f_set_g_group(void** a) { return ensure_program(), SetCodeGroup(false, int_arg(a, 0), int_arg(a, 1)), 0; }
int f_set_m_group(void** a) { return ensure_program(), SetCodeGroup(true, int_arg(a, 0), int_arg(a, 1)), 0; }
// Both getters write the group into the argument that names it, the second.
int f_get_g_group(void** a) { return ensure_program(), int_arg(a, 1) = GetCodeGroup(false, int_arg(a, 0)), 0; }
int f_get_m_group(void** a) { return ensure_program(), int_arg(a, 1) = GetCodeGroup(true, int_arg(a, 0)), 0; }

// Works without a program. The value is first rounded to seven significant digits and the format
// then cuts decimals: 1234.5678 becomes 1234.568, and format "4.2" writes 1234.56. A null format
// counts as empty.
int f_num_fmt(void** a) {
  const double value = *static_cast<double*>(a[0]);
  const char* fmt = *static_cast<char**>(a[1]);
  char** result = static_cast<char**>(a[2]);
  const std::string text = numeric_field_text("", fmt ? fmt : "", real_digits(value));
  *result = StrReset(*result, text.c_str());
  if (!*result) post_message("Converting error", 400);
  return 0;
}

const ZslCallEntry kRows[] = {
    {"MASH_CREATE", "", f_mash_create},     {"MASH_FINISH", "", f_mash_finish},
    {"CDR_CREATE", "", f_cdr_create},       {"CDR_UPDATE", "", f_cdr_update},
    {"CDR_MOVE", "vi", f_cdr_move},         {"CDR_ERASE", "", f_cdr_erase},
    {"CDR_DELETE", "", f_cdr_delete},       {"CDR_INIT", "", f_cdr_init},
    {"CDR_REWARD", "", f_cdr_reward},       {"CDR_FORWARD", "", f_cdr_forward},
    {"G_FUNC", "vi", f_g_func},             {"SET_G_FUNC_GROUP", "vivi", f_set_g_group},
    {"GET_G_FUNC_GROUP", "vivi", f_get_g_group}, {"M_FUNC", "vi", f_m_func},
    {"SET_M_FUNC_GROUP", "vivi", f_set_m_group}, {"GET_M_FUNC_GROUP", "vivi", f_get_m_group},
    {"NUM_FMT", "vrvsvs", f_num_fmt},
};

}  // namespace

// Without a registered callback the message is dropped.
void post_message(const std::string& text, int code) {
  if (PostMessageProc message = postaux_context().message) message(text.c_str(), code);
}

}  // namespace postaux

using namespace postaux;

// Connects the library to the script engine: functions and constants first, then the shared names,
// then their starting values. It has to run before any script function, since those work through
// the pointers filled in here.
extern "C" PostMessageProc InitMacroDopTab(PostMessageProc message) {
  PostauxContext& c = postaux_context();
  ScriptNames& names = c.names;
  ZSL_AddCallTable(kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]));
  AddConstant("zna_incorrect#", kNotSetInteger);
  AddConstant("zna_incorrect", kNotSetReal);
  AddConstant("zna_incorrect$", "");
  // A name that cannot be registered points to a scratch slot, so later code can dereference these
  // pointers without a test. Failed names of one type share that slot.
  auto real_ptr = [&](const char* n) { ZslValue* v = AddSharedName(n); return v ? &v->v.r : &names.scratch_real; };
  auto int_ptr = [&](const char* n) { ZslValue* v = AddSharedName(n); return v ? &v->v.i : &names.scratch_int; };
  auto text_ptr = [&](const char* n) { ZslValue* v = AddSharedName(n); return v ? &v->v.s : &names.scratch_text; };
  for (int i = 0; i < kReals; ++i) names.reals[i] = real_ptr(kRealNames[i]);
  names.seq = real_ptr("zna_seq");
  for (int i = 0; i < kInts; ++i) names.ints[i] = int_ptr(kIntNames[i]);
  for (int i = 0; i < kPairs; ++i) {
    names.fmt[i] = text_ptr((std::string("zna_") + kPairLetters[i] + "_fmt$").c_str());
    names.code[i] = text_ptr((std::string("zna_") + kPairLetters[i] + "_code$").c_str());
  }
  for (int i = 0; i < kTexts; ++i) names.texts[i] = text_ptr(kTextNames[i]);
  for (double* r : names.reals) *r = kNotSetReal;
  *names.seq = kNotSetReal;
  // Zero gives the buffer its default size and turns automatic numbering off; the marker would be
  // nonzero and turn it on.
  for (int i = 0; i < kInts; ++i) *names.ints[i] = (i == BUFFER || i == AUTOSEQ) ? 0 : kNotSetInteger;
  for (int i = 0; i < kPairs; ++i) {
    *names.fmt[i] = StrReset(*names.fmt[i], nullptr);
    *names.code[i] = StrReset(*names.code[i], nullptr);
  }
  for (int i = 0; i < kTexts; ++i) *names.texts[i] = StrReset(*names.texts[i], nullptr);
  c.message = message;
  return message;
}

extern "C" void AbandonNcProgram() {
  AbandonProgram();
  // As in f_mash_finish, the cleared flag makes the next script call create a new program.
  postaux_context().program_created = false;
}
