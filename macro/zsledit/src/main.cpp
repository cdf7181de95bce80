// zsledit: the script editor for macro (.zsl) and postprocessor (.pss) scripts.
//
//   zsledit [--script FILE.zui] [-2d | -3d] [-t pss|zsl] [script]
//
// With --script the editor runs headless: the UI driver answers its boxes
// and dialogs and the script's steps act as the person would:
//   command ID        a menu or toolbar command
//   type "text"       types the text at the caret ("\n" is Enter)
//   caret POS         puts the caret at a position (selection START END: select)
//   title "text"      fails unless the window title is the text
//   content "text"    fails unless the document holds the text
//   close             closes the window (asking to save as a person is asked)
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor.h"
#include "platform/menu.h"
#include "platform/program_script.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "utils/text_buffer.h"

namespace zsledit {

void read_command_line(const std::vector<std::string>& args) {
  Editor& e = editor();
  bool typed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-2d") {
      e.word_list = 0;
    } else if (a == "-3d") {
      e.word_list = 1;
    } else if (a == "-t") {
      const std::string v = i + 1 < args.size() ? args[++i] : std::string();
      if (iequals(v, "pss")) e.script_type = 1, e.word_list = 2;
      else if (iequals(v, "zsl")) e.script_type = 0;
      else fatal("Invalid zsledit -t type\nPossible values: pss|zsl");
      typed = true;
    } else {
      const int type = e.script_type;
      open_file(a);
      if (typed) e.script_type = type;  // -t holds; the word list follows the file
      break;
    }
  }
  if (args.empty()) e.word_list = 1, e.script_type = 0;
}

}  // namespace zsledit

namespace {

using namespace zsledit;

bool run_step(const plat::ui::Step& s, std::string* failure) {
  Editor& e = editor();
  const std::string arg = s.args.empty() ? std::string() : s.args[0];
  if (s.verb == "command") {
    SendMessageA(e.main, WM_COMMAND, WPARAM(std::atoi(arg.c_str())), 0);
  } else if (s.verb == "type") {
    for (char c : arg) SendMessageA(e.component_window, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 0);
  } else if (s.verb == "caret") {
    e.sci(utils::edit_msg::kGotoPos, WPARAM(std::atol(arg.c_str())));
  } else if (s.verb == "select") {
    e.sci(utils::edit_msg::kSetSel, WPARAM(std::atol(arg.c_str())), s.args.size() > 1 ? std::atol(s.args[1].c_str()) : 0);
  } else if (s.verb == "title") {
    char buf[1024] = {};
    GetWindowTextA(e.main, buf, sizeof buf);
    if (arg != buf) return *failure = "the title is \"" + std::string(buf) + "\", not \"" + arg + "\"", false;
  } else if (s.verb == "content") {
    const std::string text = e.sci.text();
    if (text != arg) return *failure = "the document holds \"" + text + "\", not \"" + arg + "\"", false;
  } else if (s.verb == "close") {
    SendMessageA(e.main, WM_CLOSE, 0, 0);
  }
  return true;
}

}  // namespace

// The exit status of a run that needs a screen and has none.
constexpr int kNoDisplay = 5;

int main(int argc, char** argv) {
  errno = 0;  // a fatal end reports the system's errors of this run only
  std::string script;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) script = argv[++i];
    else args.emplace_back(argv[i]);
  }
  create_editor_window(nullptr);
  Editor& e = editor();
  read_command_line(args);
  set_word_list_paths();
  // A wrong command line is said first. Without a script a person uses the
  // editor: it needs a screen, and says so at once when there is none
  // rather than wait for input that cannot come.
  if (script.empty()) {
    std::string why;
    if (!plat::screen::open(e.main, &why)) {
      std::fprintf(stderr, "zsledit: no display to show the editor on (%s); --script FILE.zui runs it without one\n",
                   why.c_str());
      return kNoDisplay;
    }
  }
  read_standard_input();
  LoadApiWordList();
  SetFocus(e.component_window);
  update_command_states();
  update_title();
  read_settings();
  ShowWindow(e.main, SW_SHOWNORMAL);
  if (!script.empty()) {
    const int status = plat::ui::run_program_script(script, {"command", "type", "caret", "select", "title", "content", "close"},
                                                    run_step);
    if (IsWindow(e.main)) DestroyWindow(e.main);  // the settings are written
    return status;
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (TranslateAcceleratorA(e.main, e.accelerators, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
