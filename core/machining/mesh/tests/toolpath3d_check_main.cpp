// The independent check of the 3D strategies' toolpaths over a model:
//   toolpath3d_check MODEL.dsw KIND:SURFACE:TOLERANCE:FILE ...
// The model's surfaces are triangulated as the strategies triangulate them
// (chord accuracy 0.01), and each toolpath file is checked by brute force
// against the triangles of one surface (SURFACE its index among the
// model's surfaces, 1 based, the shells counted after them) or of all of
// them (0). The moves between the positions, with the cutter of the
// file's header (flat, ball or bull-nose) along the axis of each point:
//   moves  every move sampled at most 0.05 apart (arcs along their arc,
//          the axis turning evenly between its ends): a cutting move
//          never lies below the drop of the cutter by more than TOLERANCE
//          (the accuracy of the run), a rapid move (feed 2 or 6) never
//          reaches into the model deeper than at its ends, which may lie
//          at cutting positions (beyond the 0.01 the checker's triangles
//          may lie off the surfaces);
//   deepmoves  the same 1 deeper (see deep below).
// Each position, with a vertical axis and the cutter of the file's header
// (cut and deep) or its ball (the others):
//   cut    the tip never lies below the highest tip height at which the
//          cutter touches a triangle (the drop-cutter the slow way), less
//          TOLERANCE (the accuracy and allowance of the run), unless a
//          shift across the axis by TOLERANCE sets the cutter free (where
//          the model stands steep);
//   deep   the same 1 deeper: an old toolpath at z = -1 wrapped onto the
//          surface keeps its depth;
//   under  every cutting position (feed 1, 4 or 5) raised by 1 lies on the
//          triangles, within TOLERANCE (measured to the nearest triangle,
//          as a height would grow without bound where the surface turns
//          vertical).
//   gouge  the cutter (the ball and a shank of its radius up to the
//          file's length) of no position reaches into a triangle deeper
//          than TOLERANCE, measured from the triangle: an allowance and an
//          accuracy are distances along the surface normal, which a
//          height measure magnifies wherever the ball meets an edge or a
//          steep face with its side;
//   touch  the ball of every position whose centre lies within half a unit
//          of its offset touches the triangles: its centre lies R from
//          them within TOLERANCE; positions farther off (approach and
//          retract moves) are counted apart.
//   scallop  no material higher than TOLERANCE is left on the triangles
//          by the cutter of the file's header swept from position to
//          position (MaterialLeft of toolpath3d_check.h); a TOLERANCE of
//          LEAST/MOST asks the highest to lie between the two (the step
//          meets the scallop asked, not a much lower one).
// and of the program made from a toolpath (the technology of the program
// job: plunge 150, reduced 100, working 300):
//   apt    FILE is "PROGRAM.A01,TOOLPATH": the APT file's GOTO points are
//          the toolpath's positions in order, each after RAPID for a rapid
//          move (feed 2 or 6) or at the feedrate of its move, a move that
//          only goes down at the plunge feed, a position the tool stands
//          at already left out; a toolpath that starts with a cut is
//          reached from the safe height 20 over its start, and after the
//          positions the tool goes straight up to it when it ended below;
//          an arc through a middle point of the toolpath (a record of
//          code -1) is one ARCSLP to its end whose circle passes through it;
//   nc     the same for the NC program's G00 and G01 lines, and G02 and
//          G03 for the arcs.
// Prints the worst value of each file; exit status 1 when a check fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drop_reference.h"
#include "mesh_models.h"
#include "model/entity_data.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "toolpath3d_check.h"

namespace {

using namespace zor::mesh;
using zor::mesh::test::Triangle;
using zor::mesh::test::Triangles;

// A position of a toolpath (middle: the middle point of an arc to the
// next one), or a move of a program (arc: about (cu, cv) of its plane,
// "XY", "ZX" or "YZ", with radius r).
struct Position {
  double x, y, z;
  int feed;
  bool middle = false, arc = false;
  char plane[3] = "XY";
  double cu = 0, cv = 0, r = 0;
};

bool ReadToolpath(const char* path, double* D, double* R, std::vector<Position>* out, double* length = nullptr) {
  zor::mesh::test::Toolpath3D file;
  if (!zor::mesh::test::ReadToolpath3D(path, &file)) return false;
  for (const auto& p : file.positions) {
    out->push_back(Position{p.p.x, p.p.y, p.p.z, p.feed});
    out->back().middle = p.middle;
  }
  *D = file.D, *R = file.R;
  if (length) *length = file.L;
  return true;
}

MeshPoint Sub(const MeshPoint& a, const MeshPoint& b) { return MeshPoint{a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const MeshPoint& a, const MeshPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MeshPoint Along(const MeshPoint& a, const MeshPoint& d, double t) {
  return MeshPoint{a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
}

// The distance of p from the triangle: the nearest point inside it, on an
// edge or at a corner, by the regions of the corners and edges.
double TriangleDistance(const MeshPoint& p, const Triangle& t) {
  const MeshPoint ab = Sub(t.b, t.a), ac = Sub(t.c, t.a), ap = Sub(p, t.a);
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  auto dist = [&p](const MeshPoint& q) { return std::sqrt(Dot(Sub(p, q), Sub(p, q))); };
  if (d1 <= 0 && d2 <= 0) return dist(t.a);
  const MeshPoint bp = Sub(p, t.b);
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return dist(t.b);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return dist(Along(t.a, ab, d1 / (d1 - d3)));
  const MeshPoint cp = Sub(p, t.c);
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return dist(t.c);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return dist(Along(t.a, ac, d2 / (d2 - d6)));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    return dist(Along(t.b, Sub(t.c, t.b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
  const double den = 1 / (va + vb + vc);
  return dist(Along(Along(t.a, ab, vb * den), ac, vc * den));
}

double ModelDistance(const Triangles& model, const MeshPoint& p) {
  double best = 1e300;
  for (const Triangle& t : model) best = std::min(best, TriangleDistance(p, t));
  return best;
}

// The distance of the axis segment from c up by h from the triangle: the
// distance of a point moving along a line from a convex set is convex, so
// a golden-section search on the height finds its least value.
double AxisDistance(const MeshPoint& c, double h, const Triangle& t) {
  auto at = [&](double z) { return TriangleDistance(MeshPoint{c.x, c.y, c.z + z}, t); };
  constexpr double kGolden = 0.6180339887498949;
  double a = 0, b = h;
  double x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a), f1 = at(x1), f2 = at(x2);
  while (b - a > 1e-7) {
    if (f1 <= f2) {
      b = x2, x2 = x1, f2 = f1, x1 = b - kGolden * (b - a), f1 = at(x1);
    } else {
      a = x1, x1 = x2, f1 = f2, x2 = a + kGolden * (b - a), f2 = at(x2);
    }
  }
  return std::min({at(0), at(h), f1, f2});
}

// How deep the cutter at tip p reaches into the triangles (negative: the
// gap left): its radius less the distance of its axis from the centre up.
double CutterDepth(const Triangles& model, const Position& p, double R, double L) {
  const MeshPoint c{p.x, p.y, p.z + R};
  const double h = std::max(L - R, 0.0);
  double nearest = 1e300;
  for (const Triangle& t : model) {
    // A triangle wholly farther off than the nearest found cannot be it.
    const double lo = std::min({t.a.z, t.b.z, t.c.z}) - (c.z + h), hi = c.z - std::max({t.a.z, t.b.z, t.c.z});
    const double dx = std::max({0.0, std::min({t.a.x, t.b.x, t.c.x}) - c.x, c.x - std::max({t.a.x, t.b.x, t.c.x})});
    const double dy = std::max({0.0, std::min({t.a.y, t.b.y, t.c.y}) - c.y, c.y - std::max({t.a.y, t.b.y, t.c.y})});
    const double dz = std::max({0.0, lo, hi});
    if (dx * dx + dy * dy + dz * dz >= nearest * nearest) continue;
    nearest = std::min(nearest, AxisDistance(c, h, t));
  }
  return R - nearest;
}

bool Cutting(int feed) { return feed == 1 || feed == 4 || feed == 5; }

// The moves of one file (see moves above); false when one fails.
bool CheckFileMoves(const Triangles& model, const char* path, double tolerance, double depth) {
  zor::mesh::test::Toolpath3D file;
  if (!zor::mesh::test::ReadToolpath3D(path, &file)) {
    std::printf("%s: no toolpath\n", path);
    return false;
  }
  const zor::mesh::test::TriangleIndex index(model, file.D / 2);
  const zor::mesh::test::MoveReport r = zor::mesh::test::CheckMoves(index, file, tolerance, depth);
  for (const std::string& f : r.first_failures) std::printf("%s: %s\n", path, f.c_str());
  auto worst = [](double v) { return v > 1e299 ? 1.0 : v; };
  std::printf(
      "%s (moves, D %g R %g): %zu moves, %ld samples; least clearance of the cutting moves %.6f at (%.4f, %.4f, "
      "%.4f) in move %d, of the rapid moves %.6f at (%.4f, %.4f, %.4f) in move %d; %ld samples beyond %.4g\n",
      path, file.D, file.R, file.moves.size(), r.samples, worst(r.cutting), r.cutting_at.x, r.cutting_at.y,
      r.cutting_at.z, r.cutting_move, worst(r.rapid), r.rapid_at.x, r.rapid_at.y, r.rapid_at.z, r.rapid_move,
      r.failures, tolerance);
  return r.failures == 0 && !file.moves.empty();
}

// Checks one file; false when a position fails.
bool CheckFile(const std::string& kind, const Triangles& model, const char* path, double tolerance,
               double least) {
  double D = 0, R = 0, L = 0;
  std::vector<Position> points;
  if (!ReadToolpath(path, &D, &R, &points, &L)) {
    std::printf("%s: no toolpath\n", path);
    return false;
  }
  if (kind == "scallop") {
    zor::mesh::test::Toolpath3D file;
    zor::mesh::test::ReadToolpath3D(path, &file);
    const zor::mesh::test::MaterialReport left = zor::mesh::test::MaterialLeft(model, file, tolerance);
    if (left.worst < least) {
      std::printf("%s (scallop): the highest material left %.6f lies below %.4g: the passes lie closer than asked\n",
                  path, left.worst, least);
      return false;
    }
    std::printf(
        "%s (scallop, D %g R %g): %d samples checked (%d steep ones not), worst material left %.6f at "
        "(%.4f, %.4f, %.4f), %d beyond %.4g, %d of them unmachined (the first at (%.4f, %.4f, %.4f))\n",
        path, file.D, file.R, left.samples, left.steep, left.worst, left.at.x, left.at.y, left.at.z, left.failures,
        tolerance, left.unmachined, left.unmachined_at.x, left.unmachined_at.y, left.unmachined_at.z);
    return left.failures == 0 && left.samples > 0;
  }
  const zor::mesh::test::ReferenceCutter cutter{D, R};
  const double depth = kind == "deep" ? 1.0 : 0.0;
  const zor::mesh::test::TriangleIndex index(model, D / 2);
  double worst = kind == "under" || kind == "touch" ? 0.0 : kind == "gouge" ? -1e300 : 1e300;
  int failures = 0, checked = 0;
  Position at{0, 0, 0, 0};
  for (const Position& p : points) {
    const double before = worst;
    bool found = false;
    if (kind == "touch") {
      const double gap = ModelDistance(model, MeshPoint{p.x, p.y, p.z + R}) - R;
      if (gap > 0.5) continue;
      worst = std::min(worst, -std::fabs(gap));
      if (std::fabs(gap) > tolerance) ++failures;
    } else if (kind == "gouge") {
      const double reach = CutterDepth(model, p, R, L);
      worst = std::max(worst, reach);
      if (reach > tolerance) ++failures;
    } else if (kind == "under") {
      if (!Cutting(p.feed)) continue;
      zor::mesh::test::ReferenceSurfaceZ(model, p.x, p.y, &found);
      if (!found) continue;
      const double error = ModelDistance(model, MeshPoint{p.x, p.y, p.z + 1.0});
      worst = std::max(worst, error);
      if (error > tolerance) ++failures;
    } else {
      const zor::mesh::test::PathPosition at_p{MeshPoint{p.x, p.y, p.z}};
      const double clearance =
          zor::mesh::test::PositionClearance(index, cutter, at_p, depth, tolerance, 1e300, 1e300, &found);
      if (!found) continue;
      worst = std::min(worst, clearance);
      if (clearance < -tolerance && ++failures <= 5)
        std::printf("%s: (%.4f, %.4f, %.4f) lies %.6f below the model\n", path, p.x, p.y, p.z, -clearance);
    }
    if (worst != before) at = p;
    ++checked;
  }
  const char* measure = kind == "under" ? "deviation" : kind == "gouge" ? "depth" : "clearance";
  std::printf(
      "%s (%s): %d positions checked, worst %s %.6f at (%.4f, %.4f, "
      "%.4f), %d beyond %.4g\n",
      path, kind.c_str(), checked, measure, worst, at.x, at.y, at.z, failures, tolerance);
  return failures == 0 && checked > 0;
}

// The feedrate of a toolpath move, -1 for a rapid one.
double FeedOf(int feed) {
  switch (feed) {
    case 2: case 6: return -1;
    case 0: return 150;
    case 5: return 100;
    default: return 300;
  }
}

// The coordinates of p in the axis pair of a plane.
void InPlane(const char* plane, const Position& p, double* u, double* v) {
  const std::string name = plane;
  *u = name == "ZX" ? p.z : name == "YZ" ? p.y : p.x;
  *v = name == "ZX" ? p.x : name == "YZ" ? p.z : p.y;
}

// The moves of an APT file or an NC program: point and feedrate (-1 rapid),
// an arc with its centre and radius.
std::vector<Position> ProgramMoves(const char* path, bool apt) {
  std::vector<Position> out;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return out;
  char line[512];
  double feed = -1, x = 0, y = 0, z = 0;
  bool rapid = false;
  char plane[3] = "XY";
  while (std::fgets(line, sizeof line, f)) {
    const std::string l = line;
    if (apt) {
      // RAPID holds for the next move only; the feedrate then applies again.
      char p[3] = {0}, sense[8] = {0};
      Position arc{0, 0, 0, 0};
      if (l.rfind("RAPID", 0) == 0) rapid = true;
      else if (l.rfind("FEDRAT/", 0) == 0) feed = std::atof(l.c_str() + 7), rapid = false;
      else if (l.rfind("GOTO/", 0) == 0 && std::sscanf(l.c_str() + 5, " %lf , %lf , %lf", &x, &y, &z) == 3) {
        out.push_back(Position{x, y, z, rapid ? -1 : static_cast<int>(feed)});
        rapid = false;
      } else if (l.rfind("ARCSLP/", 0) == 0 &&
                 std::sscanf(l.c_str() + 7, "%2s , %7[A-Z] , %lf , %lf , %lf , %lf , %lf , %lf", p, sense, &arc.x,
                             &arc.y, &arc.z, &arc.cu, &arc.cv, &arc.r) == 8) {
        arc.feed = static_cast<int>(feed), arc.arc = true;
        std::snprintf(arc.plane, sizeof arc.plane, "%s", p);
        out.push_back(arc);
        rapid = false;
      }
    } else {
      for (const char* g : {"G17", "G18", "G19"})
        if (l.find(g) != std::string::npos) std::snprintf(plane, sizeof plane, "%s", g[2] == '7' ? "XY" : g[2] == '8' ? "ZX" : "YZ");
      const size_t g = l.find('G');
      size_t move = std::string::npos;
      for (const char* m : {"G00", "G01", "G02", "G03"})
        if (const size_t at = l.find(m); at != std::string::npos) move = at;
      if (g == std::string::npos || move == std::string::npos) continue;
      Position start{x, y, z, 0};
      double i = 0, j = 0, k = 0;
      for (const char axis : {'X', 'Y', 'Z', 'F', 'I', 'J', 'K'}) {
        const size_t a = l.find(axis, g);
        if (a == std::string::npos) continue;
        const double v = std::atof(l.c_str() + a + 1);
        (axis == 'X' ? x : axis == 'Y' ? y : axis == 'Z' ? z : axis == 'F' ? feed : axis == 'I' ? i : axis == 'J' ? j : k) = v;
      }
      Position m{x, y, z, l.compare(move, 3, "G00") == 0 ? -1 : static_cast<int>(feed)};
      if (l.compare(move, 3, "G02") == 0 || l.compare(move, 3, "G03") == 0) {
        // The centre is given from the start of the arc.
        m.arc = true;
        std::snprintf(m.plane, sizeof m.plane, "%s", plane);
        const Position centre{start.x + i, start.y + j, start.z + k, 0};
        InPlane(plane, centre, &m.cu, &m.cv);
        double su = 0, sv = 0;
        InPlane(plane, start, &su, &sv);
        m.r = std::hypot(su - m.cu, sv - m.cv);
      }
      out.push_back(m);
    }
  }
  std::fclose(f);
  return out;
}

// The moves a program of the toolpath's positions makes, as the APT
// generator writes them (post/agen/src/safe_moves.h), each with the middle
// point the toolpath gives for it (an arc's) or none.
std::vector<Position> GeneratorMoves(const std::vector<Position>& all, std::vector<const Position*>* middles) {
  constexpr double kSafe = 20, kPlunge = 150;
  std::vector<Position> out;
  middles->clear();
  const Position* middle = nullptr;
  for (const Position& p : all) {
    if (p.middle) {
      middle = &p;
      continue;
    }
    // A toolpath that starts with a cut is reached from over its start.
    if (out.empty() && FeedOf(p.feed) >= 0) {
      out.push_back(Position{p.x, p.y, std::max(p.z, kSafe), -1});
      middles->push_back(nullptr);
    }
    Position m{p.x, p.y, p.z, static_cast<int>(FeedOf(p.feed))};
    if (!out.empty()) {
      const Position& a = out.back();
      const bool spot = std::fabs(a.x - p.x) < 5e-5 && std::fabs(a.y - p.y) < 5e-5;
      if (spot && std::fabs(a.z - p.z) < 5e-5) {
        middle = nullptr;
        continue;
      }
      if (spot && p.z < a.z && m.feed >= 0) m.feed = static_cast<int>(kPlunge);
    }
    out.push_back(m);
    middles->push_back(middle);
    middle = nullptr;
  }
  if (!out.empty() && out.back().z < kSafe) {
    out.push_back(Position{out.back().x, out.back().y, kSafe, -1});
    middles->push_back(nullptr);
  }
  return out;
}

// The program's moves against the generator's, one to one: the same point
// and feedrate, and an arc where the toolpath gives a middle point, the
// arc's circle through that point.
bool CheckProgram(const std::string& kind, const std::string& files) {
  const size_t comma = files.find(',');
  const std::string program = files.substr(0, comma), path = files.substr(comma + 1);
  double D = 0, R = 0;
  std::vector<Position> all;
  if (comma == std::string::npos || !ReadToolpath(path.c_str(), &D, &R, &all)) return false;
  std::vector<const Position*> middles;
  const std::vector<Position> points = GeneratorMoves(all, &middles);
  const std::vector<Position> moves = ProgramMoves(program.c_str(), kind == "apt");
  double worst = 0;
  size_t bad = moves.size() == points.size() ? 0 : 1, arcs = 0;
  int shown = 0;
  for (size_t i = 0; i < std::min(moves.size(), points.size()); ++i) {
    const Position& m = moves[i];
    const Position& p = points[i];
    const double off = std::max({std::fabs(m.x - p.x), std::fabs(m.y - p.y), std::fabs(m.z - p.z)});
    double arc_off = 0;
    if (m.arc && middles[i]) {
      double u = 0, v = 0;
      InPlane(m.plane, *middles[i], &u, &v);
      arc_off = std::fabs(std::hypot(u - m.cu, v - m.cv) - m.r);
      ++arcs;
    }
    worst = std::max({worst, off, arc_off});
    const bool wrong = m.feed != p.feed || m.arc != (middles[i] != nullptr);
    if (wrong) ++bad;
    if ((wrong || off > 0.0006 || arc_off > 0.0006) && ++shown <= 3)
      std::printf("%s: move %zu to (%.4f, %.4f, %.4f)%s at %d for the position (%.4f, %.4f, %.4f)%s of feed %d\n",
                  program.c_str(), i + 1, m.x, m.y, m.z, m.arc ? " (an arc)" : "", m.feed, p.x, p.y, p.z,
                  middles[i] ? " (after a middle point)" : "", p.feed);
  }
  std::printf("%s (%s): %zu moves (%zu arcs) for %zu positions, worst %.6f, %zu moves wrong\n", program.c_str(),
              kind.c_str(), moves.size(), arcs, points.size(), worst, bad);
  return bad == 0 && worst <= 0.0006;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MODEL.dsw KIND:SURFACE:TOLERANCE:FILE ...\n", argv[0]);
    return 2;
  }
  if (LoadModel3D(argv[1], 0) != 1) {
    std::fprintf(stderr, "%s: not read\n", argv[1]);
    return 2;
  }
  std::vector<Triangles> surfaces;
  Triangles all;
  // The surfaces first, then each shell as one more (indices after them).
  for (const bool shells : {false, true})
    for (Obj3D* e = zor::model::model_list().head; e; e = e->next) {
      if (shells ? !ShellOf(e) : !SurfaceOf(e)) continue;
      surfaces.push_back(zor::mesh::test::EntityTriangles(e));
      all.insert(all.end(), surfaces.back().begin(), surfaces.back().end());
    }
  bool ok = true;
  for (int a = 2; a < argc; ++a) {
    const std::string arg = argv[a];
    const size_t c1 = arg.find(':'), c2 = arg.find(':', c1 + 1), c3 = arg.find(':', c2 + 1);
    if (c3 == std::string::npos) return 2;
    const int surface = std::atoi(arg.substr(c1 + 1, c2 - c1 - 1).c_str());
    const double tolerance = std::atof(arg.substr(c2 + 1, c3 - c2 - 1).c_str());
    if (surface < 0 || surface > static_cast<int>(surfaces.size())) return 2;
    if (arg.rfind("apt:", 0) == 0 || arg.rfind("nc:", 0) == 0) {
      ok = CheckProgram(arg.substr(0, c1), arg.substr(c3 + 1)) && ok;
      continue;
    }
    const Triangles& model = surface == 0 ? all : surfaces[surface - 1];
    if (arg.rfind("moves:", 0) == 0 || arg.rfind("deepmoves:", 0) == 0) {
      ok = CheckFileMoves(model, arg.substr(c3 + 1).c_str(), tolerance, arg[0] == 'd' ? 1.0 : 0.0) && ok;
      continue;
    }
    // A scallop's tolerance may be a range LEAST/MOST.
    const std::string range = arg.substr(c2 + 1, c3 - c2 - 1);
    const size_t slash = range.find('/');
    const double least = slash == std::string::npos ? -1e300 : std::atof(range.c_str());
    const double most = slash == std::string::npos ? tolerance : std::atof(range.c_str() + slash + 1);
    ok = CheckFile(arg.substr(0, c1), model, arg.substr(c3 + 1).c_str(), most, least) && ok;
  }
  return ok ? 0 : 1;
}
