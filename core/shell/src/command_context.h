#pragma once
// The command id the calling thread dispatches, for the handlers' messages.
namespace zor::shell {

class CommandScope {
 public:
  explicit CommandScope(unsigned id);
  ~CommandScope();
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

 private:
  unsigned previous_;
};

}  // namespace zor::shell
