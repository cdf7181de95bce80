#pragma once
// What the modelling commands ask of the person: a point in the work plane,
// one picked entity (confirmed or taken as it is), one of several
// candidates, a selected group and a parameter dialog. Each call blocks the
// command's worker thread until the input is given and answers with the
// input status (1 point or Enter, 0 right button, -1 Esc, -2 cancelled,
// -5 take back).
#include <cstdint>

#include "model/ent_list.h"
#include "model/obj3d.h"
#include "model/picking.h"

namespace zor::modelling {

enum InputStatus : int {
  kStatusPoint = 1,
  kStatusEnd = 0,
  kStatusEsc = -1,
  kStatusCancelled = -2,
  kStatusTyped = -4,
  kStatusTakeBack = -5,
};

// Asks for a point with the prompt: a click is mapped into the work plane
// of the work view (the current view when the work view is the arbitrary
// one; a click in the arbitrary view itself shows error 303 and asks
// again); coordinates typed in the point dialog count as a point. 1 with p
// filled, else the status.
int request_point(int prompt, double p[3]);

// Picks one shown entity of the type mask with the prompt. With confirm
// set (and shading off) the entity is highlighted and alternative 74 asks
// to accept it or pick again. 1 with the result filled, else the status.
int pick_entity(int prompt, uint32_t type_mask, PickResult* result, bool confirm = true);

// Selector bits of a group selection: entity types that may be selected.
enum Selector : int { kSelPoints = 1, kSelLines = 2, kSelSplines = 4, kSelSurfaces = 8, kSelShells = 16 };
// Lets the person select a group of the selector's types; 1 with a
// non-empty list, else 0 or negative (the list empty).
int select_group(int prompt, int selector, EntListNode** list);

// The parameter dialog of a template message with one double field (the
// value shown first, or an empty field when blank is set, so that nothing
// is proposed); 1 when confirmed (the value written back).
int edit_double(int template_message, double* value, bool blank = false);

// The integer dialog with the value shown first, accepted within
// [min, max]; 1 when confirmed (the value written back).
int edit_int_in_range(int dialog, int* value, int min, int max);

// The parameter dialog of a template message with three double fields (a
// vector); 1 when confirmed (the values written back).
int edit_vector(int template_message, double v[3]);

// The copy number of the transformation commands: in entity mode the
// integer dialog 151 (shown from *count, or from 0 with from_zero) until the
// value lies in [0, max]; in toolpath mode the toolpath number dialog with
// its merge check box. 1 when confirmed (the values written back).
int ask_copy_count(bool toolpath_mode, int* count, int* merge, int max, bool from_zero);

// Releases a selected group: its entities lose the selection and are drawn
// normally again; the list is freed.
void release_group(EntListNode* list);

// Picks one shown entity of any type through the object pick dialog (its
// element and colour filters) with the prompt: 1 with the result filled,
// else the status.
int pick_with_dialog(int prompt, PickResult* result);

// The dialog of n alternatives (lines of message `alternatives`) with the
// title message and the default choice: the choice (1..n), else below 1.
int ask_alternative(int title, int alternatives, int n, int default_choice);

// A point marker: a point entity on the pending list that cannot be
// picked, drawn at once (freed with the command's other pending entities).
Obj3D* create_marker_point(const double p[3]);

}  // namespace zor::modelling

extern "C" {

// One of the candidate entities a command has made: each is shown in turn
// with the question; a positive answer (1) takes it, 0 shows the next (the
// first again after the last), a negative one gives null. The chosen
// candidate's position in the list goes to *index (when given). Rejected
// candidates are erased; the list is not changed.
Obj3D* ChooseFromEntListIndex(EntListNode* list, int question, int* index);
// The same with question 74.
Obj3D* ChooseFromEntList(EntListNode* list);

}  // extern "C"
