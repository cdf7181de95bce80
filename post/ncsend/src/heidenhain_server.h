#pragma once
// The resident file server for a Heidenhain control in block transfer
// mode, and the test requester that plays the control's part.
#include "options.h"
#include "plain_sender.h"
#include "session.h"

namespace ncsend {

// Serves requests until the confirm mailslot answers with a stop
// (kStopped) or the port cannot be opened (kFailed).
Outcome HeidenhainServe(const RunSettings& settings, Session& session);

// Requests the program "5" without type and acknowledges its blocks.
Outcome HeidenhainDebugRequest(const RunSettings& settings, Session& session);

}  // namespace ncsend
