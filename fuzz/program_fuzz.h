#pragma once
// The program editor's reading of an APT or NC program, shared by the two
// targets: the file's bytes split from their zero bytes (an NC tape's
// parity taken off), the text recognised into program lines, every line
// interpreted into the drawn runs, the statistics made and the drawing
// exported into the model; an NC program is also exported as an APT file,
// which must open as an APT program again, and saved, which must read back
// to the same program.
#include <cstddef>
#include <cstdint>

#include "toolpath/program_lines.h"

namespace zor::fuzz {

void start_program_target();
void read_program(const uint8_t* data, size_t size, toolpath::ProgramKind kind, const toolpath::NcSettings& nc);

}  // namespace zor::fuzz
