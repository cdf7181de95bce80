"""Schematic pictures of the operation dialogs (library zorres2d) and the
small pictures of buttons (zorres, postzor)."""
import math
from canvas import Canvas

MAT, EDGE, TOOL, SHANK, PATH, RAPID, DIM, WALL = 's', 'n', 'g', 'd', 'r', 'b', 'B', 'k'


def cutter_side(cv, x, y, w=14, h=34, tip='flat', c=TOOL):
    """A cutter standing with its tip at (x, y), seen from the side."""
    cv.frect(x - w // 4, y - h - 18, x + w // 4, y - h, SHANK)
    if tip == 'ball':
        cv.frect(x - w // 2, y - h, x + w // 2, y - w // 2, c)
        cv.fcircle(x, y - w // 2, w // 2, c)
    elif tip == 'cone':
        cv.fpoly([(x - w // 2, y - h), (x + w // 2, y - h), (x + w // 2, y - h // 2), (x, y), (x - w // 2, y - h // 2)], c)
    else:
        cv.frect(x - w // 2, y - h, x + w // 2, y, c)
    for k in range(y - h + 4, y - 2, 8):
        cv.line(x - w // 2, k, x + w // 2, k + 4, 'l')


def dim_v(cv, x, y0, y1, c=DIM):
    cv.arrow(x, (y0 + y1) // 2, x, y0, c, 3)
    cv.arrow(x, (y0 + y1) // 2, x, y1, c, 3)


def dim_h(cv, x0, x1, y, c=DIM):
    cv.arrow((x0 + x1) // 2, y, x0, y, c, 3)
    cv.arrow((x0 + x1) // 2, y, x1, y, c, 3)


def pocket_side(cv, x0, x1, top, floor):
    """A block of material with a pocket between x0 and x1, floor deep."""
    cv.fpoly([(4, top), (x0, top), (x0, floor), (x1, floor), (x1, top), (cv.w - 5, top), (cv.w - 5, cv.h - 5), (4, cv.h - 5)], MAT)
    cv.poly([(4, top), (x0, top), (x0, floor), (x1, floor), (x1, top), (cv.w - 5, top)], EDGE)
    cv.poly([(4, top), (4, cv.h - 5), (cv.w - 5, cv.h - 5), (cv.w - 5, top)], EDGE)


def plunge(kind, variant, hatch):
    """Side view of the plunge into a pocket: vertical, inclined or helix,
    down to a given height (H) or at a given angle (A)."""
    cv = Canvas(160, 150)
    top, floor = 64, 118
    pocket_side(cv, 22, 138, top, floor)
    # the pocket's own passes on the floor
    if hatch:
        for x in range(30, 134, 10):
            cv.line(x, floor - 3, x + 6, floor - 3, PATH)
    else:
        cv.line(30, floor - 3, 130, floor - 3, PATH)
        cv.line(30, floor - 6, 130, floor - 6, 'o')
    if kind == 0:
        cv.line(80, 10, 80, floor - 4, RAPID, dash=3)
        cv.arrow(80, 40, 80, floor - 4, PATH, 4)
        cutter_side(cv, 80, 40)
    elif kind == 1:
        cv.line(50, 14, 50, 40, RAPID, dash=3)
        cv.poly([(50, 40), (110, floor - 30), (60, floor - 18), (110, floor - 6)], PATH)
        cv.arrow(60, floor - 18, 110, floor - 6, PATH, 4)
        cutter_side(cv, 50, 40)
        cv.arc(50, 40, 22, -20, -2, DIM)
    else:
        cv.line(80, 14, 80, 38, RAPID, dash=3)
        for k in range(4):
            cv.arc(80, 44 + k * 17, 24, 180, 360, PATH, ry=6)
            cv.arc(80, 44 + k * 17 + 8, 24, 0, 180, 'R', ry=6)
        cutter_side(cv, 80, 38)
        dim_h(cv, 80, 104, 30)
    if variant == 0 and kind != 2:
        dim_v(cv, 150, top, floor)
        cv.text(143, top - 8, 'H', DIM)
    elif kind != 2:
        cv.arc(22, top, 18, -60, 0, DIM)
        cv.text(30, top - 10, 'A', DIM)
    return cv


def pocket_plan(w, h, rings=3, step=7):
    cv = Canvas(w, h)
    cv.fpoly([(6, 6), (w - 7, 6), (w - 7, h - 7), (6, h - 7)], MAT)
    cv.rect(6, 6, w - 7, h - 7, WALL)
    return cv


def offset_pocket(direction):
    """Plan of offset pocketing: rings inward, the cutter's run and side."""
    cv = pocket_plan(120, 150)
    for k in range(1, 5):
        d = 6 + 10 * k
        cv.rect(d, d, cv.w - 1 - d, cv.h - 1 - d, PATH)
    y = cv.h // 2
    # direction of travel along the outer ring
    if direction == 'LEFT':
        cv.arrow(60, 16, 30, 16, 'R', 5)
    else:
        cv.arrow(60, 16, 90, 16, 'R', 5)
    cv.fcircle(60, 26, 6, TOOL)
    cv.circle(60, 26, 6, SHANK)
    cv.arc(60, 26, 9, 30, 150, 'G')
    cv.arrow(60 + int(9 * math.cos(math.radians(150))), 26 - int(9 * math.sin(math.radians(150))),
             60 + int(9 * math.cos(math.radians(160))) - 2, 26 - int(9 * math.sin(math.radians(160))) + 2, 'G', 3)
    return cv


def eqw_param():
    """Offset pocketing parameters: the allowance at the wall, the overlap
    of neighbouring passes and the corner angles of the rings."""
    cv = Canvas(150, 150)
    cv.fpoly([(10, 10), (140, 10), (140, 140), (10, 140)], MAT)
    cv.poly([(10, 140), (10, 10), (140, 10)], WALL)
    cv.poly([(18, 140), (18, 18), (140, 18)], 'o', dash=2)   # allowance line
    dim_h(cv, 10, 18, 60)
    for r, c in ((30, PATH), (52, PATH)):
        cv.poly([(r, 140), (r, r), (140, r)], c)
    # two cutter circles of neighbouring passes and their overlap
    cv.circle(80, 30, 12, SHANK)
    cv.circle(80, 52, 12, SHANK)
    cv.fpoly([(70, 41), (90, 41), (90, 42), (70, 42)], 'C')
    dim_v(cv, 110, 40, 42)
    cv.line(100, 41, 108, 41, DIM)
    # rolling corner of an inner ring
    cv.arc(64, 64, 12, 90, 180, 'G')
    cv.poly([(52, 140), (52, 64)], 'G'), cv.poly([(64, 52), (140, 52)], 'G')
    return cv


def sh_param():
    """Zigzag pocketing parameters: the hatch angle, the contour pass at
    its offset, the allowance and the overlap."""
    cv = Canvas(150, 150)
    cv.fpoly([(10, 10), (140, 10), (140, 140), (10, 140)], MAT)
    cv.rect(10, 10, 140, 140, WALL)
    cv.rect(18, 18, 132, 132, 'o')
    cv.rect(26, 26, 124, 124, PATH)
    a = math.radians(30)
    for k in range(-8, 9):
        x0, y0 = 75 + k * 10 / math.sin(a) * 0.5, 75
        pts = []
        for s in (-200, 200):
            pts.append((x0 + s * math.cos(a), y0 - s * math.sin(a)))
        # clip to the inner contour
        seg = []
        for t in range(0, 401):
            px = pts[0][0] + (pts[1][0] - pts[0][0]) * t / 400
            py = pts[0][1] + (pts[1][1] - pts[0][1]) * t / 400
            if 32 <= px <= 118 and 32 <= py <= 118:
                cv.dot(px, py, PATH)
    cv.arc(40, 110, 20, 0, 30, DIM)
    cv.line(40, 110, 70, 110, DIM)
    dim_h(cv, 10, 18, 50)
    return cv


def zigzag_pocket(order, hatch, direction):
    """Plan of zigzag pocketing: the contour pass first (C), after the
    hatch (SH) or none (CNO); hatch both ways (2) or one way (1)."""
    cv = pocket_plan(110, 150)
    if order != 'CNO':
        cv.rect(14, 14, cv.w - 15, cv.h - 15, PATH if order == 'C' else 'o')
    ys = list(range(22, cv.h - 20, 10))
    for i, y in enumerate(ys):
        if hatch == '2':
            cv.line(22, y, cv.w - 23, y, 'o' if order == 'C' else PATH)
            if i + 1 < len(ys):
                x = cv.w - 23 if i % 2 == 0 else 22
                cv.line(x, y, x, ys[i + 1], 'o' if order == 'C' else PATH)
        else:
            cv.arrow(22, y, cv.w - 23, y, 'o' if order == 'C' else PATH, 3)
            if i + 1 < len(ys):
                cv.line(cv.w - 23, y, 22, ys[i + 1], RAPID, dash=3)
    x = 30 if direction == 'RIGHT' else cv.w - 31
    cv.arrow(x, 8, x + (30 if direction == 'RIGHT' else -30), 8, 'R', 4)
    if order == 'SH':
        cv.text(6, cv.h - 6 - 5, '2', DIM)
    return cv


def heights():
    """The heights of a machining run beside a part: safe height, start of
    the machining, working height, the layer and the feeds between."""
    cv = Canvas(300, 110)
    cv.fpoly([(150, 70), (290, 70), (290, 104), (150, 104)], MAT)
    cv.poly([(150, 104), (150, 70), (290, 70), (290, 104)], EDGE)
    levels = [(12, RAPID, 'S'), (36, 'o', 'B'), (70, PATH, 'W'), (86, PATH, 'L')]
    for y, c, t in levels:
        cv.line(40, y, 296, y, c, dash=4 if c != PATH else 0)
    cutter_side(cv, 110, 60, w=14, h=30)
    cv.arrow(110, 12, 110, 34, RAPID, 4)
    cv.arrow(130, 36, 130, 68, 'o', 4)
    cv.arrow(160, 86, 280, 86, PATH, 4)
    dim_v(cv, 20, 12, 70)
    dim_v(cv, 30, 70, 86)
    return cv


def cutter_type(kind):
    """The cutter of a type, seen from the side (the cutter page's picture)."""
    cv = Canvas(40, 60)
    tip = {'CIL': 'flat', 'TOR': 'flat', 'SF': 'ball', 'CON': 'cone'}[kind]
    cutter_side(cv, 20, 56, w=20, h=30, tip=tip)
    if kind == 'TOR':
        cv.dot(10, 56, '.'), cv.dot(30, 56, '.'), cv.dot(10, 55, '.'), cv.dot(30, 55, '.')
    return cv


def drill_tool(kind):
    cv = Canvas(40, 60)
    cv.frect(16, 2, 24, 20, SHANK)
    if kind == 'DRILL':
        cv.fpoly([(14, 20), (26, 20), (26, 48), (20, 56), (14, 48)], TOOL)
        for y in range(22, 48, 6):
            cv.line(14, y, 26, y + 4, 'l')
    elif kind == 'METCHIK':
        cv.frect(14, 20, 26, 52, TOOL)
        for y in range(22, 52, 3):
            cv.line(13, y, 27, y, 'd' if y % 2 else 'l')
    elif kind == 'ZENKER':
        cv.frect(16, 20, 24, 40, TOOL)
        cv.fpoly([(10, 40), (30, 40), (20, 56)], TOOL)
    elif kind == 'RAZW':
        cv.frect(14, 20, 26, 56, TOOL)
        for x in (16, 20, 24):
            cv.line(x, 22, x, 54, 'l')
    elif kind == 'RAST':
        cv.frect(17, 20, 23, 50, TOOL)
        cv.fpoly([(23, 44), (30, 44), (30, 50), (23, 50)], 'd')
    else:
        cv.frect(16, 20, 24, 44, TOOL)
        cv.fpoly([(12, 44), (28, 44), (20, 56)], TOOL)
    return cv


def eng3_strategy(order, sweep, side):
    """3D engraving strategies: contour first or last, hatch or offset
    sweeping, skeleton, ring sweep."""
    cv = Canvas(104, 100)
    cv.fpoly([(8, 10), (96, 10), (96, 90), (8, 90)], MAT)
    cv.rect(8, 10, 96, 90, EDGE)
    c_contour = PATH if order in (0, 3) else 'o'
    c_fill = 'o' if order in (0,) else PATH
    if order in (0, 1, 3):
        cv.rect(14, 16, 90, 84, c_contour if order != 3 else PATH)
    if order in (0, 1):
        if sweep == 1:
            for d in (22, 30, 38):
                cv.rect(d, d - 2, 104 - d, 102 - d, c_fill)
        else:
            for k in range(22, 80, 8):
                if side == 0:
                    cv.line(20, k, 84, k, c_fill)
                else:
                    cv.line(k + 2, 22, k + 2, 78, c_fill)
    if order == 2:
        cv.line(14, 16, 52, 50, PATH), cv.line(90, 16, 52, 50, PATH), cv.line(52, 50, 52, 84, PATH)
    if order == 4:
        for r in (10, 20, 30):
            cv.circle(52, 50, r, PATH, ry=r * 0.85)
    return cv


def marking_strategy(addtype, colour):
    cv = Canvas(104, 100)
    cv.rect(8, 8, 96, 92, EDGE)
    cv.text(20, 20, 'AB', PATH)
    cv.circle(70, 30, 10, PATH)
    cv.poly([(20, 60), (40, 80), (60, 60), (80, 80)], PATH)
    if addtype == 0:
        cv.arrow(30, 30, 60, 30, RAPID, 3)
    elif addtype == 1:
        cv.text(84, 44, '1', DIM), cv.text(84, 64, '2', DIM)
    else:
        cv.fcircle(20, 60, 2, 'm'), cv.fcircle(70, 30, 2, 'e')
    if colour:
        cv.frect(86, 12, 92, 18, 'm'), cv.frect(86, 20, 92, 26, 'e')
    return cv


def drill_strategy(name):
    cv = Canvas(140, 130)
    cv.fpoly([(6, 6), (134, 6), (134, 124), (6, 124)], MAT)
    cv.rect(6, 6, 134, 124, EDGE)
    pts = [(30, 30), (70, 30), (110, 30), (30, 90), (70, 90), (110, 90)]
    if 'EL' in name or 'P_' in name:
        for x, y in pts[:3]:
            cv.circle(x, y, 8, 'k')
        if 'MRK' in name or 'MC' in name:
            for x, y in pts[3:]:
                cv.cross(x, y, 'r', 4)
        if name.endswith('_C') or 'MC' in name:
            for x, y in pts[:3]:
                cv.cross(x, y, 'r', 3)
        order = pts if 'P_' in name else pts[:3] + pts[3:][::-1]
        cv.poly(order, RAPID, dash=3)
    elif name == 'DR_STR_DRILL':
        zig = [(30, 30), (110, 30), (110, 90), (30, 90)]
        cv.poly(zig, PATH)
        for x, y in zig:
            cv.cross(x, y, 'k', 4)
    elif name == 'DR_STR_HAND':
        for x, y in pts:
            cv.cross(x, y, 'r', 4)
        cv.fpoly([(80, 60), (80, 76), (84, 72), (90, 80), (92, 78), (86, 70), (92, 70)], 'w')
        cv.poly([(80, 60), (80, 76), (84, 72), (90, 80), (92, 78), (86, 70), (92, 70)], 'k', True)
    else:
        for (x, y), c in zip(pts, 'mmeeeb'):
            cv.circle(x, y, 8, c)
    return cv


def cone_strategy(kind):
    cv = Canvas(80, 150)
    cv.fpoly([(6, 30), (74, 30), (74, 144), (6, 144)], MAT)
    cv.rect(6, 30, 74, 144, EDGE)
    if kind == 'CONST':
        cv.fpoly([(20, 30), (60, 30), (40, 70)], '.')
        cv.poly([(20, 30), (40, 70), (60, 30)], PATH)
    elif kind == 'AD':
        cv.fpoly([(16, 30), (64, 30), (50, 60), (30, 60)], '.')
        cv.poly([(16, 30), (30, 60), (50, 60), (64, 30)], PATH)
        for y in (40, 50):
            cv.line(22, y, 58, y, 'o')
    else:
        cv.fpoly([(14, 30), (66, 30), (40, 90)], '.')
        cv.poly([(14, 30), (40, 90), (66, 30)], PATH)
    cutter_side(cv, 40, 26, w=12, h=18, tip='cone')
    return cv


def contour_entry(kind):
    """Entry of the cutter in contour milling: vertical or inclined."""
    cv = Canvas(130, 140)
    pocket_side(cv, 4, 5, 70, 70)
    cv.fpoly([(4, 70), (125, 70), (125, 135), (4, 135)], MAT)
    if kind == 'WERT':
        cv.arrow(60, 10, 60, 66, PATH, 4)
        cutter_side(cv, 60, 36, w=14, h=20)
    else:
        cv.arrow(20, 30, 90, 66, PATH, 4)
        cutter_side(cv, 20, 30, w=14, h=20)
    return cv


def approach_retreat(app, ret):
    """Approach (П) and retreat (О) elements at the ends of a contour pass."""
    cv = Canvas(130, 140)
    cv.fpoly([(20, 60), (110, 60), (110, 120), (20, 120)], MAT)
    cv.rect(20, 60, 110, 120, EDGE)
    cv.line(12, 52, 118, 52, PATH)
    if app:
        cv.arc(12, 36, 16, 270, 360, 'G')
        cv.arrow(4, 10, 12, 20, 'G', 3)
    else:
        cv.arrow(12, 20, 12, 50, RAPID, 3)
    if ret:
        cv.arc(118, 36, 16, 180, 270, 'm')
        cv.arrow(118, 20, 126, 10, 'm', 3)
    else:
        cv.arrow(118, 50, 118, 20, RAPID, 3)
    return cv


def lathe_insert(kind):
    """Lathe insert orientations: right-hand (НАР), face (ЛЕВ), parting (ПР),
    boring (ИЗН)."""
    cv = Canvas(84, 84)
    cv.fpoly([(4, 50), (80, 50), (80, 80), (4, 80)], MAT)
    cv.line(4, 50, 80, 50, EDGE)
    shapes = {'WRNAR': [(40, 48), (60, 30), (70, 44)], 'WRLEV': [(40, 48), (20, 30), (10, 44)],
              'WRPR': [(38, 48), (46, 48), (46, 10), (38, 10)], 'WRIZN': [(40, 48), (52, 60), (64, 50)]}
    cv.fpoly(shapes[kind], TOOL)
    cv.poly(shapes[kind], SHANK, True)
    cv.frect(60, 4, 80, 14, SHANK) if kind != 'WRPR' else None
    return cv


def lathe_drill():
    cv = Canvas(170, 150)
    cv.fpoly([(60, 40), (166, 40), (166, 120), (60, 120)], MAT)
    cv.rect(60, 40, 166, 120, EDGE)
    cv.line(4, 80, 166, 80, 'G', 4)
    cv.fpoly([(60, 74), (120, 74), (126, 80), (120, 86), (60, 86)], '.')
    cv.poly([(60, 74), (120, 74), (126, 80), (120, 86), (60, 86)], PATH)
    cv.frect(10, 74, 50, 86, TOOL)
    cv.fpoly([(50, 74), (56, 80), (50, 86)], TOOL)
    dim_h(cv, 60, 126, 130)
    dim_v(cv, 140, 74, 86)
    return cv


def engraving2d(n):
    """2D engraving order pictures Gr2_1..Gr2_6: in a row, by layers, by
    colours (times without or with colour)."""
    addtype, colour = (n - 1) % 3, (n - 1) // 3
    return marking_strategy(addtype, colour)


def small(kind):
    cv = Canvas(16, 16)
    if kind == 'DP_PLAY':
        cv.fpoly([(4, 2), (13, 8), (4, 14)], 'G')
    elif kind == 'DP_PAUSE':
        cv.frect(3, 2, 6, 13, 'B'), cv.frect(9, 2, 12, 13, 'B')
    else:
        for i, y in enumerate((2, 7, 12)):
            cv.rect(2, y - 2, 6, y + 2, 'd')
            state = {'SELECTALL': True, 'DESELECTALL': False, 'INVERSEALL': i != 1}[kind]
            if state:
                cv.line(3, y, 4, y + 1, 'k'), cv.line(4, y + 1, 6, y - 2, 'k')
            cv.line(8, y, 14, y, 'g')
    return cv


def files():
    pics2d = []
    for tag in ('EQW', 'SH'):
        for k, (kind, var) in enumerate(((0, 0), (0, 1), (1, 0), (1, 1), (2, 0))):
            name = '%s_CUT_%s' % (tag, ['VERT_H', 'VERT_A', 'INCL_H', 'INCL_A', 'SCREW'][k])
            pics2d.append((name, plunge(kind, var, tag == 'SH'), 'врезание'))
    pics2d.append(('EQW_PARAM', eqw_param(), 'параметры эквидистантной выборки'))
    pics2d.append(('SH_PARAM', sh_param(), 'параметры выборки зигзагом'))
    pics2d.append(('EQW_LEFT', offset_pocket('LEFT'), 'встречное фрезерование'))
    pics2d.append(('EQW_RIGHT', offset_pocket('RIGHT'), 'попутное фрезерование'))
    for order in ('SH', 'C', 'CNO'):
        for hatch in ('2', '1'):
            for d in ('RIGHT', 'LEFT'):
                pics2d.append(('SH_%s_%s_%s' % (order, hatch, d), zigzag_pocket(order, hatch, d), 'выборка зигзагом'))
    pics2d.append(('HEIGHTS_BMP', heights(), 'высоты обработки'))
    for k in ('CIL', 'TOR', 'SF', 'CON'):
        pics2d.append(('FR_' + k, cutter_type(k), 'фреза'))
    for k in ('DRILL', 'METCHIK', 'ZENKER', 'RAZW', 'RAST', 'CENTR'):
        pics2d.append(('DRILL_' + k, drill_tool(k), 'инструмент сверления'))
    table = {1: (0, 0, 0), 2: (0, 0, 1), 3: (0, 1, 0), 4: (2, 0, 0), 5: (1, 0, 0), 6: (1, 0, 1), 7: (1, 1, 0), 8: (3, 0, 0),
             9: (4, 1, 0), 10: (4, 0, 0), 11: (4, 0, 1)}
    for n in range(1, 12):
        pics2d.append(('Gr3_%d' % n, eng3_strategy(*table[n]), 'стратегия гравировки'))
    for n in range(1, 7):
        pics2d.append(('Gr2_%d' % n, engraving2d(n), 'порядок маркировки'))
    for name in ('DR_STR_EL_C', 'DR_STR_EL_MC', 'DR_STR_EL_MRK', 'DR_STR_P_C', 'DR_STR_P_MC', 'DR_STR_P_MRK', 'DR_STR_DRILL',
                 'DR_STR_HAND', 'DR_STR_CLR'):
        pics2d.append((name, drill_strategy(name), 'отверстия'))
    for k in ('CONST', 'AD', 'VAR'):
        pics2d.append(('CONGR_' + k, cone_strategy(k), 'коническая гравировка'))
    pics2d.append(('WERTEQ', contour_entry('WERT'), 'вертикальное врезание'))
    pics2d.append(('NAKLEQ', contour_entry('NAKL'), 'наклонное врезание'))
    pics2d.append(('WERT', contour_entry('WERT'), 'вертикальное врезание'))
    pics2d.append(('NAKL', contour_entry('NAKL'), 'наклонное врезание'))
    for a in (1, 0):
        for r in (1, 0):
            pics2d.append(('%sP%sO' % ('+' if a else '-', '+' if r else '-'), approach_retreat(a, r), 'подход и отход'))
    for k in ('WRNAR', 'WRLEV', 'WRPR', 'WRIZN'):
        pics2d.append((k, lathe_insert(k), 'положение резца'))
    pics2d.append(('LTH_DRILL', lathe_drill(), 'токарное сверление'))
    core = [('DP_PLAY', small('DP_PLAY'), 'продолжить'), ('DP_PAUSE', small('DP_PAUSE'), 'пауза')]
    post = [(k, small(k), c) for k, c in (('SELECTALL', 'отметить все'), ('DESELECTALL', 'снять отметки'), ('INVERSEALL', 'обратить отметки'))]
    return pics2d, core, post
