#pragma once
// The dialog designer's windows: the main window with its menu, the design
// surface whose child controls stand for the designed dialog, the toolbox,
// and the property, file and compile commands. One designer per process,
// on one thread.
#include <string>
#include <string_view>

#include "design_model.h"
#include "platform/process.h"
#include "platform/win_types.h"

namespace dlgbuild {

// A control being moved or resized on the surface.
struct Drag {
  bool moving = false;
  bool resizing = false;
  int zone = 0;
  POINT anchor{0, 0};
};

struct Designer {
  HINSTANCE instance = nullptr;  // the program's, for its windows and resources
  DesignerState state;
  Design design;
  HWND main = nullptr;
  HWND surface = nullptr;
  HWND toolbox = nullptr;
  int tool = 0;  // 0 selection, else the tool command 32780..32785
  // The rubber band being drawn on the surface.
  bool banding = false;
  POINT band_start{0, 0};
  POINT band_end{0, 0};
  RECT surface_client{0, 0, 0, 0};  // as of the last paint
  int cursor = 0;                   // the cursor shown last (cursor resource number; 32515 the cross)
  Drag drag;
  bool toolbox_pressed[8] = {};
  // The compile dialog's fields, kept for the whole run.
  std::string compile_script, compile_output, compile_compiler;
  PROCESS_INFORMATION compiler{};  // the compiler started last
};

Designer& designer();

// Creates the main window, the surface and the toolbox; false when the
// windows cannot be made.
bool create_designer_windows(HINSTANCE instance);

// Menu and toolbox commands of the main window.
void designer_command(int id);

// The surface (re)made for a new design: the old one and its controls are
// destroyed and the identifier registry cleared.
void new_design_surface();

// Controls of the design by window or by symbolic identifier (null: none).
DesignControl* control_of(HWND window);
DesignControl* control_named(const std::string& symbol);
// The child window of a control, made from its fields.
void create_control_window(DesignControl& c);
// (Re)sets the tool tip of tool, owned by owner, to text.
void set_tool_tip(HWND& tooltip, HWND owner, HWND tool, const std::string& text);
// Opens the control-properties dialog; false when it was cancelled.
bool apply_properties(DesignControl& c);
// The dialog-properties dialog of the design.
void dialog_properties();
void set_grid(int command);

// File commands.
void save_design();
void open_design();
// Reads a script's defines and description and makes the design surface
// and its controls from it.
void LoadResourceScript(std::string_view text);
void CompileResourceScript(bool save_first);

// Window procedures of the surface and of the controls (mouse handling).
LRESULT surface_proc(HWND h, UINT m, WPARAM w, LPARAM l);
LRESULT control_proc(HWND h, UINT m, WPARAM w, LPARAM l);
LRESULT toolbox_proc(HWND h, UINT m, WPARAM w, LPARAM l);

}  // namespace dlgbuild
