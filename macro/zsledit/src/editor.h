#pragma once
// The script editor program: one main window with a toolbar and one
// text-editing component, one document, its file and settings.
#include <optional>
#include <string>
#include <vector>

#include "api_words.h"
#include "component.h"
#include "editing_aids.h"
#include "find_replace.h"
#include "platform/win_types.h"
#include "script_scanner.h"

namespace zsledit {

struct Editor {
  std::optional<std::string> path;
  int script_type = -1;  // -1 not known, 0 macro script, 1 postprocessor script
  int word_list = 1;     // 0 2D, 1 3D, 2 postprocessor
  std::string word_list_path, help_path;
  bool modified = false;
  bool toolbar_visible = true;
  bool auto_indent = true;
  ApiWordList api;
  ScriptScanner scanner;
  SearchState search;
  std::string replace_text;
  TabOptions tabs;
  HINSTANCE resources = nullptr;
  HACCEL accelerators = nullptr;
  HWND main = nullptr;
  HWND component_window = nullptr;
  HWND toolbar = nullptr;
  Component sci;
};

Editor& editor();

constexpr int kComponentId = 350;
constexpr int kToolbarId = 352;

// Ends the program: the message in a box captioned "error N" and exit code N.
[[noreturn]] void fatal(const char* message);

// The command line: -2d, -3d, -t pss|zsl and the script file.
void read_command_line(const std::vector<std::string>& args);
// Word list and help file paths from the program folder and the choice.
void set_word_list_paths();
void LoadApiWordList();
// Appends what standard input holds when it is a pipe or a file; a
// terminal is never waited for.
void read_standard_input();

// Start-up and the window.
bool create_editor_window(HINSTANCE instance);
void update_title();
void update_command_states();
std::string title_name();
void command(int id);

// Files.
bool ask_to_save();  // false: the operation is cancelled
void open_file(const std::string& path);
bool save();
bool save_as();
void apply_extension_rule(const std::string& path);
void read_settings();
void write_settings();

// Dialogs.
void find_dialog(bool replace);
void go_to_line_dialog();
void tab_dialog();
void about_dialog();
void context_help();

}  // namespace zsledit
