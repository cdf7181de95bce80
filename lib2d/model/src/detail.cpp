/*
 * Creates, empties and frees drawing details, and keeps the chain that links the blocks. The
 * session's ModelState2D holds the chain ends, the current detail, the edited detail and the
 * lookup cursors, while the changed flag and creation date are read and written through the detail
 * context. new_block links a record into the chain and makes it current; free_block unlinks it,
 * empties it through delete_detail and then frees it. The cursors point into the current detail's
 * lists, so new_detail, new_block and delete_detail reset them.
 */
#include <cstring>
#include <unordered_set>

#include "lib2d/alloc2d.h"
#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/settings2d.h"
#include "model_state.h"
#include "lib2d/messages2d.h"

ModelState2D& model2d() {
  return session_context2d().parts.get<ModelState2D>();
}

Detail* current_detail() { return model2d().current; }
void set_current_detail(Detail* d) { model2d().current = d; }
Detail* edited_detail() { return model2d().edited; }
// The edited detail is independent of the current one; changing it also activates a detail context
// for d, which set_current_detail does not do.
void set_edited_detail(Detail* d) {
  model2d().edited = d;
  activate_detail_context2d(d);
}

// The copy is allocated on the first call and overwritten in place afterwards; it stays with the
// detail until release_drawing_settings deletes it.
void keep_drawing_settings(Detail* d) {
  if (!d) return;
  if (!d->drawing) d->drawing = new DrawingSettings2D;
  *d->drawing = current_drawing_settings();
}

void apply_kept_drawing_settings(const Detail* d) {
  if (d && d->drawing) apply_drawing_settings(*d->drawing);
}

void release_drawing_settings(Detail* d) {
  if (!d) return;
  delete d->drawing;
  d->drawing = nullptr;
  release_detail_context2d(d);
  // The pointer is cleared directly rather than through set_edited_detail, so no context is
  // activated for null.
  if (model2d().edited == d) model2d().edited = nullptr;
}
Detail* first_chain_detail() { return model2d().chain_first; }
Detail* last_chain_detail() { return model2d().chain_last; }
int detail_changed() { return detail_context2d().changed; }
void set_detail_changed(int flag) { detail_context2d().changed = flag; }

const char* detail_creation_date() { return detail_context2d().creation_date; }
void set_detail_creation_date(const char* text) {
  char* date = detail_context2d().creation_date;
  // strncpy adds no terminator when the text has nine characters or more, so index 9 is set by
  // hand. Null is stored as an empty date.
  std::strncpy(date, text ? text : "", 9);
  date[9] = 0;
}

namespace {

void copy_name(char* dst, const char* name) {
  std::strncpy(dst, name ? name : "", 39);
  dst[39] = 0;
}

// Empties the lists and sets name, plane and window to their defaults;
// the chain links stay.
void reset_detail_fields(Detail* d) {
  d->name[0] = 0;
  d->points = nullptr;
  d->first_element = d->last_element = nullptr;
  d->first_contour = d->last_contour = nullptr;
  d->first_text = d->last_text = nullptr;
  d->first_dimension = d->last_dimension = nullptr;
  const double plane[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
  std::memcpy(d->plane, plane, sizeof plane);
  const double window[4] = {0, 0, 100, 100};
  std::memcpy(d->window, window, sizeof window);
}

}  // namespace

// The new detail is neither chained nor made current, and its lists, plane and window are not set
// here; new_detail does that apart from the chaining. On a failed allocation the changed flag and
// the date stay as they were.
Detail* create_detail(const char* name) {
  Detail* d;
  {
    DisplayLock2D lock;
    d = alloc_record2d<Detail>();
    if (!d) {
      error_message2d(201);
      return nullptr;
    }
    copy_name(d->name, name);
    set_detail_changed(1);
  }
  set_detail_creation_date(today_date_text().c_str());
  return d;
}

void reset_lookup_cursors() {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  m.point_id_cursor = d ? d->points : nullptr;
  m.element_cursor = d ? d->first_element : nullptr;
  m.last_appended = nullptr;
}

// The reset drops the lists of d without freeing them, so a detail that still owns entities has to
// go through delete_detail first.
void new_detail(Detail* d) {
  DisplayLock2D lock;
  ModelState2D& m = model2d();
  m.current = d;
  forget_point_index(d);
  if (d) reset_detail_fields(d);
  reset_lookup_cursors();
  set_detail_changed(1);
}

Detail* new_block(const char* name, const double placement[6]) {
  DisplayLock2D lock;
  ModelState2D& m = model2d();
  Detail* d = alloc_record2d<Detail>();
  if (!d) {
    error_message2d(201);
    return nullptr;
  }
  if (m.chain_last) {
    m.chain_last->next = d;
    d->prev = m.chain_last;
  } else {
    m.chain_first = d;
  }
  m.chain_last = d;
  // The reset must come before the name and placement are copied, because it clears the name and
  // overwrites the whole plane. The placement fills plane[0..5]; plane[6..8] keep the default 1,
  // 0, 0.
  reset_detail_fields(d);
  m.current = d;
  reset_lookup_cursors();
  copy_name(d->name, name);
  std::memcpy(d->plane, placement, 6 * sizeof(double));
  set_detail_changed(1);
  return d;
}

void free_block(Detail* d) {
  if (!d) return;
  DisplayLock2D lock;
  ModelState2D& m = model2d();
  // A sole block has no neighbours and is recognised by being chain_first. Without this test, a
  // detail outside the chain would set both chain ends to null and lose the blocks.
  const bool in_chain = d->prev || d->next || m.chain_first == d;
  if (in_chain) {
    if (d->prev) d->prev->next = d->next; else m.chain_first = d->next;
    if (d->next) d->next->prev = d->prev; else m.chain_last = d->prev;
  }
  // Must run while d is still current, since delete_detail clears the cursors only in that case.
  delete_detail(d);
  if (m.current == d) m.current = nullptr;
  release_drawing_settings(d);
  free2d(d);
}

void delete_detail(Detail* d) {
  if (!d) return;
  DisplayLock2D lock;
  ModelState2D& m = model2d();
  // Contours first: their members leave them and become free elements.
  for (Contour2D* c = d->first_contour; c;) {
    Contour2D* next = c->next;
    for (ContourLink* l = c->first; l;) {
      ContourLink* ln = l->next;
      // The elements are freed further down, so their counts can still be written here.
      if (l->element) --l->element->contour_count;
      free2d(l);
      l = ln;
    }
    release_record(c->record);
    free2d(c);
    c = next;
  }
  // Shared node lists are freed once.
  std::unordered_set<SplineNode2D*> node_lists;
  for (Element2D* e = d->first_element; e;) {
    Element2D* next = e->next;
    // Two splines with the same node list insert one pointer twice, and the set keeps it once.
    if (e->type == kElemSpline && e->geom.spline.nodes) node_lists.insert(e->geom.spline.nodes);
    free2d(e);
    e = next;
  }
  for (SplineNode2D* n : node_lists) free_spline_nodes(n);
  forget_point_index(d);
  for (DetailPoint* p = d->points; p;) {
    DetailPoint* next = p->next;
    free2d(p);
    p = next;
  }
  for (Text2D* t = d->first_text; t;) {
    Text2D* next = t->next;
    free2d(t->string);
    free2d(t->per_char);
    release_record(t->record);
    free2d(t);
    t = next;
  }
  for (Dimension2D* x = d->first_dimension; x;) {
    Dimension2D* next = x->next;
    free2d(x->text.string);
    free2d(x->text.per_char);
    release_record(x->record);
    free2d(x);
    x = next;
  }
  d->points = nullptr;
  d->first_element = d->last_element = nullptr;
  d->first_contour = d->last_contour = nullptr;
  d->first_text = d->last_text = nullptr;
  d->first_dimension = d->last_dimension = nullptr;
  // These cursors may point at records just freed. The detail itself stays current and can be
  // filled again.
  if (m.current == d) {
    m.point_id_cursor = m.last_appended = nullptr;
    m.element_cursor = m.spline_cursor = nullptr;
    m.preferred_start = nullptr;
  }
  set_detail_changed(1);
}

void purge_deleted_entities(Detail* d) {
  if (!d) return;
  // d stands in as the current detail during the deletions, and the former one is put back at the
  // end. Entities with level 0 or below are removed; each next pointer is read before the call
  // that may free its record.
  Detail* saved = model2d().current;
  model2d().current = d;
  for (Contour2D* c = d->first_contour; c;) {
    Contour2D* next = c->next;
    if (c->level <= 0) delete_contour(c);
    c = next;
  }
  for (Element2D* e = d->first_element; e;) {
    Element2D* next = e->next;
    if (e->level <= 0) delete_element(e);
    e = next;
  }
  for (Text2D* t = d->first_text; t;) {
    Text2D* next = t->next;
    if (t->level <= 0) delete_text(t);
    t = next;
  }
  model2d().current = saved;
}
