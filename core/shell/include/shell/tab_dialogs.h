#pragma once
// Tabbed dialogs: one page window per tab, made when its tab is first
// shown; leaving a page asks its leave check, which may keep the page.
#include "platform/window.h"

extern "C" {

struct TabPage {
  HWND window;                 // null until created
  HWND (*create)(HWND dialog);  // a child dialog of the tabbed dialog
  int (*leave)(HWND page);      // nonzero when the page's values are acceptable
};

// Inserts one tab per page with the lines of message titles, creates and
// shows page first, fitted into the tab control tab_id. Returns 1.
int InitTabDlg(HWND dialog, TabPage* pages, int count, int first, int titles, int tab_id);
// WM_NOTIFY of the tab control: TCN_SELCHANGING returns nonzero (keep the
// page) when the current page's leave check fails; TCN_SELCHANGE shows the
// newly selected page. 0 otherwise.
int TabOnNotify(HWND dialog, const NMHDR* notification, TabPage* pages, int* current);
void DestroyTabWnds(TabPage* pages, int count);

}  // extern "C"
