// uvpost's exports reach the core through its entry table: the core does
// not link uvpost, and calls these by their export names.
#include "base/entry_table.h"
#include "uvpost/export.h"
#include "uvpost/dnc_sending.h"
#include "uvpost/machine_dialogs.h"
#include "uvpost/make_program.h"
#include "uvpost/postprocessing.h"
#include "uvpost/program_settings_dialogs.h"
#include "uvpost/rewrite_progress.h"
#include "uvpost/technology_dialogs.h"
#include "uvpost/technology_settings.h"
#include "uvpost/toolpath_technology.h"
#include "uvpost_context.h"

namespace uvpost {

RewriteProgress& rewrite_progress() { return context().rewrite_progress; }

}  // namespace uvpost

namespace {

// The command table calls its entries with the command's sub-code.
int dnc_send_command(int) { return DncSend(); }

template <class Fn>
void add(const char* name, Fn* fn) {
  ZorRegisterEntry(name, reinterpret_cast<void*>(fn));
}

}  // namespace

// Called once when the library is loaded.
extern "C" UVPOST_API int UvpostRegisterEntries() {
  add("Read_UP_param", &uvpost::Read_UP_param);
  add("Get_heights", &uvpost::Get_heights);
  add("Set_heights", &uvpost::Set_heights);
  add("Get_feedrates", &uvpost::Get_feedrates);
  add("Set_feedrates", &uvpost::Set_feedrates);
  add("Get_startpoint", &uvpost::Get_startpoint);
  add("Set_startpoint", &uvpost::Set_startpoint);
  add("Get_stanok_params", &uvpost::Get_stanok_params);
  add("Toolpath_params", &uvpost::Toolpath_params);
  add("S_Params", &uvpost::S_Params);
  add("SetBlock", &uvpost::SetBlock);
  add("MakeProgAPT", &MakeProgAPT);
  add("MakeProgAPT_by_toolpath", &MakeProgAPT_by_toolpath);
  add("GetCurrentPost", &GetCurrentPost);
  add("DoPostproc", &uvpost::DoPostproc);
  add("DncSend", &dnc_send_command);
  add("APT_Params", &uvpost::APT_Params);
  add("APT_Settings", &uvpost::APT_Settings);
  return 1;
}
