/*
 * Creates, links and frees the texts, dimensions, attached records and fonts of the model. Texts
 * and dimensions hang in lists of the current detail; without one, nothing is created or deleted,
 * and a successful change marks the detail as changed. Attached records are shared between owners
 * by a count of holders and go with the last of them. Fonts sit in a list of the model itself,
 * apart from the details, and their stroke data is loaded later by the font routines.
 */
#include <cstdlib>
#include <cstring>

#include "lib2d/alloc2d.h"
#include "lib2d/core_link.h"
#include "lib2d/text_fonts.h"
#include "list2d.h"
#include "model_state.h"

// The block is copied as it stands, including its string and per_char pointers. The new text then
// owns these buffers, since delete_text frees them, so the caller must not free them as well.
Text2D* new_text(const Text2D* block) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!d || !block) return nullptr;
  DisplayLock2D lock;
  Text2D* t = alloc_record2d<Text2D>();
  if (!t) return nullptr;
  *t = *block;
  t->kind = kKindText;
  t->selected = 0;
  t->level = GetWorkingLevel();
  t->colour = current_text_color();
  // The measured values stay 0 until the text is laid out. The record is cleared because the
  // copied pointer was never counted as a holder.
  t->laid_length = t->low_extent = t->high_extent = 0;
  t->record = nullptr;
  list_append(d->first_text, d->last_text, t);
  set_detail_changed(1);
  return t;
}

void delete_text(Text2D* t) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!t || !d || !d->first_text) return;
  DisplayLock2D lock;
  // The text must belong to the current detail, as it is unlinked from that list; its buffers and
  // its hold on the record go before the text itself.
  list_unlink(d->first_text, d->last_text, t);
  free2d(t->string);
  free2d(t->per_char);
  release_record(t->record);
  free2d(t);
  set_detail_changed(1);
}

Dimension2D* new_dimension(int32_t dim_kind, const Point2D geometry[5], const int32_t style[3]) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!d) return nullptr;
  DisplayLock2D lock;
  Dimension2D* x = alloc_record2d<Dimension2D>();
  if (!x) return nullptr;
  x->kind = kKindDimension;
  x->dim_kind = dim_kind;
  x->level = GetWorkingLevel();
  x->colour = current_dimension_color();
  // Geometry and style are optional, but when given they must have the full five points and three
  // values, as whole arrays are copied.
  if (geometry) std::memcpy(x->pts, geometry, sizeof x->pts);
  if (style) std::memcpy(x->style, style, sizeof x->style);
  list_append(d->first_dimension, d->last_dimension, x);
  set_detail_changed(1);
  return x;
}

void delete_dimension(Dimension2D* x) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!x || !d || !d->first_dimension) return;
  DisplayLock2D lock;
  list_unlink(d->first_dimension, d->last_dimension, x);
  // The dimension's text is part of its own block, so only the buffers it points to are freed
  // separately.
  free2d(x->text.string);
  free2d(x->text.per_char);
  release_record(x->record);
  free2d(x);
  set_detail_changed(1);
}

Text2D* last_text() {
  Detail* d = model2d().current;
  return d ? d->last_text : nullptr;
}

Dimension2D* last_dimension() {
  Detail* d = model2d().current;
  return d ? d->last_dimension : nullptr;
}

// No holder is counted here; the owner is counted when attach_record puts the record into its
// slot.
AttachedRecord2D* new_primitive(int32_t type, int32_t p1, int32_t p2, const double dv[7]) {
  DisplayLock2D lock;
  AttachedRecord2D* r = alloc_record2d<AttachedRecord2D>();
  if (!r) return nullptr;
  r->record_kind = kRecPrimitive;
  r->type = type;
  r->p1 = p1;
  r->p2 = p2;
  if (dv) std::memcpy(r->d, dv, sizeof r->d);
  return r;
}

AttachedRecord2D* new_text_serial(int32_t p1, int32_t p2, const char* format) {
  DisplayLock2D lock;
  AttachedRecord2D* r = alloc_record2d<AttachedRecord2D>();
  if (!r) return nullptr;
  r->record_kind = kRecSerial;
  r->type = 200;
  r->p1 = p1;
  r->p2 = p2;
  // Takes at most 30 characters. A longer format is cut without a terminator by the copy, so the
  // next line sets one.
  std::strncpy(r->format, format ? format : "", 30);
  r->format[30] = 0;
  return r;
}

void hold_record(AttachedRecord2D* r) {
  if (r) ++r->holders;
}

void release_record(AttachedRecord2D* r) {
  // A record that nobody ever held is also freed by its first release, as its count falls below 0.
  if (r && --r->holders <= 0) free2d(r);
}

void attach_record(AttachedRecord2D** slot, AttachedRecord2D* r) {
  if (!slot || *slot == r) return;
  // The new record is held before the old one is released. Putting the same record in again
  // returns above, so it cannot be freed while being replaced by itself.
  hold_record(r);
  release_record(*slot);
  *slot = r;
}

FontEntry* first_font() { return model2d().fonts; }

FontEntry* last_font() {
  FontEntry* f = model2d().fonts;
  while (f && f->next) f = f->next;
  return f;
}

// The same name may stand in the list once as a stroke font and once as a TrueType font. A null
// name is treated as an empty one.
FontEntry* find_font(const char* name, int32_t truetype) {
  for (FontEntry* f = model2d().fonts; f; f = f->next)
    if (f->truetype == truetype && std::strcmp(f->name, name ? name : "") == 0) return f;
  return nullptr;
}

FontEntry* get_font(const char* name, int32_t truetype) {
  if (FontEntry* f = find_font(name, truetype)) return f;
  // The library keeps its fonts to the end: not part of a detail's blocks.
  FontEntry* f = static_cast<FontEntry*>(std::calloc(1, sizeof(FontEntry)));
  if (!f) {
    on_alloc_failure();
    return nullptr;
  }
  // The zero fill from calloc supplies the terminator after a cut name and leaves stroke_data
  // null, which means not loaded yet.
  std::strncpy(f->name, name ? name : "", sizeof f->name - 1);
  f->truetype = truetype;
  FontEntry* last = last_font();
  if (last) {
    last->next = f;
    f->prev = last;
  } else {
    model2d().fonts = f;
  }
  model2d().font_truetype = truetype;
  return f;
}

int current_font_is_truetype() { return model2d().font_truetype; }

// Frees the given entry and those after it. The list is cut before it first, so the fonts that
// remain do not end in freed memory.
void free_font_list(FontEntry* first) {
  ModelState2D& m = model2d();
  if (first && first->prev) first->prev->next = nullptr;
  if (m.fonts == first) m.fonts = nullptr;
  while (first) {
    // The link is read before the entry is freed, and the font data is unloaded while the entry
    // still points to it.
    FontEntry* next = first->next;
    unload_font(first);
    std::free(first);
    first = next;
  }
}
