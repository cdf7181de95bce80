#pragma once
// The window of a DNC transfer: which program goes to which port, a
// progress bar, the bytes sent, and a Stop button. The run ends with a box
// that says whether the program went out whole.
#include <string>

#include "dncrun/transfer.h"

namespace dncrun {

// Sends nc_path to port with the window shown; the outcome, also written
// as one line to the standard output.
Outcome RunTransferWindow(int port, const std::string& nc_path);

}  // namespace dncrun
