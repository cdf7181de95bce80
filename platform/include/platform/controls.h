/*
 * Gives callers the Win32 vocabulary for talking to controls: class names to create them by, style
 * bits, message and notification numbers, and the structures that travel with them. Control goes
 * by message to a window handle, and the control's news comes back to its parent as a notification
 * code, the larger ones with a structure that begins with NMHDR. Many numbers are shared between
 * classes, so a message or code has a meaning only together with the class of the window it
 * concerns. The functions in plat are a second way in: they take a handle and hand back a
 * control's contents as plain C++ values.
 */
#pragma once
// The standard and common controls, headless: each keeps its value
// (text, check state, items and selection, position, pages, parts,
// buttons, tools) and answers the usual messages, so that code and tests
// can set and inspect them. Class names are the usual ones.
#include <string>
#include <vector>

#include "platform/window.h"

// ---- Class names ----------------------------------------------------------------
inline constexpr const char* WC_BUTTON = "BUTTON";
inline constexpr const char* WC_EDIT = "EDIT";
inline constexpr const char* WC_STATIC = "STATIC";
inline constexpr const char* WC_LISTBOX = "LISTBOX";
inline constexpr const char* WC_COMBOBOX = "COMBOBOX";
inline constexpr const char* WC_TABCONTROL = "SysTabControl32";
inline constexpr const char* PROGRESS_CLASS = "msctls_progress32";
inline constexpr const char* UPDOWN_CLASS = "msctls_updown32";
inline constexpr const char* TRACKBAR_CLASS = "msctls_trackbar32";
inline constexpr const char* STATUSCLASSNAME = "msctls_statusbar32";
inline constexpr const char* TOOLBARCLASSNAME = "ToolbarWindow32";
inline constexpr const char* TOOLTIPS_CLASS = "tooltips_class32";
inline constexpr const char* WC_LISTVIEW = "SysListView32";

// ---- Buttons ----------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
// The button kinds from BS_PUSHBUTTON to BS_OWNERDRAW are numbers in the low four bits, not flags.
// An automatic radio button (0x9) has the bit of BS_DEFPUSHBUTTON (0x1) set without being one, so
// a kind is found by masking and comparing.
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
// Cuts the kind out of a full style: 0x0109 & 0xF gives 0x9, BS_AUTORADIOBUTTON, and leaves
// BS_LEFT (0x0100) aside.
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_BITMAP = 0x0080;  // the picture alone, no text
constexpr DWORD BS_LEFT = 0x0100;    // text (and picture) at the left edge
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
// A third value beside checked and unchecked, so a check state of a three-state button must not be
// read as a plain true or false.
constexpr UINT BST_INDETERMINATE = 2;

// ---- Static texts -------------------------------------------------------------------
constexpr DWORD SS_BITMAP = 0x000E;
// As with buttons, the kind of a static control is a number under a mask: compare (style &
// SS_TYPEMASK) with SS_BITMAP, since 0xE shares bits with other kinds.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr UINT STM_SETIMAGE = 0x0172;  // wParam IMAGE_BITMAP, lParam the bitmap; returns the one before
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WPARAM IMAGE_BITMAP = 0;

// ---- Edit -------------------------------------------------------------------------
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_READONLY = 0x800;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// The same number as EM_LIMITTEXT under its newer name; a switch can have a case for only one of
// the two.
constexpr UINT EM_SETLIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// ---- List box and combo box -------------------------------------------------------
constexpr LRESULT LB_ERR = -1;
// Index 0 is a valid item, so a result is compared with this value and not tested for zero. It is
// signed: kept in an unsigned variable it turns into a very large index.
constexpr LRESULT CB_ERR = -1;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
// Equal to LBN_SELCHANGE, and CBN_DBLCLK equals LBN_DBLCLK. A handler tells a list box from a
// combo box by the control's id or handle, not by the code.
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
// The combo box numbers do not run parallel to those of the list box: inserting is adding plus 7
// here (0x143 to 0x14A) but plus 1 there (0x180 to 0x181). One set cannot be had from the other by
// a fixed offset.
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

// ---- Common-control notifications ---------------------------------------------------
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
// These codes are negative numbers held unsigned: with a 32-bit UINT, -3 is 0xFFFFFFFD. Compare
// them as UINT; a test such as code < 0 is never true. The high range keeps them apart from the
// small codes such as BN_CLICKED.
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT TTN_NEEDTEXTA = static_cast<UINT>(-520);
// Deliberately equal to TTN_NEEDTEXTA, two names for one request, so a switch takes only one of
// them as a case.
constexpr UINT TTN_GETDISPINFOA = static_cast<UINT>(-520);
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);

// ---- Progress bar -------------------------------------------------------------------
constexpr UINT PBM_SETRANGE = WM_USER + 1;
// Numbers from WM_USER up belong to each class separately. WM_USER + 2 is PBM_SETPOS for a
// progress bar, TBM_GETRANGEMAX for a trackbar, SB_GETTEXTA for a status bar and TB_CHECKBUTTON
// for a toolbar; sent to the wrong handle it is still a valid number with another meaning.
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
// In Win32 the older PBM_SETRANGE packs both limits into lParam as 16-bit halves, while this form
// passes them whole in wParam and lParam. Limits above 65535 need this one.
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;

// ---- Up-down ------------------------------------------------------------------------
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
// The 32-bit forms exist because UDM_SETRANGE packs two signed 16-bit limits into one lParam,
// which holds nothing beyond 32767.
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
// The header must stay the first member: a WM_NOTIFY handler gets an NMHDR pointer, looks at its
// code and only then casts it to this type. The same holds for the other NM structures below.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  // By the Win32 convention this is the proposed change and iPos the position before it, so the
  // position asked for is their sum: 5 and -1 mean 4.
  int iDelta;
};

// ---- Trackbar -----------------------------------------------------------------------
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;

// ---- Tab control --------------------------------------------------------------------
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEMA = TCM_FIRST + 5;
constexpr UINT TCM_SETITEMA = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEMA = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCIF_TEXT = 0x1;
constexpr UINT TCIF_PARAM = 0x8;
// The mask says which fields count. With TCIF_TEXT alone lParam is not meaningful, so a caller
// that wants both sets TCIF_TEXT | TCIF_PARAM (0x9).
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  char* pszText;
  // Matters when text is read: pszText is then the caller's buffer and this its size, terminating
  // zero included.
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

// ---- Status bar ---------------------------------------------------------------------
constexpr UINT SB_SETTEXTA = WM_USER + 1;
constexpr UINT SB_GETTEXTA = WM_USER + 2;
constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_SIMPLE = WM_USER + 9;
// In SB_SETTEXTA this is combined with the part's index in wParam: part 2 without borders is
// 0x0102. The index is therefore the low byte and must be masked out before use.
constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_OWNERDRAW = 0x1000;

// ---- Toolbar ------------------------------------------------------------------------
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_ISBUTTONPRESSED = WM_USER + 11;
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
constexpr UINT TB_ADDBITMAP = WM_USER + 19;
constexpr UINT TB_ADDBUTTONSA = WM_USER + 20;
constexpr UINT TB_INSERTBUTTONA = WM_USER + 21;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
constexpr UINT TB_AUTOSIZE = WM_USER + 33;
constexpr UINT TB_GETROWS = WM_USER + 40;
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
// A button is usable only when this bit is present, so a state of 0 means disabled, not normal.
// Setting a whole state must repeat it: enabled and checked is 0x05.
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
// Zero, so it cannot be tested with &; a plain button is one with none of the style bits below.
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE TBSTYLE_GROUP = 0x04;
struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  // Fills the gap after the two bytes: 4 + 4 + 1 + 1 + 6 is 16, so on a 64-bit build dwData starts
  // on an 8-byte boundary.
  BYTE bReserved[6];
  DWORD_PTR dwData;
  INT_PTR iString;
};

// ---- Tool tips ----------------------------------------------------------------------
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
constexpr UINT TTM_DELTOOLA = WM_USER + 5;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;  // lParam: the MSG of a tool's mouse
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
// A marker and not an address: it may be compared with but never read through. It is a const
// variable because a reinterpret_cast is not allowed in a constexpr.
inline char* const LPSTR_TEXTCALLBACKA = reinterpret_cast<char*>(static_cast<intptr_t>(-1));
// A tool is known by hwnd and uId together. With TTF_IDISHWND set in uFlags, uId holds a window
// handle instead of a number the caller chose.
struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  char* lpszText;
  LPARAM lParam;
};
// The tool-tip text request (TTN_NEEDTEXTA): the receiver fills szText or
// points lpszText at its text.
struct NMTTDISPINFOA {
  NMHDR hdr;
  char* lpszText;
  // Room for 79 characters and the terminating zero. A longer text has to go through lpszText, and
  // must then outlive the handler that set it.
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};

// ---- List view ----------------------------------------------------------------------
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_GETCOLUMNA = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMNA = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXTA = LVM_FIRST + 46;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr UINT LVM_SETHOTITEM = LVM_FIRST + 60;
constexpr UINT LVM_GETHOTITEM = LVM_FIRST + 61;
constexpr UINT LVHT_NOWHERE = 0x1;
constexpr UINT LVHT_ONITEMICON = 0x2;
constexpr UINT LVHT_ONITEMLABEL = 0x4;
constexpr UINT LVHT_ONITEMSTATEICON = 0x8;
// Any of the three item bits, 0xE together. Test a hit with flags & LVHT_ONITEM; equality would
// fail, as a hit on the label alone gives 0x4.
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
constexpr UINT LVIR_BOUNDS = 0;
// Headless report views lay their rows out with fixed heights (in pixels,
// in the control's client area), so that hit tests and cell rectangles
// agree with each other.
constexpr int kListViewHeaderHeight = 20;
// With the header on top and nothing scrolled, row n starts at 20 + 16 * n: row 2 covers y from 52
// to 67. Changing either height moves every such point, including coordinates written into tests.
constexpr int kListViewRowHeight = 16;
// The caller fills pt, in client coordinates, and the hit test fills in the rest; in Win32 an
// iItem of -1 means that no row was hit.
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
};
constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
// Four bits that hold one number, the state image, not four flags. Shift down by 12 before
// comparing: 0x2000 is image 2.
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr UINT LVCF_SUBITEM = 0x8;
constexpr DWORD LVS_EX_GRIDLINES = 0x1;
constexpr DWORD LVS_EX_CHECKBOXES = 0x4;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_KEYDOWN = static_cast<UINT>(-155);
// Custom drawing of list views (NM_CUSTOMDRAW with NMLVCUSTOMDRAW).
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);
constexpr DWORD CDDS_PREPAINT = 0x1;
constexpr DWORD CDDS_ITEM = 0x10000;
constexpr DWORD CDDS_SUBITEM = 0x20000;
// The value is 0x10001, and a cell's stage adds CDDS_SUBITEM to make 0x30001. Compare the whole
// stage, since a test for the CDDS_PREPAINT bit alone is true for the control, the row and the
// cell alike.
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x0;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
// The same value as CDRF_NOTIFYITEMDRAW: the stage being answered decides the meaning. Returned
// for the whole control it asks for a call per row, returned for a row it asks for a call per
// cell.
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};
// The nested first members let one pointer be read as NMHDR, then as NMCUSTOMDRAW, then as this
// type. A handler sets clrText and clrTextBk here to colour what is about to be drawn.
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
};
// Turns a state image number into its place under LVIS_STATEIMAGEMASK: 1 gives 0x1000 and 2, a
// ticked box, gives 0x2000. Only 0 to 15 fit; 16 gives 0x10000, outside the mask.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  // Names the bits of state that a change may touch. To deselect a row, state is 0 and stateMask
  // is LVIS_SELECTED; the focus and the tick then stay as they were.
  UINT stateMask;
  char* pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  char* pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  // Compared with uOldState this shows what happened: a row has just been selected when
  // LVIS_SELECTED is in the new state and not in the old one. Checking the new state alone would
  // also react to changes of focus or tick on a row already selected.
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
// Begins with the same fields in the same order as NMLISTVIEW and adds the modifier keys at the
// end.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};

// ---- Creation helpers of the common controls ---------------------------------------------
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);
// A toolbar child window with its buttons; the bitmap (instance, id and
// image size) is kept for inspection.
HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int bitmaps, HINSTANCE bitmap_instance, UINT_PTR bitmap_id,
                     const TBBUTTON* buttons, int button_count, int button_width, int button_height, int bitmap_width,
                     int bitmap_height, UINT struct_size);
// A status bar child window whose first part shows text.
HWND CreateStatusWindowA(LONG style, const char* text, HWND parent, UINT id);

// ---- Inspection for tests and the host ---------------------------------------------------
namespace plat {

struct ToolbarBitmap {
  HINSTANCE instance;
  UINT_PTR id;
  int width;
  int height;
};
ToolbarBitmap toolbar_bitmap(HWND toolbar);

// A snapshot by value, with texts[0] the item's own text and texts[k] that of sub-item k. Changing
// it does not change the control.
struct ListViewRow {
  std::vector<std::string> texts;  // item text, then the sub-items
  bool selected;
  bool checked;  // state image 2 of a check-box list view
  LPARAM param;
};
std::vector<ListViewRow> list_view_rows(HWND list_view);
std::vector<std::string> list_view_columns(HWND list_view);

// Both state and style hold the TBSTATE and TBSTYLE bits, so test single bits: 0x05 in state is a
// button that is enabled and checked.
struct ToolbarButtonState {
  int command;
  int image;
  BYTE state;
  BYTE style;
};

// An empty text alone is ambiguous, so look at callback first: when it is set, the words come from
// a TTN_NEEDTEXTA request and are not stored here.
struct ToolTipEntry {
  HWND window;      // the window the tool belongs to
  UINT_PTR id;      // the tool's id (a window when TTF_IDISHWND)
  std::string text; // empty for a text asked for on demand
  bool callback;    // text asked for on demand (LPSTR_TEXTCALLBACKA)
};

std::vector<ToolbarButtonState> toolbar_buttons(HWND toolbar);
std::vector<std::string> status_texts(HWND status_bar);
// Takes a list box or a combo box, which saves the caller from choosing between the LB_ and CB_
// messages.
std::vector<std::string> list_items(HWND list_or_combo);
std::vector<ToolTipEntry> tool_tips(HWND tooltip_window);

}  // namespace plat
