/*
 * Runs a script of steps against a program's windows and compares text files for it.
 * run_program_script loads the script, then takes the steps in order: the common verbs go to
 * run_common, the others to the program's own runner. After a step that succeeds the message queue
 * is drained and the recorded errors are looked at, and the first failure ends the run. At the end
 * no prepared answer may be left over.
 */
#include "platform/program_script.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/window.h"

namespace plat::ui {
namespace {

// The text of a file before its first line that starts with until (all of
// it when until is empty or no line starts with it).
void cut_at_line(std::string& text, const std::string& until) {
  if (until.empty()) return;
  for (size_t at = 0; at < text.size();) {
    // at is always the start of a line. compare clips at the end of the text, so a last line
    // shorter than until is simply unequal.
    if (text.compare(at, until.size(), until) == 0) {
      text.erase(at);
      return;
    }
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return;
    at = end + 1;
  }
}

// The text of a file from its first line that starts with from (all of it
// when from is empty); false when the file cannot be read or has no such line.
bool file_text_from(const std::string& path, const std::string& from, std::string& text) {
  // Binary, so that line ends count in the comparison.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  // An empty file sets the fail bit of all, which does no harm: str() still gives the empty text.
  all << in.rdbuf();
  text = all.str();
  if (from.empty()) return true;
  size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, from.size(), from) == 0) {
      text.erase(0, at);
      return true;
    }
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

// Handles the three verbs the caller sends here; whatever is neither say nor expect is taken as
// same, so a new common verb needs its own branch above that part as well as a place in both lists
// in run_program_script.
bool run_common(const Step& s, std::string* failure) {
  if (s.verb == "say") {
    std::printf("%s\n", s.args.empty() ? "" : s.args[0].c_str());
    // Recorded as shown too, so a later expect can find the text of a say.
    record({ShownKind::Status, "script", s.args.empty() ? "" : s.args[0], {}});
    return true;
  }
  if (s.verb == "expect") {
    if (s.args.size() == 1 && was_shown(s.args[0])) return true;
    *failure = "expected \"" + (s.args.empty() ? std::string() : s.args[0]) + "\", which was not shown";
    return false;
  }
  // same
  if (s.args.size() < 2) return *failure = "same \"FILE\" \"FILE\" [\"FROM LINE\" [\"UNTIL LINE\"]]", false;
  std::string why;
  if (same_files(s.args[0], s.args[1], s.args.size() > 2 ? s.args[2] : std::string(), &why,
                 s.args.size() > 3 ? s.args[3] : std::string()))
    return true;
  *failure = "files " + s.args[0] + " and " + s.args[1] + ": " + why;
  return false;
}

}  // namespace

bool same_files(const std::string& a, const std::string& b, const std::string& from, std::string* why,
                const std::string& until) {
  std::string ta, tb;
  for (const auto* f : {&a, &b}) {
    if (!file_text_from(*f, from, f == &a ? ta : tb)) {
      *why = *f + (from.empty() ? ": cannot be read" : ": no line starting with \"" + from + "\"");
      return false;
    }
    // Cut after the start was found, so until is looked for from the first kept line on; if that
    // line itself starts with until, nothing is left to compare.
    cut_at_line(f == &a ? ta : tb, until);
  }
  if (ta == tb) return true;
  size_t i = 0;
  while (i < ta.size() && i < tb.size() && ta[i] == tb[i]) ++i;
  const size_t line = 1 + static_cast<size_t>(std::count(ta.begin(), ta.begin() + static_cast<long>(i), '\n'));
  *why = "they differ at line " + std::to_string(line) + (from.empty() ? "" : " after \"" + from + "\"");
  return false;
}

void pump_messages() {
  MSG msg;
  // PM_REMOVE takes each message off the queue; without it the loop would see the same one for
  // ever.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Returns 0 when the whole script passed, 1 when a step failed or answers were left, and 2 when
// the script could not be loaded, in which case no step has run.
int run_program_script(const std::string& path, const std::vector<std::string>& program_verbs, const StepRunner& run) {
  std::vector<std::string> verbs = program_verbs;
  verbs.insert(verbs.end(), {"say", "expect", "same"});
  std::vector<Step> steps;
  try {
    steps = queue_script(load_script(path, verbs));
  } catch (const DriverError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  for (const Step& s : steps) {
    std::string failure;
    bool ok = false;
    try {
      // The common verbs are matched first, so a program verb of the same name would never reach
      // run.
      const bool common = s.verb == "say" || s.verb == "expect" || s.verb == "same";
      ok = common ? run_common(s, &failure) : run(s, &failure);
      // Inside the try, so that a DriverError thrown while a message is handled is reported with
      // the step that led to it.
      if (ok) pump_messages();
    } catch (const DriverError& e) {
      failure = e.what();
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "%s: %s\n", s.origin.c_str(), failure.c_str());
      return 1;
    }
    // A step can return true and still have caused an error; that fails it as well.
    if (!errors().empty()) {
      std::fprintf(stderr, "%s: %s\n", s.origin.c_str(), errors().front().c_str());
      return 1;
    }
  }
  if (pending() != 0) {
    std::fprintf(stderr, "%s: %zu answers were left unused, the first: %s\n", path.c_str(), pending(),
                 describe(pending_answers().front()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace plat::ui
