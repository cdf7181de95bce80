#pragma once
// uvpost's module state in one context object: the settings record, the
// machining program and its composition, the operation values, the DNC
// queue, the choices the dialogs remember and where each dialog stood, all
// kept while the library is loaded. Each part reaches its own through its
// accessor (settings(), program(), composition(), ...).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/dialog_framework.h"
#include "base/list_dialogs.h"
#include "uvpost/command_operations.h"
#include "uvpost/dnc_sending.h"
#include "uvpost/macro_cycles.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_list.h"
#include "uvpost/program_file.h"
#include "uvpost/rewrite_progress.h"
#include "uvpost/technology_settings.h"

namespace uvpost {

// A line of the settings file that did not give every field of it a value
// (a value refused, a word missing, the line missing): its words as read,
// which fields it gave, and what the record held in each field after the
// read. A write keeps the words of the fields still holding that value, so
// that what the system put in their place is never stored over them.
struct KeptWords {
  int line = 0;
  std::vector<std::string> words;
  std::vector<bool> taken;
  std::vector<double> held;
};

// The record, the settings text whose refused value was last reported, and
// the lines of the file last read that gave fields no value.
struct SettingsState {
  TechnologySettings record;
  std::string reported;
  std::string kept_path;  // the file the kept lines come from
  std::vector<KeptWords> kept;
};

// The machine parameters live in the registry, apart from the record.
struct MachineParams {
  int32_t draw = 0, base = 1;
  double dx = 500.0, dy = 350.0;
};

// The operation values a new operation starts from.
ParamBlock StartOperationValues();
// The DNC state at load: the queue empty, the transfer runner the real one.
DncState StartDncState();

struct UvpostContext {
  SettingsState settings;
  std::string detail_path = "unknown.det";
  MachineParams machine;
  // The allowance (record 1006) of the toolpath last scanned.
  double allowance = 0;
  CommandValues command_values;
  ParamBlock operation_values = StartOperationValues();
  int use_toolpath_technology = 0;
  int block_kind_index = 0;
  RewriteProgress rewrite_progress;
  MachiningProgram program;
  Composition composition;
  DncState dnc = StartDncState();
  // The program settings dialog: point B equals point A.
  int b_equals_a = 0;
  // The APT rewrite dialog's last method and variant.
  int rewrite_method = 0, rewrite_variant = 0;
  // The row last chosen in the lists of programs and of postprocessors.
  ListDialogState program_list, post_list;
  // The path GetCurrentPost hands out.
  std::string current_post_path;
  // The variables of macro cycles, as last filled.
  MacroVariableTable macro_variables = {{{"TLN", {}}, {"HMAX", {}}, {"HSF", {}}, {"HWRK", {}}, {"HBEG", {}},
                                         {"SLICE", {}}, {"FMAX", {}}, {"FSF", {}}, {"FPLNG", {}}, {"FWRK", {}},
                                         {"FRDC", {}}, {"DELAY", {}}, {"SPND", {}}, {"FFST", {}}}};
  // Where each dialog stood last, by the dialog's name.
  std::map<std::string, zor::shell::DialogPlace> dialog_places;
};

// The one context of the library.
UvpostContext& context();

// Where the dialog `name` stood last (not placed yet the first time).
zor::shell::DialogPlace& dialog_place(const std::string& name);

}  // namespace uvpost
