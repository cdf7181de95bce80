// Reader of the detail record stream.
//
// A read either completes or changes nothing: objects are read into the
// detail (or, when the detail's content is replaced, into a fresh one) and
// a read that fails (out of memory, an input error, or a stream that ends
// before its end record) takes back everything it added, and the library's
// settings that the stream carries are put back.
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "det_lines.h"
#include "lib2d/alloc2d.h"
#include "lib2d/core_link.h"
#include "lib2d/context2d.h"
#include "lib2d/detail_file.h"
#include "lib2d/engine_tolerance.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "model_state.h"
#include "lib2d/numbering2d.h"
#include "platform/codepage.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kLineLimit = 120;
constexpr int kTextLimit = 256;
constexpr int kMaxLevelNumber = 65535;
constexpr double kNudge = 2.384185791015625e-07;  // 2^-22

// What the reader keeps between calls: the keep-levels request for the
// next read and the fault of the last one; the session's.
struct ReaderState {
  int keep_levels = 0;
  std::string last_error;
};
ReaderState& reader() { return session_context2d().parts.get<ReaderState>(); }

// Wiring of the session: the text layout fills it when the library is
// loaded.
DetailFileHooks& hooks() { return session_context2d().parts.get<DetailFileHooks>(); }

void oem_to_ansi(char* s) {
  const size_t n = std::strlen(s);
  if (n) OemToCharBuffA(s, s, static_cast<unsigned long>(n));
}

struct LevelLine {
  int number, state;
  std::string comment;
};

// Everything a read changes outside the objects it adds, kept to be put back
// when the read fails.
struct ModuleSnapshot {
  Settings2D settings = settings2d();
  int32_t colours[7];
  std::string creation_date = detail_creation_date();
  int changed = detail_changed();
  Detail* current = current_detail();
  Detail* chain_last = last_chain_detail();
  ModuleSnapshot() { get_colour_settings(colours); }
  void restore() const {
    settings2d() = settings;
    set_colour_settings(colours);
    set_detail_creation_date(creation_date.c_str());
    set_detail_changed(changed);
    // Blocks the read added to the chain are freed.
    while (last_chain_detail() && last_chain_detail() != chain_last) free_block(last_chain_detail());
    set_current_detail(current);
  }
};

// What a merge read must take back from the detail it adds to.
struct MergeUndo {
  Detail* d;
  Element2D* last_element;
  Contour2D* last_contour;
  Text2D* last_text;
  Dimension2D* last_dimension;
  std::vector<std::pair<int32_t*, int32_t>> numbers;
  std::unordered_set<const DetailPoint*> points;  // the detail's points before the read

  explicit MergeUndo(Detail* det)
      : d(det),
        last_element(det->last_element),
        last_contour(det->last_contour),
        last_text(det->last_text),
        last_dimension(det->last_dimension) {
    for (DetailPoint* p = d->points; p; p = p->next) {
      numbers.push_back({&p->id, p->id});
      points.insert(p);
    }
    for (Element2D* e = d->first_element; e; e = e->next) numbers.push_back({&e->selected, e->selected});
    for (Contour2D* c = d->first_contour; c; c = c->next) numbers.push_back({&c->selected, c->selected});
    for (Text2D* t = d->first_text; t; t = t->next) numbers.push_back({&t->selected, t->selected});
    for (Dimension2D* x = d->first_dimension; x; x = x->next) numbers.push_back({&x->selected, x->selected});
  }

  // Deletes the objects added after the remembered ends of the lists.
  void take_back_objects() {
    set_current_detail(d);
    while (d->last_contour != last_contour) delete_contour(d->last_contour);
    while (d->last_element != last_element) {
      Element2D* e = d->last_element;
      e->contour_count = 0;
      delete_element(e);
    }
    while (d->last_text != last_text) delete_text(d->last_text);
    while (d->last_dimension != last_dimension) delete_dimension(d->last_dimension);
  }

  void restore_numbers() {
    for (auto& [p, v] : numbers) *p = v;
  }
};

class DetReader {
 public:
  DetReader(DetInput& in, bool file_form, int merge) : in_(in), file_form_(file_form), merge_(merge) {}

  // Reads the body into the current detail; true when the stream was read
  // whole up to its end record.
  bool body();
  void release_merge_references(const std::unordered_set<const DetailPoint*>& kept);
  void release_record_map();
  const std::string& error() const { return error_; }
  const std::vector<LevelLine>& levels() const { return levels_; }
  bool has_level_table() const { return has_levels_; }
  int level_working() const { return level_working_; }
  int level_highest() const { return level_highest_; }
  bool has_picture() const { return has_picture_; }
  const std::string& picture() const { return picture_; }
  std::vector<Detail*> touched;  // details whose objects this read numbered

  bool old_stream = false;

 private:
  bool line(int limit = kLineLimit) {
    if (buf_.size() < static_cast<size_t>(limit)) buf_.resize(limit);
    if (!in_.read(buf_.data(), limit)) {
      buf_[0] = 0;
      return false;
    }
    return true;
  }
  const char* text() const { return buf_.data(); }
  bool fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  // Colour and level of an object: an old stream (no colour record) gives
  // every object the old colour on level 1; otherwise colours above 11 are 11.
  void stream_colour(int32_t& colour, int32_t& level, int32_t old_colour) const {
    if (old_stream) {
      colour = old_colour;
      level = 1;
    } else if (colour > 11) {
      colour = 11;
    }
  }
  // The next line's first n numbers into v (0 where missing).
  int numbers(double* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = 0;
    return line() ? scan_doubles(text(), v, n) : 0;
  }
  bool out_of_memory() {
    error_message2d(201);
    return fail("out of memory");
  }

  void text_arc(Text2D& b) {
    double v[3];
    numbers(v, 3);
    b.arc_cx = v[0];
    b.arc_cy = v[1];
    b.arc_r = v[2];
  }
  void header();
  bool record(int code);
  bool points();
  bool element(int type);
  bool contour();
  bool text_record();
  bool dimension();
  bool block();
  bool attached(int code);
  void level_table();
  void settings_record(int code);
  void collect_until_slash(std::string* into);
  bool font(FontEntry** font, bool one_word);
  void touch(Detail* d) {
    for (Detail* t : touched)
      if (t == d) return;
    touched.push_back(d);
  }

  DetInput& in_;
  bool file_form_;
  int merge_;
  bool windows_cp_ = false;
  int32_t element_counter_ = 1;
  AttachedRecord2D** owner_ = nullptr;
  std::unordered_map<int32_t, AttachedRecord2D*> records_[3];
  std::vector<std::pair<Detail*, DetailPoint*>> merge_refs_;
  std::vector<LevelLine> levels_;
  bool has_levels_ = false;
  int level_working_ = 0, level_highest_ = 0;
  bool has_picture_ = false;
  std::string picture_;
  std::vector<char> buf_;
  std::string error_;
};

void DetReader::header() {
  if (!line(kTextLimit)) return;
  std::string h(text());
  h.resize(std::strcspn(h.c_str(), "\r\n"));
  std::string name = h.substr(0, std::min<size_t>(39, h.size()));
  std::string created = h.size() > 39 ? h.substr(39, 9) : "";
  std::string modified = h.size() > 48 ? h.substr(48) : "";
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::vector<char> n(name.begin(), name.end());
  n.push_back(0);
  oem_to_ansi(n.data());
  settings2d().header_name = n.data();
  set_detail_creation_date(created.c_str());
  settings2d().header_modified = modified;
}

bool DetReader::body() {
  windows_cp_ = false;
  if (file_form_) header();
  touch(current_detail());
  for (;;) {
    if (!line()) {
      if (in_.failed()) return fail("the input could not be read");
      return fail("the stream ends before its end record");
    }
    int code;
    if (is_list_end(text()) || !record_code(text(), &code)) continue;
    if (code == 90) return true;
    if (!record(code)) return false;
  }
}

bool DetReader::record(int code) {
  switch (code) {
    case 0: case 1: case 2: case 3: case 4:
      return element(code);
    case 9: {
      if (line()) {
        LineScanner s(text());
        int32_t v;
        if (s.i(v)) settings2d().show3d = v;
      }
      return true;
    }
    case 10: {
      if (line()) {
        double w[4];
        if (scan_doubles(text(), w, 4) == 4) std::memcpy(settings2d().window, w, sizeof w);
      }
      return true;
    }
    case 11: case 12: case 14: case 15: case 16: case 17: case 18: case 19:
      settings_record(code);
      return true;
    case 13: case 23:
      level_table();
      return true;
    case 20: return contour();
    case 30: return points();
    case 40: return text_record();
    case 50: return block();
    case 60: return dimension();
    case 70: case 71: case 72: return attached(code);
    case 99:
      windows_cp_ = true;
      return true;
    case 100:
      collect_until_slash(nullptr);
      return true;
    case 110:
      has_picture_ = true;
      picture_.clear();
      collect_until_slash(&picture_);
      return true;
    default:
      return true;  // a record without a case is skipped
  }
}

void DetReader::collect_until_slash(std::string* into) {
  while (line(kTextLimit)) {
    if (into) into->append(text());
    if (is_list_end(text())) break;
  }
}

void DetReader::settings_record(int code) {
  if (!line()) return;
  Settings2D& st = settings2d();
  LineScanner s(text());
  switch (code) {
    case 11: {
      s.d(st.tolerance) && s.d(st.grid_x) && s.d(st.grid_y) && s.d(st.grid_snap);
      zor_set_grid_param(st.grid_x, st.grid_y, st.grid_snap, 0);
      break;
    }
    case 12: {
      int32_t c[7];
      get_colour_settings(c);
      s.skip_word();
      for (int i = 0; i < 7 && s.i(c[i]); ++i)
        if (!file_form_ && c[i] > 12) c[i] = 12;
      set_colour_settings(c);
      old_stream = false;
      break;
    }
    case 14: {
      TextParams2D& t = st.text;
      s.i(t.layout) && s.d(t.height) && s.d(t.width) && s.d(t.spacing1) && s.d(t.spacing2) && s.d(t.slant) &&
          s.d(t.angle) && s.i(t.per_char_flag) && s.i(t.alignment);
      break;
    }
    case 15: {
      ToolParams2D& t = st.tools;
      if (s.i(t.mill_i))
        for (double& v : t.mill_d)
          if (!s.d(v)) break;
      break;
    }
    case 16: {
      ToolParams2D& t = st.tools;
      s.i(t.lathe_i[0]) && s.i(t.lathe_i[1]) && s.d(t.lathe_d[0]) && s.d(t.lathe_d[1]) && s.d(t.lathe_d[2]) &&
          s.d(t.lathe_d[3]) && s.d(t.lathe_d[4]) && s.i(t.lathe_j[0]) && s.i(t.lathe_j[1]) && s.i(t.lathe_j[2]);
      break;
    }
    case 17: {
      ToolParams2D& t = st.tools;
      s.i(t.cyl_i) && s.d(t.cyl_d[0]) && s.d(t.cyl_d[1]) && s.d(t.cyl_d[2]);
      break;
    }
    case 18:
      s.d(st.draft_tolerance) && s.d(st.dim_text_height) && s.d(st.dim_text_size2) && s.d(st.dim_text_slant);
      break;
    case 19: {
      ToolParams2D& t = st.tools;
      s.i(t.drill_i) && s.d(t.drill_d[0]) && s.d(t.drill_d[1]) && s.d(t.drill_d[2]);
      break;
    }
    default:
      break;
  }
}

void DetReader::level_table() {
  if (!line()) return;
  int32_t n = 0, working = 0, highest = 0;
  LineScanner s(text());
  s.i(n) && s.i(working) && s.i(highest);
  if (s.count() < 3) highest = n;
  has_levels_ = true;
  level_working_ = working;
  level_highest_ = highest;
  for (int32_t i = 1; i <= n; ++i) {
    if (!line()) break;
    LineScanner l(text());
    l.skip_word();
    int32_t number = 0, state = 0;
    l.i(number) && l.i(state);
    if (!line(kTextLimit)) break;
    char* c = buf_.data();
    c[std::strcspn(c, "\r\n\t")] = 0;
    oem_to_ansi(c);
    if (number >= 1 && number <= kMaxLevelNumber) levels_.push_back({number, state, c});
  }
}

namespace {

// True when one of the first `count` numbers of the line is not finite.
bool has_non_finite(const char* line, int count) {
  const char* p = line;
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return false;
    if (!std::isfinite(v)) return true;
    p = end;
  }
  return false;
}

}  // namespace

bool DetReader::points() {
  Detail* d = current_detail();
  if (merge_) {
    RenumberDetailEntities(d, 0);
    element_counter_ = 1;
  }
  // Only exactly equal points are shared while the table is read.
  ToleranceScope2D guard(0);
  int32_t next_id = 1;
  while (line()) {
    double v[2] = {0, 0};
    const int got = scan_doubles(text(), v, 2);
    // One bad point would otherwise end the table here (or lose a
    // coordinate) and drop every element that refers to the points after it.
    if (got < 2 && has_non_finite(text(), 2)) return fail("a point of the point table is not a finite number");
    if (got < 1) break;
    if (!merge_) {
      if (!append_point(v[0], v[1])) return out_of_memory();
      continue;
    }
    DetailPoint* p = nullptr;
    double x = v[0], y = v[1];
    for (int attempt = 0; attempt < 10; ++attempt) {
      p = create_point(x, y);
      if (!p) return out_of_memory();
      merge_refs_.push_back({d, p});
      if (p->id == 0) break;
      x += kNudge;
      y += kNudge;
    }
    p->id = next_id++;
  }
  merge_ = 1;
  return true;
}

bool DetReader::element(int type) {
  Detail* d = current_detail();
  int32_t colour = 11, level = 1, ids[2] = {0, 0};
  if (line()) {
    LineScanner s(text());
    s.i(colour) && s.i(level);
  }
  if (line()) scan_ints(text(), ids, 2);
  ElementGeometry2D g{};
  bool drop = false;
  int arc_numbers = 0;
  switch (type) {
    case kElemArc: {
      double v[5] = {0, 0, 0, 0, 0};
      if (line()) arc_numbers = scan_doubles(text(), v, 5);
      g.arc = {v[0], v[1], v[2], v[3], v[4]};
      if (arc_numbers < 2) drop = true;
      break;
    }
    case kElemCircle: {
      if (line()) scan_doubles(text(), &g.radius, 1);
      break;
    }
    case kElemSpline: {
      double head[3] = {0, 0, 0};
      if (line()) scan_doubles(text(), head, 3);
      SplineData2D& sp = g.spline;
      sp.first_param = head[0];
      sp.last_param = head[1];
      const double count = head[2];
      sp.node_count = count > INT32_MAX ? INT32_MAX : count < 0 ? 0 : static_cast<int32_t>(count);
      SplineNode2D* last = nullptr;
      int32_t found = 0;
      bool shared = false;
      while (line()) {
        double v[2];
        const int n = scan_doubles(text(), v, 2);
        if (n == 1) {  // the node list of an element read earlier
          free_spline_nodes(sp.nodes);
          sp.nodes = nullptr;
          found = 0;
          // An element number is a whole number in the ints (1e308 is none).
          const bool whole = v[0] >= 1 && v[0] <= INT32_MAX && v[0] == std::trunc(v[0]);
          Element2D* holder = whole ? find_element_by_number(static_cast<int32_t>(v[0])) : nullptr;
          if (holder && holder->type == kElemSpline && holder->geom.spline.nodes) {
            sp.nodes = holder->geom.spline.nodes;
            for (SplineNode2D* k = sp.nodes; k; k = k->next) ++found;
            shared = true;
          }
          break;
        }
        if (n < 2) break;
        double in[2], out[2];
        if (!line() || scan_doubles(text(), in, 2) < 2) break;
        if (!line() || scan_doubles(text(), out, 2) < 2) break;
        SplineNode2D* node = new_bezier_node(v, in, out);
        if (!node) {
          free_spline_nodes(sp.nodes);
          return out_of_memory();
        }
        if (last) last->next = node; else sp.nodes = node;
        last = node;
        ++found;
      }
      if (found == 0) {
        drop = true;
        break;
      }
      if (found != sp.node_count) {
        sp.node_count = found;
        if (sp.first_param > found - 1) sp.first_param = 0;
        if (sp.last_param > found - 1) sp.last_param = found - 1;
        error_message2d(765);
      }
      (void)shared;
      break;
    }
    default:
      break;
  }
  const bool two_ends = type == kElemLine || type == kElemArc || type == kElemSpline;
  DetailPoint* start = drop ? nullptr : find_point_by_id(ids[0]);
  DetailPoint* end = start && two_ends ? find_point_by_id(ids[1]) : start;
  if (!start || !end) {
    if (type == kElemSpline) free_unheld_spline_nodes(d, g.spline.nodes);
    return true;  // dropped
  }
  if (type == kElemArc && arc_numbers < 5) {
    int dir = 0, collinear = 0;
    dug(start->x, start->y, g.arc.inner_x, g.arc.inner_y, end->x, end->y, &g.arc.cx, &g.arc.cy, &g.arc.r, &dir,
        &collinear);
  }
  ++start->refcount;
  if (two_ends) ++end->refcount;
  Element2D* e = new_element(type, &g, start, end);
  if (!e) {
    release_point(start);
    if (two_ends) release_point(end);
    if (type == kElemSpline) free_unheld_spline_nodes(d, g.spline.nodes);
    return out_of_memory();
  }
  stream_colour(colour, level, 11);
  e->colour = colour;
  e->level = level;
  e->selected = element_counter_++;
  return true;
}

namespace {

// p when it is an end of e, else e's end nearer to it.
DetailPoint* member_end(const Element2D* e, DetailPoint* p) {
  if (p == e->start || p == e->end) return p;
  const auto d2 = [p](const DetailPoint* q) { return (q->x - p->x) * (q->x - p->x) + (q->y - p->y) * (q->y - p->y); };
  return d2(e->end) < d2(e->start) ? e->end : e->start;
}

}  // namespace

bool DetReader::contour() {
  Detail* d = current_detail();
  int32_t colour = 8, level = 1, ids[2] = {0, 0};
  double height = 0, second = 0;
  if (line()) {
    LineScanner s(text());
    s.i(colour) && s.i(level) && s.d(height) && s.d(second);
  }
  stream_colour(colour, level, 8);
  if (line()) scan_ints(text(), ids, 2);
  std::vector<int32_t> members;
  while (line()) {
    if (is_list_end(text())) break;
    int32_t n;
    if (scan_ints(text(), &n, 1) == 1) members.push_back(n);
  }
  owner_ = nullptr;
  DetailPoint* start = find_point_by_id(ids[0]);
  DetailPoint* end = find_point_by_id(ids[1]);
  if (!start || !end) return true;  // dropped
  Contour2D* c = new_contour();
  if (!c) return out_of_memory();
  c->colour = colour;
  c->level = level;
  c->height = height;
  c->second = second;
  c->start = start;
  c->end = end;
  for (int32_t n : members) {
    Element2D* e = find_element_by_number(n);
    if (e && !append_contour_link(c, e)) return out_of_memory();
  }
  if (!c->first || !c->last) {
    dissolve_contour(c);
    return true;
  }
  // The contour holds no reference of its own on its end points: they must
  // be points of its end members, which keep them. A stream that names
  // another point (a point only its table held, freed once the read lets
  // go of it) gets the member's nearer end.
  c->start = member_end(c->first->element, start);
  c->end = member_end(c->last->element, end);
  owner_ = &c->record;
  (void)d;
  return true;
}

bool DetReader::font(FontEntry** f, bool one_word) {
  Settings2D& st = settings2d();
  if (!line()) return true;
  std::string l(text());
  l.resize(std::strcspn(l.c_str(), "\r\n"));
  // A line gives at most kLineLimit - 1 characters with its line end; a
  // longer font line is cut (its rest read as the next line), and a name
  // filling the whole cut line would be saved as a line that reads back cut
  // again, its line end taken for the next line. Cut to what a saved line
  // gives back.
  if (l.size() > static_cast<size_t>(kLineLimit - 2)) l.resize(kLineLimit - 2);
  std::string name;
  int tt = 0;
  if (!one_word && l.rfind("TTF:", 0) == 0) {
    name = l.substr(4);
    tt = 1;
  } else {
    const size_t b = l.find_first_not_of(" \t");
    if (b != std::string::npos) name = l.substr(b, l.find_first_of(" \t", b) - b);
    if (hooks().resolve_font_path) name = hooks().resolve_font_path(name.c_str());
  }
  st.font_name = name;
  st.font_truetype = tt;
  *f = get_font(name.c_str(), tt);
  return true;
}

// Reads a text line of at most 254 characters; OEM texts are converted.
// The line is read with the text limit, which gives at most 255 characters;
// a text filling all of them would be saved as a line that reads back with
// its line end left over, taken for the next line. Cut to what a saved line
// gives back, as font names are.
static char* take_string(const char* raw, bool windows_cp, bool dimension_marks) {
  std::string s(raw);
  s.resize(std::strcspn(s.c_str(), "\r\n"));
  if (s.size() > static_cast<size_t>(kTextLimit - 2)) s.resize(kTextLimit - 2);
  size_t p199 = std::string::npos, p197 = std::string::npos;
  if (!windows_cp) {
    if (dimension_marks) {
      p199 = s.find(static_cast<char>(199));
      p197 = s.find(static_cast<char>(197));
    }
    if (!s.empty()) OemToCharBuffA(s.data(), s.data(), static_cast<unsigned long>(s.size()));
    if (p199 != std::string::npos) s[p199] = static_cast<char>(130);
    if (p197 != std::string::npos) s[p197] = static_cast<char>(128);
  }
  return dup_text2d(s.data(), s.size());
}

bool DetReader::text_record() {
  int32_t colour = 11, level = 1, attribute = 1;
  if (line()) {
    LineScanner s(text());
    s.i(colour) && s.i(level) && s.i(attribute);
  }
  stream_colour(colour, level, 11);
  owner_ = nullptr;
  Text2D b{};
  font(&b.font, false);
  char* str = line(kTextLimit) ? take_string(text(), windows_cp_, false) : dup_text2d("", 0);
  if (!str) return out_of_memory();
  b.string = str;
  int32_t head[3] = {0, 0, 0};
  if (line()) scan_ints(text(), head, 3);
  b.layout = head[0] == 2 ? 2 : 1;
  b.per_char_flag = head[1];
  b.alignment = head[2];
  auto pair = [&](double& a, double& c) {
    double v[2];
    numbers(v, 2);
    a = v[0];
    c = v[1];
  };
  pair(b.x, b.y);
  pair(b.height, b.width);
  if (std::fabs(b.width) < kPointEps2D) b.width = b.height;
  pair(b.spacing1, b.spacing2);
  pair(b.slant, b.angle);
  b.arc_cx = b.arc_cy = 0;
  b.arc_r = -1;
  if (b.layout == 2) text_arc(b);
  const size_t n = std::strlen(str);
  if (b.per_char_flag == 1 && n) {
    b.per_char = static_cast<signed char*>(alloc2d(n));
    if (!b.per_char) {
      free2d(str);
      return out_of_memory();
    }
    for (size_t i = 0; i < n; ++i) {
      int32_t c = 0;
      if (line()) scan_ints(text(), &c, 1);
      b.per_char[i] = static_cast<signed char>(c);
    }
  }
  Text2D* t = new_text(&b);
  if (!t) {
    free2d(b.string);
    free2d(b.per_char);
    return out_of_memory();
  }
  t->colour = colour;
  t->level = level;
  t->attribute = attribute;
  owner_ = &t->record;
  if (hooks().layout_text) hooks().layout_text(t);
  return true;
}

bool DetReader::dimension() {
  int32_t head[5] = {11, 1, 1, 0, 0};
  if (line()) {
    LineScanner s(text());
    s.i(head[0]) && s.i(head[1]) && s.i(head[2]) && s.i(head[3]) && s.i(head[4]);
  }
  int32_t colour = head[0], level = head[1];
  const int32_t kind = head[2];
  stream_colour(colour, level, 11);
  owner_ = nullptr;
  Point2D pts[5] = {};
  const int npts = kind >= 6 && kind <= 9 ? 5 : (kind == 10 || kind == 11) ? 3 : 0;
  for (int i = 0; i < npts; ++i) {
    double v[2];
    numbers(v, 2);
    pts[i] = {v[0], v[1]};
  }
  Text2D b{};
  font(&b.font, true);
  char* str = line(kTextLimit) ? take_string(text(), windows_cp_, true) : dup_text2d("", 0);
  if (!str) return out_of_memory();
  b.string = str;
  int32_t la[2] = {0, 0};
  if (line()) scan_ints(text(), la, 2);
  b.layout = la[0] == 2 ? 2 : 1;
  b.alignment = la[1];
  double v[2];
  numbers(v, 2);
  b.x = v[0];
  b.y = v[1];
  b.arc_cx = b.arc_cy = 0;
  b.arc_r = -1;
  if (kind == 9) text_arc(b);
  numbers(v, 2);
  b.height = v[0];
  b.width = std::fabs(v[1]) < kPointEps2D ? v[0] : v[1];
  double last[5];
  const int nl = numbers(last, 5);
  b.slant = last[0];
  b.angle = last[1];
  double lower = 0, upper = 0;
  if (nl >= 4) {
    lower = nl < 5 ? -last[2] : last[2];
    upper = last[3];
  }
  const int32_t style[3] = {0, 0, 0};
  Dimension2D* x = new_dimension(kind, pts, style);
  if (!x) {
    free2d(str);
    return out_of_memory();
  }
  x->colour = colour;
  x->level = level;
  x->orientation = head[3];
  x->arrows = head[4];
  x->lower_dev = lower;
  x->upper_dev = upper;
  b.kind = kKindText;
  b.colour = colour;
  b.level = level;
  b.selected = 0;
  x->text = b;
  owner_ = &x->record;
  if (hooks().layout_dimension_text) hooks().layout_dimension_text(&x->text, upper, lower);
  return true;
}

bool DetReader::attached(int code) {
  if (code == 71) {
    int32_t ref[2] = {0, 0};
    if (line() && scan_ints(text(), ref, 2) == 2 && (ref[0] == 1 || ref[0] == 2) && owner_) {
      auto it = records_[ref[0]].find(ref[1]);
      if (it != records_[ref[0]].end()) attach_record(owner_, it->second);
    }
    return true;
  }
  AttachedRecord2D* r;
  int32_t number = 0;
  if (code == 70) {
    int32_t h[4] = {0, 0, 0, 0};
    double a[4] = {0, 0, 0, 0}, b[3] = {0, 0, 0};
    if (line()) scan_ints(text(), h, 4);
    if (line()) scan_doubles(text(), a, 4);
    if (line()) scan_doubles(text(), b, 3);
    const double dv[7] = {a[0], a[1], a[2], a[3], b[1], b[2], b[0]};
    r = new_primitive(h[0], h[2], h[3], dv);
    number = h[1];
  } else {
    int32_t h[4] = {0, 0, 0, 0};
    if (line()) scan_ints(text(), h, 4);
    std::string format;
    if (line()) {
      format = text();
      format.resize(std::strcspn(format.c_str(), "\r\n"));
      if (!format.empty() && format.back() == ' ') format.pop_back();
    }
    r = new_text_serial(h[2], h[3], format.c_str());
    number = h[1];
  }
  if (!r) return out_of_memory();
  r->number = number;
  hold_record(r);  // the stream's table of records holds it until the end of the read
  const int kind = r->record_kind;
  if (number > 0) {
    auto [it, inserted] = records_[kind].emplace(number, r);
    if (!inserted) {
      release_record(it->second);
      it->second = r;
    }
  }
  if (owner_) attach_record(owner_, r);
  if (number <= 0) release_record(r);
  return true;
}

bool DetReader::block() {
  if (!line()) return true;
  std::string name(text());
  name.resize(std::strcspn(name.c_str(), "\r\n"));
  if (name.size() > 39) name.resize(39);
  double a[3], b[3];
  if (!line() || scan_doubles(text(), a, 3) < 3) return true;
  if (!line() || scan_doubles(text(), b, 3) < 3) return true;
  const double placement[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  Detail* blk = new_block(name.c_str(), placement);
  if (!blk) return fail("out of memory");
  owner_ = nullptr;
  touch(blk);
  return true;
}

// The point record's own references: the element ends hold the real ones,
// so a point of the record that no element uses leaves the table again. A
// point the detail held before the read (`kept`) stays, even where nothing
// uses it: the record only shared it.
void DetReader::release_merge_references(const std::unordered_set<const DetailPoint*>& kept) {
  Detail* saved = current_detail();
  for (auto [d, p] : merge_refs_) {
    set_current_detail(d);
    if (p->refcount <= 1 && kept.count(p)) {
      p->refcount = 0;
      continue;
    }
    release_point(p);
  }
  merge_refs_.clear();
  set_current_detail(saved);
}

void DetReader::release_record_map() {
  for (auto& m : records_) {
    for (auto& [n, r] : m) {
      r->number = 0;
      release_record(r);
    }
    m.clear();
  }
}

// Clears the numbers the read gave to the objects and records it touched.
void clear_numbering(const std::vector<Detail*>& details) {
  for (Detail* d : details) RenumberDetailEntities(d, 0);
}

// Runs a read of the body into the current detail d (merge 1: added to it)
// and either keeps the result or takes everything back.
bool run_read(DetInput& in, Detail* d, bool file_form, int merge, bool old_stream) {
  ModuleSnapshot before;
  MergeUndo undo(d);
  set_current_detail(d);
  reset_lookup_cursors();
  RenumberDetailEntities(d, 0);
  DetReader r(in, file_form, merge);
  r.old_stream = old_stream;
  const bool ok = r.body();
  const bool keep_levels = reader().keep_levels != 0;
  reader().keep_levels = 0;
  if (!ok) {
    reader().last_error = r.error();
    r.release_record_map();
    set_current_detail(d);
    undo.take_back_objects();
    r.release_merge_references(undo.points);
    undo.restore_numbers();
    before.restore();
    reset_lookup_cursors();
    return false;
  }
  reader().last_error.clear();
  Detail* last = current_detail();
  r.release_record_map();
  r.release_merge_references(undo.points);
  clear_numbering(r.touched);
  set_current_detail(last);
  if (r.has_level_table() && !keep_levels && IsMode2D() == 2) {
    if (r.level_highest() >= 1 && r.level_highest() <= kMaxLevelNumber) AddLevel(r.level_highest(), 0, nullptr);
    for (const LevelLine& l : r.levels()) AddLevel(l.number, l.state, l.comment.c_str());
    SetWorkingLevel(r.level_working());
  }
  // A detail read whole brings its picture or none: the previous detail's
  // picture must not be saved into it.
  if (hooks().set_picture_text && (r.has_picture() || !merge))
    hooks().set_picture_text(r.has_picture() ? r.picture().data() : nullptr, r.has_picture() ? r.picture().size() : 0);
  Settings2D& st = settings2d();
  if (!(st.tolerance >= 0.00005)) st.tolerance = 0.01;
  set_engine_tolerances_2d(st.tolerance, 5 * st.tolerance);
  set_detail_changed(0);
  reset_lookup_cursors();
  return true;
}

// Moves the lists of one detail into another whose content is freed first.
void move_content(Detail* from, Detail* to) {
  delete_detail(to);
  forget_point_index(from);
  to->points = from->points;
  to->first_element = from->first_element;
  to->last_element = from->last_element;
  to->first_contour = from->first_contour;
  to->last_contour = from->last_contour;
  to->first_text = from->first_text;
  to->last_text = from->last_text;
  to->first_dimension = from->first_dimension;
  to->last_dimension = from->last_dimension;
  from->points = nullptr;
  from->first_element = from->last_element = nullptr;
  from->first_contour = from->last_contour = nullptr;
  from->first_text = from->last_text = nullptr;
  from->first_dimension = from->last_dimension = nullptr;
}

}  // namespace

DetailFileHooks& detail_file_hooks() { return hooks(); }

void set_keep_levels(int flag) { reader().keep_levels = flag; }

const std::string& last_detail_read_error() { return reader().last_error; }

Detail* read_detail(Detail* d, const char* path, int merge) {
  if (!d) return nullptr;
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    Settings2D& st = settings2d();
    st.header_name.resize(39, ' ');
    set_detail_creation_date(today_date_text().c_str());
    reader().last_error = "the file cannot be opened";
    reader().keep_levels = 0;
    return nullptr;
  }
  FileDetInput in(f);
  bool ok;
  {
    DisplayLock2D lock;
    if (merge) {
      ok = run_read(in, d, true, 1, true);
    } else {
      // The content is read beside the detail and replaces it only when the
      // whole file was read.
      Detail* staging = alloc_record2d<Detail>();
      if (!staging) {
        std::fclose(f);
        error_message2d(201);
        reader().last_error = "out of memory";
        return nullptr;
      }
      std::memcpy(staging->plane, d->plane, sizeof d->plane);
      Detail* before = current_detail();
      ok = run_read(in, staging, true, 0, true);
      if (ok) {
        Detail* now = current_detail();
        move_content(staging, d);
        set_current_detail(now == staging ? d : now);
        reset_lookup_cursors();
      } else {
        set_current_detail(before);
      }
      Detail* cur = current_detail();
      set_current_detail(staging);
      delete_detail(staging);
      set_current_detail(cur == staging ? d : cur);
      free2d(staging);
    }
    if (ok) {
      std::memcpy(d->window, settings2d().window, sizeof d->window);
      set_detail_changed(0);
    }
  }
  std::fclose(f);
  return ok ? d : nullptr;
}

int read_detail_embedded(Detail* d) {
  if (!d) return 0;
  ModelFileDetInput in;
  DisplayLock2D lock;
  if (!run_read(in, d, false, d->points ? 1 : 0, false)) return 0;
  // The plane's drawing keeps the settings its records were read with.
  keep_drawing_settings(d);
  return 1;
}
