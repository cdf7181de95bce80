/*
 * Fills, reads and draws the level and colour combo boxes of dialogs. InitColorList stores the
 * colour index from colour_of_item as the item data of each entry, and DrawColorItem later takes
 * the swatch's brush from that item data and the name from the box itself. The selection that goes
 * in and out is the entry's position in the list, not a colour index; colour_of_item turns the one
 * into the other.
 */
#include "shell/colour_lists.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "model/gdi_layer.h"
#include "model/levels.h"
#include "platform/dialog.h"
#include "platform/owner_draw.h"
#include "base/messages.h"

namespace zor::shell {
namespace {

constexpr int kNames = 138;
constexpr int kItems = 16;
constexpr size_t kNameLimit = 19;
constexpr int kPaletteOfItem[12] = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14};

}  // namespace

// Positions 0 to 11 go through the table, which has no 6 or 8, so item 5 gives index 7. Negative
// positions and those from 13 up give 0.
int colour_of_item(int item) {
  if (item >= 0 && item < 12) return kPaletteOfItem[item];
  // The entry that shows as white is taken again at every use: it follows
  // the colour scheme.
  if (item == 12) return ZorGetWhiteColorIndex();
  return 0;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int InitLevelList(HWND dialog, int combo, int level) {
  HWND list = GetDlgItem(dialog, combo);
  for (int l = 1; l <= GetMaxLevel(); ++l) {
    char text[16];
    std::snprintf(text, sizeof text, "%-d", l);
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // Levels count from 1 and list positions from 0, so level 3 selects position 2; level 0 becomes
  // -1, which clears the selection.
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(level - 1), 0);
  return 1;
}

int InitColorList(HWND dialog, int combo, int selection) {
  HWND box = GetDlgItem(dialog, combo);
  if (!box) return 0;
  SendMessageA(box, CB_RESETCONTENT, 0, 0);
  const std::string names = get_message(kNames);
  size_t start = 0;
  for (int i = 0; i < kItems; ++i) {
    std::string name;
    // The names are separated by carriage returns. When the text runs out, empty names are added,
    // so the box still gets its 16 entries and positions keep matching colour_of_item.
    if (start < names.size()) {
      size_t end = names.find('\r', start);
      name = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? names.size() : end + 1;
    }
    name.resize(std::min(name.size(), kNameLimit));
    const LRESULT at = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(at), colour_of_item(i));
  }
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  return 1;
}

int GetColorList(HWND dialog, int combo) {
  const auto sel = static_cast<int>(SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0));
  return sel < 0 ? 0 : sel;
}

int DrawColorItem(int combo, int control, const void* draw_item) {
  if (!draw_item || combo != control) return 0;
  // Headless nothing is drawn, and the list's texts and item data carry
  // what a person reads; on a screen each item is a swatch and its name.
  const auto* d = static_cast<const DRAWITEMSTRUCT*>(draw_item);
  if (!d->hDC || d->itemID == static_cast<UINT>(-1)) return 1;
  const bool lit = d->itemState & ODS_SELECTED;
  const RECT& r = d->rcItem;
  // The name opaque in the list's colours, right of the swatch.
  const int inner = r.bottom - r.top - 2;
  // Twice as wide as high: an item 16 pixels high gives inner 14 and a swatch of 28 by 14.
  RECT swatch{r.left + 1, r.top + 1, r.left + 1 + 2 * inner, r.bottom - 1};
  char name[64] = {};
  // CB_GETLBTEXT is given no buffer size; InitColorList cuts names to 19 characters, which fit
  // here.
  SendMessageA(d->hwndItem, CB_GETLBTEXT, d->itemID, reinterpret_cast<LPARAM>(name));
  const COLORREF old_text = SetTextColor(d->hDC, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const COLORREF old_back = SetBkColor(d->hDC, GetSysColor(lit ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  RECT text{swatch.right + 1, r.top, r.right, r.bottom};
  FillRect(d->hDC, &r, GetSysColorBrush(lit ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ExtTextOutA(d->hDC, text.left, text.top, ETO_OPAQUE | ETO_CLIPPED, &text, name, static_cast<UINT>(std::strlen(name)), nullptr);
  HGDIOBJ old_brush = SelectObject(d->hDC, gs_get_brush(static_cast<int>(d->itemData)));
  HGDIOBJ old_pen = SelectObject(d->hDC, GetStockObject(BLACK_PEN));
  Rectangle(d->hDC, swatch.left, swatch.top, swatch.right, swatch.bottom);
  SelectObject(d->hDC, old_pen);
  SelectObject(d->hDC, old_brush);
  if ((d->itemState & ODS_FOCUS) && (d->itemState & ODS_COMBOBOXEDIT)) DrawFocusRect(d->hDC, &r);
  SetBkColor(d->hDC, old_back);
  SetTextColor(d->hDC, old_text);
  return 1;
}

}  // extern "C"
