#pragma once
// UI-driver scripts for the system's separate programs (the designer, the
// script editor ...): `PROGRAM --script FILE.zui` queues the script's answers,
// then carries out its steps one after the other, handing the program's own
// verbs to the program and doing the common ones itself:
//   say "text"                   prints the text and records it as shown
//   expect "text"                fails unless something shown holds the text
//   same "A" "B" ["FROM"]        fails unless files A and B hold the same bytes
//                                (from their first line starting with FROM)
// The thread's messages are handled after every step. The run fails when a
// step fails, the UI driver fails or an answer is left unused.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui_driver.h"

namespace plat::ui {

// A program's verb: true when carried out; false with *failure saying why.
using StepRunner = std::function<bool(const Step& step, std::string* failure)>;

// Loads and runs the script; returns the exit status: 0 when every step
// held, 1 when the run failed (the reason is printed on stderr), 2 when
// the script cannot be read.
int run_program_script(const std::string& path, const std::vector<std::string>& program_verbs, const StepRunner& run);

// Dispatches the messages waiting for the calling thread.
void pump_messages();

// Both files hold the same bytes (from their first line that starts with
// from, when given, up to their first later line that starts with until,
// when given: a part that holds a date or a folder stays out); otherwise
// *why says where they differ.
bool same_files(const std::string& a, const std::string& b, const std::string& from, std::string* why,
                const std::string& until = std::string());

}  // namespace plat::ui
