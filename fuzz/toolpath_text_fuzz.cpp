// The text toolpath file as the core opens it: the toolpath confirmation
// draws every move of the file (the user's answer queued), the technology
// lookup reads its header, and the toolpath list reads its comment and form.
#include "fuzz_support.h"

#include "platform/ui_driver.h"
#include "shell/command_thread.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath/toolpath_files.h"
#include "toolpath/toolpath_store.h"
#include "base/shell_state.h"

namespace {
std::string g_path;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  zor::shell::init_command_locks();
  zor::shell::create_input_events();
  ZorSetPath((zor::fuzz::scratch() / "body.mdl").string().c_str());
  g_path = (zor::fuzz::scratch() / "body.7").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("body.7", data, size);
  plat::ui::InputAnswer no;
  no.status = 0;
  plat::ui::push_input(no);
  ConfirmToolpath3D(g_path.c_str(), 261);
  int kind = 0, code = 0;
  double D = 0, R = 0, L = 0, taper = 0;
  Toolpath_params(g_path.c_str(), &kind, &D, &R, &L, &taper, &code);
  char comment[256];
  if (IsTextToolpath(g_path.c_str())) ReadToolpathComment(g_path.c_str(), comment, sizeof comment);
  zor::fuzz::forget_shown();
  return 0;
}
