#pragma once
// Plain transmission: the file goes out as it is, in chunks, with the
// port's flow control (XON/XOFF or RTS/CTS) pacing it.
#include "options.h"
#include "session.h"

namespace ncsend {

enum class Outcome { kDone, kFailed, kStopped };

Outcome SendFile(const RunSettings& settings, Session& session);

// The console title of a plain transmission.
std::string sending_title(int percent, long long sent, const std::string& file, int port);

}  // namespace ncsend
