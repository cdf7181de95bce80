"""Shapes that recur on the buttons: points, curves, surfaces, cutters."""
from canvas import Canvas


def new():
    return Canvas(16, 16)


def point(cv, x, y, c='r'):
    cv.cross(x, y, c)


def scurve(cv, c='k', y=0):
    cv.bezier((1, 12 + y), (5, 1 + y), (10, 15 + y), (14, 3 + y), c)


def patch(cv, pts=((1, 11), (9, 14), (14, 5), (6, 2)), fill='t', edge='b', iso=True):
    pts = list(pts)
    cv.fpoly(pts, fill)
    if iso:
        for t in (1 / 3, 2 / 3):
            a = (pts[0][0] + (pts[1][0] - pts[0][0]) * t, pts[0][1] + (pts[1][1] - pts[0][1]) * t)
            b = (pts[3][0] + (pts[2][0] - pts[3][0]) * t, pts[3][1] + (pts[2][1] - pts[3][1]) * t)
            cv.line(a[0], a[1], b[0], b[1], 'C')
    cv.poly(pts, edge, True)


def plane(cv, pts=((1, 12), (9, 14), (14, 7), (6, 5)), c='G'):
    cv.poly(list(pts), c, True)


def cutter(cv, x, y, c='g', tip='ball', h=7):
    """A milling cutter standing on (x, y), 5 pixels wide."""
    cv.frect(x - 1, y - h - 3, x + 1, y - 5, 'd')
    cv.frect(x - 2, y - 5, x + 2, y - 1, c)
    if tip == 'ball':
        cv.line(x - 1, y, x + 1, y, c)
    else:
        cv.line(x - 2, y, x + 2, y, c)
    for k in range(-2, 3, 2):
        cv.dot(x + k, y - 3, 'w')


def zigzag(cv, x0, y0, x1, y1, c='r', step=3, vertical=False):
    pts, flip = [], False
    if not vertical:
        y = y0
        while y <= y1:
            pts += [(x1, y), (x0, y)] if flip else [(x0, y), (x1, y)]
            flip, y = not flip, y + step
    else:
        x = x0
        while x <= x1:
            pts += [(x, y1), (x, y0)] if flip else [(x, y0), (x, y1)]
            flip, x = not flip, x + step
    cv.poly(pts, c)


def page(cv, x0=3, y0=1, x1=12, y1=14, c='d'):
    cv.frect(x0, y0, x1, y1, 'w')
    cv.poly([(x0, y0), (x1 - 3, y0), (x1, y0 + 3), (x1, y1), (x0, y1)], c, True)
    cv.poly([(x1 - 3, y0), (x1 - 3, y0 + 3), (x1, y0 + 3)], c)


def folder(cv):
    cv.fpoly([(1, 4), (6, 4), (7, 5), (14, 5), (14, 13), (1, 13)], 'y')
    cv.poly([(1, 4), (6, 4), (7, 5), (14, 5), (14, 13), (1, 13)], 'Y', True)


def pencil(cv, x=9, y=2):
    cv.line(x, y + 6, x + 5, y + 1, 'o')
    cv.line(x + 1, y + 7, x + 6, y + 2, 'o')
    cv.line(x - 1, y + 8, x, y + 7, 'k')
    cv.dot(x - 1, y + 7, 'k')


def redx(cv, x=12, y=12, r=2):
    cv.line(x - r, y - r, x + r, y + r, 'r')
    cv.line(x - r, y + r, x + r, y - r, 'r')
    cv.line(x - r + 1, y - r, x + r + 1, y + r, 'r')
    cv.line(x - r + 1, y + r, x + r + 1, y - r, 'r')


def gear(cv, x=11, y=11):
    cv.fcircle(x, y, 3, 'g')
    for dx, dy in ((0, -4), (0, 4), (-4, 0), (4, 0), (-3, -3), (3, 3), (-3, 3), (3, -3)):
        cv.dot(x + dx, y + dy, 'g')
    cv.fcircle(x, y, 1, 'w')


def clock(cv, x=8, y=8, r=6):
    cv.fcircle(x, y, r, 'w')
    cv.circle(x, y, r, 'd')
    cv.line(x, y, x, y - r + 2, 'k')
    cv.line(x, y, x + r - 3, y, 'k')


def play(cv, x=10, y=10):
    cv.fpoly([(x, y - 4), (x + 5, y), (x, y + 4)], 'G')


def text_a(cv, x, y, c='B'):
    cv.line(x, y + 8, x + 3, y, c)
    cv.line(x + 3, y, x + 6, y + 8, c)
    cv.line(x + 1, y + 5, x + 5, y + 5, c)


def dim_line(cv, x0, y, x1, c='B'):
    cv.arrow(x0 + (x1 - x0) // 2, y, x0, y, c, 2)
    cv.arrow(x0 + (x1 - x0) // 2, y, x1, y, c, 2)


def angle_mark(cv, r):
    # Two lines from a corner with the arc of the angle between them.
    cv.line(1, 14, 14, 14, 'k'), cv.line(1, 14, 12, 3, 'k')
    cv.arc(1, 14, r, 0, 45, 'B')
