// TransIGES: the IGES file of vector element 1 as the model text file of
// element 2, through the handlers the core set. No output is left behind
// when the file cannot be translated.
#include <cstdio>
#include <string>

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

}  // namespace
}  // namespace trans

using namespace trans;

extern "C" {

int TransIGES(int count, char** vector) {
  if (!translator_files(count, vector, kErrArguments)) return 0;
  const std::string input = vector[1], output = vector[2];
  ModelItems items;
  ReadResult read;
  {
    ProgressScope bar(kMsgReading);
    // The break test is asked between shapes.
    read = read_iges_items(input, [] { return stop_asked(0.5); }, items);
  }
  switch (read) {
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
  if (items.skipped) report(kMsgSkipped, items.skipped);
  if (!write_model_text(output, "IGES " + input, items)) {
    report(kErrNotWritten, output.c_str());
    return 0;
  }
  return 1;
}

}  // extern "C"
