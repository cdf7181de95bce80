#include "contour/host_hooks.h"

#include "engine_context.h"

namespace {

int NoEsc() { return 0; }
int DiscardStatus(const char*) { return 0; }

// The engine's own texts, used until the shell supplies the numbered
// messages of the resource library. Each takes the arguments of the kind it
// is reported with.
const char* DefaultMessageText(int number) {
  switch (number) {
    case 425: return "%s";
    case 950: return "Nesting ";
    case 951: return "Crossings ";
    case 959: return "%d/%d ";
    case 960: return "Loops ";
    case 961: return "Clipping ";
    case 963: return "Distances ";
    case 968: return "Tracing ";
    case 998: return "%d/%d ";
    case 999: return "%d%% ";
    case 1013: return "%d/%d ";
    case 1014: return "%d/%d ";
    default: return nullptr;
  }
}

// The hooks in force: the host's where it gave one, else the engine's own.
ContourHostHooks Hooks() {
  const ContourHostHooks& h = gContourEngine.host.hooks;
  return {h.escHit ? h.escHit : NoEsc, h.messageText ? h.messageText : DefaultMessageText,
          h.showStatus ? h.showStatus : DiscardStatus};
}

}  // namespace

void SetContourHostHooks(const ContourHostHooks* hooks) {
  gContourEngine.host.hooks = hooks ? *hooks : ContourHostHooks{};
}

ContourHostHooks GetContourHostHooks() { return Hooks(); }

int ContourEscHit() { return Hooks().escHit() ? 1 : 0; }

const char* ContourMessageText(int number) {
  const char* t = Hooks().messageText(number);
  return t ? t : "";
}

int ContourShowStatus(const char* line) { return Hooks().showStatus(line); }

void SetContourErrorHook(void (*show)(int number)) { gContourEngine.host.errorHook = show; }

void ContourErrorMessage(int number) {
  if (gContourEngine.host.errorHook) gContourEngine.host.errorHook(number);
}
