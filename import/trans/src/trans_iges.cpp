// TransIGES: the IGES file of vector element 1 as the model text file of
// element 2 (or, with the option "-2", as the drawing file of the 2D
// mode), through the handlers the core set. No output is left behind when
// the file cannot be translated.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "handlers.h"
#include "iges_shapes.h"
#include "model_items.h"
#include "reader_process.h"
#include "trans/trans.h"

namespace trans {
namespace {

constexpr int kErrUnreadable = 211;    // "Файл IGES не читается: %s"
constexpr int kErrNoGeometry = 212;    // "В файле IGES нет геометрии: %s"
constexpr int kErrNotWritten = 801;    // the output file
constexpr int kErrArguments = 213;     // "Импорт IGES: не указаны файлы"
constexpr int kMsgReading = 539;       // the progress bar's text
constexpr int kMsgSkipped = 214;       // "Из файла IGES не переведено объектов: %d"
constexpr int kErrTimedOut = 230;      // "Файл IGES не прочитан за %d с, чтение остановлено: %s"
constexpr int kErrNoReader = 231;      // "Программа чтения IGES не запускается: %s (%s)"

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

// The items as the output asks; the reader's status.
int write_items(const std::string& input, const std::string& output, Output kind, ModelItems& items) {
  if (kind == Output::Model)
    return write_model_text(output, "IGES " + input, items) ? kIgesReaderWritten : kIgesReaderNotWritten;
  const int elements =
      write_drawing_text(output, std::filesystem::path(input).stem().string(), items, items.skipped);
  if (elements < 0) return kIgesReaderNotWritten;
  if (elements > 0) return kIgesReaderWritten;
  std::error_code ec;
  std::filesystem::remove(output, ec);
  return kIgesReaderEmpty;
}

bool break_test() { return stop_asked(0.5); }

// OpenCASCADE's IGES parser and transfer trust the file's pointers, and a
// damaged file can crash them or send them round for ever. They run in the
// reader program, so such a file ends in a message and the session goes
// on; the break test is asked here while the reader works, and a reader
// that outlasts its deadline is stopped.
Outcome read_in_reader(const std::string& input, const std::string& output, Output kind) {
  Outcome outcome;
  std::error_code ec;
  const auto size = std::filesystem::file_size(input, ec);
  const auto deadline = iges_reader_deadline(ec ? 0 : static_cast<long long>(size));
  const std::string program = iges_reader_program();
  const ReaderRun run = run_reader(program,
                                   {input, output, kind == Output::Drawing ? "-2" : "-3", std::to_string(::getpid())},
                                   deadline, break_test);
  if (run.end != ReaderRun::End::Exited || run.status == kIgesReaderNotWritten) std::filesystem::remove(output, ec);
  switch (run.end) {
    case ReaderRun::End::Stopped:
      outcome.read = ReadResult::Stopped;
      return outcome;
    case ReaderRun::End::TimedOut:
      outcome.read = ReadResult::Stopped;
      report(kErrTimedOut, static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(deadline).count()),
             input.c_str());
      return outcome;
    case ReaderRun::End::NotStarted:
      outcome.read = ReadResult::Stopped;
      report(kErrNoReader, program.c_str(), run.why.c_str());
      return outcome;
    case ReaderRun::End::Crashed:
      return outcome;  // the reader crashed on the file: unreadable
    case ReaderRun::End::Exited:
      break;
  }
  long skipped = 0;
  const bool counted = std::sscanf(run.output.c_str(), "skipped %ld", &skipped) == 1;
  switch (run.status) {
    case kIgesReaderWritten:
      outcome.read = ReadResult::Read;
      outcome.written = counted;
      outcome.skipped = skipped;
      break;
    case kIgesReaderEmpty: outcome.read = ReadResult::Empty; break;
    case kIgesReaderNotWritten: outcome.read = ReadResult::Read; break;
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
    outcome = read_in_reader(input, output, output_kind(count, vector));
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

int TransIgesReadFile(const char* input, const char* output, int drawing, long* skipped) {
  if (skipped) *skipped = 0;
  if (!input || !output) return kIgesReaderUnreadable;
  const Output kind = drawing ? Output::Drawing : Output::Model;
  ModelItems items;
  const ReadResult read = read_iges_items(input, {}, items, kind == Output::Model);
  int status = read == ReadResult::Read    ? kIgesReaderWritten
               : read == ReadResult::Empty ? kIgesReaderEmpty
                                           : kIgesReaderUnreadable;
  if (status == kIgesReaderWritten) status = write_items(input, output, kind, items);
  if (skipped) *skipped = items.skipped;
  return status;
}

}  // extern "C"
