// Placements of parts on a sheet: the grid of equal parts and the shelf
// nesting of different parts along a strip.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "lib2d/machining/sheet_layout.h"
#include "lib2d/context2d.h"

namespace zor2d {
namespace {

// The integer part of a quotient that is not negative (0 otherwise).
int count_of(double numerator, double denominator) {
  // The first test also keeps a zero denominator out of the division. A negative numerator arises
  // when the two margins take more than the sheet size plus one gap.
  if (denominator <= 0 || numerator < 0) return 0;
  return static_cast<int>(std::floor(numerator / denominator));
}

// Both pitches, part size plus gap, must be above zero because they become the divisors of the
// counts.
bool usable(const NestRect& r, double g, double m) { return g >= 0 && m >= 0 && r.width + g > 0 && r.height + g > 0; }

NestPlacement placed(double x, double y, double w, double h) { return NestPlacement{x, y, w, h, 0}; }

// The counts of the mixed grid.
struct Mixed {
  int k = 0, i = 0, nA = 0, nB = 0, nC = 0, mC = 0;
  // The sum covers three blocks: k unturned rows of nA, i turned rows of nB, and mC short turned
  // rows of nC beside the unturned ones.
  int count() const { return nA * k + nB * i + mC * nC; }
};

Mixed mixed_counts(const NestRect& r, double W, double H, double g, double m) {
  Mixed c;
  const double w = r.width, h = r.height;
  BestBandSplit(r, W, H, g, m, &c.k, &c.i);
  // A row of n parts has only n - 1 gaps, so one gap is added to the width inside the margins.
  // With W = 100, m = 5, g = 2 and w = 20, T is 92 and 92 / 22 gives 4 parts, which take 86 of the
  // 90 available.
  const double T = W + g - 2 * m;
  c.nA = count_of(T, g + w);
  c.nB = count_of(T, g + h);
  // nC counts the turned columns that fit in the width left over by the nA unturned ones. mC
  // counts how many turned rows fit within the height of the k unturned rows.
  c.nC = count_of(T - c.nA * (g + w), g + h);
  c.mC = count_of(c.k * (g + h), g + w);
  return c;
}

}  // namespace

bool RectFits(const NestRect& r, double width_limit, double height_limit) {
  return r.width <= width_limit && r.height <= height_limit;
}

void SwapRectSides(NestRect* r) { std::swap(r->width, r->height); }

NestPlacement RotatedPlacement(const NestPlacement& p) { return NestPlacement{p.x, p.y, p.height, p.width, p.index}; }

void MirrorPlacementsY(NestPlacement* p, int count, double y0, double height) {
  // Reflects each part about the middle of the band from y0 to y0 + height. Its own height is
  // subtracted because y must remain the lower edge: with y0 = 0 and height = 100, a part at 5 of
  // height 20 moves to 75.
  for (int n = 0; n < count; ++n) p[n].y = 2 * y0 + height - p[n].y - p[n].height;
}

// Tries each pair of row counts and keeps the one leaving the least height unused. For H = 100, h
// = 30, w = 20 and no gap or margin, three unturned rows leave 10, but two of each kind leave 0,
// so k = 2 and i = 2.
void BestBandSplit(const NestRect& r, double W, double H, double g, double m, int* k, int* i) {
  const double w = r.width, h = r.height, L = H + g - 2 * m;
  int kmax = count_of(L, h + g), imax = count_of(L, w + g);
  if (!RectFits(NestRect{w + g, h + g}, W, L)) kmax = 0;
  if (!RectFits(NestRect{h + g, w + g}, W, L)) imax = 0;
  *k = *i = 0;
  double best = L;
  for (int ii = 0; ii <= imax; ++ii)
    for (int kk = 0; kk <= kmax; ++kk) {
      // The strict comparison keeps the first pair on a tie, which is the one with the fewest
      // turned rows because ii is the outer loop.
      const double rest = L - kk * (h + g) - ii * (w + g);
      if (rest >= 0 && rest < best) best = rest, *k = kk, *i = ii;
    }
}

int MixedGridCount(const NestRect& r, double W, double H, double g, double m) {
  if (!usable(r, g, m)) return 0;
  return mixed_counts(r, W, H, g, m).count();
}

NestPlacement* SimpleGridLayout(NestRect r, double W, double H, double X0, double Y0, double g, double m, int* count) {
  *count = 0;
  if (!usable(r, g, m)) return nullptr;
  const double w = r.width, h = r.height;
  // Same one-gap allowance as in mixed_counts, applied to both directions.
  const int nx = count_of(W + g - 2 * m, g + w), ny = count_of(H + g - 2 * m, g + h);
  if (nx * ny == 0) return nullptr;
  auto* p = new NestPlacement[static_cast<size_t>(nx) * ny]();
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) p[j * nx + i] = placed(X0 + m + i * (w + g), Y0 + m + j * (h + g), w, h);
  *count = nx * ny;
  return p;
}

NestPlacement* MixedGridLayout(NestRect r, double W, double H, double X0, double Y0, double g, double m, int* count) {
  *count = 0;
  if (!usable(r, g, m)) return nullptr;
  const Mixed c = mixed_counts(r, W, H, g, m);
  const int total = c.count();
  if (total == 0) return nullptr;
  const double w = r.width, h = r.height;
  auto* p = new NestPlacement[static_cast<size_t>(total)]();
  int n = 0;
  for (int row = 0; row < c.k; ++row)
    for (int col = 0; col < c.nA; ++col) p[n++] = placed(X0 + m + col * (w + g), Y0 + m + row * (h + g), w, h);
  if (total > n && c.i > 0) {
    // Index (k - 1) * nA is the first part of the last unturned row. Its copy keeps the corner and
    // swaps the sides, and is then raised by one row pitch.
    NestPlacement b = c.k > 0 ? RotatedPlacement(p[(c.k - 1) * c.nA]) : placed(X0 + m, Y0 + m, h, w);
    if (c.k > 0) b.y += h + g;
    for (int row = 0; row < c.i; ++row)
      for (int col = 0; col < c.nB && n < total; ++col) p[n++] = placed(b.x + col * (h + g), b.y + row * (w + g), h, w);
  }
  if (total > n && c.k > 0 && c.nC > 0) {
    NestPlacement s = RotatedPlacement(p[c.nA - 1]);
    s.x += w + g;
    // This block is no taller than the unturned rows, since mC * (w + g) <= k * (h + g), so it
    // stays clear of the turned rows above.
    for (int row = 0; row < c.mC; ++row)
      for (int col = 0; col < c.nC && n < total; ++col) p[n++] = placed(s.x + col * (h + g), s.y + row * (w + g), h, w);
  }
  // Puts the wider band on the lower side. The widths are compared without their gaps, and by nA
  // and nB even when one band has no rows.
  if (c.nA * w < c.nB * h) MirrorPlacementsY(p, n, Y0, H);
  *count = n;
  return p;
}

NestPlacement* GridLayout(NestRect r, double W, double H, double X0, double Y0, double g, double m, int mixed,
                          int* count) {
  if (!mixed) return SimpleGridLayout(r, W, H, X0, Y0, g, m, count);
  NestRect turned = r;
  SwapRectSides(&turned);
  // The side block is filled only next to unturned rows, so swapping the sides can give another
  // total. A tie keeps the part as given.
  const int c1 = MixedGridCount(r, W, H, g, m), c2 = MixedGridCount(turned, W, H, g, m);
  return c1 < c2 ? MixedGridLayout(turned, W, H, X0, Y0, g, m, count) : MixedGridLayout(r, W, H, X0, Y0, g, m, count);
}

int Raskroy(double gap, double margin, double across, int count, const NestRect* rects, NestPlacement* placed_out) {
  if (count <= 0 || gap < 0 || margin < 0) return 0;
  const double limit = across - 2 * margin;
  // Each part stands narrow (its longer side across the strip) when it fits
  // so, and is turned whenever it fits across only turned.
  std::vector<NestPlacement> p(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) {
    const NestRect& r = rects[n];
    // With a limit of 100, a 60 x 30 part is turned to make a column 30 wide, a 120 x 30 part
    // stays because 120 would not fit across, and a 50 x 110 part is turned because 110 does not
    // fit.
    const bool turn = r.width <= limit && (r.width > r.height || r.height > limit);
    p[n] = NestPlacement{0, 0, turn ? r.height : r.width, turn ? r.width : r.height, n + 1};
    if (p[n].height > limit || p[n].width < 0 || p[n].height < 0) return 0;
  }
  // Widest first (ties in input order): columns of nearly equal width,
  // filled across the strip and laid one after another along it.
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // Only the indices are sorted, so p itself stays in input order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return p[a].width > p[b].width; });
  double x = margin, y = margin, column = 0;
  for (int n : order) {
    // The first test stops a new column from opening while the current one is empty, and 1e-9
    // absorbs rounding. x must advance before column is cleared.
    if (y > margin && y + p[n].height > across - margin + 1e-9) y = margin, x += column + gap, column = 0;
    p[n].x = x, p[n].y = y;
    y += p[n].height + gap;
    column = std::max(column, p[n].width);
  }
  // Copied only once every part has fitted, so a return of 0 leaves the caller's array untouched.
  std::copy(p.begin(), p.end(), placed_out);
  return 1;
}

SheetLayoutSettings& SheetLayoutValues() {
  return detail_context2d().parts.get<SheetLayoutSettings>();
}

}  // namespace zor2d
