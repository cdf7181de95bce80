#pragma once
// The designer's model of a dialog: control kinds and their defaults, the
// grid, the counters that name new controls, the registry of symbolic
// identifiers, and the checks of the property dialog. No windows here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace dlgbuild {

// In the order of the design's lists and of the written script.
enum class Kind { PushButton = 0, EditText, StaticText, GroupBox, RadioButton, CheckBox };
constexpr int kKindCount = 6;

struct KindInfo {
  const char* keyword;       // statement keyword of the script
  const char* window_class;  // child window class
  DWORD style;               // style bits added to child and visible
  const char* caption;       // default caption, followed by the counter ("" for none)
  const char* id_prefix;     // default symbolic identifier, followed by the counter
  int number_base;           // number = base + counter
  int property_mask;         // 1 enabled, 2 checked, 4 selected, 8 caption
};
const KindInfo& kind_info(Kind kind);
std::optional<Kind> kind_of_keyword(std::string_view keyword);
// Tool commands 32780..32785 in the order push button, edit text, static
// text, group box, radio button, check box.
std::optional<Kind> kind_of_tool(int command);

// The command a click on toolbox button 124..131 sends (0 clears the tool,
// -1 none): a button toggles; pressing one releases the others.
int toolbox_click(bool pressed[8], int button_id);

// ---- Grid ------------------------------------------------------------------

// c - (c mod g), plus g when the remainder is above g / 2; unchanged for g = 0.
int snap(int c, int grid);
RECT snap(const RECT& r, int grid);  // both corners independently
RECT normalized(RECT r);
// The rectangle keeps at least one grid step (one pixel without grid) from
// every edge of a client area of width x height.
bool allowed(const RECT& r, int grid, int width, int height);
// 1 left, 2 top, 3 right, 4 bottom (3-pixel margins, tested in that order), 0 none.
int border_zone(const RECT& client, int x, int y);

// ---- Process-wide state ----------------------------------------------------

class IdRegistry {
 public:
  bool is_free(const std::string& id) const;
  void add(const std::string& id) { ids_.push_back(id); }
  void remove(const std::string& id);
  void clear() { ids_.clear(); }
  const std::vector<std::string>& ids() const { return ids_; }

 private:
  std::vector<std::string> ids_;
};

struct DesignerState {
  int grid = 10;
  int kind_counter[kKindCount] = {1, 1, 1, 1, 1, 1};  // only grow, never reset
  int design_counter = 1;
  IdRegistry ids;
};

struct DesignControl {
  Kind kind = Kind::PushButton;
  std::string caption;
  std::string symbol;
  int number = -1;
  RECT rect{0, 0, 0, 0};  // pixels of the surface's client area
  bool enabled = true;
  bool checked = false;  // checked or selected (check boxes, radio buttons)
  bool is_new = true;
  int grid = 0;
  HWND window = nullptr;  // null once the control has been deleted
  HWND tooltip = nullptr;  // shows the symbolic identifier
};

// A new control of the kind with its default caption, identifier and
// number; advances the kind's counter (radio buttons and check boxes are
// push buttons first, so they advance the push-button counter too).
DesignControl make_control(Kind kind, DesignerState& state);

struct Design {
  std::string symbol;
  int number = 0;
  std::string caption;
  int client_width = 0;
  int client_height = 0;
  std::vector<DesignControl> lists[kKindCount];
  std::string file;
};
// A new, empty design: "IDD_MAIN_DIALOG_<n>", number 1000 + n.
Design make_design(DesignerState& state, int client_width, int client_height);

// ---- Property dialog checks ---------------------------------------------------

struct Properties {
  std::string caption;
  std::string symbol;
  int x = 0, y = 0, dx = 0, dy = 0;
  bool enabled = true;
  bool checked = false;
  bool selected = false;
};

// The message that refuses the entries, or nullopt when they pass; on
// success the registry holds the new identifier (and no longer the old one).
std::optional<std::string> accept_properties(const Properties& p, const std::string& old_symbol, bool is_new,
                                             int grid, IdRegistry& ids);

}  // namespace dlgbuild
