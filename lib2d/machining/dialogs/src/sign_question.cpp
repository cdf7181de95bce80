/*
 * Lets the user turn a drawn mark over until its sign is accepted.
 */
#include "sign_question.h"

#include "base/input_wait.h"
#include "lib2d/select2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {

namespace {
constexpr int kMark = 14;
}  // namespace

int AskSignWithMark(int question, bool arrow, double x, double y, double dx, double dy) {
  int sign = 1;
  for (;;) {
    if (arrow) DrawArrowMark2D(kMark, x, y, dx, dy, sign);
    else DrawTickMark2D(kMark, x, y, dx * sign, dy * sign);
    const int a = get_alternative_u2d(question, 0, 1, 1);
    // Drawn again with 0 in place of kMark before sign can change, so that it covers exactly the
    // mark just shown.
    if (arrow) DrawArrowMark2D(0, x, y, dx, dy, sign);
    else DrawTickMark2D(0, x, y, dx * sign, dy * sign);
    if (a < 0) return 0;
    if (a == 0) sign = -sign;
    if (a == 1) return sign;
  }
}

}  // namespace zor2d
