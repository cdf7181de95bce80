#pragma once
// The 2D undo journal: every edit of the detail is a step of creation and
// deletion records; a removal takes effect when its step is closed, undo
// and redo invert and re-apply whole steps. With it the hot keys of the
// 2D mode, the right-click popup and the per-object hide and free
// operations.
#include <cstdint>

#include "lib2d/detail.h"

// A node of a list of object references, newest first; also an undo step.
struct ObjectList2D {
  ObjectList2D* next;
  ObjectRef2D* ref;      // owned
  int32_t saved_colour;  // the object's colour while it is shown highlighted
};

// Creation records carry the bit-inverse of the kind.
constexpr int32_t kCreatedElement = ~kKindElement;
constexpr int32_t kCreatedContour = ~kKindContour;
constexpr int32_t kCreatedText = ~kKindText;
constexpr int32_t kCreatedDimension = ~kKindDimension;

struct UndoJournal2D {
  ObjectList2D** steps = nullptr;
  int32_t capacity = 0;
  int32_t position = 0;  // done steps
  int32_t end = 0;       // existing steps
  ObjectList2D* current = nullptr;
};
UndoJournal2D& undo_journal2d();

// ---- Lists ----
// A node with a zero reference in front of head; null after message 201.
ObjectList2D* Undo_newRecord(ObjectList2D* head);
void Undo_freeStep(ObjectList2D** head);

// ---- The journal ----
void Undo_beginStep();
void Undo_createE(Element2D* e);
void Undo_createC(Contour2D* c);
void Undo_createT(Text2D* t);
void Undo_createD(Dimension2D* d);
void Undo_deleteE(Element2D* e);
void Undo_deleteC(Contour2D* c);
void Undo_deleteT(Text2D* t);
void Undo_deleteD(Dimension2D* d);
void Undo_deleteObject(const ObjectRef2D* ref);
void Undo_closeStep();
// Pushes a prepared step and applies it; 0 when the journal could not
// grow (message 201): the step's list is then freed unapplied, so its
// removals do not happen and what it created stays in the detail, only
// not undoable.
int Undo_commitStep(ObjectList2D* list);
void Undo_forgetObject(const ObjectRef2D* ref);
void Undo_freeJournal();
// The same, each step first handed to the plane conversion.
void Undo_flushJournalToPlane();
void Undo_undo();
void Undo_redo();

// What SetUndoButton2D gives the core's undo and redo buttons.
void UndoButtonStates2D(int* undo, int* redo);

// ---- Objects ----
void HideObject2D(const ObjectRef2D* ref);
void FreeReferencedObject2D(ObjectRef2D* ref);
void FreeCreatedObject2D(ObjectRef2D* ref);
void ShowHiddenObjects2D();
void InvertVisibility2D();

// ---- The view commands of the hot keys ----
// The world window, which the detail keeps as its own.
void SetDetailWindow2D(double x0, double y0, double width, double height);
void SetExtraExtents2D(double xmin, double ymin, double xmax, double ymax);
void ForgetPreviousView2D();
int AutoScale2D();
void ZoomOut2D();
void PreviousView2D();
int ZoomWindow2D();

// What other parts of the 2D library give the journal and the hot keys;
// a missing hook does nothing (selections then end at once).
struct InteractionHooks2D {
  // The selection of Part "select objects": result and the list picked.
  int (*select_objects)(int prompt, int kinds, ObjectList2D** list) = nullptr;
  // The object-pick dialog of hiding: same shape.
  int (*pick_objects)(int prompt, int kinds, ObjectList2D** list) = nullptr;
  // Two clicks giving a rectangle in window pixels; 1 when given.
  int (*window_rect)(int prompt, int* x1, int* y1, int* x2, int* y2) = nullptr;
  void (*set_current_selection)(ObjectList2D* list) = nullptr;
  // Turns the records of a step into objects of the core's plane.
  void (*to_plane)(ObjectList2D* step) = nullptr;
  // Commands of the drafting and machining subsystems the keys reach.
  void (*toggle_grid)() = nullptr;
  void (*measure)(int argument) = nullptr;
  void (*param_dialog)() = nullptr;
  void (*recolour_picked)() = nullptr;
  void (*enquire_object)(ObjectRef2D* ref) = nullptr;
  void (*edit_properties)(ObjectRef2D* ref) = nullptr;
  // Extents the autoscale takes in (temporary points, highlight shape);
  // 1 when it added anything.
  int (*construction_extents)(double* xmin, double* ymin, double* xmax, double* ymax) = nullptr;
};
InteractionHooks2D& interaction_hooks2d();

// ---- Exports the core calls ----
extern "C" {
void SetUndoButton2D();
int Delete_entity(ObjectRef2D* ref);
// Registers the exports in the core's entry table.
void Zor2DRegisterViewEntries();
}
