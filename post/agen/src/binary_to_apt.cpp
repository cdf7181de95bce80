// The APT statements of a binary toolpath: the turning operations store
// their cutter and the move chain of lines and arcs in the drawing plane.
#include <cmath>

#include "arc_statement.h"
#include "lib2d/machining/binary_toolpath.h"
#include "toolpath_to_apt.h"
#include "uvpost/technology_settings.h"

namespace agen {
namespace {

// Move code of a rapid move in a lathe chain.
constexpr int kRapidMove = 4;

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= uvpost::kTechnologyLengthLimit; }

// Reads the file's cutter and move chain; the reader is closed on return.
struct BinaryPath {
  bool has_cutter = false;
  double nose = 0, size = 0;
  zor2d::PathElementChain moves;
};

bool read_binary(const std::string& path, BinaryPath* p, std::string* why) {
  using namespace zor2d;
  struct Closer {
    ~Closer() { CloseBinaryReader(); }
  } closer;
  BinaryToolpathSummary summary;
  if (OpenBinaryToolpath(path.c_str()) != kBinaryOk || ReadBinaryToolpath(&summary) != kBinaryOk) {
    *why = "двоичная траектория не читается";
    return false;
  }
  if (summary.group2_kind == 3 && FindBinaryRecord(2, 3, 0, 1) == kBinaryOk) {
    int a = 0, w0 = 0, b = 0, w2 = 0, c = 0;
    double reals[6] = {};
    if (ReadBinaryCutterRecord(&a, &w0, &b, &w2, &c, reals) == kBinaryOk) {
      p->has_cutter = true;
      p->nose = reals[2], p->size = reals[3];
    }
  }
  if (summary.group7_kind == 0 || ReadBinaryElementChain(summary.group7_kind, &p->moves) != kBinaryOk ||
      p->moves.empty()) {
    *why = "двоичная траектория без цепочки перемещений";
    return false;
  }
  return true;
}

std::string cutter_statement(const BinaryPath& p) {
  if (!p.has_cutter) return {};
  // A drill (no nose) by its diameter, an insert by its nose circle.
  if (p.nose > 0) return "CUTTER/ " + apt_number(2 * p.nose) + ", " + apt_number(p.nose) + "\n";
  return "CUTTER/ " + apt_number(p.size) + "\n";
}

bool move_statement(ToolpathContext* ctx, const zor2d::PathElement& e, const Point3& from, int index,
                    std::string* out, std::string* why) {
  const Point3 to{e.x, e.y, 0};
  if (!usable(e.x) || !usable(e.y) || (e.kind == 2 && (!usable(e.cx) || !usable(e.cy) || !usable(e.radius)))) {
    *why = "перемещение " + std::to_string(index) + ": точка не конечна или вне допустимого диапазона";
    return false;
  }
  // Arcs are cut at a feed; rapid traverse runs straight only.
  const bool rapid = e.id == kRapidMove && e.kind != 2;
  if (!FeedStatement(ctx, rapid ? -1.0 : ctx->op->params[4], index, out, why)) return false;
  if (e.kind != 2) {
    *out += "GOTO/ " + point_text(to) + "\n";
    return true;
  }
  if (!ArcAboutCentre(from, to, e.cx, e.cy, e.radius, e.arc_mark < 0, out)) {
    *why = "перемещение " + std::to_string(index) + ": концы дуги не лежат на её окружности";
    return false;
  }
  return true;
}

}  // namespace

bool AppendBinaryToolpath(const std::string& path, ToolpathContext* ctx, std::string* out, std::string* why) {
  BinaryPath p;
  if (!read_binary(path, &p, why)) return false;
  std::string statements = cutter_statement(p);
  // The first element is where the tool stands at the start.
  const zor2d::PathElement& start = p.moves.front();
  if (!usable(start.x) || !usable(start.y)) {
    *why = "начальная точка не конечна или вне допустимого диапазона";
    return false;
  }
  Point3 at{start.x, start.y, 0};
  if (!FeedStatement(ctx, -1.0, 0, &statements, why)) return false;
  statements += "GOTO/ " + point_text(at) + "\n";
  for (size_t i = 1; i < p.moves.size(); ++i) {
    if (!move_statement(ctx, p.moves[i], at, static_cast<int>(i), &statements, why)) return false;
    at = {p.moves[i].x, p.moves[i].y, 0};
  }
  *out += statements;
  return true;
}

}  // namespace agen
