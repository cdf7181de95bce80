// An up-down control attached to a numeric field.
#include "platform/winapi.h"
#include "utils/dialog_fields.h"

namespace {
// The position is written into the buddy field as text, the control sits at the field's right
// edge, and the arrow keys step it.
constexpr DWORD kUdsSetBuddyInt = 0x0002, kUdsAlignRight = 0x0004, kUdsArrowKeys = 0x0020;
}

// The buddy field must already exist in the dialog, since it is looked up by its id here. Returns
// 0 if the control cannot be created.
int CreateUpDown(utils::WindowRef dlg, int buddy_id, int control_id, int position, int lower, int upper) {
  HWND parent = reinterpret_cast<HWND>(const_cast<void*>(dlg));
  HWND up_down = CreateWindowExA(0, UPDOWN_CLASS, "",
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | kUdsSetBuddyInt | kUdsAlignRight | kUdsArrowKeys, 0,
                                 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(control_id)), nullptr,
                                 nullptr);
  if (!up_down) return 0;
  SendMessageA(up_down, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(parent, buddy_id)), 0);
  SendMessageA(up_down, UDM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
  // Comes last: a position is clamped to the range in force, and it shows up only in a buddy
  // already attached.
  SendMessageA(up_down, UDM_SETPOS32, 0, static_cast<LPARAM>(position));
  return 1;
}
