#include "program_fuzz.h"

#include <climits>
#include <string>

#include "fuzz_support.h"
#include "model/entity_ops.h"
#include "model/undo.h"
#include "toolpath/apt_editor_text.h"
#include "toolpath/apt_export.h"
#include "toolpath/nc_program_writer.h"

namespace zor::fuzz {
namespace {

using namespace zor::toolpath;

std::string g_apt, g_first, g_second;

// Recognised and interpreted as the editor shows a program; false when the
// text holds no program line.
bool take(AptProgram& p, std::string_view text, ProgramKind kind) {
  if (RecognizeText(p, text, true, kind) == 0) return false;
  InterpretUpTo(p, nullptr);
  ComputeProgramStats(p);
  return true;
}

// A program's text without its zero bytes: tape blank, which carries
// nothing. (Zero bytes inside a line are kept with it; once that line is
// the first of a saved program, reading takes them for the tape's leader.)
std::string without_blank_tape(std::string text) {
  std::erase(text, '\0');
  return text;
}

// The NC program saved and read back under the same settings: the second
// save must be the first (but for tape blank).
void round_trip(AptProgram& p) {
  if (SaveNcProgram(p, g_first.c_str()) != 1) return;
  const std::string first = get(g_first);
  AptProgram again;
  again.nc = p.nc;
  ProgramBytes bytes = SplitProgramBytes(first);
  if (p.nc.parChk) ClearBit7(bytes.text);
  if (!take(again, bytes.text, ProgramKind::Nc)) return;
  expect(SaveNcProgram(again, g_second.c_str()) == 1, "a saved NC program cannot be saved again");
  expect_same(without_blank_tape(first), without_blank_tape(get(g_second)),
              "an NC program read back differs from the one saved");
}

}  // namespace

void start_program_target() {
  start();
  g_apt = (scratch() / "export.apt").string();
  g_first = (scratch() / "first.nc").string();
  g_second = (scratch() / "second.nc").string();
}

void read_program(const uint8_t* data, size_t size, ProgramKind kind, const NcSettings& nc) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  ProgramBytes bytes = SplitProgramBytes(file);
  AptProgram p;
  p.nc = nc;
  // A tape punched with parity loses it; text in a code page above 127 is
  // kept as it is (the user's answer when the editor asks).
  if (kind == ProgramKind::Nc && ClassifyHighBits(bytes.text) == HighBits::EvenParity) {
    ClearBit7(bytes.text);
    p.nc.parChk = 1;
  }
  if (take(p, bytes.text, kind)) {
    ExportSelection(p, -1, 0, INT_MAX, nullptr);
    if (kind == ProgramKind::Nc) {
      if (ExportSelection(p, -2, 0, INT_MAX, g_apt.c_str()) == 1) {
        AptProgram apt;
        expect(take(apt, get(g_apt), ProgramKind::Apt), "an NC program exported as APT does not open as APT");
      }
      round_trip(p);
    }
  }
  ClearModel();
  Undo_Free();
  forget_shown();
}

}  // namespace zor::fuzz
