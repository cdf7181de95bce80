#pragma once
// The dialog compiler's work: a .rcc dialog script into the .rrc dialog file
// that script dialogs load.
#include <string>

#include "rcc_script.h"
#include "zsldlg/rrc_file.h"

namespace dlgbuild {

zsldlg::RrcDialog compile_description(const RccDialogDescription& d);

// Reads script_path and writes output_path (through the platform's file
// replacement, so a failed run leaves an existing output as it was).
// false and *error when either file fails.
bool compile_file(const std::string& script_path, const std::string& output_path, std::string* error);

}  // namespace dlgbuild
