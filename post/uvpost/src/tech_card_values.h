#pragma once
// What both technology card forms read of an operation: its toolpath's
// tool values, machining time and allowance, the toolpath a subroutine
// call names, and card text in Windows-1251.
#include <string>

#include "uvpost/operation_list.h"
#include "uvpost/program_file.h"
#include "uvpost/technology_settings.h"

namespace uvpost {

// The tool values of the toolpath last read by a card writer.
struct CardToolpath {
  double d = 2.0, r = 1.0, l = 10.0, k = 0, dt = 0;
  int tool = 1;
  double time = 0;
  double allowance = 0;
};

// Reads toolpath `number` of the detail into the values; a toolpath that
// cannot be read leaves them as they were and gives no time.
void ReadCardToolpath(int number, CardToolpath* t);
// The toolpath number of the p-th (1-based) of the leading subroutines; 0
// when there are fewer.
int ProcToolpathNumber(int p);
// The procedure index of a call: its number modulo 256.
int CallProcIndex(const ProgOperation& op);
// The toolpath a subroutine or its call names (0 none).
int SubroutineToolpath(const ProgOperation& op);

// printf into Windows-1251: the format is UTF-8 (the sources' text), the
// arguments already in Windows-1251.
std::string Cp(const char* format, ...);
// The whole card in place of the file: true when written.
bool WriteCardFile(const std::string& path, const std::string& text);
// The card loads each operation into the technology values to read it;
// the composition's own values come back when the card is written.
struct CardSettingsGuard {
  TechnologySettings settings_kept = settings();
  ParamBlock values_kept = operation_values();
  ~CardSettingsGuard() {
    settings() = settings_kept;
    operation_values() = values_kept;
  }
};

// The truncated integer of a block value (0 when it is no number).
int CardInt(double v);

}  // namespace uvpost
