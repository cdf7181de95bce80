/*
 * Parses line-based resource scripts into strings, dialogs, menus, accelerator tables and bitmaps,
 * and answers lookups of them. A ScriptReader tokenizes a text line by line, collects finished
 * definitions in its own maps, and then moves them into the one process-wide Store under its
 * exclusive lock. The embedded scripts are read on the first lookup; scripts and dialogs added
 * later replace entries with the same key. Lookups take the shared lock and return copies, so
 * results outlast it. Library names double as module handles, which the Win32-style loaders turn
 * back into names.
 */
#include "platform/resources.h"

#include "platform/gdi.h"
#include "platform/messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "embedded_resources.h"
#include "line_tokens.h"

namespace plat::res {
namespace {

using detail::iequals;
using detail::parse_int;
using detail::Token;

std::string lower(std::string_view s) {
  std::string r(s);
  // The cast to unsigned char is needed: std::tolower has undefined behaviour for a negative char
  // other than EOF, and a byte above 127 can be one.
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Both parts must be lower-cased by whoever builds the key, since the comparison goes by plain
// characters. Ordering is by library first, so walking a map lists one library's templates
// together.
struct Key {
  std::string library;  // lower case
  std::string name;     // lower case
  bool operator<(const Key& o) const { return std::tie(library, name) < std::tie(o.library, o.name); }
};

// The mutex guards the other members. A map entry may be overwritten, but libraries may only grow
// at its end: removing or reordering a name would make handles already given out stand for another
// library.
struct Store {
  std::shared_mutex mutex;
  std::map<std::pair<std::string, int>, std::string> strings;
  std::map<Key, DialogTemplate> dialogs;
  std::map<Key, MenuTemplate> menus;
  std::map<Key, AccelTable> accels;
  std::map<Key, BitmapTemplate> bitmaps;
  std::vector<std::string> libraries{std::string(kDefaultLibrary)};  // index + 1 is the handle value
  std::vector<std::string> load_errors;
};

Store& store() {
  static Store* s = new Store;  // never destroyed: threads may still look up texts while the process exits
  return *s;
}

// Several kinds share the class BUTTON, so the class alone does not tell the kind. An empty class
// name means that the script must supply one.
struct KindWord {
  std::string_view word;
  ControlKind kind;
  std::string_view class_name;
};

constexpr KindWord kKinds[] = {
    {"button", ControlKind::Button, "BUTTON"},
    {"defbutton", ControlKind::DefButton, "BUTTON"},
    {"check", ControlKind::Check, "BUTTON"},
    {"radio", ControlKind::Radio, "BUTTON"},
    {"group", ControlKind::Group, "BUTTON"},
    {"edit", ControlKind::Edit, "EDIT"},
    {"static", ControlKind::Static, "STATIC"},
    {"list", ControlKind::List, "LISTBOX"},
    {"combo", ControlKind::Combo, "COMBOBOX"},
    {"tab", ControlKind::Tab, "SysTabControl32"},
    {"progress", ControlKind::Progress, "msctls_progress32"},
    {"updown", ControlKind::UpDown, "msctls_updown32"},
    {"trackbar", ControlKind::Trackbar, "msctls_trackbar32"},
    {"listview", ControlKind::ListView, "SysListView32"},
    {"custom", ControlKind::Custom, ""},
};

// The colours a picture row may use without naming them; "." is
// transparent. A picture adds or replaces colours with "colour C RRGGBB".
struct PaletteEntry {
  char code;
  COLORREF colour;
};
// Codes are case-sensitive: 'g' is a grey, 'G' a green. No code is a digit, because a digit in a
// row is read as a run length.
constexpr PaletteEntry kPalette[] = {
    {'.', kTransparentPixel},  {'k', RGB(0, 0, 0)},       {'w', RGB(255, 255, 255)}, {'l', RGB(192, 192, 192)},
    {'g', RGB(128, 128, 128)}, {'d', RGB(64, 64, 64)},    {'r', RGB(224, 32, 32)},   {'R', RGB(128, 0, 0)},
    {'o', RGB(255, 140, 0)},   {'y', RGB(240, 208, 0)},   {'Y', RGB(128, 128, 0)},   {'G', RGB(0, 128, 0)},
    {'e', RGB(48, 192, 48)},   {'b', RGB(32, 96, 224)},   {'B', RGB(0, 0, 128)},     {'c', RGB(0, 160, 192)},
    {'C', RGB(128, 216, 240)}, {'m', RGB(192, 0, 192)},   {'p', RGB(144, 96, 192)},  {'n', RGB(139, 90, 43)},
    {'s', RGB(240, 216, 176)}, {'t', RGB(208, 224, 240)},
};

// Reads one resource script into a scratch set, then merges it under the
// store's lock, so that readers never see a half-read resource.
class ScriptReader {
 public:
  // Both arguments are kept as views: the text must live until read() returns, and the origin name
  // for as long as clashes() may be called.
  ScriptReader(std::string_view text, std::string_view origin) : text_(text), origin_(origin) {}

  // Reading ends at the first error, so the result holds at most one message. Definitions
  // completed before that line stay in the maps and can still be merged; a block left open is
  // dropped, since a block enters its map only at its 'end'.
  std::vector<std::string> read() {
    std::string_view rest = text_;
    while (!rest.empty() && !stopped_) {
      size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
      ++line_no_;
      std::string err;
      if (!detail::tokenize_line(line, toks_, err)) {
        fail(err);
        break;
      }
      if (toks_.empty()) continue;
      handle_line();
    }
    if (!stopped_ && !blocks_.empty()) fail("'end' missing at the end of the script");
    return errors_;
  }

  // Names this script defines that another script already defined.
  std::vector<std::string> clashes(const ScriptReader& earlier) const {
    // Keys are lower case, so names that differ only in case clash too. For templates the message
    // shows the name as this script spells it.
    std::vector<std::string> out;
    auto where = [&](const std::string& what) { return std::string(origin_) + ": " + what + " is also defined in " + std::string(earlier.origin_); };
    for (const auto& [k, v] : strings_)
      if (earlier.strings_.count(k)) out.push_back(where("string " + std::to_string(k.second) + " of " + k.first));
    for (const auto& [k, v] : dialogs_)
      if (earlier.dialogs_.count(k)) out.push_back(where("dialog " + v.name));
    for (const auto& [k, v] : menus_)
      if (earlier.menus_.count(k)) out.push_back(where("menu " + v.name));
    for (const auto& [k, v] : accels_)
      if (earlier.accels_.count(k)) out.push_back(where("accelerators " + v.name));
    for (const auto& [k, v] : bitmaps_)
      if (earlier.bitmaps_.count(k)) out.push_back(where("bitmap " + v.name));
    return out;
  }

 private:
  // Dialog, Accel and Bitmap stand alone on the stack; only menus nest, as one Menu at the bottom
  // with a Popup above it for each submenu still open.
  enum class Block { Dialog, Menu, Popup, Accel, Bitmap };

  // Only records the message and sets stopped_; the caller must leave by itself, hence the "return
  // fail(...)" form.
  void fail(const std::string& msg) {
    errors_.push_back(std::string(origin_) + ":" + std::to_string(line_no_) + ": " + msg);
    stopped_ = true;
  }
  // Here and in number() a quoted token never matches, so a text such as "at" or "12" is not taken
  // for syntax. An index past the last token is simply no match, which lets callers test optional
  // words without checking the count first.
  bool word(size_t i, std::string_view w) const { return i < toks_.size() && !toks_[i].quoted && iequals(toks_[i].text, w); }
  bool number(size_t i, long long& v) const { return i < toks_.size() && !toks_[i].quoted && parse_int(toks_[i].text, v); }
  bool name_at(size_t i, std::string& out) const {
    if (i >= toks_.size()) return false;
    out = toks_[i].text;
    return !out.empty();
  }

  void handle_line() {
    const std::string& verb = toks_[0].text;
    // Bitmap goes first because its rows are lines that begin with a quoted text, which the next
    // check rejects for the other blocks.
    if (!blocks_.empty() && blocks_.back() == Block::Bitmap) return bitmap_line();
    if (toks_[0].quoted) return fail("a line starts with a keyword, not a quoted text");
    if (blocks_.empty()) return top_level(verb);
    switch (blocks_.back()) {
      case Block::Dialog: return dialog_line(verb);
      case Block::Menu:
      case Block::Popup: return menu_line(verb);
      case Block::Accel: return accel_line(verb);
      case Block::Bitmap: return;
    }
  }

  void top_level(const std::string& verb) {
    std::string name;
    long long a = 0, b = 0;
    if (iequals(verb, "library")) {
      if (!name_at(1, name)) return fail("library needs a name");
      // Stays in force for the definitions that follow, until the next library line; before the
      // first one, kDefaultLibrary applies.
      library_ = name;
    } else if (iequals(verb, "string")) {
      if (!number(1, a) || toks_.size() != 3 || !toks_[2].quoted) return fail("expected: string ID \"text\"");
      auto key = std::make_pair(lower(library_), static_cast<int>(a));
      if (strings_.count(key)) return fail("string " + std::to_string(a) + " is defined twice");
      strings_[key] = toks_[2].text;
    } else if (iequals(verb, "dialog")) {
      if (!name_at(1, name) || !number(2, a) || !number(3, b) || toks_.size() > 5 || (toks_.size() == 5 && !toks_[4].quoted))
        return fail("expected: dialog NAME WIDTH HEIGHT [\"caption\"]");
      dialog_ = DialogTemplate{};
      dialog_.library = library_;
      dialog_.name = name;
      dialog_.width = static_cast<int>(a);
      dialog_.height = static_cast<int>(b);
      if (toks_.size() == 5) dialog_.caption = toks_[4].text;
      blocks_.push_back(Block::Dialog);
    } else if (iequals(verb, "menu")) {
      if (!name_at(1, name) || toks_.size() != 2) return fail("expected: menu NAME");
      menu_ = MenuTemplate{};
      menu_.library = library_;
      menu_.name = name;
      // The pointer aims into this reader's own menu_, so the reader must not be copied or moved
      // while a menu block is open.
      open_items_.assign(1, &menu_.items);
      blocks_.push_back(Block::Menu);
    } else if (iequals(verb, "accelerators")) {
      if (!name_at(1, name) || toks_.size() != 2) return fail("expected: accelerators NAME");
      accel_ = AccelTable{};
      accel_.library = library_;
      accel_.name = name;
      blocks_.push_back(Block::Accel);
    } else if (iequals(verb, "bitmap")) {
      if (!name_at(1, name) || !number(2, a) || !number(3, b) || toks_.size() != 4 || a < 1 || b < 1 || a > 4096 || b > 4096)
        return fail("expected: bitmap NAME WIDTH HEIGHT (1 to 4096 pixels each)");
      bitmap_ = BitmapTemplate{};
      bitmap_.library = library_;
      bitmap_.name = name;
      bitmap_.image_width = static_cast<int>(a);
      bitmap_.image_height = static_cast<int>(b);
      // Each bitmap starts from the built-in colours again, so a colour line in one bitmap has no
      // effect on the next.
      palette_.assign(std::begin(kPalette), std::end(kPalette));
      rows_.clear();
      blocks_.push_back(Block::Bitmap);
    } else {
      fail("unknown keyword '" + verb + "'");
    }
  }

  void dialog_line(const std::string& verb) {
    long long v = 0;
    if (iequals(verb, "end")) {
      blocks_.pop_back();
      Key k{lower(dialog_.library), lower(dialog_.name)};
      if (dialogs_.count(k)) return fail("dialog " + dialog_.name + " is defined twice");
      dialogs_[k] = std::move(dialog_);
    } else if (iequals(verb, "style")) {
      if (!number(1, v)) return fail("expected: style NUMBER");
      dialog_.style = static_cast<DWORD>(v);
    } else if (iequals(verb, "autoanswer")) {
      if (!number(1, v)) return fail("expected: autoanswer BUTTON-ID");
      dialog_.auto_answer = static_cast<int>(v);
    } else if (iequals(verb, "control")) {
      control_line();
    } else {
      fail("unknown keyword '" + verb + "' in dialog " + dialog_.name);
    }
  }

  // control ID KIND "text" [at X Y W H] [style N] [class NAME]
  void control_line() {
    long long id = 0;
    if (!number(1, id) || toks_.size() < 4 || !toks_[3].quoted) return fail("expected: control ID KIND \"text\" [at X Y W H] [style N] [class NAME]");
    ControlTemplate c;
    c.id = static_cast<int>(id);
    const KindWord* kw = nullptr;
    for (const auto& k : kKinds)
      if (iequals(k.word, toks_[2].text)) kw = &k;
    if (!kw) return fail("unknown control kind '" + toks_[2].text + "'");
    c.kind = kw->kind;
    c.class_name = std::string(kw->class_name);
    c.text = toks_[3].text;
    // Options may come in any order, and a repeated one overrides the earlier. An option counts
    // only with its full set of arguments: "at 10 20 50" without a height ends in the error below.
    for (size_t i = 4; i < toks_.size();) {
      long long x, y, w, h, st;
      if (word(i, "at") && number(i + 1, x) && number(i + 2, y) && number(i + 3, w) && number(i + 4, h)) {
        // The RECT holds position and size, not edges: "at 10 20 50 14" stores right = 50 as the
        // width and bottom = 14 as the height.
        c.box = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(w), static_cast<LONG>(h)};
        i += 5;
      } else if (word(i, "style") && number(i + 1, st)) {
        c.style = static_cast<DWORD>(st);
        i += 2;
      } else if (word(i, "class") && i + 1 < toks_.size()) {
        // Replaces the class taken from kKinds, whatever the kind. Custom has none there, so the
        // check after the loop rejects it unless this option gives a name.
        c.class_name = toks_[i + 1].text;
        i += 2;
      } else {
        return fail("unexpected '" + toks_[i].text + "' in control " + std::to_string(c.id));
      }
    }
    if (c.kind == ControlKind::Custom && c.class_name.empty()) return fail("custom control " + std::to_string(c.id) + " needs 'class NAME'");
    dialog_.controls.push_back(std::move(c));
  }

  // blocks_ and open_items_ grow and shrink together. For the lines menu, popup, end, end the
  // depth goes 1, 2, 1, 0, and only the step to 0 stores the menu; an inner 'end' just returns to
  // the parent's list.
  void menu_line(const std::string& verb) {
    long long id = 0;
    auto& items = *open_items_.back();
    if (iequals(verb, "end")) {
      blocks_.pop_back();
      open_items_.pop_back();
      if (open_items_.empty()) {
        Key k{lower(menu_.library), lower(menu_.name)};
        if (menus_.count(k)) return fail("menu " + menu_.name + " is defined twice");
        menus_[k] = std::move(menu_);
      }
    } else if (iequals(verb, "separator")) {
      MenuItemTemplate it;
      it.kind = MenuItemTemplate::Kind::Separator;
      items.push_back(it);
    } else if (iequals(verb, "item") || iequals(verb, "popup")) {
      MenuItemTemplate it;
      // Index of the quoted text: 2 after "item ID", but 1 after "popup", which carries no id.
      size_t i = 1;
      if (iequals(verb, "item")) {
        if (!number(1, id)) return fail("expected: item ID \"text\" [grayed] [checked]");
        it.id = static_cast<int>(id);
        i = 2;
      } else {
        it.kind = MenuItemTemplate::Kind::Popup;
      }
      if (i >= toks_.size() || !toks_[i].quoted) return fail("menu " + verb + " needs a quoted text");
      it.text = toks_[i++].text;
      for (; i < toks_.size(); ++i) {
        if (word(i, "grayed")) it.grayed = true;
        else if (word(i, "checked")) it.checked = true;
        else return fail("unexpected '" + toks_[i].text + "' in a menu item");
      }
      items.push_back(std::move(it));
      if (items.back().kind == MenuItemTemplate::Kind::Popup) {
        // The pointer stays valid while the popup is open, because new items then go to the
        // popup's own list and the parent's vector cannot reallocate. It is dropped at the popup's
        // 'end', before the parent grows again.
        open_items_.push_back(&items.back().items);
        blocks_.push_back(Block::Popup);
      }
    } else {
      fail("unknown keyword '" + verb + "' in menu " + menu_.name);
    }
  }

  void accel_line(const std::string& verb) {
    if (iequals(verb, "end")) {
      blocks_.pop_back();
      Key k{lower(accel_.library), lower(accel_.name)};
      if (accels_.count(k)) return fail("accelerators " + accel_.name + " is defined twice");
      accels_[k] = std::move(accel_);
      return;
    }
    if (!iequals(verb, "key") || toks_.size() < 3) return fail("expected: key VK|\"c\" COMMAND [ctrl] [shift] [alt]");
    AccelEntry e;
    long long v = 0;
    // The quotes decide the meaning: "5" in quotes is the character with code 53 and clears virt,
    // while a bare 5 is key number 5.
    if (toks_[1].quoted && toks_[1].text.size() == 1) {
      e.key = static_cast<unsigned char>(toks_[1].text[0]);
      e.virt = false;
    } else if (number(1, v)) {
      e.key = static_cast<int>(v);
    } else {
      return fail("accelerator key must be a number or one quoted character");
    }
    if (!number(2, v)) return fail("accelerator needs a command id");
    e.command = static_cast<int>(v);
    for (size_t i = 3; i < toks_.size(); ++i) {
      if (word(i, "ctrl")) e.ctrl = true;
      else if (word(i, "shift")) e.shift = true;
      else if (word(i, "alt")) e.alt = true;
      else return fail("unexpected '" + toks_[i].text + "' in an accelerator");
    }
    accel_.entries.push_back(e);
  }

  // Inside a bitmap: "colour C RRGGBB", a quoted row, or "end". A row
  // holds one palette code a pixel; a code followed by a number stands for
  // that many pixels of it.
  void bitmap_line() {
    if (toks_[0].quoted) {
      if (toks_.size() != 1) return fail("a picture row is one quoted text");
      std::vector<COLORREF> row;
      const std::string& t = toks_[0].text;
      // With a width of 4, "k3r" reads k with count 3 and then r with count 1: three black pixels
      // and a red one. A row that begins with a digit fails, as no palette code is a digit.
      for (size_t i = 0; i < t.size();) {
        const char code = t[i++];
        const auto it = std::find_if(palette_.begin(), palette_.end(), [&](const PaletteEntry& e) { return e.code == code; });
        if (it == palette_.end()) return fail(std::string("colour '") + code + "' is not in the palette of bitmap " + bitmap_.name);
        size_t count = 1;
        if (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
          // Digits stop being added once count exceeds 4096, the largest width, so a long number
          // cannot overflow. The width check below then rejects it before memory is taken for the
          // pixels.
          count = 0;
          while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && count <= 4096) count = count * 10 + static_cast<size_t>(t[i++] - '0');
        }
        if (row.size() + count > static_cast<size_t>(bitmap_.image_width))
          return fail("a row of bitmap " + bitmap_.name + " is wider than " + std::to_string(bitmap_.image_width) + " pixels");
        // The colour is resolved here, so a later colour line affects only the rows after it.
        row.insert(row.end(), count, it->colour);
      }
      if (row.size() != static_cast<size_t>(bitmap_.image_width))
        return fail("a row of bitmap " + bitmap_.name + " has " + std::to_string(row.size()) + " pixels, not " + std::to_string(bitmap_.image_width));
      rows_.push_back(std::move(row));
      return;
    }
    long long v = 0;
    if (iequals(toks_[0].text, "colour")) {
      // '.' stays reserved for transparency, and a digit would be taken for a run length inside a
      // row.
      if (toks_.size() != 3 || toks_[1].text.size() != 1 || toks_[1].text[0] == '.' || std::isdigit(static_cast<unsigned char>(toks_[1].text[0])) ||
          toks_[2].text.size() != 6 || !parse_int("0x" + toks_[2].text, v))
        return fail("expected: colour C RRGGBB (C one character, not a digit or '.')");
      // Splits RRGGBB from the top: E02020 gives 0xE0 = 224, then 0x20 = 32 twice. A COLORREF
      // keeps red in its lowest byte, so v cannot be stored as it is.
      const COLORREF c = RGB(static_cast<unsigned>(v >> 16) & 0xFF, static_cast<unsigned>(v >> 8) & 0xFF, static_cast<unsigned>(v) & 0xFF);
      const char code = toks_[1].text[0];
      auto it = std::find_if(palette_.begin(), palette_.end(), [&](const PaletteEntry& e) { return e.code == code; });
      if (it != palette_.end()) it->colour = c;
      else palette_.push_back({code, c});
      return;
    }
    if (!iequals(toks_[0].text, "end")) return fail("unknown keyword '" + toks_[0].text + "' in bitmap " + bitmap_.name);
    blocks_.pop_back();
    const size_t h = static_cast<size_t>(bitmap_.image_height);
    // The number of images is not written in the script but follows from the rows: 48 rows at
    // height 16 make 3 images. Zero rows need their own test, because 0 % h is 0 too. The bitmap
    // line has already ensured that h is at least 1.
    if (rows_.empty() || rows_.size() % h != 0)
      return fail("bitmap " + bitmap_.name + " has " + std::to_string(rows_.size()) + " rows, not a multiple of " + std::to_string(h));
    bitmap_.images = static_cast<int>(rows_.size() / h);
    const size_t w = static_cast<size_t>(bitmap_.image_width);
    bitmap_.pixels.assign(static_cast<size_t>(bitmap_.images) * w * h, kTransparentPixel);
    for (size_t r = 0; r < rows_.size(); ++r) {
      const size_t image = r / h, y = r % h;
      std::copy(rows_[r].begin(), rows_[r].end(), bitmap_.pixels.begin() + static_cast<std::ptrdiff_t>(y * w * static_cast<size_t>(bitmap_.images) + image * w));
    }
    rows_.clear();
    Key k{lower(bitmap_.library), lower(bitmap_.name)};
    if (bitmaps_.count(k)) return fail("bitmap " + bitmap_.name + " is defined twice");
    bitmaps_[k] = std::move(bitmap_);
  }

public:
  // Takes the lock itself, so a caller that already holds it must use merge_locked();
  // std::shared_mutex is not recursive.
  void merge(Store& s) {
    std::unique_lock lock(s.mutex);
    merge_locked(s);
  }
  // Moves the values out, so a reader is good for one merge. An entry under an existing key is
  // replaced, which makes the script merged last win.
  void merge_locked(Store& s) {
    auto note_library = [&](const std::string& lib) {
      for (const auto& l : s.libraries)
        if (iequals(l, lib)) return;
      s.libraries.push_back(lib);
    };
    // Strings do not add their library to the list: find_string() goes by the key alone, and the
    // list serves the template search and the handles.
    for (auto& [k, v] : strings_) s.strings[k] = std::move(v);
    for (auto& [k, v] : dialogs_) {
      note_library(v.library);
      s.dialogs[k] = std::move(v);
    }
    for (auto& [k, v] : menus_) {
      note_library(v.library);
      s.menus[k] = std::move(v);
    }
    for (auto& [k, v] : accels_) {
      note_library(v.library);
      s.accels[k] = std::move(v);
    }
    for (auto& [k, v] : bitmaps_) {
      note_library(v.library);
      s.bitmaps[k] = std::move(v);
    }
  }

private:
  std::string_view text_;
  std::string_view origin_;
  int line_no_ = 0;
  bool stopped_ = false;
  std::vector<Token> toks_;
  std::vector<std::string> errors_;
  std::string library_{kDefaultLibrary};
  // The innermost open block is last; an empty stack means top level.
  std::vector<Block> blocks_;
  DialogTemplate dialog_;
  MenuTemplate menu_;
  AccelTable accel_;
  BitmapTemplate bitmap_;
  std::vector<PaletteEntry> palette_;
  std::vector<std::vector<COLORREF>> rows_;
  // One list for each open menu level, innermost last.
  std::vector<std::vector<MenuItemTemplate>*> open_items_;
  std::map<std::pair<std::string, int>, std::string> strings_;
  std::map<Key, DialogTemplate> dialogs_;
  std::map<Key, MenuTemplate> menus_;
  std::map<Key, AccelTable> accels_;
  std::map<Key, BitmapTemplate> bitmaps_;
};

// The shipped scripts are read once, on the first lookup. A string or
// template defined in two shipped files is an error of the tables.
void ensure_loaded() {
  static std::once_flag once;
  // Concurrent first callers wait here until the load has finished, so none sees a partly filled
  // store. Nothing in the lambda may call ensure_loaded() again, as it would wait for itself.
  std::call_once(once, [] {
    Store& s = store();
    std::vector<ScriptReader> readers;
    std::vector<std::string> errors;
    readers.reserve(embedded::kFileCount);
    for (size_t i = 0; i < embedded::kFileCount; ++i) {
      const auto& f = embedded::kFiles[i];
      readers.emplace_back(f.text, f.name);
      auto errs = readers.back().read();
      errors.insert(errors.end(), errs.begin(), errs.end());
      // Stops before the last reader, which is the one just read, so each pair of files is
      // compared once.
      for (size_t j = 0; j + 1 < readers.size(); ++j) {
        auto c = readers.back().clashes(readers[j]);
        errors.insert(errors.end(), c.begin(), c.end());
      }
    }
    std::unique_lock lock(s.mutex);
    for (auto& r : readers) r.merge_locked(s);
    s.load_errors = std::move(errors);
  });
}

template <class Map>
auto find_named(const Map& map, std::string_view name, std::string_view library, const std::vector<std::string>& libraries)
    -> std::optional<typename Map::mapped_type> {
  // A named library is searched alone, with no fallback. With an empty name the libraries are
  // tried in list order, the default one first, and the first hit wins.
  const std::string n = lower(name);
  if (!library.empty()) {
    auto it = map.find(Key{lower(library), n});
    if (it == map.end()) return std::nullopt;
    return it->second;
  }
  for (const auto& lib : libraries) {
    auto it = map.find(Key{lower(lib), n});
    if (it != map.end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> find_string(int id, std::string_view library) {
  // Must come before the lock: the first call takes the same mutex exclusively, so holding it here
  // already would deadlock. The other lookups keep this order too.
  ensure_loaded();
  Store& s = store();
  std::shared_lock lock(s.mutex);
  // For an id that in_table2d() accepts, the caller's library is ignored. Otherwise an empty name
  // means the default library alone, unlike in the template lookups, which then go through the
  // whole list.
  if (in_table2d(id)) library = kLibrary2D;
  auto it = s.strings.find({lower(library.empty() ? kDefaultLibrary : library), plain_number(id)});
  if (it == s.strings.end()) return std::nullopt;
  return it->second;
}

std::optional<DialogTemplate> find_dialog(std::string_view name, std::string_view library) {
  ensure_loaded();
  Store& s = store();
  std::shared_lock lock(s.mutex);
  return find_named(s.dialogs, name, library, s.libraries);
}

std::optional<MenuTemplate> find_menu(std::string_view name, std::string_view library) {
  ensure_loaded();
  Store& s = store();
  std::shared_lock lock(s.mutex);
  return find_named(s.menus, name, library, s.libraries);
}

std::optional<AccelTable> find_accelerators(std::string_view name, std::string_view library) {
  ensure_loaded();
  Store& s = store();
  std::shared_lock lock(s.mutex);
  return find_named(s.accels, name, library, s.libraries);
}

std::optional<BitmapTemplate> find_bitmap(std::string_view name, std::string_view library) {
  ensure_loaded();
  Store& s = store();
  std::shared_lock lock(s.mutex);
  return find_named(s.bitmaps, name, library, s.libraries);
}

template <class Map>
std::vector<std::pair<std::string, std::string>> names_of(const Map& map) {
  std::vector<std::pair<std::string, std::string>> out;
  // Taken from the templates and not the keys, so the names keep their original spelling, though
  // sorted by the lower-case keys.
  for (const auto& [k, v] : map) out.emplace_back(v.library, v.name);
  return out;
}

std::vector<std::pair<std::string, std::string>> dialog_names() {
  ensure_loaded();
  Store& s = store();
  std::shared_lock lock(s.mutex);
  return names_of(s.dialogs);
}

std::vector<std::pair<std::string, std::string>> menu_names() {
  ensure_loaded();
  Store& s = store();
  std::shared_lock lock(s.mutex);
  return names_of(s.menus);
}

// The text is parsed without the store's lock and merged even when errors came back, so what was
// complete before the faulty line takes effect. Replacing a stored entry is not reported.
std::vector<std::string> add_script(std::string_view text, std::string_view origin) {
  ensure_loaded();
  ScriptReader reader(text, origin);
  auto errors = reader.read();
  reader.merge(store());
  return errors;
}

void add_dialog(DialogTemplate t) {
  ensure_loaded();
  Store& s = store();
  if (t.library.empty()) t.library = std::string(kDefaultLibrary);
  std::unique_lock lock(s.mutex);
  bool known = false;
  for (const auto& l : s.libraries) known = known || iequals(l, t.library);
  if (!known) s.libraries.push_back(t.library);
  // The key must be built before the next line moves t away.
  Key k{lower(t.library), lower(t.name)};
  s.dialogs[k] = std::move(t);
}

std::vector<std::string> load_errors() {
  ensure_loaded();
  Store& s = store();
  std::shared_lock lock(s.mutex);
  return s.load_errors;
}

// Gives a library the same handle on each call, whatever the case of its name. An unknown name is
// registered, which is why this needs the exclusive lock.
HINSTANCE instance(std::string_view library) {
  ensure_loaded();
  Store& s = store();
  std::unique_lock lock(s.mutex);
  size_t i = 0;
  for (; i < s.libraries.size(); ++i)
    if (iequals(s.libraries[i], library)) break;
  if (i == s.libraries.size()) s.libraries.emplace_back(library);
  // Index 0 becomes 0x10 and index 1 becomes 0x20. Adding 1 keeps null free to mean no library,
  // and the four zero bits let library_of() turn away values that cannot be handles.
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>((i + 1) << 4));
}

std::string library_of(HINSTANCE inst) {
  ensure_loaded();
  auto v = reinterpret_cast<uintptr_t>(inst);
  if (v == 0 || (v & 0xF) != 0) return {};
  Store& s = store();
  std::shared_lock lock(s.mutex);
  // Reverses instance(): 0x20 >> 4 is 2, less 1 is index 1. An index beyond the list yields an
  // empty name.
  size_t i = (v >> 4) - 1;
  return i < s.libraries.size() ? s.libraries[i] : std::string{};
}

std::string_view kind_name(ControlKind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.word;
  return "custom";
}

}  // namespace plat::res

int LoadStringA(HINSTANCE instance, UINT id, char* buf, int size) {
  std::string lib = instance ? plat::res::library_of(instance) : std::string(plat::res::kDefaultLibrary);
  return plat::get_message(static_cast<int>(id), buf, size, lib);
}

HBITMAP LoadBitmapA(HINSTANCE instance, const char* name) {
  if (!name) return nullptr;
  // A handle that library_of() does not know gives the same empty name as a null one, so both
  // search the libraries in order. LoadStringA instead maps null to the default library.
  const std::string lib = instance ? plat::res::library_of(instance) : std::string{};
  const auto t = plat::res::find_bitmap(name, lib);
  if (!t) return nullptr;
  const int w = t->width(), h = t->image_height;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  std::vector<RGBQUAD> bits(t->pixels.size());
  for (size_t i = 0; i < bits.size(); ++i) {
    // The finished bitmap has no transparency, so such pixels take the button face colour as it is
    // at load time; a later change of system colours does not reach them.
    const COLORREF c = t->pixels[i] == plat::res::kTransparentPixel ? face : t->pixels[i];
    bits[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel the rows need no padding, so the vector can be handed over as it is.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, w, h);
  if (bm) {
    HGDIOBJ old = SelectObject(dc, bm);
    StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    // The bitmap must be out of the DC before the caller gets it, since a bitmap can be selected
    // into only one DC at a time. The caller owns it and frees it with DeleteObject.
    SelectObject(dc, old);
  }
  DeleteDC(dc);
  return bm;
}
