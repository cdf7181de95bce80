// Contours of the detail appended to a MIL file as statements its reader
// takes back: the start (and end) point, a named value and line for each
// straight member, a circle for each arc, and one contour statement whose
// members carry their side letter and, where two members meet in more
// than one place, the choice or the point of their junction.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "lib2d/exchange/mil_file.h"
#include "lib2d/input2d.h"
#include "lib2d/settings2d.h"
#include "mil_reader.h"
#include "platform/replace_file.h"
#include "lib2d/messages2d.h"

namespace zor2d::mil {
namespace {

constexpr int kPromptPickContour = 9;
constexpr int kCannotOpen = 101;
constexpr int kContourKind = 16;
// How near the reader's junction must come to the member's true end for
// the statement to name no point of its own.
constexpr double kJunctionMatch = 1e-7;

// One member in the order of travel: its line or circle, how it runs
// along it, and where it starts and ends.
struct Member {
  bool arc = false;
  Ln line;
  Cr circle;
  int number = 0;  // of its S or C statement
  char side = 'T';
  Pt from, to;
};

double rounded(const std::string& text) { return std::atof(text.c_str()); }

Pt end_of(const DetailPoint* p) { return {p->x, p->y, true}; }

}  // namespace

// Plain decimals: the reader knows no exponent.
std::string MilNumber(double v) {
  if (!std::isfinite(v)) v = 0;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.9f", v);
  std::string s = buf;
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

MilNames MilNamesOfText(std::string_view text) {
  MilNames n;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    int* counter = c == 'P' ? &n.p : c == 'W' ? &n.w : c == 'S' ? &n.s : c == 'C' ? &n.c : c == 'K' ? &n.k : nullptr;
    if (!counter || (i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1])))) continue;
    size_t j = i + 1;
    long v = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && v < 100000000)
      v = v * 10 + (text[j++] - '0');
    if (j == i + 1) continue;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < text.size() && text[j] == '=' && v >= *counter) *counter = static_cast<int>(v) + 1;
  }
  return n;
}

namespace {

class ContourStatements {
 public:
  ContourStatements(MilNames* names, double tolerance) : n_(*names), t_(tolerance) {}

  bool write(const Contour2D& c, std::string* out);

 private:
  void point(const Pt& p, int number) {
    text_ += "P" + std::to_string(number) + " = X" + MilNumber(p.x) + " Y" + MilNumber(p.y) + "\n";
  }
  bool member(const Element2D& e, bool backwards, Member* m);
  void line_member(Pt a, Pt b, Member* m);
  std::string junction(const Member& a, const Member& b);
  Pt reader_junction(const Member& a, const Member& b, int choice) const;

  MilNames& n_;
  double t_;
  std::string text_;
};

// A straight member: vertical and horizontal ones by a named value as
// the format's own files write them, any other through its two ends.
void ContourStatements::line_member(Pt a, Pt b, Member* m) {
  m->number = n_.s++;
  const std::string s = "S" + std::to_string(m->number);
  const std::string w = std::to_string(n_.w);
  if (std::fabs(a.x - b.x) < t_) {
    const std::string x = MilNumber(a.x);
    text_ += "W" + w + " = " + x + "\n" + s + " = VW" + w + "\n";
    ++n_.w;
    m->line = {-1, 0, -rounded(x), true};
    m->side = b.y > a.y ? 'T' : 'A';
  } else if (std::fabs(a.y - b.y) < t_) {
    const std::string y = MilNumber(a.y);
    text_ += "W" + w + " = " + y + "\n" + s + " = HW" + w + "\n";
    ++n_.w;
    m->line = {0, 1, rounded(y), true};
    m->side = b.x > a.x ? 'T' : 'A';
  } else {
    const std::string xs = MilNumber(a.x), ys = MilNumber(a.y), xe = MilNumber(b.x), ye = MilNumber(b.y);
    text_ += s + " = X" + xs + " Y" + ys + " X" + xe + " Y" + ye + "\n";
    m->line = LineThrough({rounded(xs), rounded(ys), true}, {rounded(xe), rounded(ye), true}, nullptr);
    m->side = 'T';
  }
}

bool ContourStatements::member(const Element2D& e, bool backwards, Member* m) {
  m->from = end_of(backwards ? e.end : e.start);
  m->to = end_of(backwards ? e.start : e.end);
  if (e.type == kElemArc || e.type == kElemCircle) {
    // A whole circle (its point is its centre) runs round from its right.
    const double cx = e.type == kElemArc ? e.geom.arc.cx : e.start->x;
    const double cy = e.type == kElemArc ? e.geom.arc.cy : e.start->y;
    const double r = e.type == kElemArc ? e.geom.arc.r : e.geom.radius;
    if (e.type == kElemCircle) m->from = m->to = {cx + r, cy, true};
    bool ccw = true;
    if (e.type == kElemArc) {
      const ArcData2D& g = e.geom.arc;
      const double turn = (g.inner_x - e.start->x) * (e.end->y - g.inner_y) - (g.inner_y - e.start->y) * (e.end->x - g.inner_x);
      ccw = (turn > 0) != backwards;
    }
    m->arc = true;
    m->number = n_.c++;
    const std::string sx = MilNumber(cx), sy = MilNumber(cy), sr = MilNumber(r);
    text_ += "C" + std::to_string(m->number) + " = X" + sx + " Y" + sy + " " + sr + "\n";
    m->circle = {rounded(sx), rounded(sy), rounded(sr), true};
    // On arcs A runs counter-clockwise.
    m->side = ccw ? 'A' : 'T';
    return true;
  }
  if (e.type != kElemLine && e.type != kElemSpline) return false;
  // A curve has no statement of the format: its chord keeps the contour whole.
  if (std::fabs(m->from.x - m->to.x) < t_ && std::fabs(m->from.y - m->to.y) < t_) return false;
  line_member(m->from, m->to, m);
  return true;
}

Pt ContourStatements::reader_junction(const Member& a, const Member& b, int choice) const {
  if (!a.arc && !b.arc) return IntersectLines(a.line, b.line);
  if (!a.arc) return CrossLineCircle(a.line, b.circle, choice, nullptr);
  if (!b.arc) return CrossLineCircle(b.line, a.circle, choice, nullptr);
  return IntersectCircles(a.circle, b.circle, choice);
}

// What goes before member b so that the reader ends member a where it
// ends: nothing, a choice letter, or a point of its own.
std::string ContourStatements::junction(const Member& a, const Member& b) {
  const Pt& at = a.to;
  auto meets = [&](int choice) {
    const Pt p = reader_junction(a, b, choice);
    return p.valid && std::fabs(p.x - at.x) <= kJunctionMatch * (1 + std::fabs(at.x)) &&
           std::fabs(p.y - at.y) <= kJunctionMatch * (1 + std::fabs(at.y));
  };
  if (!a.arc && !b.arc && meets(0)) return "";
  if ((a.arc || b.arc) && meets(1)) return "F ";
  if ((a.arc || b.arc) && meets(-1)) return "N ";
  const int number = n_.p++;
  point(at, number);
  return "P" + std::to_string(number) + " ";
}

bool ContourStatements::write(const Contour2D& c, std::string* out) {
  if (!c.first) return false;
  const ContourLink* first = c.first;
  while (first && (!first->element || !first->element->start)) first = first->next;
  if (!first) return false;
  Pt at = c.start ? end_of(c.start) : end_of(first->element->start);
  std::vector<Member> members;
  for (const ContourLink* l = first; l; l = l->next) {
    const Element2D* e = l->element;
    if (!e || !e->start || !e->end) continue;
    const bool backwards = std::hypot(e->end->x - at.x, e->end->y - at.y) < std::hypot(e->start->x - at.x, e->start->y - at.y);
    Member m;
    if (member(*e, backwards, &m)) members.push_back(m);
    at = end_of(backwards ? e->start : e->end);
  }
  if (members.empty()) return false;
  const Pt start = members.front().from, end = members.back().to;
  const bool closed = std::fabs(start.x - end.x) < t_ && std::fabs(start.y - end.y) < t_;
  const int n = n_.p;
  // The points first, so that a junction's point follows them in number.
  std::string points_text;
  std::swap(points_text, text_);
  point(start, n_.p++);
  if (!closed) point(end, n_.p++);
  std::swap(points_text, text_);
  std::string items;
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    if (i > 0) items += junction(members[i - 1], m);
    items += std::string(1, m.side) + (m.arc ? " C" : " S") + std::to_string(m.number) + " ";
  }
  // Statements longer than a line of the format go on over further lines.
  std::string k = "K" + std::to_string(n_.k++) + " = P" + std::to_string(n) + " ";
  size_t line_start = 0;
  std::istringstream words(items);
  std::string word, pending;
  while (words >> word) {
    pending += word + " ";
    if (word.size() > 1 && (word[0] == 'S' || word[0] == 'C' || word[0] == 'P')) {
      if (k.size() - line_start + pending.size() > 200) k += "\n", line_start = k.size();
      k += pending, pending.clear();
    }
  }
  k += pending + "P" + std::to_string(closed ? n : n + 1) + " EK\n";
  *out += points_text + text_ + k;
  return true;
}

}  // namespace

bool MilContourStatements(const Contour2D& contour, MilNames* names, std::string* out) {
  ContourStatements s(names, get_Zor_epsilon_2d());
  return s.write(contour, out);
}

bool AppendMilContour(const std::string& path, const Contour2D& contour) {
  std::string old;
  if (std::filesystem::exists(path)) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
  }
  MilNames names = MilNamesOfText(old);
  std::string text;
  if (!MilContourStatements(contour, &names, &text)) return true;  // nothing of the format in it
  if (!old.empty() && old.back() != '\n') old += '\n';
  return plat::replace_file(path, [&](std::FILE* f) {
    return std::fwrite(old.data(), 1, old.size(), f) == old.size() &&
           std::fwrite(text.data(), 1, text.size(), f) == text.size();
  });
}

}  // namespace zor2d::mil

// A file that cannot be written keeps what it held; the failure is said
// and the picking goes on.
extern "C" int WriteMilFile() {
  for (;;) {
    ObjectRef2D ref{};
    const int r = PickObject2D(zor2d::mil::kPromptPickContour, zor2d::mil::kContourKind, &ref);
    if (r <= 0) return r;
    if (ref.kind != kKindContour || !ref.object) continue;
    if (!zor2d::mil::AppendMilContour("PEPS.mil", *static_cast<Contour2D*>(ref.object)))
      error_message2d(zor2d::mil::kCannotOpen, "PEPS.mil");
  }
}
