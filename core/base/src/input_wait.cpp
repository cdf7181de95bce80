#include "base/input_wait.h"

#include "base/command_queries.h"
#include "base/comment_dialog.h"
#include "base/messages.h"

extern "C" {

int zor_get_alternative_u(int message, ...) {
  if (message != 0) zor_message(message);
  int x = 0, y = 0, status = 0;
  // The comment dialog beside the question may have been answered already.
  if (TakeCommentDialogAnswer(&status)) return status;
  PointWait(&x, &y, &status);
  return status;
}

}  // extern "C"
