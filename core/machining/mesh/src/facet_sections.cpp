// Plane sections straight off the facets: a march from facet to
// neighbouring facet that collects the plan points where the plane z =
// const crosses a mesh, and the joining of the pieces of all meshes into
// closed lines of straight and circular elements.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/messages.h"
#include "mesh/zlevel.h"

namespace zor::mesh {

namespace {

const char kLostLine[] = " Потеря линии (EntMeshes::Calc_Z_Lines)";
const char kNoFacetInList[] = " Нет панели в списке pConV[] (EntMeshes::Calc_Z_Lines)";

// A crossing of a facet's boundary with the plane: on an edge (tag the
// edge number) or at a corner (tag -(corner + 1)).
struct Crossing {
  double x, y;
  int tag;
};

// The march of one call over one mesh.
class ZLineMarch {
 public:
  ZLineMarch(const SurfaceMesh& m, double z) : m_(m), z_(z) {
    eps_ = 0.01 * m.ChordTol10;
    wide_ = 10 * m.LengthEps;
  }

  const MeshPoint& Vertex(int v) const { return v >= 0 ? m_.Vertices[v] : m_.ExtraVertices[-v]; }

  // 0 below, 1 on the level, 2 above.
  int Class(const MeshPoint& p) const { return p.z < z_ - eps_ ? 0 : p.z > z_ + eps_ ? 2 : 1; }

  bool StartsLine(int f) const {
    const IntTripleArray& t = *m_.Facets[f];
    int on = 0, above = 0, below = 0;
    for (int k = 0; k < t.count; ++k) {
      const double h = Vertex(t.a[k]).z;
      if (std::fabs(h - z_) < eps_) ++on;
      else if (h > z_) ++above;
      else ++below;
    }
    return (above > 0 && below > 0) || (on >= 2 && on < t.count);
  }

  void Crossings(int f, std::vector<Crossing>* out) const {
    out->clear();
    const IntTripleArray& t = *m_.Facets[f];
    const int n = t.count;
    for (int k = 1; k <= n; ++k) {
      const MeshPoint& a = Vertex(t.a[k - 1]);
      const MeshPoint& b = Vertex(t.a[k % n]);
      const int ca = Class(a), cb = Class(b);
      if ((ca == 0 && cb == 2) || (ca == 2 && cb == 0)) {
        const double s = (z_ - a.z) / (b.z - a.z);
        out->push_back({a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), k - 1});
      }
      if (cb == 1) out->push_back({b.x, b.y, -((k % n) + 1)});
    }
  }

  // The direction of a line's first facet: +1 when the model above lies
  // left of i -> j as found, after swapping them when needed; 0 undecided.
  int Orient(int f, const std::vector<Crossing>& c, int* i, int* j) const {
    const IntTripleArray& t = *m_.Facets[f];
    const double dx = c[*j].x - c[*i].x, dy = c[*j].y - c[*i].y;
    const double l = std::hypot(dx, dy);
    if (l < m_.ChordAccuracy) return 0;
    for (int k = 0; k < t.count; ++k) {
      if (c[*i].tag == -(k + 1) || c[*j].tag == -(k + 1)) continue;
      const MeshPoint& v = Vertex(t.a[k]);
      const int cls = Class(v);
      if (cls == 1) continue;
      const double vx = v.x - c[*i].x, vy = v.y - c[*i].y, lv = std::hypot(vx, vy);
      if (lv < m_.ChordAccuracy) continue;
      const double s = (dx * vy - dy * vx) / (lv * l);
      if (s <= 0.05 && s >= -0.05) continue;
      if ((cls == 2 && s < -0.05) || (cls == 0 && s > 0.05)) std::swap(*i, *j);
      return 1;
    }
    return 0;
  }

  const SurfaceMesh& m_;
  double z_, eps_, wide_;
};

int PushPoint(Point2Array* line, int* n, double x, double y) {
  if (*n >= line->count && Point2ArrayGrow(*line, *n + 100)) return 1;
  line->data[(*n)++] = Point2{x, y};
  return 0;
}

void Reverse(Point2Array* line, int n) {
  for (int a = 0, b = n - 1; a < b; ++a, --b) std::swap(line->data[a], line->data[b]);
}

// A facet entered and left at the two ends of one of its edges runs along
// the level there: the facet across that edge lies along the same piece of
// line and must not start it again.
void MarkTwinAlongLevel(SurfaceMesh& m, int f, const std::vector<Crossing>& cross, int exit, const Point2& from,
                        unsigned char gen) {
  if (cross[static_cast<std::size_t>(exit)].tag >= 0) return;
  int entry = -1;
  double best = 1e300;
  for (int a = 0; a < static_cast<int>(cross.size()); ++a) {
    if (a == exit) continue;
    const double d = std::hypot(cross[static_cast<std::size_t>(a)].x - from.u,
                                  cross[static_cast<std::size_t>(a)].y - from.v);
    if (d < best) best = d, entry = a;
  }
  if (entry < 0 || cross[static_cast<std::size_t>(entry)].tag >= 0) return;
  const IntTripleArray& t = *m.Facets[f];
  const int ca = -cross[static_cast<std::size_t>(entry)].tag - 1, cb = -cross[static_cast<std::size_t>(exit)].tag - 1;
  int edge = -1;
  if (cb == (ca + 1) % t.count) edge = ca;
  if (ca == (cb + 1) % t.count) edge = cb;
  if (edge >= 0 && t.b[edge] >= 0 && t.b[edge] < m.FacetCount) m.ZLineVisited[t.b[edge]] = gen;
}

// The next facet of a line that leaves facet f through its corner (exitX,
// exitY): the vertex is appended and the facets around it collected,
// unless the step to it turns straight back, when the list collected at
// the previous vertex is used again. The first facet not visited, else a
// boundary code met, else -1. 1 out of memory.
int NextAroundVertex(const SurfaceMesh& m, const ZLineMarch& march, Point2Array* line, int* n, bool skipTurn,
                     double exitX, double exitY, int corner, int f, IntArray* around, int* aroundCount,
                     unsigned char gen, int* next) {
  bool turnBack = false;
  if (!skipTurn && *n >= 2) {
    const Point2& p0 = line->data[*n - 2];
    const Point2& p1 = line->data[*n - 1];
    const double ax = p1.u - p0.u, ay = p1.v - p0.v, bx = exitX - p1.u, by = exitY - p1.v;
    turnBack = ax * bx + ay * by < 0 && std::fabs(ax * by - ay * bx) < march.wide_;
  }
  if (!turnBack) {
    const Point2& last = line->data[*n - 1];
    if (std::hypot(exitX - last.u, exitY - last.v) > 0 && PushPoint(line, n, exitX, exitY)) return 1;
    *aroundCount = 0;
    if (m.FacetsAroundCorner(corner, f, aroundCount, around)) return 1;
  } else {
    bool present = false;
    for (int a = 0; a < *aroundCount; ++a) present = present || around->data[a] == f;
    if (!present) gprintf(kNoFacetInList);
  }
  int boundary = 0;
  *next = -1;
  for (int a = 0; a < *aroundCount && *next < 0; ++a) {
    const int g = around->data[a];
    if (g < 0) {
      if (boundary == 0) boundary = g;
      continue;
    }
    if (g != f && m.ZLineVisited[g] != gen) *next = g;
  }
  if (*next < 0) *next = boundary < 0 ? boundary : -1;
  return 0;
}

// The two crossings farthest apart in plan (the first pair on ties).
void FarthestPair(const std::vector<Crossing>& cross, int* i, int* j) {
  double best = -1;
  for (int a = 0; a < static_cast<int>(cross.size()); ++a)
    for (int b = a + 1; b < static_cast<int>(cross.size()); ++b) {
      const Crossing &p = cross[static_cast<std::size_t>(a)], &q = cross[static_cast<std::size_t>(b)];
      const double d = std::hypot(q.x - p.x, q.y - p.y);
      if (d > best) best = d, *i = a, *j = b;
    }
}

// Hands a finished line over: trimmed to its points, appended to the heap
// array of lines (one entry longer) with its flag. 1 out of memory (the
// line is deleted).
int AppendLine(Point2Array* line, int n, int flag, int* lineCount, Point2Array*** lines, IntArray* flags) {
  if (Point2ArrayGrow(*line, n)) return delete line, 1;
  auto** grown = static_cast<Point2Array**>(MeshAlloc(sizeof(Point2Array*) * static_cast<std::size_t>(*lineCount + 1)));
  if (!grown || IntArrayGrow(*flags, *lineCount + 1)) {
    std::free(grown);
    delete line;
    return 1;
  }
  for (int a = 0; a < *lineCount; ++a) grown[a] = (*lines)[a];
  std::free(*lines);
  grown[*lineCount] = line;
  *lines = grown;
  flags->data[*lineCount] = flag;
  ++*lineCount;
  return 0;
}

}  // namespace

int SurfaceMesh::Calc_Z_Lines(double z, int* lineCount, Point2Array*** lines, IntArray* flags) {
  if (*lineCount == 0) *lines = nullptr;
  // The visited bytes follow the facet count: a grown mesh gets new ones.
  if (!ZLineVisited || ZLineVisitedCount != FacetCount) {
    std::free(ZLineVisited);
    ZLineVisited = static_cast<unsigned char*>(MeshAlloc(static_cast<std::size_t>(FacetCount > 0 ? FacetCount : 1)));
    ZLineVisitedCount = ZLineVisited ? FacetCount : 0;
    if (!ZLineVisited) return 1;
    ZLineGeneration = 251;
  }
  if (ZLineGeneration > 250) {
    std::memset(ZLineVisited, 0, static_cast<std::size_t>(FacetCount));
    ZLineGeneration = 0;
  }
  ZLineGeneration += 2;
  const unsigned char gen = static_cast<unsigned char>(ZLineGeneration);
  ZLineMarch march(*this, z);
  std::vector<Crossing> cross;
  IntArray around;
  for (int start = 0; start < FacetCount; ++start) {
    if (ZLineVisited[start] == gen || !Facets[start] || !march.StartsLine(start)) continue;
    auto* line = MeshNew<Point2Array>();
    if (!line) return 1;
    int n = 0, orient = 0, dirPass = 0, f = start, aroundCount = 0;
    int startOther = -1;
    std::vector<Crossing> startCross;
    bool lost = false, skipTurn = false;
    int exitTag = 0;
    double exitX = 0, exitY = 0;
    for (;;) {
      march.Crossings(f, &cross);
      if (cross.empty()) {
        gprintf(kLostLine);
        lost = true;
        break;
      }
      ZLineVisited[f] = gen;
      int e = 0;
      if (f == start && n == 0) {
        int i = 0, j = 0;
        FarthestPair(cross, &i, &j);
        orient = march.Orient(f, cross, &i, &j);
        if (PushPoint(line, &n, cross[i].x, cross[i].y)) return delete line, 1;
        startCross = cross;
        startOther = i;
        e = j;
      } else {
        double best = -1;
        const Point2& last = line->data[n - 1];
        for (int a = 0; a < static_cast<int>(cross.size()); ++a) {
          const double d = std::hypot(cross[a].x - last.u, cross[a].y - last.v);
          if (d >= best) best = d, e = a;
        }
      }
      MarkTwinAlongLevel(*this, f, cross, e, line->data[n - 1], gen);
      exitTag = cross[e].tag;
      exitX = cross[e].x;
      exitY = cross[e].y;
      int next = -1;
      for (;;) {
        if (exitTag >= 0) {
          const Point2& last = line->data[n - 1];
          if (std::hypot(exitX - last.u, exitY - last.v) > 0 && PushPoint(line, &n, exitX, exitY))
            return delete line, 1;
          next = Facets[f]->b[exitTag];
        } else {
          if (NextAroundVertex(*this, march, line, &n, skipTurn, exitX, exitY, -exitTag - 1, f, &around,
                               &aroundCount, gen, &next))
            return delete line, 1;
          skipTurn = false;
        }
        if (next >= 0) {
          const Point2& first = line->data[0];
          const Point2& last = line->data[n - 1];
          if (n > 1 && std::fabs(last.u - first.u) + std::fabs(last.v - first.v) <= march.eps_) {
            next = -1;  // closed
            break;
          }
          if (ZLineVisited[next] == gen) next = -1;
        }
        if (next >= 0 || dirPass == 1) break;
        // The first direction ends at a boundary: back to the first facet
        // and on the other way.
        Reverse(line, n);
        orient = -orient;
        dirPass = 1;
        f = start;
        exitTag = startCross[startOther].tag;
        exitX = startCross[startOther].x;
        exitY = startCross[startOther].y;
        skipTurn = true;
        if (exitTag < 0) {
          aroundCount = 0;
          if (FacetsAroundCorner(-exitTag - 1, f, &aroundCount, &around)) return delete line, 1;
        }
      }
      if (next < 0) break;
      f = next;
    }
    if (lost || n < 2) {
      delete line;
      continue;
    }
    if (orient == 1) Reverse(line, n);
    if (AppendLine(line, n, orient != 0 ? -1 : 0, lineCount, lines, flags)) return 1;
  }
  return 0;
}

}  // namespace zor::mesh
