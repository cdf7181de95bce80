// TransIGES: the IGES file of vector element 1 as the model text file of
// element 2 (or, with the option "-2", as the drawing file of the 2D
// mode), through the handlers the core set. No output is left behind when
// the file cannot be translated.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "handlers.h"
#include "iges_shapes.h"
#include "model_items.h"
#include "trans/trans.h"

namespace trans {
namespace {

constexpr int kErrUnreadable = 211;    // "Файл IGES не читается: %s"
constexpr int kErrNoGeometry = 212;    // "В файле IGES нет геометрии: %s"
constexpr int kErrNotWritten = 801;    // the output file
constexpr int kErrArguments = 213;     // "Импорт IGES: не указаны файлы"
constexpr int kMsgReading = 539;       // the progress bar's text
constexpr int kMsgSkipped = 214;       // "Из файла IGES не переведено объектов: %d"

// What the reading child ends with (its exit status).
enum ChildStatus { kChildWritten = 0, kChildUnreadable = 1, kChildEmpty = 2, kChildNotWritten = 3, kChildCrashed = 4 };

// A fault of the reader ends the child at once with its own status: no core
// dump, and no slow crash report from a sanitizer's handler under tests.
void end_child_on_fault() {
  struct sigaction action {};
  action.sa_handler = [](int) { ::_exit(kChildCrashed); };
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(signal, &action, nullptr);
}

struct Outcome {
  ReadResult read = ReadResult::Unreadable;
  bool written = false;
  long skipped = 0;
};

// What the translation writes: the model text of the 3D model, or the
// drawing of the 2D mode.
enum class Output { Model, Drawing };

// The output of the options behind the two files: "-2" asks for a drawing.
Output output_kind(int count, char** vector) {
  for (int i = 3; i < count; ++i)
    if (vector[i] && std::strcmp(vector[i], "-2") == 0) return Output::Drawing;
  return Output::Model;
}

// The items as the output asks; the child's status.
int write_items(const std::string& input, const std::string& output, Output kind, ModelItems& items) {
  if (kind == Output::Model) return write_model_text(output, "IGES " + input, items) ? kChildWritten : kChildNotWritten;
  const int elements =
      write_drawing_text(output, std::filesystem::path(input).stem().string(), items, items.skipped);
  if (elements < 0) return kChildNotWritten;
  if (elements > 0) return kChildWritten;
  std::error_code ec;
  std::filesystem::remove(output, ec);
  return kChildEmpty;
}

// In the child: reads the file and writes the output; the status says how
// it ended and the pipe carries the count of objects left out.
[[noreturn]] void read_and_write(const std::string& input, const std::string& output, Output kind, int pipe_out) {
  end_child_on_fault();
  ModelItems items;
  const ReadResult read = read_iges_items(input, {}, items, kind == Output::Model);
  int status = read == ReadResult::Read ? kChildWritten : read == ReadResult::Empty ? kChildEmpty : kChildUnreadable;
  if (status == kChildWritten) status = write_items(input, output, kind, items);
  const long skipped = items.skipped;
  if (::write(pipe_out, &skipped, sizeof skipped) != static_cast<ssize_t>(sizeof skipped)) status = kChildNotWritten;
  ::_exit(status);
}

// OpenCASCADE's IGES parser and transfer trust the file's pointers, and a
// damaged file can crash them. They run in a child process of their own,
// so such a file ends in a message and the session goes on; the break test
// is asked here while the child works, and stops it.
Outcome read_in_child(const std::string& input, const std::string& output, Output kind) {
  Outcome outcome;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return outcome;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return outcome;
  }
  if (child == 0) {
    ::close(pipe_fds[0]);
    read_and_write(input, output, kind, pipe_fds[1]);
  }
  ::close(pipe_fds[1]);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    if (stop_asked(0.5)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ::close(pipe_fds[0]);
      std::error_code ec;
      std::filesystem::remove(output, ec);
      outcome.read = ReadResult::Stopped;
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  long skipped = 0;
  const bool counted = ::read(pipe_fds[0], &skipped, sizeof skipped) == static_cast<ssize_t>(sizeof skipped);
  ::close(pipe_fds[0]);
  if (!WIFEXITED(status)) return outcome;  // the reader crashed on the file: unreadable
  switch (WEXITSTATUS(status)) {
    case kChildWritten:
      outcome.read = ReadResult::Read;
      outcome.written = counted;
      outcome.skipped = skipped;
      break;
    case kChildEmpty: outcome.read = ReadResult::Empty; break;
    case kChildNotWritten: outcome.read = ReadResult::Read; break;
    default: break;
  }
  return outcome;
}

}  // namespace
}  // namespace trans

using namespace trans;

extern "C" {

int TransIGES(int count, char** vector) {
  if (!translator_files(count, vector, kErrArguments)) return 0;
  const std::string input = vector[1], output = vector[2];
  Outcome outcome;
  {
    ProgressScope bar(kMsgReading);
    outcome = read_in_child(input, output, output_kind(count, vector));
  }
  switch (outcome.read) {
    case ReadResult::Stopped:
      return 0;
    case ReadResult::Unreadable:
      report(kErrUnreadable, input.c_str());
      return 0;
    case ReadResult::Empty:
      report(kErrNoGeometry, input.c_str());
      return 0;
    case ReadResult::Read:
      break;
  }
  if (outcome.skipped) report(kMsgSkipped, static_cast<int>(outcome.skipped));
  if (!outcome.written) {
    report(kErrNotWritten, output.c_str());
    return 0;
  }
  return 1;
}

}  // extern "C"
