/*
 * Applies the designer's rules without touching a window: which kinds of control exist, how new
 * ones are named and numbered, where edges may lie and which property entries pass. One table,
 * indexed by kind, supplies the defaults that make_control combines with the counters in
 * DesignerState. New identifiers are not registered on creation; accept_properties enters them
 * once the entries are accepted. Callers snap a rectangle first and test it with allowed
 * afterwards.
 */
#include "design_model.h"

#include <algorithm>
#include <cstdlib>

namespace dlgbuild {
namespace {

// Rows must stay in the order of Kind, whose value is the index. The last number adds up the
// property bits: 9 is enabled, 1, plus caption, 8.
const KindInfo kKinds[kKindCount] = {
    {"PUSHBUTTON", "button", 0x0, "Моя кнопка ", "ID_BUTTON_", 2000, 9},
    {"EDITTEXT", "edit", 0x00810080, "", "ID_EDIT_", 3000, 1},
    {"STATICTEXT", "static", 0x0101, "My Static ", "ID_STATIC_", 4000, 8},
    {"GROUPBOX", "button", 0x4007, "My Group ", "ID_GROUPBOX_", 5000, 8},
    {"RADIOBUTTON", "button", 0x9, "Моя Радио-кнопка ", "ID_RADIOBUTTON_", 6000, 13},
    {"CHECKBOX", "button", 0x3, "Моя кнопка-флажок ", "ID_CHECK_", 7000, 11},
};
constexpr int kFirstTool = 32780;

}  // namespace

const KindInfo& kind_info(Kind kind) { return kKinds[int(kind)]; }

std::optional<Kind> kind_of_keyword(std::string_view keyword) {
  for (int k = 0; k < kKindCount; ++k)
    if (keyword == kKinds[k].keyword) return Kind(k);
  return std::nullopt;
}

std::optional<Kind> kind_of_tool(int command) {
  if (command < kFirstTool || command >= kFirstTool + kKindCount) return std::nullopt;
  return Kind(command - kFirstTool);
}

// Button 126 has index 2 and sends 32782; a second click releases it and sends 0. The last two
// buttons toggle as well but have no kind, so pressing them gives -1.
int toolbox_click(bool pressed[8], int button_id) {
  constexpr int kFirstButton = 124;
  const int i = button_id - kFirstButton;
  if (i < 0 || i >= 8) return -1;
  pressed[i] = !pressed[i];
  if (!pressed[i]) return 0;
  for (int k = 0; k < 8; ++k)
    if (k != i) pressed[k] = false;
  return i < kKindCount ? kFirstTool + i : -1;
}

// An exact half goes down: with grid 10, 25 becomes 20 and 26 becomes 30.
int snap(int c, int grid) {
  if (grid == 0) return c;
  const int r = c % grid;
  return c - r + (grid / 2 < r ? grid : 0);
}

RECT snap(const RECT& r, int grid) { return RECT{snap(r.left, grid), snap(r.top, grid), snap(r.right, grid), snap(r.bottom, grid)}; }

RECT normalized(RECT r) {
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

bool allowed(const RECT& r, int grid, int width, int height) {
  const int m = grid == 0 ? 1 : grid;
  return r.left >= m && r.top >= m && r.right <= width - m && r.bottom <= height - m;
}

// Near a corner the earlier test wins, so the top left corner counts as left.
int border_zone(const RECT& c, int x, int y) {
  if (x - c.left < 3) return 1;
  if (y - c.top < 3) return 2;
  if (std::abs(c.right - x) < 3) return 3;
  if (c.bottom - y < 3) return 4;
  return 0;
}

bool IdRegistry::is_free(const std::string& id) const { return std::find(ids_.begin(), ids_.end(), id) == ids_.end(); }

void IdRegistry::remove(const std::string& id) {
  auto it = std::find(ids_.begin(), ids_.end(), id);
  if (it != ids_.end()) ids_.erase(it);
}

DesignControl make_control(Kind kind, DesignerState& state) {
  if (kind == Kind::RadioButton || kind == Kind::CheckBox) ++state.kind_counter[int(Kind::PushButton)];
  const KindInfo& info = kind_info(kind);
  // In a fresh state the first check box gets 1, hence ID_CHECK_1 and number 7001, and the next
  // push button gets 2.
  const int n = state.kind_counter[int(kind)]++;
  DesignControl c;
  c.kind = kind;
  c.caption = *info.caption ? info.caption + std::to_string(n) : std::string();
  c.symbol = info.id_prefix + std::to_string(n);
  c.number = info.number_base + n;
  c.grid = state.grid;
  return c;
}

Design make_design(DesignerState& state, int client_width, int client_height) {
  Design d;
  const int n = state.design_counter++;
  d.symbol = "IDD_MAIN_DIALOG_" + std::to_string(n);
  d.number = 1000 + n;
  d.caption = "Мой Диалог";
  d.client_width = client_width;
  d.client_height = client_height;
  return d;
}

std::optional<std::string> accept_properties(const Properties& p, const std::string& old_symbol, bool is_new,
                                             int grid, IdRegistry& ids) {
  if (p.symbol.empty()) return "Необходимо ввести идентификатор элемента";
  const bool unchanged = !is_new && p.symbol == old_symbol;
  if (!unchanged && !ids.is_free(p.symbol)) return "Элемент с таким идентификатором уже существует";
  const long long g = grid <= 0 ? 1 : grid;
  // The area counts, not each side: with grid 10, 5 x 20 passes and 9 x 11 is refused. The product
  // is formed in 64 bits because two large entries would overflow an int.
  if (std::llabs(static_cast<long long>(p.dx) * p.dy) < g * g) return "Указанный размер слишком мал!";
  if (!unchanged) {
    // Reached after all checks, so a refusal leaves the registry untouched.
    if (!is_new) ids.remove(old_symbol);
    ids.add(p.symbol);
  }
  return std::nullopt;
}

}  // namespace dlgbuild
