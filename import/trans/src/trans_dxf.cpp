// TransDXF: the DXF drawing of vector element 1 as the model text file of
// element 2; errors are reported through the error handler the core set
// for the IGES translator. No output is left behind when the drawing cannot
// be translated.
#include <string>

#include "dxf_entities.h"
#include "handlers.h"
#include "model_items.h"
#include "trans/trans.h"
#include "utils/file_utils.h"

namespace trans {
namespace {

constexpr int kErrUnreadable = 215;  // "Файл DXF не читается: %s"
constexpr int kErrNoGeometry = 216;  // "В файле DXF нет геометрии: %s"
constexpr int kErrArguments = 217;   // "Импорт DXF: не указаны файлы"
constexpr int kMsgSkipped = 218;     // "Из файла DXF не переведено объектов: %d"
constexpr int kErrNotWritten = 801;

}  // namespace
}  // namespace trans

using namespace trans;

extern "C" int TransDXF(int count, char** vector) {
  if (!translator_files(count, vector, kErrArguments)) return 0;
  const std::string input = vector[1], output = vector[2];
  std::string text;
  ModelItems items;
  const DxfResult read =
      utils::read_text_file(input.c_str(), text) ? read_dxf_items(text, items) : DxfResult::Unreadable;
  if (read == DxfResult::Unreadable) {
    report(kErrUnreadable, input.c_str());
    return 0;
  }
  if (read == DxfResult::Empty) {
    report(kErrNoGeometry, input.c_str());
    return 0;
  }
  if (items.skipped) report(kMsgSkipped, items.skipped);
  if (!write_model_text(output, "DXF " + input, items)) {
    report(kErrNotWritten, output.c_str());
    return 0;
  }
  return 1;
}
