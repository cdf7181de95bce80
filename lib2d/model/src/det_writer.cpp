// Writers of the detail record stream.

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "det_lines.h"
#include "lib2d/core_link.h"
#include "lib2d/detail_file.h"
#include "lib2d/settings2d.h"
#include "model_state.h"
#include "lib2d/numbering2d.h"
#include "platform/codepage.h"
#include "platform/replace_file.h"
#include "lib2d/messages2d.h"

namespace {

// Converts the bytes in place, source and destination being the same buffer, so the length stays
// as it was. header_fields relies on that, since it pads before converting. Empty text never
// reaches the call.
std::string oem(const std::string& ansi) {
  std::string s = ansi;
  if (!s.empty()) CharToOemBuffA(s.data(), s.data(), static_cast<unsigned long>(s.size()));
  return s;
}

// Makes a fixed-width column: shorter text is filled with blanks, longer text loses its tail. With
// n = 9, "abc" gains six blanks.
std::string pad_cut(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// The selection states, point ids and record numbers that a write uses for
// its numbering; put back afterwards so that a write leaves the objects as
// they were.
class NumberingSnapshot {
 public:
  // The loop body runs at most once, so a null detail gives an empty snapshot and the blocks
  // chained after d are not covered. Raw addresses of fields are kept, hence no point, element,
  // contour, text or dimension of d may be freed while the snapshot lives. Take it before the
  // first marking or numbering call, or it would keep the new numbers.
  explicit NumberingSnapshot(Detail* d) {
    for (; d; d = nullptr) {
      for (DetailPoint* p = d->points; p; p = p->next) ints_.push_back({&p->id, p->id});
      for (Element2D* e = d->first_element; e; e = e->next) ints_.push_back({&e->selected, e->selected});
      for (Contour2D* c = d->first_contour; c; c = c->next) ints_.push_back({&c->selected, c->selected});
      for (Text2D* t = d->first_text; t; t = t->next) ints_.push_back({&t->selected, t->selected});
      for (Dimension2D* x = d->first_dimension; x; x = x->next) ints_.push_back({&x->selected, x->selected});
    }
  }
  ~NumberingSnapshot() {
    for (auto& [p, v] : ints_) *p = v;
  }

 private:
  std::vector<std::pair<int32_t*, int32_t>> ints_;
};

// Formats a detail as text records, most of them opened by a line with the record's number. The
// object writers print ids and numbers straight from the objects, so the marking and numbering
// calls must have run before objects(). put returns nothing; whoever owns the output looks at its
// error or status once the stream is finished.
struct StreamWriter {
  DetOutput& out;
  void put(const std::string& s) { out.put(s); }

  // Without a font an empty line is written, which keeps the line count of the holder's record. A
  // stroke font named "fonts\iso.zkf" comes out as "iso", a TrueType one as "TTF:" and its
  // unchanged name.
  void font_line(const FontEntry* f) {
    if (f && f->truetype) {
      put(det_format("TTF:%s\n", f->name));
      return;
    }
    std::string name = f ? f->name : "";
    // Backslashes become slashes first, because filename() splits at a backslash only on Windows.
    for (char& c : name)
      if (c == '\\') c = '/';
    // The font file's name without folder and without the stroke fonts'
    // extension; a name read as it stood ("ISO.3098") keeps its dots, or
    // every save would cut one more part off.
    name = std::filesystem::path(name).filename().string();
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".zkf") == 0) name.resize(name.size() - 4);
    put(name + "\n");
  }

  // A record not yet written in this stream is written in full and marked
  // by negating its number; later holders refer to it.
  void record(AttachedRecord2D* r) {
    // An object without a record adds no line at all.
    if (!r) return;
    // The sign of number is the "already written" flag. With number 3, the first holder writes the
    // full record and leaves -3; the next holder finds it negative and writes a 71 reference to 3.
    // NumberRecords therefore has to run before each pass over the objects.
    if (r->number > 0) {
      if (r->record_kind == kRecSerial) {
        put(det_format("72\n%d %d %d %d \n", 200, r->number, r->p1, r->p2));
        put(det_format("%s \n", r->format));
      } else {
        put(det_format("70\n%d %d %d %d\n", r->type, r->number, r->p1, r->p2));
        put(det_format("%lg %lg %lg %lg\n", r->d[0], r->d[1], r->d[2], r->d[3]));
        put(det_format("%lg %lg %lg\n", r->d[6], r->d[4], r->d[5]));
      }
      r->number = -r->number;
    } else {
      put(det_format("71\n%d %d\n", r->record_kind, r->number < 0 ? -r->number : r->number));
    }
  }

  void points(Detail* d) {
    // Only numbered points are written; a table of none is left out, as a
    // reader would take it for no table at all.
    bool numbered = false;
    for (DetailPoint* p = d->points; p && !numbered; p = p->next) numbered = p->id != 0;
    if (!numbered) return;
    put("30\n");
    // The lines hold coordinates only, no id, so the ids that elements and contours refer to have
    // to follow the order of this list.
    for (DetailPoint* p = d->points; p; p = p->next)
      if (p->id) put(det_format("%.10g %.10g\n", p->x, p->y));
    put("/\n");
  }

  // Here selected serves as the element's number in the stream, not as a selection state. An end
  // without a point is written as 0, the id that points() treats as not numbered.
  void element(Element2D* e, std::unordered_map<SplineNode2D*, int32_t>& node_holders) {
    put(det_format("%d\n", e->type));
    put(det_format("%d %d\n", e->colour, e->level));
    put(det_format("%d %d\n", e->start ? e->start->id : 0, e->end ? e->end->id : 0));
    switch (e->type) {
      case kElemArc: {
        const ArcData2D& a = e->geom.arc;
        put(det_format("%.10g %.10g %.10g %.10g %.10g \n", a.inner_x, a.inner_y, a.cx, a.cy, a.r));
        break;
      }
      case kElemCircle:
        put(det_format("%.10g \n", e->geom.radius));
        break;
      case kElemSpline: {
        const SplineData2D& s = e->geom.spline;
        put(det_format("%.10g %.10g %d\n", s.first_param, s.last_param, s.node_count));
        // Splines may share one node list. The first one written prints the nodes and is
        // remembered by its number; a later one prints only that number. If element 4 holds the
        // list and element 7 shares it, 7 writes "4" after its parameter line. Only written
        // elements enter the map, so the number refers to an element already in the stream.
        auto it = node_holders.find(s.nodes);
        if (it != node_holders.end()) {
          put(det_format("%d\n", it->second));
          break;
        }
        node_holders[s.nodes] = e->selected;
        for (SplineNode2D* n = s.nodes; n; n = n->next) {
          put(det_format("%.10g %.10g\n", n->x, n->y));
          put(det_format("%.10g %.10g\n", n->in_x, n->in_y));
          put(det_format("%.10g %.10g\n", n->out_x, n->out_y));
        }
        put("/\n");
        break;
      }
      default:
        break;
    }
  }

  // Start and end are used without a check, which is why objects() passes only contours that have
  // both. The links name elements by number, with 0 for a link without an element.
  void contour(Contour2D* c) {
    put("20\n");
    put(det_format("  %d %d %lg %lg\n", c->colour, c->level, c->height, c->second));
    put(det_format("%d %d\n", c->start->id, c->end->id));
    for (ContourLink* l = c->first; l; l = l->next) put(det_format("%d\n", l->element ? l->element->selected : 0));
    put("/\n");
    record(c->record);
  }

  void text(Text2D* t) {
    put("40\n");
    put(det_format("%d %d %d\n", t->colour, t->level, t->attribute));
    font_line(t->font);
    put(std::string(t->string ? t->string : "") + "\n");
    put(det_format("%d %d %d\n", t->layout, t->per_char_flag, t->alignment));
    put(det_format("%lg %lg\n", t->x, t->y));
    put(det_format("%lg %lg\n", t->height, t->width));
    put(det_format("%lg %lg\n", t->spacing1, t->spacing2));
    put(det_format("%lg %lg\n", t->slant, t->angle));
    // The arc line exists for layout 2 alone, so the number of lines in the record depends on the
    // layout written above it.
    if (t->layout == 2) put(det_format("%lg %lg %lg\n", t->arc_cx, t->arc_cy, t->arc_r));
    // One line for each byte of the string, with 0 where the text has no per_char array. A null
    // string was written as an empty line and gets no such lines, so the count still agrees with
    // the text.
    if (t->per_char_flag == 1 && t->string) {
      const size_t n = std::strlen(t->string);
      for (size_t i = 0; i < n; ++i) put(det_format("%d\n", t->per_char ? t->per_char[i] : 0));
    }
    record(t->record);
  }

  void dimension(Dimension2D* x) {
    put("60\n");
    put(det_format("%d %d %d %d %d\n", x->colour, x->level, x->dim_kind, x->orientation, x->arrows));
    // The kind decides how many points follow: 8 gives five, 10 gives three, and a kind outside 6
    // to 11 gives none. The count itself is not written, so it has to be derived from dim_kind
    // again when reading.
    const int npts = x->dim_kind >= 6 && x->dim_kind <= 9 ? 5 : (x->dim_kind == 10 || x->dim_kind == 11) ? 3 : 0;
    for (int i = 0; i < npts; ++i) put(det_format("%lg %lg \n", x->pts[i].x, x->pts[i].y));
    const Text2D& t = x->text;
    font_line(t.font);
    put(std::string(t.string ? t.string : "") + "\n");
    put(det_format("%d %d\n", t.layout, t.alignment));
    put(det_format("%lg %lg\n", t.x, t.y));
    // Unlike in text(), the arc line depends on the dimension kind and not on the layout of its
    // text.
    if (x->dim_kind == 9) put(det_format("%lg %lg %lg\n", t.arc_cx, t.arc_cy, t.arc_r));
    put(det_format("%lg %lg\n", t.height, t.width));
    put(det_format("%lg %lg %lg %lg %lg\n", t.slant, t.angle, x->lower_dev, x->upper_dev, 1.0));
    record(x->record);
  }

  // Records 30, 5 and the numbered objects with their records. only_marked:
  // elements, texts and dimensions whose number is 0 are left out.
  void objects(Detail* d, bool only_marked) {
    points(d);
    if (d->first_element) {
      put("5\n");
      std::unordered_map<SplineNode2D*, int32_t> node_holders;
      for (Element2D* e = d->first_element; e; e = e->next)
        if (!only_marked || e->selected) element(e, node_holders);
    }
    for (Contour2D* c = d->first_contour; c; c = c->next)
      if ((!only_marked || c->selected) && c->start && c->end) contour(c);
    for (Text2D* t = d->first_text; t; t = t->next)
      if (!only_marked || t->selected) text(t);
    for (Dimension2D* x = d->first_dimension; x; x = x->next)
      if (!only_marked || x->selected) dimension(x);
  }

  // Writes 39 + 9 + 9 = 57 characters and no line end; the caller must close the line with
  // whatever it puts next.
  void header_fields() {
    const Settings2D& s = settings2d();
    std::string name = s.header_name.empty() ? "unknown" : s.header_name;
    put(oem(pad_cut(name, 39)) + pad_cut(detail_creation_date(), 9) + pad_cut(today_date_text(), 9));
  }

  // The level table; false when the level counts cannot be made.
  bool level_table(bool leading_newline) {
    // On failure nothing has been written, not even the leading newline, so full_stream then ends
    // the header line itself.
    if (!CalcLevelsEntNumber()) return false;
    const int max = GetMaxLevel();
    int n = 0;
    for (int i = 1; i <= max; ++i) {
      const char* c = GetLevelComment(i);
      // A comment that is empty or all blanks does not count: strspn then equals the full length.
      bool comment = c && std::strspn(c, " ") != std::strlen(c);
      // n ends as the highest level that holds entities or has a comment, and the table stops
      // there. With entities on level 3 and a comment on level 5, levels 1 to 5 are written, the
      // unused ones among them too; n = 0 leaves just the count line.
      if (GetLevelEntityNumber(i) > 0 || comment) n = i;
    }
    put(det_format("%s23\n%5d %5d %5d\n", leading_newline ? "\n" : "", n, GetWorkingLevel(), max));
    for (int i = 1; i <= n; ++i) {
      const char* c = GetLevelComment(i);
      std::string comment = c ? c : "";
      if (comment.size() > 255) comment.resize(255);
      put(det_format("L %3d %3d\n", i, GetLevelState(i)) + oem(comment) + "\n");
    }
    return true;
  }

  // count must not exceed the size of d.colours; the full stream passes 7 and the selection stream
  // 6.
  void colours(const DrawingSettings2D& d, int count) {
    std::string s = "12\nColors";
    for (int i = 0; i < count; ++i) s += det_format(" %d", d.colours[i]);
    put(s + "\n");
  }

  void text_params(const Settings2D& s) {
    const TextParams2D& t = s.text;
    put(det_format("14\n %d %lg %lg %lg %lg %lg %lg %d %d\n", t.layout, t.height, t.width, t.spacing1,
                   t.spacing2, t.slant, t.angle, t.per_char_flag, t.alignment));
  }

  void tolerance_grid(const Settings2D& s) {
    put(det_format("11\n%g %g %g %g\n", s.tolerance, s.grid_x, s.grid_y, s.grid_snap));
  }

  // The whole stream of a detail with the given settings: file form with
  // header, or embedded form.
  void full_stream(Detail* d, bool file_form, const DrawingSettings2D& drawing) {
    const Settings2D& s = drawing.settings;
    if (file_form) {
      header_fields();
      if (!level_table(true)) put("\n");
    } else {
      put(det_format("9\n %d \n", s.show3d));
    }
    colours(drawing, 7);
    text_params(s);
    put("99\n");
    {
      // The inner block bounds the snapshot's life: its destructor runs after the last renumbering
      // and puts back the ids and selection states that the numbering overwrote. Points are marked
      // before they are numbered, and all numbering precedes objects(), which prints those
      // numbers.
      NumberingSnapshot keep(d);
      MarkReferencedPoints(d);
      NumberMarkedPoints(d);
      RenumberDetailEntities(d, 1);
      NumberRecords(d);
      objects(d, false);
      RenumberDetailEntities(d, 0);
    }
    tolerance_grid(s);
    put(det_format("18\n%g %g %g %g\n", s.draft_tolerance, s.dim_text_height, s.dim_text_size2, s.dim_text_slant));
    const ToolParams2D& t = s.tools;
    put(det_format("15\n%d %g %g %g %g %g %g\n", t.mill_i, t.mill_d[0], t.mill_d[1], t.mill_d[2], t.mill_d[3],
                   t.mill_d[4], t.mill_d[5]));
    put(det_format("16\n%d %d %g %g %g %g %g %d %d %d\n", t.lathe_i[0], t.lathe_i[1], t.lathe_d[0], t.lathe_d[1],
                   t.lathe_d[2], t.lathe_d[3], t.lathe_d[4], t.lathe_j[0], t.lathe_j[1], t.lathe_j[2]));
    put(det_format("17\n%d %g %g %g \n", t.cyl_i, t.cyl_d[0], t.cyl_d[1], t.cyl_d[2]));
    put(det_format("19\n%d %g %g %g \n", t.drill_i, t.drill_d[0], t.drill_d[1], t.drill_d[2]));
    put(det_format("10\n%g %g %g %g\n", s.window[0], s.window[1], s.window[2], s.window[3]));
    std::string picture;
    // The hook is optional, and the record is written only if it is set and returns true.
    if (detail_file_hooks().picture_text && detail_file_hooks().picture_text(&picture)) {
      // A missing line end is added so that the closing "/" stands on a line of its own.
      if (!picture.empty() && picture.back() != '\n') picture += '\n';
      put("110\n" + picture + "/\n");
    }
    put("90\n");
  }

  // The marked objects of a detail and the blocks chained after it.
  void selection_stream(Detail* d) {
    const DrawingSettings2D drawing = current_drawing_settings();
    const Settings2D& s = drawing.settings;
    header_fields();
    // The leading newline ends the header line left open by header_fields. Since the lines before
    // the level table are closed here, its result can be ignored.
    put(det_format("\n10\n%g %g %g %g\n", s.window[0], s.window[1], s.window[2], s.window[3]));
    colours(drawing, 6);
    text_params(s);
    put("99\n");
    level_table(false);
    {
      NumberingSnapshot keep(d);
      MarkPointsOfMarkedElements(d);
      NumberMarkedPoints(d);
      NumberMarkedObjects(d);
      NumberRecords(d);
      objects(d, true);
      RenumberDetailEntities(d, 0);
    }
    tolerance_grid(s);
    // A block is written whole, so that it reads back with its elements
    // numbered and its points referenced.
    for (Detail* b = d->next; b; b = b->next) {
      put("50\n" + pad_cut(b->name, 39) + "\n");
      put(det_format("%lg %lg %lg\n", b->plane[0], b->plane[1], b->plane[2]));
      put(det_format("%lg %lg %lg\n", b->plane[3], b->plane[4], b->plane[5]));
      // One snapshot for each block, released at the end of its turn, because the snapshot of d
      // does not reach the chained details.
      NumberingSnapshot keep(b);
      MarkReferencedPoints(b);
      NumberMarkedPoints(b);
      RenumberDetailEntities(b, 1);
      NumberRecords(b);
      objects(b, false);
      RenumberDetailEntities(b, 0);
    }
    // The end record, so that a reader can tell a complete file.
    put("90\n");
  }
};

// Replaces the last extension or adds one: "part.det" and "part" both give "part.bak".
std::string backup_path(const std::string& path) {
  std::filesystem::path p(path);
  p.replace_extension(".bak");
  return p.string();
}

// Writes a file through body and the platform's file replacement, keeping
// the previous file as ".bak". 0, or the error number shown (101 cannot
// open, 801 write failure).
template <class Body>
int replace_file(const char* path, Body body) {
  const std::string target(path ? path : "");
  plat::ReplaceOptions options;
  // A target that already ends in ".bak" would be its own backup, so none is requested for it.
  if (backup_path(target) != target) options.backup = backup_path(target);
  plat::FileReplacement file(target, options);
  if (!file.is_open()) {
    error_message2d(101);
    return 101;
  }
  FileDetOutput out(file.file(), path);
  body(out);
  // Write errors collect in out.error while body runs. The test order matters: after such an error
  // commit is not called at all.
  if (out.error || !file.commit()) {
    error_message2d(801);
    return 801;
  }
  return 0;
}

}  // namespace

// A null detail returns 0, the same as success, with no file touched. d is the current detail only
// during the write, and the former one returns on an error result too. The changed state is
// cleared only after a successful commit.
int write_detail(Detail* d, const char* path) {
  if (!d) return 0;
  Detail* saved = model2d().current;
  model2d().current = d;
  int r = replace_file(path,
                       [d](DetOutput& out) { StreamWriter{out}.full_stream(d, true, current_drawing_settings()); });
  model2d().current = saved;
  if (r == 0) set_detail_changed(0);
  return r;
}

// Leaves the changed state alone even on success, since only a part of the detail was saved.
int write_detail_selection(Detail* d, const char* path) {
  if (!d) return 0;
  Detail* saved = model2d().current;
  model2d().current = d;
  int r = replace_file(path, [d](DetOutput& out) { StreamWriter{out}.selection_stream(d); });
  model2d().current = saved;
  return r;
}

// Puts the caller's first line where the other streams have their header, then the marked objects
// alone: no settings, no blocks and no end record. A null first_line gives an empty line.
int write_marked_objects(Detail* d, const char* path, const char* first_line) {
  if (!d) return 0;
  return replace_file(path, [d, first_line](DetOutput& out) {
    StreamWriter w{out};
    w.put(std::string(first_line ? first_line : "") + "\n");
    NumberingSnapshot keep(d);
    MarkPointsOfMarkedElements(d);
    NumberMarkedPoints(d);
    NumberMarkedObjects(d);
    NumberRecords(d);
    w.objects(d, true);
    RenumberDetailEntities(d, 0);
  });
}

// Writes straight into the caller's stream, without replacement file or backup. The result is 1 in
// every case; a write error shows only in the changed state not being cleared.
int write_detail_to_file(Detail* d, std::FILE* f) {
  if (!d || !f) return 1;
  // Has to come before full_stream, whose snapshot holds addresses inside the detail's objects.
  purge_deleted_entities(d);
  Detail* saved = model2d().current;
  model2d().current = d;
  FileDetOutput out(f, "");
  StreamWriter{out}.full_stream(d, true, current_drawing_settings());
  model2d().current = saved;
  if (!out.error) set_detail_changed(0);
  return 1;
}

// Returns 0 for a null detail and otherwise the output's status, where 1 means success and clears
// the changed state.
int write_detail_embedded(Detail* d) {
  if (!d) return 0;
  purge_deleted_entities(d);
  // A plane's records carry its own drawing's settings: the module's while
  // the 2D mode edits it (or when it never had any), its kept ones else.
  if (d == edited_detail() || !d->drawing) keep_drawing_settings(d);
  Detail* saved = model2d().current;
  model2d().current = d;
  ModelFileDetOutput out;
  // The dereference relies on keep_drawing_settings having filled d->drawing where it was still
  // null.
  StreamWriter{out}.full_stream(d, false, *d->drawing);
  model2d().current = saved;
  if (out.status == 1) set_detail_changed(0);
  return out.status;
}
