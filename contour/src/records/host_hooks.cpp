#include "contour/host_hooks.h"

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

ContourHostHooks gHooks = {NoEsc, DefaultMessageText, DiscardStatus};

}  // namespace

void SetContourHostHooks(const ContourHostHooks* hooks) {
  ContourHostHooks defaults = {NoEsc, DefaultMessageText, DiscardStatus};
  if (!hooks) {
    gHooks = defaults;
    return;
  }
  gHooks.escHit = hooks->escHit ? hooks->escHit : defaults.escHit;
  gHooks.messageText = hooks->messageText ? hooks->messageText : defaults.messageText;
  gHooks.showStatus = hooks->showStatus ? hooks->showStatus : defaults.showStatus;
}

ContourHostHooks GetContourHostHooks() { return gHooks; }

int ContourEscHit() { return gHooks.escHit() ? 1 : 0; }

const char* ContourMessageText(int number) {
  const char* t = gHooks.messageText(number);
  return t ? t : "";
}

int ContourShowStatus(const char* line) { return gHooks.showStatus(line); }

namespace {
void (*gErrorHook)(int) = nullptr;
}  // namespace

void SetContourErrorHook(void (*show)(int number)) { gErrorHook = show; }

void ContourErrorMessage(int number) {
  if (gErrorHook) gErrorHook(number);
}
