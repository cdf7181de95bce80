#pragma once
// Runs the ncsend program for a test: a private folder for its files and
// mailslots, COM2 (and LPT1) mapped to a pseudo-terminal whose master side
// the test holds, the percent mailslot created as the starter would, and
// short limits for every wait.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zvcnccom/mailslot.h"
#include "pty_pair.h"

namespace ncsend_test {

class SenderRig {
 public:
  SenderRig();
  ~SenderRig();

  const std::string& folder() const { return folder_; }
  std::string write_file(const std::string& name, const std::string& content) const;
  std::string read_file(const std::string& name) const;
  bool exists(const std::string& name) const;
  zortest::PtyPair& line() { return pty_; }
  void set_limit(const std::string& name, const std::string& value);

  // Starts ncsend with the arguments; it inherits the test's environment.
  void start(const std::vector<std::string>& args);
  // Waits for the end (killing it after ms); its exit status, -1 when killed.
  int wait(int ms = 10000);
  bool running();
  std::string out() const;
  std::string err() const;

  // The percent mailslot's messages received so far (zero bytes removed).
  std::vector<std::string> progress();
  // Waits until the percent mailslot brings text (true when it came).
  bool wait_progress(const std::string& text, int ms);
  // Answers on the confirm mailslot (opened once ncsend has created it).
  bool confirm(const std::string& answer, int ms = 3000);

 private:
  std::string folder_;
  zortest::PtyPair pty_;
  std::vector<std::unique_ptr<zortest::ScopedEnv>> env_;
  zvcnc::MailslotReader percent_;
  zvcnc::MailslotWriter confirm_;
  std::vector<std::string> progress_;
  size_t progress_seen_ = 0;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace ncsend_test
