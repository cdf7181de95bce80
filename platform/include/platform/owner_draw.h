#pragma once
// Owner drawing: a control that its owner paints (a button or static of
// the owner-draw style, a status-bar part set with SBT_OWNERDRAW, the
// items of an owner-drawn combo box) sends WM_DRAWITEM to its parent with
// the device context and rectangle to paint. Headless nothing is painted,
// so nothing is sent.
#include "platform/gdi.h"
#include "platform/window.h"

constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;

constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;

constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_GRAYED = 0x2;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_CHECKED = 0x8;
constexpr UINT ODS_FOCUS = 0x10;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// Styles that make a control owner-drawn.
constexpr DWORD SS_OWNERDRAW = 0x000D;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
