#pragma once
#include "utils/export.h"
// Reading and writing numbers in dialog fields. Every reader passes the
// field's text through the expression calculator first and puts the result
// back into the field, so the user may type arithmetic. A field that holds
// no number shows message 763 and gets the focus; range readers show 766
// (below the lower limit) or 767 (above the upper limit), put the limit
// into the field and give it the focus.
//
// Markers: a feed of -1.0 is shown as "RAPID"; a real of -100000.0 or less
// is shown as "-" and means "no value".
#include "utils/ui_hooks.h"

constexpr double kFeedRapid = -1.0;
constexpr double kNoValue = -100000.0;

// Writers: "%d", "%lg", "RAPID" or "%lg", "-" or "%lg".
UTILS_API void SetDlgItemIntText(utils::WindowRef dlg, int id, int value);
UTILS_API void SetDlgItemDoubleText(utils::WindowRef dlg, int id, double value);
UTILS_API void SetDlgItemFeed(utils::WindowRef dlg, int id, double value);
UTILS_API void SetDlgItemDoubleOrDash(utils::WindowRef dlg, int id, double value);

// Readers: 1 with the value in out, 0 after showing the message.
UTILS_API int GetDlgItemIntExpr(utils::WindowRef dlg, int id, int* out);
UTILS_API int GetDlgItemDoubleExpr(utils::WindowRef dlg, int id, double* out);
// On 0 after a range message, out holds the limit the field now shows.
UTILS_API int GetDlgItemIntRange(utils::WindowRef dlg, int id, int* out, int min, int max);
UTILS_API int GetDlgItemDoubleRange(utils::WindowRef dlg, int id, double* out, double min, double max);
// "RAPID" in any letter case gives -1.0; other values below 0 give 766.
UTILS_API int GetDlgItemFeed(utils::WindowRef dlg, int id, double* out);
// "-" gives -100000.0; a typed value of -100000.0 or less gives 766.
UTILS_API int GetDlgItemDoubleOrDash(utils::WindowRef dlg, int id, double* out);

// Radio groups: checks ids[index] alone among the n buttons.
UTILS_API void CheckRadioGroup(utils::WindowRef dlg, const int* ids, int n, int index);
// Checks id alone among ids and gives its index; 0 when id is not in ids.
UTILS_API int SetRadioGroupValue(utils::WindowRef dlg, int id, const int* ids, int n, int* index);
// An up-down control (arrow keys, right of its buddy, setting the buddy's
// integer) with the given id, range and position, attached to the field
// buddy_id. 1 made, 0 not.
UTILS_API int CreateUpDown(utils::WindowRef dlg, int buddy_id, int control_id, int position, int lower, int upper);
// 1 with the index of the first element equal to value, else 0.
UTILS_API int FindInArray(int value, const int* array, int n, int* index);
// Line number line (from 1) of message id, lines separated by carriage
// returns; cut to size - 1 bytes. 0 when the text has fewer lines.
UTILS_API int GetMessageLine(int id, int line, char* buffer, int size);
// The lines of message id as the items of combo box control (each cut to
// 255 bytes), item index selected; a message without text shows error 762
// naming it and adds nothing.
UTILS_API void FillComboFromMessage(utils::WindowRef dlg, int control, int index, int message);
// value 12 takes the next index of 0..11 (after 11, or from an index
// outside 0..11, such as the -1 of a cycle not yet started, 0); any other
// value is stored as it is.
UTILS_API void SetOrCycleIndex(int* index, int value);
