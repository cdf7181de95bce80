// The plane section of a whole model: the pieces every mesh gives joined
// end to end into closed lines, simplified and fitted with arcs.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mesh/zlevel.h"

namespace zor::mesh {

namespace {

struct Piece {
  std::vector<Point2> pts;
  int flag;
};

// The nearest and second nearest end of the other open pieces from one
// end: (piece index, which end) with squared distances.
struct EndLink {
  int piece = -1;
  bool far = false;  // the link reaches the other piece's last point
  double d1 = 1e300, d2 = 1e300;
  double Ratio() const { return (d2 - d1) / (d1 + 1e-30); }
};

bool Open(const Piece& p) { return std::abs(p.flag) < 3; }

double Dist2(const Point2& a, const Point2& b) { return (a.u - b.u) * (a.u - b.u) + (a.v - b.v) * (a.v - b.v); }

EndLink Nearest(const std::vector<Piece>& pieces, int self, const Point2& end) {
  EndLink e;
  for (int o = 0; o < static_cast<int>(pieces.size()); ++o) {
    if (o == self || !Open(pieces[static_cast<std::size_t>(o)])) continue;
    const auto& q = pieces[static_cast<std::size_t>(o)].pts;
    for (int w = 0; w < 2; ++w) {
      const double d = Dist2(end, w == 0 ? q.front() : q.back());
      if (d < e.d1) {
        e.d2 = e.d1;
        e.d1 = d;
        e.piece = o;
        e.far = w == 1;
      } else if (d < e.d2) {
        e.d2 = d;
      }
    }
  }
  return e;
}

// Follows the links from the seed's last end, appending each linked piece.
std::vector<Point2> Chain(std::vector<Piece>& pieces, int seed) {
  Piece& s = pieces[static_cast<std::size_t>(seed)];
  std::vector<Point2> out = s.pts;
  s.flag *= 7;
  int current = seed;
  for (;;) {
    const EndLink link = Nearest(pieces, current, out.back());
    if (link.piece < 0) break;
    Piece& next = pieces[static_cast<std::size_t>(link.piece)];
    if (!Open(next)) break;
    if (link.far) {
      std::vector<Point2> r(next.pts.rbegin(), next.pts.rend());
      next.pts.swap(r);
      next.flag = -next.flag;
    }
    out.insert(out.end(), next.pts.begin(), next.pts.end());
    next.flag *= 7;
    current = link.piece;
  }
  return out;
}

// The seed: the open piece whose ends have the clearest nearest link; the
// first open piece unless a decided one does better.
int Seed(const std::vector<Piece>& pieces) {
  int seed = -1;
  double best = -1;
  for (int p = 0; p < static_cast<int>(pieces.size()); ++p) {
    const Piece& piece = pieces[static_cast<std::size_t>(p)];
    if (!Open(piece)) continue;
    const double a = Nearest(pieces, p, piece.pts.front()).Ratio();
    const double b = Nearest(pieces, p, piece.pts.back()).Ratio();
    const double v = a < b ? a : b;
    if (seed < 0 || (v > best && std::abs(piece.flag) == 1)) {
      seed = p;
      best = v;
    }
  }
  return seed;
}

int MakeLine(std::vector<Point2>& pts, double tol, double z, ZLevelLine** result) {
  if (pts.size() > 2 && std::fabs(pts.front().u - pts.back().u) + std::fabs(pts.front().v - pts.back().v) > tol)
    pts.push_back(pts.front());
  Point2Array a;
  int n = static_cast<int>(pts.size());
  if (Point2ArrayResize(a, n)) return 1;
  for (int k = 0; k < n; ++k) a[k] = pts[static_cast<std::size_t>(k)];
  if (n >= 4 && VertexReduce(0.5 * tol, &n, &a)) return 1;
  ZLevelSegments segs;
  if (ArcFit(&segs, &a, n, tol)) return 1;
  auto* line = MeshNew<ZLevelLine>();
  if (!line) return 1;
  if (SegmentsToLine(line, &segs)) {
    delete line;
    return 1;
  }
  line->Z = z;
  line->Next = *result;
  *result = line;
  return 0;
}

}  // namespace

int EntMeshes::MeshZLevelLines(double z, int* count, ZLevelLine** result) {
  *count = 0;
  if (MeshCount < 1) return 0;  // no mesh, no tolerance and no lines
  int lineCount = 0;
  Point2Array** lines = nullptr;
  IntArray flags;
  int rc = 0;
  for (int m = 0; m < MeshCount && rc == 0; ++m) rc = Meshes[m]->Calc_Z_Lines(z, &lineCount, &lines, &flags);
  const double tol = Meshes[MeshCount - 1]->ChordAccuracy;
  std::vector<Piece> pieces;
  for (int l = 0; l < lineCount; ++l) {
    if (rc == 0 && lines[l]->count > 0) {
      Piece p{std::vector<Point2>(lines[l]->data, lines[l]->data + lines[l]->count), flags[l] == 0 ? 2 : flags[l]};
      pieces.push_back(std::move(p));
    }
    delete lines[l];
  }
  std::free(lines);
  if (rc != 0) return rc;
  std::vector<std::vector<Point2>> out;
  for (Piece& p : pieces) {
    const Point2 &a = p.pts.front(), &b = p.pts.back();
    if (std::fabs(a.u - b.u) + std::fabs(a.v - b.v) < tol) {
      p.flag *= 3;
      out.push_back(p.pts);
      out.back().back() = out.back().front();
    }
  }
  for (int seed = Seed(pieces); seed >= 0; seed = Seed(pieces)) out.push_back(Chain(pieces, seed));
  for (auto& pts : out) {
    if (pts.size() < 3) continue;
    if ((rc = MakeLine(pts, tol, z, result))) return rc;
    ++*count;
  }
  return 0;
}

}  // namespace zor::mesh
