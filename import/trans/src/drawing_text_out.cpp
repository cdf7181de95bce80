// The drawing file (.det) of the translated curves, for the 2D mode, which
// merges it into its detail: the header line, the point table, the
// elements, the contours of the polylines and the end record. No settings
// records: the detail keeps its own (the reader then gives the objects the
// standard colour and level 1).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "model_items.h"
#include "platform/replace_file.h"

namespace trans {
namespace {

constexpr int kMaxElements = 32767;  // the reader counts elements in 16 bits
constexpr double kParallel = 1e-9;   // how far an arc's normal may lean off the drawing's

enum ElementType { kMarker = 0, kLine = 1, kArc = 2, kCircle = 3, kSpline = 4 };

std::string number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// A point of the drawing as it is written; points written alike are one.
std::string point_text(const P3& p) { return number(p.x) + " " + number(p.y); }

std::string date_field() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2d-%02d-%02d", local.tm_mday, local.tm_mon, local.tm_year);
  std::string s = buf;
  s.resize(9, ' ');
  return s;
}

// The elements a curve became that a contour can hold, in the curve's
// direction, and its end points.
struct Piece {
  std::vector<int> members;
  int start = 0, end = 0;
};

struct Drawing {
  std::map<std::string, int> ids;  // point text -> id
  std::vector<std::string> points;
  std::vector<std::string> elements;  // each element's lines after its code line
  std::vector<Piece> contours;

  int id(const P3& p) {
    const std::string text = point_text(p);
    auto [it, added] = ids.emplace(text, static_cast<int>(points.size()) + 1);
    if (added) points.push_back(text);
    return it->second;
  }
  bool full(int more) const { return static_cast<int>(elements.size()) + more > kMaxElements; }
  // Adds the element; a member one goes into the piece.
  void add(int type, int a, int b, const std::string& geometry, Piece* piece) {
    char head[64];
    std::snprintf(head, sizeof head, "%d\n11 1\n%d %d\n", type, a, b);
    elements.push_back(head + geometry);
    if (!piece) return;
    if (piece->members.empty()) piece->start = a;
    piece->members.push_back(static_cast<int>(elements.size()));
    piece->end = b;
  }

  bool line(const P3& p, const P3& q, Piece& piece) {
    const int a = id(p), b = id(q);
    if (a == b) return false;
    add(kLine, a, b, "", &piece);
    return true;
  }

  // A circle or an arc in a plane parallel to the drawing; false for one
  // that leans (it goes as its spline).
  bool arc(const ArcShape& s, Piece& piece) {
    if (std::fabs(std::fabs(s.normal.z) - 1) > kParallel) return false;
    if (s.whole) {
      const int c = id(s.centre);
      add(kCircle, c, c, number(s.radius) + " \n", nullptr);
      return true;
    }
    const int a = id(s.start), b = id(s.end);
    if (a == b) return false;
    add(kArc, a, b,
        number(s.middle.x) + " " + number(s.middle.y) + " " + number(s.centre.x) + " " + number(s.centre.y) + " " +
            number(s.radius) + " \n",
        &piece);
    return true;
  }

  // Cubic Bezier spans (3n + 1 control points) as a spline of n + 1 nodes;
  // the first node's incoming and the last one's outgoing control points
  // are not used and are written as 0.
  bool spline(const std::vector<P3>& c, Piece& piece) {
    const int spans = static_cast<int>(c.size() - 1) / 3;
    if (spans < 1 || c.size() != static_cast<size_t>(3 * spans + 1)) return false;
    std::string g = "0 " + std::to_string(spans) + " " + std::to_string(spans + 1) + "\n";
    const P3 none{};
    for (int k = 0; k <= spans; ++k) {
      const P3& in = k > 0 ? c[3 * k - 1] : none;
      const P3& out = k < spans ? c[3 * k + 1] : none;
      g += point_text(c[3 * k]) + "\n" + point_text(in) + "\n" + point_text(out) + "\n";
    }
    add(kSpline, id(c.front()), id(c.back()), g + "/\n", &piece);
    return true;
  }

  // The lines of a polyline (points written alike are passed over).
  bool polyline(const std::vector<P3>& p, Piece& piece) {
    for (size_t i = 1; i < p.size(); ++i) line(p[i - 1], p[i], piece);
    return !piece.members.empty();
  }

  bool curve(const CurveItem& c, Piece& piece) {
    if (c.points.empty()) return false;
    if (c.type == kItemPoint) {
      const int a = id(c.points.front());
      add(kMarker, a, a, "", nullptr);
      return true;
    }
    if (c.type == kItemLine && c.points.size() == 2) return line(c.points[0], c.points[1], piece);
    if (c.type == kItemPolyline) return polyline(c.points, piece);
    if (c.is_arc && arc(c.arc, piece)) return true;
    return spline(c.points, piece);
  }

  // The curves from `from` on: a chain as one contour, a polyline as a
  // contour of its own; the index after them.
  size_t take(const std::vector<CurveItem>& curves, size_t from, int& skipped) {
    const int chain = curves[from].chain;
    Piece contour;
    size_t i = from;
    do {
      const CurveItem& c = curves[i];
      Piece piece;
      const int needs = c.type == kItemPolyline ? static_cast<int>(c.points.size()) - 1 : 1;
      if (full(needs) || !curve(c, piece)) {
        ++skipped;
        continue;
      }
      if (piece.members.empty()) continue;
      if (c.reversed) {
        std::reverse(piece.members.begin(), piece.members.end());
        std::swap(piece.start, piece.end);
      }
      if (contour.members.empty()) contour.start = piece.start;
      contour.members.insert(contour.members.end(), piece.members.begin(), piece.members.end());
      contour.end = piece.end;
    } while (++i < curves.size() && chain > 0 && curves[i].chain == chain);
    if (chain > 0 || curves[from].type == kItemPolyline)
      if (!contour.members.empty()) contours.push_back(std::move(contour));
    return i;
  }
};

}  // namespace

int write_drawing_text(const std::string& path, const std::string& title, const ModelItems& items, int& skipped) {
  Drawing d;
  for (size_t i = 0; i < items.curves.size();) i = d.take(items.curves, i, skipped);
  plat::FileReplacement file(path);
  if (!file.is_open()) return -1;
  std::string name = title;
  name.resize(39, ' ');
  std::string text = name + date_field() + date_field() + "\n";
  if (!d.points.empty()) {
    text += "30\n";
    for (const std::string& p : d.points) text += p + "\n";
    text += "/\n";
  }
  if (!d.elements.empty()) text += "5\n";
  for (const std::string& e : d.elements) text += e;
  for (const Piece& c : d.contours) {
    text += "20\n  8 1 0 0\n" + std::to_string(c.start) + " " + std::to_string(c.end) + "\n";
    for (int m : c.members) text += std::to_string(m) + "\n";
    text += "/\n";
  }
  text += "90\n";
  if (std::fwrite(text.data(), 1, text.size(), file.file()) != text.size() || !file.commit()) return -1;
  return static_cast<int>(d.elements.size());
}

}  // namespace trans
