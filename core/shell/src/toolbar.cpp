/*
 * Builds the main toolbar from one of two constant tables and keeps its buttons in step with
 * views, shading, modes and running commands. CreateToolbar can be called again to switch tables,
 * and carries button states over by command id. The state setters go through send, which does
 * nothing while there is no toolbar. Tip texts are loaded along with the toolbar and looked up by
 * a button's image number.
 */
#include "shell/toolbar.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/messages.h"
#include "shell/command_table.h"
#include "base/messages.h"
#include "shell/main_menu.h"
#include "shell/shell_services.h"
#include "base/shell_state.h"
#include "registry_values.h"
#include "shell/status_bar.h"
#include "shell_windows.h"
#include "model/session.h"


namespace zor::shell {
namespace {

constexpr DWORD kToolbarStyle = 0x56000341;
// The order matters: the messages are joined into one text whose lines are numbered by button
// image.
constexpr int kTipMessages[] = {62, 63, 64};
constexpr int kTipTooLong = 756;
constexpr int kSep = -1;

// The image number also selects the button's tip line, so changing an image changes its tip. A
// plain button is a push button; the others can stay checked.
struct Button {
  int id;     // kSep for a separator
  int image;
  bool plain;
};

// Buttons of modes 0 and 1, and of the 2D-only mode: constant tables, made
// as the library loads and only read after.
const std::vector<Button> kButtons3D = {
    {2001, 0, false},  {2002, 1, false},  {2004, 2, false},  {kSep, 0, false}, {40310, 3, false},
    {kSep, 0, false},  {2101, 4, false},  {2102, 5, false},  {2103, 6, false}, {2104, 7, false},
    {kSep, 0, false},  {2105, 25, false}, {2111, 8, false},  {2107, 9, false}, {40016, 10, false},
    {kSep, 0, false},  {2505, 11, false}, {kSep, 0, false},  {2112, 12, false}, {2108, 13, false},
    {2109, 14, false}, {kSep, 0, false},  {2106, 15, false}, {2114, 16, false}, {2115, 17, false},
    {2113, 18, false}, {40047, 19, false}, {40547, 24, true}, {kSep, 0, false}, {40530, 27, false},
    {40591, 28, false}, {40258, 20, true}, {kSep, 0, false}, {40236, 21, true}, {40590, 26, true},
    {kSep, 0, false},  {2202, 22, false},
};
const std::vector<Button> kButtons2D = {
    {40291, 0, false}, {40062, 1, false}, {40289, 2, false}, {kSep, 0, false},  {40546, 23, false},
    {kSep, 0, false},  {40310, 3, false}, {kSep, 0, false},  {2105, 25, false}, {2111, 8, false},
    {2107, 9, false},  {40016, 10, false}, {kSep, 0, false}, {2505, 11, false}, {kSep, 0, false},
    {2112, 12, false}, {2108, 13, false}, {2109, 14, false}, {kSep, 0, false},  {2106, 15, false},
    {2115, 17, false}, {2113, 18, false}, {40047, 19, false}, {40547, 24, true}, {kSep, 0, false},
    {40236, 21, true}, {40590, 26, true}, {kSep, 0, false},  {2202, 22, false},
};

// The mutex guards the window, the tip lines and the saved states; shading is atomic and is read
// without it.
struct Toolbar {
  std::mutex mutex;
  HWND window = nullptr;
  std::vector<std::string> tip_lines;
  // Button states kept across a re-creation of the toolbar.
  std::vector<std::pair<int, BYTE>> saved_states;
  // Whether the shaded display is on, for the two shading buttons.
  std::atomic<bool> shading{false};
};

Toolbar& tb() { return zor::model::session().state<Toolbar>(); }


// Hands out a copy of the handle so that no lock is held during SendMessageA. The mutex is not
// recursive, and a handler that asked for the toolbar again on the same thread would block.
HWND toolbar_window() {
  std::lock_guard lock(tb().mutex);
  return tb().window;
}

void send(UINT msg, unsigned id, bool on) {
  if (HWND w = toolbar_window()) SendMessageA(w, msg, id, MAKELPARAM(on ? 1 : 0, 0));
}

void check(unsigned id, bool on) { send(TB_CHECKBUTTON, id, on); }
void enable(unsigned id, bool on) { send(TB_ENABLEBUTTON, id, on); }

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    size_t cr = text.find('\r', from);
    lines.push_back(text.substr(from, cr == std::string::npos ? std::string::npos : cr - from));
    if (cr == std::string::npos) break;
    from = cr + 1;
  }
  return lines;
}

std::vector<std::string> build_tip_lines() {
  std::string text;
  // Nothing is put between the messages, so one that does not end in '\r' shares its last line
  // with the first line of the next.
  for (int id : kTipMessages) text += plat::get_message(id);
  if (static_cast<int>(text.size()) > kTipBufferSize - 2) {
    zor_error_message(kTipTooLong);
    // A text that is too long gives no tips at all, and toolbar_tip_line then answers with an
    // empty string.
    return {};
  }
  return split_lines(text);
}

}  // namespace

std::string toolbar_tip_line(int n) {
  std::lock_guard lock(tb().mutex);
  if (n < 0 || n >= static_cast<int>(tb().tip_lines.size())) return {};
  return tb().tip_lines[static_cast<size_t>(n)];
}

void set_shading_on(bool on) { tb().shading = on; }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void CreateToolbar() {
  Toolbar& t = tb();
  HWND old = toolbar_window();
  if (old) {
    std::vector<std::pair<int, BYTE>> states;
    int count = static_cast<int>(SendMessageA(old, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      TBBUTTON b{};
      // Separators carry no command and are skipped. The states must be read before the old window
      // is destroyed.
      if (SendMessageA(old, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)) && !(b.fsStyle & TBSTYLE_SEP))
        states.emplace_back(b.idCommand, b.fsState);
    }
    DestroyWindow(old);
    std::lock_guard lock(t.mutex);
    // Replaces the earlier states instead of merging them. Button 2101 is missing from the 2D
    // table, so after a change to that table and back it starts as merely enabled.
    t.saved_states = std::move(states);
    t.window = nullptr;
  }
  const auto& table = IsMode2D() == 2 ? kButtons2D : kButtons3D;
  std::vector<TBBUTTON> buttons;
  for (const auto& b : table) {
    TBBUTTON tbb{};
    if (b.id == kSep) {
      tbb.fsStyle = TBSTYLE_SEP;
    } else {
      tbb.iBitmap = b.image;
      tbb.idCommand = b.id;
      tbb.fsState = TBSTATE_ENABLED;
      tbb.fsStyle = b.plain ? TBSTYLE_BUTTON : TBSTYLE_CHECK;
      std::lock_guard lock(t.mutex);
      for (const auto& [id, state] : t.saved_states)
        if (id == b.id) tbb.fsState = state;
    }
    buttons.push_back(tbb);
  }
  HWND w = CreateWindowExA(0, TOOLBARCLASSNAME, "", kToolbarStyle, 0, 0, 0, 0, GethWnd(),
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(kToolbarId)), GetResInstance(), nullptr);
  if (w) SendMessageA(w, TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  // Built before the lock is taken, because it can report an error, and messages handled meanwhile
  // may need the toolbar's mutex.
  auto lines = build_tip_lines();
  std::lock_guard lock(t.mutex);
  t.window = w;
  t.tip_lines = std::move(lines);
}

HWND GetToolbarWnd() { return toolbar_window(); }

void PressViewButton(int view) {
  // The four view buttons act as a group: view 2 checks 2103 and releases the others, and a value
  // outside 0 to 3 releases them all.
  for (int v = 0; v < 4; ++v) check(static_cast<unsigned>(2101 + v), v == view);
  StatusBarSetAxes(view);
}

void SetShadingButtons() {
  check(40530, tb().shading);
  check(40591, !tb().shading);
}

void SetMode2DButtons(int entering) {
  if (entering == 0) SetShadingButtons();
  check(40258, entering == 1);
  StatusBarSetAxes(0);
}

void SetGridButtonState(int pressed) { check(2106, pressed != 0); }

// Called with running set when a command starts and cleared when it ends; the second call undoes
// the first for the same id. Transparent commands and panel commands change only their own mark.
void UpdateCommandButtons(unsigned id, int running, int transparent) {
  // The marks of these buttons show a view, the grid, the shading or the mode, and are set by the
  // functions above, so a command's start or end must not change them.
  static constexpr unsigned kUnmarked[] = {2101, 2102, 2103, 2104, 2106, 40258, 40530, 40591};
  if (std::find(std::begin(kUnmarked), std::end(kUnmarked), id) == std::end(kUnmarked)) check(id, running != 0);
  if (transparent || IsPanelCommand(id)) return;
  // The file and NC commands may not start while another command runs.
  static constexpr unsigned kGuarded[] = {2001, 2002, 2004, 40310, 2202, 40258};
  const bool drafting = IsMode2D() == 1;
  for (unsigned g : kGuarded) {
    // In mode 1 these three are left as they are, both when a command starts and when it ends.
    if (drafting && (g == 2001 || g == 2002 || g == 2004)) continue;
    EnableCommandMenuItem(g, !running);
    // The running command's own button stays enabled while its menu item is disabled: with 2202
    // running, its button still responds but the other guarded buttons do not.
    if (g != id) enable(g, !running);
  }
  MarkPanelButton(running);
}

void ReleaseToolbarButton(unsigned id) { send(TB_PRESSBUTTON, id, false); }

// Finds the button in the table of the current mode and uses its image number as the tip line; an
// unknown id gives an empty tip. The text goes into the notification's own buffer, so nothing has
// to outlive the call.
void ToolbarTipText(void* notification) {
  auto* info = static_cast<NMTTDISPINFOA*>(notification);
  if (!info) return;
  const auto& table = IsMode2D() == 2 ? kButtons2D : kButtons3D;
  std::string tip;
  for (const auto& b : table)
    if (b.id != kSep && static_cast<UINT_PTR>(b.id) == info->hdr.idFrom) tip = toolbar_tip_line(b.image);
  plat::copy_bounded(tip, info->szText, sizeof info->szText);
  info->lpszText = info->szText;
}

void EnableUndo(int flag) {
  EnableCommandMenuItem(40236, flag);
  enable(40236, flag != 0);
}

void EnableRedo(int flag) {
  EnableCommandMenuItem(40590, flag);
  enable(40590, flag != 0);
}

}  // extern "C"

namespace zor::shell {

// Gives 22 for small images and 30 for large ones; a missing registry value counts as size 1.
int toolbar_button_height() {
  // Images of 16 pixels (panel size 1) or 24 (size 2), with the button's frame.
  const int size = read_registry_int("\\Menu", "MenuSize").value_or(1) >= 2 ? 24 : 16;
  return size + 6;
}

}  // namespace zor::shell
