"""A small pixel canvas for the pictures of the resource scripts.

Pictures are drawn with palette codes (see CONTRIBUTING.md: '.' is
transparent, 'k' black, 'b' blue, ...), so that the written rows stay
readable and every picture keeps to the system's few colours.
"""
import math

FONT = {  # 3 x 5 letters for the small labels of the pictures
    '0': ['###', '#.#', '#.#', '#.#', '###'], '1': ['.#.', '##.', '.#.', '.#.', '###'],
    '2': ['##.', '..#', '.#.', '#..', '###'], '3': ['##.', '..#', '.#.', '..#', '##.'],
    '4': ['#.#', '#.#', '###', '..#', '..#'], '5': ['###', '#..', '##.', '..#', '##.'],
    '6': ['.##', '#..', '###', '#.#', '###'], '7': ['###', '..#', '.#.', '.#.', '.#.'],
    '8': ['###', '#.#', '###', '#.#', '###'], '9': ['###', '#.#', '###', '..#', '##.'],
    'X': ['#.#', '#.#', '.#.', '#.#', '#.#'], 'Y': ['#.#', '#.#', '.#.', '.#.', '.#.'],
    'Z': ['###', '..#', '.#.', '#..', '###'], 'U': ['#.#', '#.#', '#.#', '#.#', '###'],
    'V': ['#.#', '#.#', '#.#', '#.#', '.#.'], 'A': ['.#.', '#.#', '###', '#.#', '#.#'],
    'B': ['##.', '#.#', '##.', '#.#', '##.'], 'C': ['.##', '#..', '#..', '#..', '.##'],
    'D': ['##.', '#.#', '#.#', '#.#', '##.'], 'E': ['###', '#..', '##.', '#..', '###'],
    'F': ['###', '#..', '##.', '#..', '#..'], 'G': ['.##', '#..', '#.#', '#.#', '.##'],
    'H': ['#.#', '#.#', '###', '#.#', '#.#'], 'I': ['###', '.#.', '.#.', '.#.', '###'],
    'L': ['#..', '#..', '#..', '#..', '###'], 'M': ['#.#', '###', '###', '#.#', '#.#'],
    'N': ['##.', '#.#', '#.#', '#.#', '#.#'], 'O': ['.#.', '#.#', '#.#', '#.#', '.#.'],
    'P': ['##.', '#.#', '##.', '#..', '#..'], 'R': ['##.', '#.#', '##.', '#.#', '#.#'],
    'S': ['.##', '#..', '.#.', '..#', '##.'], 'T': ['###', '.#.', '.#.', '.#.', '.#.'],
    'K': ['#.#', '#.#', '##.', '#.#', '#.#'], 'W': ['#.#', '#.#', '###', '###', '#.#'],
    '%': ['#.#', '..#', '.#.', '#..', '#.#'], '+': ['...', '.#.', '###', '.#.', '...'],
    '-': ['...', '...', '###', '...', '...'], '.': ['...', '...', '...', '...', '.#.'],
    '?': ['##.', '..#', '.#.', '...', '.#.'], '=': ['...', '###', '...', '###', '...'],
    '/': ['..#', '..#', '.#.', '#..', '#..'], '*': ['...', '#.#', '.#.', '#.#', '...'],
    'R ': ['...', '...', '...', '...', '...'],
}


class Canvas:
    def __init__(self, w, h, fill='.'):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    # ---- pixels, lines and shapes ----------------------------------------
    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, dash=0):
        x0, y0, x1, y1 = (int(round(v)) for v in (x0, y0, x1, y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err, n = dx + dy, 0
        while True:
            if not dash or (n // dash) % 2 == 0:
                self.dot(x0, y0, c)
            n += 1
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def poly(self, pts, c, closed=False, dash=0):
        for a, b in zip(pts, pts[1:] + (pts[:1] if closed else [])):
            self.line(a[0], a[1], b[0], b[1], c, dash)

    def rect(self, x0, y0, x1, y1, c):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], c, True)

    def frect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1) + 1):
            for x in range(int(x0), int(x1) + 1):
                self.dot(x, y, c)

    def fpoly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
            yc = y + 0.5 if False else y
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.01)), int(math.floor(b + 0.01)) + 1):
                    self.dot(x, y, c)

    def arc(self, cx, cy, r, a0, a1, c, ry=None, dash=0):
        """Degrees, counter-clockwise on the screen (y grows downwards)."""
        ry = r if ry is None else ry
        steps = max(8, int(abs(a1 - a0) / 360.0 * 2 * math.pi * max(r, ry) * 2))
        pts = []
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            pts.append((cx + r * math.cos(a), cy - ry * math.sin(a)))
        self.poly(pts, c, dash=dash)

    def circle(self, cx, cy, r, c, ry=None):
        self.arc(cx, cy, r, 0, 360, c, ry)

    def fcircle(self, cx, cy, r, c, ry=None):
        ry = r if ry is None else ry
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if ((x - cx) / max(r, 0.5)) ** 2 + ((y - cy) / max(ry, 0.5)) ** 2 <= 1.0:
                    self.dot(x, y, c)

    def bezier(self, p0, p1, p2, p3, c, dash=0):
        pts = []
        for i in range(25):
            t = i / 24
            u = 1 - t
            pts.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                        u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
        self.poly(pts, c, dash=dash)

    def arrow(self, x0, y0, x1, y1, c, head=3):
        self.line(x0, y0, x1, y1, c)
        a = math.atan2(y1 - y0, x1 - x0)
        for s in (-1, 1):
            b = a + math.pi + s * 0.55
            self.line(x1, y1, x1 + head * math.cos(b), y1 + head * math.sin(b), c)

    def cross(self, x, y, c, r=1):
        self.line(x - r, y, x + r, y, c)
        self.line(x, y - r, x, y + r, c)

    def xmark(self, x, y, c, r=1):
        self.line(x - r, y - r, x + r, y + r, c)
        self.line(x - r, y + r, x + r, y - r, c)

    def text(self, x, y, s, c):
        for ch in s:
            glyph = FONT.get(ch.upper())
            if glyph:
                for j, row in enumerate(glyph):
                    for i, v in enumerate(row):
                        if v == '#':
                            self.dot(x + i, y + j, c)
            x += 4

    def fill(self, x, y, c):
        """Flood fill of the region of the colour at (x, y)."""
        x, y = int(x), int(y)
        old = self.px[y][x]
        if old == c:
            return
        todo = [(x, y)]
        while todo:
            x, y = todo.pop()
            if 0 <= x < self.w and 0 <= y < self.h and self.px[y][x] == old:
                self.px[y][x] = c
                todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]

    def paste(self, other, dx, dy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x] != '.':
                    self.dot(x + dx, y + dy, other.px[y][x])

    # ---- output -------------------------------------------------------------
    def rows(self, packed=False):
        out = []
        for r in self.px:
            s = ''.join(r)
            if packed:
                p, i = [], 0
                while i < len(s):
                    j = i
                    while j < len(s) and s[j] == s[i]:
                        j += 1
                    p.append(s[i] + (str(j - i) if j - i > 2 else s[i] * (j - i - 1)))
                    i = j
                s = ''.join(p)
            out.append(s)
        return out


def bitmap_block(name, w, h, images, comments=None, packed=False):
    lines = ['bitmap %s %d %d' % (name, w, h)]
    for n, cv in enumerate(images):
        if comments:
            lines.append('  # %d: %s' % (n, comments[n]))
        lines += ['  "%s"' % r for r in cv.rows(packed)]
    lines.append('end')
    return '\n'.join(lines)
