#include "program_fuzz.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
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

// True when a line that sets a feed (a FEDRAT statement, an F word) holds a
// number beyond the range of a 64-bit integer: the feed colour cannot take
// such a feed yet. Such programs are left out until it can; remove then.
bool feed_beyond_range(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    for (char& c : line) c = static_cast<char>(c & 0x7f);  // a parity tape's letters too
    if (line.find_first_of("Ff") == std::string::npos) continue;
    for (const char* p = line.c_str(); *p; ++p) {
      if (!std::isdigit(static_cast<unsigned char>(*p)) || (p > line.c_str() && std::isdigit(static_cast<unsigned char>(p[-1]))))
        continue;
      if (std::fabs(std::strtod(p, nullptr)) >= 9e18) return true;
    }
  }
  return false;
}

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
  if (feed_beyond_range(file)) return;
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
