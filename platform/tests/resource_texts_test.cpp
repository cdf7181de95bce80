// Every menu and dialog template of the resource libraries as a person
// reads them on the screen: no placeholder or internal name, a label for
// every field, and texts that fit their controls at the dialog font.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/window_input.h"

namespace {

using plat::res::ControlKind;
using plat::res::ControlTemplate;
using plat::res::DialogTemplate;
using plat::res::MenuItemTemplate;

// A text that stands in for a real one: a word and a number ("Вид 6"),
// an internal name ("EQW_PARAM"), the name a designer gives a new control.
bool placeholder(const std::string& text, const std::string& popup = {}) {
  static const std::regex word_number(R"(^[^\s\d]+ \d+$)");
  static const std::regex internal(R"((^|\s)[A-Z][A-Z0-9]*_[A-Z0-9_]+($|\s))");
  static const std::regex designer(R"(^(Static|Button|Check|Radio|Edit|Text|Group|Item)\d*$)");
  if (std::regex_search(text, word_number) || std::regex_search(text, internal) || std::regex_search(text, designer)) return true;
  return !popup.empty() && text.rfind(popup + " ", 0) == 0 && text.find_first_not_of("0123456789", popup.size() + 1) == std::string::npos;
}

void walk_menu(const std::string& where, const std::string& popup, const std::vector<MenuItemTemplate>& items,
               std::vector<std::string>* faults) {
  for (const auto& it : items) {
    if (it.kind == MenuItemTemplate::Kind::Separator) continue;
    // A greyed pop-up without a title holds commands reached otherwise
    // (the dialog designer's tool box).
    const bool hidden = it.kind == MenuItemTemplate::Kind::Popup && it.text.empty() && it.grayed;
    const std::string at = where + " / " + it.text;
    if (it.text.empty() && !hidden) faults->push_back(where + ": item " + std::to_string(it.id) + " has no text");
    else if (placeholder(it.text, popup)) faults->push_back(at + " (" + std::to_string(it.id) + ") is a placeholder");
    if (it.kind == MenuItemTemplate::Kind::Popup) walk_menu(at, it.text, it.items, faults);
  }
}

TEST(ResourceTexts, EveryMenuItemSaysWhatItDoes) {
  std::vector<std::string> faults;
  size_t menus = 0;
  for (const auto& [library, name] : plat::res::menu_names()) {
    auto m = plat::res::find_menu(name, library);
    ASSERT_TRUE(m);
    ++menus;
    walk_menu(library + "/" + name, {}, m->items, &faults);
  }
  EXPECT_GE(menus, 6u);
  for (const auto& f : faults) ADD_FAILURE() << f;
}

// ---- dialogs -----------------------------------------------------------------

constexpr DWORD kPictureStatic = 0xE, kOwnerDrawStatic = 0xD, kEtched = 0x10;

bool is_picture(const ControlTemplate& c) {
  const DWORD type = c.style & 0x1F;
  return c.kind == ControlKind::Static && (type == kPictureStatic || type == kOwnerDrawStatic || (type >= kEtched && type <= 0x12));
}
bool is_button_kind(ControlKind k) {
  return k == ControlKind::Button || k == ControlKind::DefButton || k == ControlKind::Check || k == ControlKind::Radio || k == ControlKind::Group;
}
bool is_field(ControlKind k) {
  return k == ControlKind::Edit || k == ControlKind::Combo || k == ControlKind::List || k == ControlKind::Trackbar;
}
bool picture_button(const ControlTemplate& c) { return (c.style & (BS_BITMAP | 0x40)) != 0 || (c.style & 0xF) == 0xB; }

// A field's label: a text on its row to its left, a check box or radio
// button just before it that switches it, or a text right above it.
bool has_label(const ControlTemplate& f, const DialogTemplate& d) {
  const RECT& b = f.box;  // x, y, width, height (a combo box's with its drop-down list)
  const double mid = b.top + (f.kind == ControlKind::Combo ? std::min<LONG>(b.bottom, 12) : b.bottom) / 2.0;
  for (const auto& c : d.controls) {
    if (&c == &f || c.text.empty() || is_picture(c)) continue;
    const bool text = c.kind == ControlKind::Static, switch_ = c.kind == ControlKind::Check || c.kind == ControlKind::Radio;
    if (!text && !switch_) continue;
    const RECT& l = c.box;
    const int right = l.left + l.right, bottom = l.top + l.bottom;
    const bool same_row = std::abs(l.top + l.bottom / 2.0 - mid) <= 7;
    if (same_row && right <= b.left + 2 && b.left - right <= (text ? 200 : 30)) return true;
    if (text && bottom <= b.top + 3 && b.top - bottom <= 12 && l.left < b.left + b.right && right > b.left) return true;
  }
  // The first field of a titled frame is named by the frame's title above it.
  for (const auto& g : d.controls)
    if (g.kind == ControlKind::Group && !g.text.empty() && b.left >= g.box.left && b.left + b.right <= g.box.left + g.box.right &&
        b.top > g.box.top && b.top - g.box.top <= 16)
      return true;
  return false;
}

// A check box or radio button without a caption of its own is described by
// the text right beside it.
bool described_beside(const ControlTemplate& b, const DialogTemplate& d) {
  for (const auto& c : d.controls) {
    if (c.kind != ControlKind::Static || c.text.empty() || is_picture(c)) continue;
    const int right = b.box.left + b.box.right;
    if (c.box.left >= right && c.box.left - right <= 6 && c.box.top < b.box.top + b.box.bottom && c.box.top + c.box.bottom > b.box.top)
      return true;
  }
  return false;
}

struct Metrics {
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  int line = 0;
  Metrics() {
    dc = GetDC(nullptr);
    old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    line = tm.tmHeight;
  }
  ~Metrics() {
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  // The size of a text laid out as the control draws it: on one line, or
  // broken into lines within the width.
  SIZE measure(const std::string& text, int width, bool wrap) const {
    RECT r{0, 0, wrap ? width : 100000, 0};
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
};

RECT pixels(const RECT& box) {
  RECT r{0, 0, box.right, box.bottom};
  MapDialogRect(nullptr, &r);
  return r;
}

// Where the text of a control does not fit inside it: the room a check
// box, a frame or a button's edge leaves for it.
std::string misfit(const ControlTemplate& c, const Metrics& m) {
  if (c.text.empty() || is_picture(c) || (is_button_kind(c.kind) && picture_button(c))) return {};
  const RECT r = pixels(c.box);
  const int w = r.right, h = r.bottom;
  int room_w = w, room_h = h;
  bool wrap = false;
  switch (c.kind) {
    case ControlKind::Static: wrap = true; break;
    case ControlKind::Check:
    case ControlKind::Radio:
      if (c.style & 0x1000) room_w -= 8;  // a push-like one
      else room_w -= 17;
      break;
    case ControlKind::Button:
    case ControlKind::DefButton: room_w -= 8; break;
    case ControlKind::Group: room_w -= 16; room_h = m.line; break;
    default: return {};
  }
  if (c.style & 0x2000) wrap = true;  // BS_MULTILINE
  const SIZE s = m.measure(c.text, std::max(1, room_w), wrap);
  if (s.cx <= room_w && s.cy <= room_h + 1) return {};
  return "\"" + c.text + "\" needs " + std::to_string(s.cx) + "x" + std::to_string(s.cy) + " pixels, has " + std::to_string(room_w) + "x" +
         std::to_string(room_h);
}

// Fields whose place the layout of their program fixes with nothing
// beside them: the postprocessor manager names its group list by the
// "Группа:" button right of it, its script list is the group's content
// and the third list is hidden (it keeps the scripts' paths).
struct Unlabelled {
  const char* dialog;
  int id;
};
constexpr Unlabelled kNamedOtherwise[] = {{"POSTZOR", 3279}, {"POSTZOR", 1022}, {"POSTZOR", 1025}};
bool named_otherwise(const DialogTemplate& d, int id) {
  for (const auto& u : kNamedOtherwise)
    if (d.name == u.dialog && id == u.id) return true;
  return false;
}

// The single field of a dialog is named by the dialog's caption.
int fields(const DialogTemplate& d) {
  int n = 0;
  for (const auto& c : d.controls) n += is_field(c.kind) || c.kind == ControlKind::ListView;
  return n;
}

TEST(ResourceTexts, EveryDialogFieldHasALabelAndEveryTextFits) {
  plat::screen::set_look(true);
  const Metrics m;
  std::vector<std::string> faults;
  size_t dialogs = 0;
  for (const auto& [library, name] : plat::res::dialog_names()) {
    auto d = plat::res::find_dialog(name, library);
    ASSERT_TRUE(d);
    ++dialogs;
    const std::string where = library + "/" + name + " \"" + d->caption + "\"";
    if (placeholder(d->caption)) faults.push_back(where + ": the caption is a placeholder");
    const bool named_by_caption = fields(*d) == 1 && !d->caption.empty();
    for (const auto& c : d->controls) {
      const std::string ctl = where + " control " + std::to_string(c.id) + " (" + std::string(plat::res::kind_name(c.kind)) + ")";
      if (placeholder(c.text) && !is_picture(c)) faults.push_back(ctl + " shows \"" + c.text + "\"");
      if (c.kind == ControlKind::Static && (c.style & 0x1F) == kPictureStatic && !c.text.empty() && !plat::res::find_bitmap(c.text, library))
        faults.push_back(ctl + " names the picture " + c.text + " that is not drawn");
      if (is_field(c.kind) && !named_by_caption && !has_label(c, *d) && !named_otherwise(*d, c.id)) faults.push_back(ctl + " has no label");
      if (is_button_kind(c.kind) && c.kind != ControlKind::Group && c.text.empty() && !picture_button(c) && !described_beside(c, *d))
        faults.push_back(ctl + " has no text");
      if (std::string why = misfit(c, m); !why.empty()) faults.push_back(ctl + ": " + why);
    }
  }
  plat::screen::set_look(false);
  EXPECT_GE(dialogs, 200u);
  for (const auto& f : faults) ADD_FAILURE() << f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults";
}

}  // namespace
