"""Buttons of the 2D side panels (bitmap strips of zorres)."""
from motifs import *


def strips(more):
    S = {}
    tr = more['BM_TRANS']

    # ---- BM_MAIN2D: sub-panels of the drafting panel --------------------------------
    def points():
        cv = new()
        for x, y in ((3, 4), (11, 3), (6, 11), (12, 12)):
            cv.xmark(x, y, 'r')
        return cv

    def lines():
        cv = new()
        cv.line(1, 13, 14, 2, 'k'), cv.line(1, 6, 10, 14, 'k')
        return cv

    def arcs():
        cv = new()
        cv.arc(8, 12, 6, 0, 180, 'k'), cv.circle(8, 10, 2, 'b')
        return cv

    def curves():
        cv = new()
        scurve(cv, 'k')
        return cv

    def contours():
        cv = new()
        cv.poly([(2, 13), (2, 4), (8, 4)], 'k'), cv.arc(8, 8, 4, 90, -90 + 360 - 360, 'k')
        cv.arc(8, 8, 4, -90, 90, 'k')
        cv.poly([(8, 12), (8, 13), (2, 13)], 'k')
        return cv

    def text():
        cv = new()
        text_a(cv, 2, 3, 'k'), cv.line(10, 11, 14, 11, 'k'), cv.line(10, 7, 14, 7, 'k')
        return cv

    def dims():
        cv = new()
        cv.line(2, 12, 2, 5, 'k'), cv.line(13, 12, 13, 5, 'k')
        dim_line(cv, 2, 7, 13)
        cv.text(6, 1, '', 'B')
        return cv

    def modify():
        cv = new()
        cv.line(1, 13, 9, 5, 'k')
        cv.line(9, 5, 14, 0, 'l', 1)
        pencil(cv, 8, 5)
        return cv

    def transforms():
        cv = new()
        cv.rect(1, 8, 6, 13, 'g'), cv.rect(9, 2, 14, 7, 'k')
        cv.arrow(5, 9, 10, 5, 'r', 2)
        return cv

    def utils():
        cv = new()
        cv.rect(4, 4, 11, 11, 'k'), cv.rect(1, 1, 14, 14, 'b')
        return cv

    S['BM_MAIN2D'] = [('Точки', points), ('Линии', lines), ('Дуги и окружности', arcs), ('Кривые', curves),
                      ('Контуры', contours), ('Текст', text), ('Размеры', dims), ('Редактирование', modify),
                      ('Преобразования', transforms), ('Утилиты', utils)]

    # ---- BM_2D_POINTS ---------------------------------------------------------------------
    def pp_picks():
        cv = new()
        for x, y in ((3, 4), (11, 3), (6, 11), (12, 12)):
            cv.xmark(x, y, 'r')
        cv.arrow(14, 15, 13, 13, 'k', 2)
        return cv

    def pp_on_element():
        cv = new()
        cv.line(1, 13, 14, 2, 'k')
        cv.xmark(8, 7, 'r')
        return cv

    def pp_key_points():
        cv = new()
        cv.arc(8, 12, 6, 0, 180, 'k')
        for x, y in ((2, 12), (8, 6), (14, 12)):
            cv.xmark(x, y, 'r')
        return cv

    def pp_centres():
        cv = new()
        cv.arc(8, 8, 6, 30, 240, 'k')
        cv.cross(8, 8, 'r', 2)
        return cv

    def pp_intersections():
        cv = new()
        cv.line(1, 13, 14, 2, 'k'), cv.circle(9, 9, 5, 'b')
        cv.xmark(5, 10, 'r'), cv.xmark(12, 5, 'r')
        return cv

    def pp_divide():
        cv = new()
        cv.line(1, 10, 14, 10, 'k')
        for x in (1, 5, 10, 14):
            cv.xmark(x, 10, 'r')
        cv.text(6, 1, '3', 'B')
        return cv

    S['BM_2D_POINTS'] = [('Точки указанием', pp_picks), ('Точка на элементе', pp_on_element),
                         ('Характерные точки элемента', pp_key_points), ('Центры дуг', pp_centres),
                         ('Точки пересечения', pp_intersections), ('Деление на равные части', pp_divide)]

    # ---- BM_2D_LINES --------------------------------------------------------------------------
    def ln_two_points():
        cv = new()
        cv.line(2, 13, 13, 2, 'k'), cv.xmark(2, 13, 'r'), cv.xmark(13, 2, 'r')
        return cv

    def ln_tangent2():
        cv = new()
        cv.circle(4, 10, 3, 'b'), cv.circle(12, 5, 2, 'b')
        cv.line(2, 7, 11, 3, 'k')
        return cv

    def ln_polyline():
        cv = new()
        pts = [(1, 13), (4, 4), (9, 11), (14, 2)]
        cv.poly(pts, 'k')
        return cv

    def ln_angle():
        cv = new()
        cv.line(1, 13, 14, 13, 'b'), cv.line(4, 13, 12, 3, 'k')
        cv.arc(4, 13, 5, 0, 50, 'B')
        return cv

    def ln_tangent_angle():
        cv = new()
        cv.circle(7, 9, 4, 'b')
        cv.line(1, 6, 14, 1, 'k')
        return cv

    def ln_parallel():
        cv = new()
        cv.line(1, 12, 12, 1, 'b'), cv.line(4, 15, 15, 4, 'k')
        cv.arrow(6, 7, 9, 10, 'B', 2)
        return cv

    def ln_from_point():
        cv = new()
        cv.circle(10, 8, 4, 'b')
        cv.line(1, 8, 9, 4, 'k'), cv.line(1, 8, 9, 12, 'k')
        cv.xmark(1, 8, 'r')
        return cv

    def ln_chamfer(kind):
        def f():
            cv = new()
            cv.line(1, 14, 1, 6, 'b'), cv.line(9, 1, 14, 1, 'b')
            cv.line(1, 6, 6, 1, 'k'), cv.line(6, 1, 9, 1, 'l', 1), cv.line(1, 1, 1, 6, 'l', 1), cv.line(1, 1, 6, 1, 'l', 1)
            cv.text(7, 8, '2L' if kind == 2 else 'LA', 'B')
            return cv
        return f

    S['BM_2D_LINES'] = [('Отрезок по двум точкам', ln_two_points), ('Касательная к двум объектам', ln_tangent2),
                        ('Ломаная', ln_polyline), ('Отрезок под углом к элементу', ln_angle),
                        ('Касательная под углом', ln_tangent_angle), ('Параллельно на расстоянии', ln_parallel),
                        ('Касательные из точки', ln_from_point), ('Фаска по двум длинам', ln_chamfer(2)),
                        ('Фаска по длине и углу', ln_chamfer(1))]

    # ---- BM_2D_ARC ---------------------------------------------------------------------------
    def a_3points():
        cv = new()
        cv.arc(8, 12, 6, 0, 180, 'k')
        for x, y in ((2, 12), (8, 6), (14, 12)):
            cv.xmark(x, y, 'r')
        return cv

    def a_centre_angles():
        cv = new()
        cv.arc(8, 9, 6, 20, 160, 'k'), cv.cross(8, 9, 'r')
        cv.line(8, 9, 14, 7, 'B', 1), cv.line(8, 9, 2, 7, 'B', 1)
        return cv

    def a_centre_start():
        cv = new()
        cv.arc(8, 9, 6, 0, 130, 'k'), cv.cross(8, 9, 'r'), cv.xmark(14, 9, 'r')
        cv.line(8, 9, 14, 9, 'B', 1)
        return cv

    def a_radius_two(pt):
        def f():
            cv = new()
            cv.line(1, 14, 14, 14, 'b')
            if pt:
                cv.xmark(3, 3, 'r')
            else:
                cv.line(1, 1, 1, 14, 'b')
            cv.arc(7, 8, 6, 180, 270, 'k')
            cv.text(10, 2, 'R', 'B')
            return cv
        return f

    def a_two_points_r():
        cv = new()
        cv.arc(8, 13, 6, 10, 170, 'k')
        cv.xmark(2, 12, 'r'), cv.xmark(14, 12, 'r'), cv.text(6, 1, 'R', 'B')
        return cv

    def a_tangent3():
        cv = new()
        cv.line(1, 14, 14, 14, 'b'), cv.line(1, 1, 1, 14, 'b'), cv.line(14, 1, 14, 14, 'b')
        cv.circle(7, 8, 5, 'k')
        return cv

    def a_point_object():
        cv = new()
        cv.line(1, 14, 14, 14, 'b'), cv.circle(12, 4, 2, 'b')
        cv.arc(6, 9, 5, 0, 270, 'k'), cv.xmark(6, 14, 'r')
        return cv

    def a_point_r_angle():
        cv = new()
        cv.line(1, 14, 14, 14, 'b')
        cv.arc(6, 9, 5, 270, 400, 'k'), cv.xmark(6, 14, 'r'), cv.text(10, 1, 'R', 'B')
        return cv

    def a_concentric():
        cv = new()
        cv.arc(8, 12, 4, 0, 180, 'b'), cv.arc(8, 12, 7, 0, 180, 'k')
        cv.arrow(8, 8, 8, 5, 'B', 2)
        return cv

    def a_centre_on_element():
        cv = new()
        cv.line(1, 12, 14, 12, 'b')
        cv.arc(7, 12, 5, 0, 150, 'k'), cv.cross(7, 12, 'r')
        return cv

    S['BM_2D_ARC'] = [('Дуга по трём точкам', a_3points), ('Дуга по центру, радиусу и углам', a_centre_angles),
                      ('Дуга по центру, началу и углу', a_centre_start),
                      ('Дуга радиусом касательно двух объектов', a_radius_two(False)),
                      ('Дуга радиусом через точку касательно объекта', a_radius_two(True)),
                      ('Дуга по двум точкам и радиусу', a_two_points_r), ('Окружность касательно трёх объектов', a_tangent3),
                      ('Дуга касательно в точке и к объекту', a_point_object),
                      ('Дуга касательно в точке, радиус и угол', a_point_r_angle), ('Концентрическая дуга', a_concentric),
                      ('Дуга по центру, началу на элементе и углу', a_centre_on_element)]

    # ---- BM_2D_CURVES --------------------------------------------------------------------------
    def cu_ellipse():
        cv = new()
        cv.arc(8, 8, 7, -30, 210, 'k', 4), cv.cross(8, 8, 'r')
        return cv

    def cu_spiral():
        cv = new()
        pts = []
        import math
        for i in range(60):
            a = i / 60 * 4 * math.pi
            r = 0.5 + i / 60 * 6.5
            pts.append((8 + r * math.cos(a), 8 - r * math.sin(a)))
        cv.poly(pts, 'k')
        return cv

    def cu_involute():
        cv = new()
        import math
        cv.circle(5, 10, 3, 'b')
        pts = []
        for i in range(30):
            t = i / 29 * 2.2
            pts.append((5 + 3 * (math.cos(t) + t * math.sin(t)), 10 - 3 * (math.sin(t) - t * math.cos(t))))
        cv.poly(pts, 'k')
        return cv

    def cu_conic():
        cv = new()
        cv.poly([(1, 14), (8, 1), (14, 14)], 'l')
        cv.bezier((1, 14), (5, 5), (10, 5), (14, 14), 'k')
        return cv

    def cu_spline():
        cv = new()
        scurve(cv, 'k')
        for x, y in ((1, 12), (6, 7), (10, 9), (14, 3)):
            cv.xmark(x, y, 'r')
        return cv

    def cu_formula():
        cv = new()
        cv.text(1, 1, 'F', 'B'), cv.text(6, 1, 'T', 'g')
        cv.bezier((1, 14), (5, 4), (9, 16), (14, 6), 'k')
        return cv

    def cu_refit():
        cv = new()
        cv.bezier((1, 12), (4, 1), (9, 14), (14, 4), 'l')
        cv.bezier((1, 12), (5, 4), (9, 10), (14, 4), 'k')
        cv.arrow(7, 4, 7, 7, 'r', 2)
        return cv

    def cu_to_arcs():
        cv = new()
        cv.bezier((1, 12), (4, 1), (9, 14), (14, 4), 'l')
        cv.arc(4, 9, 3, 0, 180, 'k'), cv.arc(10, 9, 3, 180, 360, 'k')
        return cv

    def cu_markers():
        cv = new()
        scurve(cv, 'k')
        for x, y in ((1, 12), (6, 7), (10, 9), (14, 3)):
            cv.frect(x - 1, y - 1, x + 1, y + 1, 'r')
        return cv

    S['BM_2D_CURVES'] = [('Дуга эллипса', cu_ellipse), ('Спираль', cu_spiral), ('Эвольвента', cu_involute),
                         ('Коническая кривая', cu_conic), ('Сплайн по точкам', cu_spline), ('Кривая по формулам', cu_formula),
                         ('Перестроить сплайн', cu_refit), ('Сплайны в дуги', cu_to_arcs),
                         ('Сплайн через точки-маркеры', cu_markers)]

    # ---- BM_2D_CONT ---------------------------------------------------------------------------
    def loop(cv, c='k'):
        cv.poly([(2, 13), (2, 4), (9, 4)], c)
        cv.arc(9, 8, 4, -90, 90, c)
        cv.poly([(9, 12), (9, 13), (2, 13)], c)

    def co_new():
        cv = new()
        loop(cv)
        cv.frect(12, 1, 13, 6, 'G'), cv.frect(10, 3, 15, 4, 'G')
        return cv

    def co_extend():
        cv = new()
        cv.poly([(2, 13), (2, 4), (9, 4)], 'k')
        cv.arc(9, 8, 4, -90, 90, 'b')
        return cv

    def co_release():
        cv = new()
        cv.poly([(2, 13), (2, 4), (9, 4)], 'k')
        cv.arc(10, 8, 4, -90, 90, 'l')
        cv.arrow(11, 8, 15, 8, 'r', 2)
        return cv

    def co_dissolve():
        cv = new()
        cv.line(2, 13, 2, 4, 'k'), cv.line(4, 2, 10, 2, 'b'), cv.arc(11, 8, 4, -90, 90, 'k'), cv.line(9, 14, 3, 14, 'b')
        return cv

    def co_start():
        cv = new()
        loop(cv)
        cv.fcircle(2, 8, 1.5, 'r'), cv.arrow(2, 8, 2, 4, 'r', 2)
        return cv

    def co_to_splines():
        cv = new()
        loop(cv, 'l')
        cv.bezier((2, 13), (-1, 2), (16, 0), (11, 13), 'k')
        return cv

    def co_auto():
        cv = new()
        loop(cv, 'k')
        cv.text(4, 6, 'A', 'r')
        return cv

    def co_arc_form():
        cv = new()
        loop(cv)
        cv.arrow(4, 8, 12, 8, 'r', 2), cv.arrow(12, 8, 4, 8, 'r', 2)
        return cv

    S['BM_2D_CONT'] = [('Новый контур', co_new), ('Продолжить контур', co_extend),
                       ('Убрать элементы с концов контура', co_release), ('Разбить контуры на элементы', co_dissolve),
                       ('Начало контура', co_start), ('Контуры в сплайны', co_to_splines),
                       ('Автоматические контуры', co_auto), ('Контуры: сплайны и дуги', co_arc_form)]

    # ---- BM_2D_DIM --------------------------------------------------------------------------------
    def d_style():
        cv = new()
        cv.line(2, 12, 2, 6, 'k'), cv.line(13, 12, 13, 6, 'k')
        dim_line(cv, 2, 8, 13)
        gear(cv, 11, 4)
        return cv

    def d_vertical():
        cv = new()
        cv.line(10, 1, 14, 1, 'k'), cv.line(10, 14, 14, 14, 'k')
        cv.arrow(12, 7, 12, 1, 'B', 2), cv.arrow(12, 7, 12, 14, 'B', 2)
        cv.text(4, 5, '5', 'B')
        return cv

    def d_horizontal():
        cv = new()
        cv.line(1, 6, 1, 14, 'k'), cv.line(14, 6, 14, 14, 'k')
        dim_line(cv, 1, 12, 14)
        cv.text(6, 4, '5', 'B')
        return cv

    def d_aligned():
        cv = new()
        cv.line(1, 12, 11, 2, 'k')
        cv.arrow(8, 11, 4, 15, 'B', 2), cv.arrow(8, 11, 14, 5, 'B', 2)
        return cv

    def d_angle():
        cv = new()
        angle_mark(cv, 9)
        return cv

    def d_radius():
        cv = new()
        cv.arc(4, 12, 9, 0, 90, 'k')
        cv.arrow(4, 12, 10, 6, 'B', 2), cv.text(1, 1, 'R', 'B')
        return cv

    def d_diameter():
        cv = new()
        cv.circle(8, 8, 6, 'k')
        cv.arrow(8, 8, 3, 13, 'B', 2), cv.arrow(8, 8, 13, 3, 'B', 2)
        return cv

    def d_coord():
        cv = new()
        cv.xmark(3, 12, 'r'), cv.line(3, 12, 7, 6, 'B'), cv.line(7, 6, 15, 6, 'B')
        cv.text(7, 0, 'XY', 'B')
        return cv

    def d_tolerance():
        cv = new()
        cv.text(1, 5, '5', 'B')
        cv.text(6, 2, '+', 'r'), cv.text(6, 9, '-', 'r')
        cv.line(10, 4, 14, 4, 'r'), cv.line(10, 11, 14, 11, 'r')
        return cv

    def d_edit_text():
        cv = new()
        dim_line(cv, 1, 12, 14), cv.text(4, 4, '5', 'B')
        pencil(cv, 9, 1)
        return cv

    def d_move():
        cv = new()
        dim_line(cv, 1, 12, 14)
        cv.arrow(8, 11, 8, 3, 'r', 2)
        return cv

    def d_restyle():
        cv = new()
        dim_line(cv, 1, 4, 14), dim_line(cv, 1, 9, 14)
        gear(cv, 11, 12)
        return cv

    S['BM_2D_DIM'] = [('Стиль новых размеров', d_style), ('Вертикальный размер', d_vertical),
                      ('Горизонтальный размер', d_horizontal), ('Параллельный размер', d_aligned),
                      ('Угловой размер', d_angle), ('Радиус', d_radius), ('Диаметр', d_diameter),
                      ('Координаты точки', d_coord), ('Отклонения размера', d_tolerance),
                      ('Изменить текст размера', d_edit_text), ('Переместить размер', d_move),
                      ('Изменить стиль размеров', d_restyle)]

    # ---- BM_2D_MODIF -----------------------------------------------------------------------------
    def mo_edit():
        cv = new()
        cv.rect(2, 4, 12, 12, 'k')
        for x, y in ((2, 4), (12, 4), (2, 12), (12, 12)):
            cv.frect(x - 1, y - 1, x + 1, y + 1, 'b')
        return cv

    def mo_extend():
        cv = new()
        cv.line(1, 13, 8, 6, 'k'), cv.line(8, 6, 13, 1, 'b')
        cv.line(11, 0, 15, 4, 'g')
        return cv

    def mo_complement():
        cv = new()
        cv.arc(8, 8, 6, 0, 120, 'l'), cv.arc(8, 8, 6, 120, 360, 'k')
        return cv

    def mo_break_cross():
        cv = new()
        cv.line(1, 13, 6, 8, 'k'), cv.line(8, 6, 14, 1, 'k'), cv.line(1, 1, 6, 6, 'b'), cv.line(8, 8, 14, 14, 'b')
        cv.xmark(7, 7, 'r')
        return cv

    def mo_break_point():
        cv = new()
        cv.line(1, 13, 6, 8, 'k'), cv.line(8, 6, 14, 1, 'b')
        cv.xmark(7, 7, 'r')
        return cv

    def mo_reverse():
        cv = new()
        cv.arrow(2, 12, 13, 12, 'k', 3), cv.arrow(13, 4, 2, 4, 'r', 3)
        return cv

    def mo_trim_between():
        cv = new()
        cv.line(3, 1, 3, 14, 'b'), cv.line(12, 1, 12, 14, 'b')
        cv.line(0, 8, 3, 8, 'l', 1), cv.line(3, 8, 12, 8, 'k'), cv.line(12, 8, 15, 8, 'l', 1)
        return cv

    S['BM_2D_MODIF'] = [('Редактировать объект', mo_edit), ('Удлинить или укоротить', mo_extend),
                        ('Дополнить дугу до окружности', mo_complement), ('Разбить в пересечении', mo_break_cross),
                        ('Разбить в точке', mo_break_point), ('Изменить направление', mo_reverse),
                        ('Обрезать между границами', mo_trim_between)]

    # ---- BM_2D_TRANS ------------------------------------------------------------------------------
    t = dict(tr)

    def tt_stretch():
        cv = new()
        cv.line(1, 0, 1, 15, 'g')
        cv.rect(3, 9, 7, 13, 'g'), cv.rect(3, 5, 14, 13, 'k')
        cv.arrow(6, 9, 12, 9, 'r', 2)
        return cv

    def tt_drag_move():
        cv = new()
        cv.rect(1, 9, 6, 14, 'g'), cv.rect(9, 2, 14, 7, 'k')
        cv.arrow(5, 10, 9, 6, 'r', 2)
        cv.fpoly([(10, 9), (10, 15), (12, 13), (15, 13)], 'w'), cv.poly([(10, 9), (10, 15), (12, 13), (15, 13)], 'k', True)
        return cv

    def tt_drag_rotate():
        cv = new()
        cv.arc(7, 8, 6, 30, 200, 'r'), cv.cross(7, 8, 'k')
        cv.fpoly([(10, 9), (10, 15), (12, 13), (15, 13)], 'w'), cv.poly([(10, 9), (10, 15), (12, 13), (15, 13)], 'k', True)
        return cv

    def tt_move_rotate():
        cv = t['Поворот вокруг оси']()
        point(cv, 2, 2, 'r')
        return cv

    S['BM_2D_TRANS'] = [('Масштаб', t['Масштаб']), ('Сдвиг', t['Сдвиг на вектор']), ('Зеркало', t['Зеркальное отражение']),
                        ('Поворот', t['Поворот вокруг оси']), ('Перенос по двум точкам', t['Сдвиг по двум точкам']),
                        ('Перенос с поворотом по точкам', t['Совмещение на плоскости']),
                        ('Перенос с поворотом и масштабом', t['Совмещение на плоскости с масштабом']),
                        ('Растяжение от линии', tt_stretch), ('Сдвиг мышью', tt_drag_move), ('Поворот мышью', tt_drag_rotate)]
    return S
