#pragma once
// Resource tables in place of the resource libraries (zorres, zorres2d,
// ptableres ...): numbered strings, dialog templates, menus and accelerator
// tables, written as UTF-8 resource scripts under platform/res and compiled
// into the platform library. Tests and run-time dialog builders may add
// more from text. The script format is described in CONTRIBUTING.md.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace plat::res {

// The library every lookup uses when none is named.
inline constexpr std::string_view kDefaultLibrary = "zorres";

// The 2D library keeps its numbered texts in a table of its own, apart
// from the core's: the same number may mean one text in a 2D command and
// another in the core. A number marked for that table names its text
// wherever it goes: find_string (and every lookup by number above it)
// reads a marked number from kLibrary2D, whatever library it is asked of,
// so a core call that shows a number the 2D library gave it shows the 2D
// library's text.
inline constexpr std::string_view kLibrary2D = "zorres2d";
inline constexpr int kTable2DMark = 0x10000000;
constexpr int table2d(int id) { return id >= 0 ? id | kTable2DMark : id; }
constexpr bool in_table2d(int id) { return id >= 0 && (id & kTable2DMark) != 0; }
// The number as written, without its mark (for titles and reports).
constexpr int plain_number(int id) { return in_table2d(id) ? id & ~kTable2DMark : id; }

enum class ControlKind { Button, DefButton, Check, Radio, Group, Edit, Static, List, Combo, Tab, Progress, UpDown, Trackbar, ListView, Custom };

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::Static;
  std::string class_name;  // window class; set for every kind (Custom names its own)
  std::string text;
  DWORD style = 0;         // extra style bits, OR-ed over the kind's own
  RECT box{0, 0, 0, 0};    // x, y, width, height in dialog units (left, top, right = width, bottom = height)
};

struct DialogTemplate {
  std::string library;
  std::string name;
  int width = 0;
  int height = 0;
  std::string caption;
  DWORD style = 0;
  // A dialog that only informs (error and message windows) is closed with
  // this button when the UI driver holds no answer for it; 0 = must be answered.
  int auto_answer = 0;
  std::vector<ControlTemplate> controls;
};

struct MenuItemTemplate {
  enum class Kind { Item, Separator, Popup } kind = Kind::Item;
  int id = 0;
  std::string text;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuItemTemplate> items;  // of a popup
};

struct MenuTemplate {
  std::string library;
  std::string name;
  std::vector<MenuItemTemplate> items;
};

struct AccelEntry {
  int key = 0;  // virtual key code, or a character code when virt is false
  bool virt = true;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  int command = 0;
};

struct AccelTable {
  std::string library;
  std::string name;
  std::vector<AccelEntry> entries;
};

// A picture: a strip of images of one size side by side (a single picture
// is a strip of one). Pixels run row by row from the top left; a
// transparent pixel takes the colour of what lies under it (the button
// face when the picture is loaded as a bitmap).
inline constexpr COLORREF kTransparentPixel = 0xFFFFFFFF;
struct BitmapTemplate {
  std::string library;
  std::string name;
  int image_width = 0;   // of one image
  int image_height = 0;
  int images = 0;
  std::vector<COLORREF> pixels;  // (images * image_width) * image_height
  int width() const { return images * image_width; }
  COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width()) + static_cast<size_t>(x)]; }
};

// Lookups. Names compare without regard to letter case, as resource names
// do. With an empty library every library is searched, the default first.
// A string number marked with table2d is read from kLibrary2D.
std::optional<std::string> find_string(int id, std::string_view library = kDefaultLibrary);
std::optional<DialogTemplate> find_dialog(std::string_view name, std::string_view library = {});
std::optional<MenuTemplate> find_menu(std::string_view name, std::string_view library = {});
std::optional<AccelTable> find_accelerators(std::string_view name, std::string_view library = {});
std::optional<BitmapTemplate> find_bitmap(std::string_view name, std::string_view library = {});

// What the tables hold, as (library, name) pairs in the libraries' and
// names' order: every dialog template and every menu.
std::vector<std::pair<std::string, std::string>> dialog_names();
std::vector<std::pair<std::string, std::string>> menu_names();

// Adds (or replaces, by name and id) resources read from a script text.
// Returns the errors found, each as "origin:line: message"; resources
// before the first error are kept.
std::vector<std::string> add_script(std::string_view text, std::string_view origin);
void add_dialog(DialogTemplate t);

// Errors met while reading the shipped resource scripts (empty when sound).
std::vector<std::string> load_errors();

// Module handles standing for the resource libraries. A handle is stable
// for the process; library_of gives the name back (empty for null or
// an unknown handle).
HINSTANCE instance(std::string_view library);
std::string library_of(HINSTANCE instance);

// Kind words of the script format ("edit", "check", ...), for messages.
std::string_view kind_name(ControlKind kind);

}  // namespace plat::res

// Win32-shaped string loading: copies string id of the library behind
// instance (the default library for null) into buf, at most size - 1
// bytes, and terminates it; returns the bytes copied (0 when absent).
int LoadStringA(HINSTANCE instance, UINT id, char* buf, int size);

// Win32-shaped picture loading: a new bitmap of the whole picture named
// in the library behind instance (every library, the default first, for
// null), its transparent pixels in the button-face colour; null when there
// is no such picture. The caller deletes it.
struct HBITMAP__;
HBITMAP__* LoadBitmapA(HINSTANCE instance, const char* name);
