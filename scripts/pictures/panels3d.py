"""Buttons of the 3D side panels (bitmap strips of zorres)."""
from motifs import *


def strips():
    S = {}

    # ---- BM_MAIN3D: the sub-panels of the modelling panel ---------------
    def points():
        cv = new()
        for x, y in ((3, 4), (11, 3), (6, 11), (12, 12)):
            point(cv, x, y)
        return cv

    def lines():
        cv = new()
        cv.line(1, 13, 14, 2, 'k')
        point(cv, 1, 13, 'r'), point(cv, 14, 2, 'r')
        return cv

    def curves():
        cv = new()
        scurve(cv)
        return cv

    def surfaces():
        cv = new()
        patch(cv)
        return cv

    def shells():
        cv = new()
        patch(cv, ((1, 10), (7, 13), (8, 6), (2, 3)))
        patch(cv, ((8, 6), (7, 13), (14, 10), (14, 3)), fill='C')
        return cv

    def modcurves():
        cv = new()
        cv.bezier((1, 13), (4, 2), (9, 2), (14, 10), 'k')
        cv.frect(6, 2, 8, 4, 'r')
        cv.arrow(7, 5, 10, 9, 'b', 2)
        return cv

    def transforms():
        cv = new()
        cv.rect(1, 8, 6, 13, 'g')
        cv.rect(9, 2, 14, 7, 'b')
        cv.arrow(5, 9, 10, 5, 'r', 2)
        return cv

    def planes():
        cv = new()
        cv.fpoly([(1, 11), (9, 14), (14, 6), (6, 3)], 'e')
        plane(cv, ((1, 11), (9, 14), (14, 6), (6, 3)))
        cv.arrow(7, 9, 7, 1, 'k', 2)
        return cv

    def macros():
        cv = new()
        page(cv)
        cv.text(4, 5, 'Z', 'b')
        cv.line(8, 6, 10, 6, 'd')
        cv.line(5, 11, 10, 11, 'd')
        return cv

    S['BM_MAIN3D'] = [('Точки', points), ('Линии', lines), ('Кривые', curves), ('Поверхности', surfaces),
                      ('Оболочки', shells), ('Изменение кривых', modcurves), ('Преобразования', transforms),
                      ('Рабочие плоскости', planes), ('Макросы', macros)]

    # ---- BM_MILL3D: the sub-panels of the machining panel ----------------
    def path_panel():
        cv = new()
        zigzag(cv, 2, 3, 13, 12)
        return cv

    def bounds_panel():
        cv = new()
        patch(cv)
        cv.bezier((3, 11), (5, 6), (10, 9), (11, 4), 'r')
        return cv

    def crpath_panel():
        cv = new()
        patch(cv, fill='t', iso=False)
        zigzag(cv, 4, 5, 10, 11, 'r', 2)
        cutter(cv, 12, 6)
        return cv

    def mezutil_panel():
        cv = new()
        patch(cv, iso=False)
        for x, y in ((4, 9), (8, 10), (10, 6)):
            cv.line(x, y, x, y - 4, 'g')
            point(cv, x, y - 4)
        return cv

    def mltrans_panel():
        cv = new()
        zigzag(cv, 1, 9, 6, 14, 'g', 2)
        zigzag(cv, 9, 1, 14, 6, 'r', 2)
        cv.arrow(5, 9, 10, 6, 'b', 2)
        return cv

    def apt_panel():
        cv = new()
        page(cv)
        for y in (5, 8, 11):
            cv.line(5, y, 10, y, 'b')
        cv.text(5, 2, 'G', 'r')
        return cv

    S['BM_MILL3D'] = [('Траектории', path_panel), ('Границы обработки', bounds_panel),
                      ('Траектории 3D', crpath_panel), ('Утилиты измерений', mezutil_panel),
                      ('Преобразование траекторий', mltrans_panel), ('APT и УП', apt_panel)]

    # ---- BM_POINTS ------------------------------------------------------------
    def p_coord():
        cv = new()
        cv.arrow(2, 13, 2, 2, 'g', 2), cv.arrow(2, 13, 13, 13, 'g', 2)
        cv.line(9, 6, 9, 13, 'l', 1), cv.line(2, 6, 9, 6, 'l', 1)
        point(cv, 9, 6)
        return cv

    def p_intersect():
        cv = new()
        cv.line(1, 13, 14, 3, 'k')
        cv.bezier((1, 3), (6, 16), (9, 0), (14, 12), 'b')
        point(cv, 5, 10), point(cv, 11, 5)
        return cv

    def p_spans():
        cv = new()
        cv.bezier((1, 12), (4, 1), (9, 16), (14, 4), 'k')
        for x, y in ((1, 12), (7, 8), (14, 4)):
            cv.frect(x - 1, y - 1, x + 1, y + 1, 'r')
        return cv

    def p_equal():
        cv = new()
        cv.bezier((1, 12), (4, 1), (9, 16), (14, 4), 'k')
        for t in (0.0, 0.25, 0.5, 0.75, 1.0):
            u = 1 - t
            x = u ** 3 * 1 + 3 * u * u * t * 4 + 3 * u * t * t * 9 + t ** 3 * 14
            y = u ** 3 * 12 + 3 * u * u * t * 1 + 3 * u * t * t * 16 + t ** 3 * 4
            cv.dot(x, y, 'r'), cv.dot(x, y - 1, 'r'), cv.dot(x, y + 1, 'r')
        return cv

    def p_project():
        cv = new()
        patch(cv, ((1, 13), (9, 15), (14, 9), (6, 7)), iso=False)
        point(cv, 8, 2, 'r')
        cv.arrow(8, 3, 8, 10, 'b', 2)
        cv.dot(8, 11, 'r')
        return cv

    def p_line_curves():
        cv = new()
        cv.line(1, 8, 14, 8, 'k')
        for x in (4, 8, 12):
            cv.bezier((x - 2, 1), (x + 2, 5), (x - 2, 11), (x + 1, 14), 'b')
        for x in (4, 8, 12):
            cv.dot(x - 0, 8, 'r'), cv.dot(x, 7, 'r'), cv.dot(x, 9, 'r')
        return cv

    S['BM_POINTS'] = [('Точка по координатам', p_coord), ('Точки пересечения объектов', p_intersect),
                      ('Точки в узлах кривой', p_spans), ('Точки через равные расстояния', p_equal),
                      ('Проекция точки на поверхность', p_project), ('Точки на прямой и кривых', p_line_curves)]

    # ---- BM_IZM: measurements -------------------------------------------------
    def m_point():
        cv = new()
        point(cv, 5, 10)
        cv.text(8, 1, 'XY', 'B')
        cv.line(6, 9, 9, 7, 'g')
        return cv

    def m_info():
        cv = new()
        cv.fcircle(8, 8, 6, 'b')
        cv.frect(7, 7, 8, 11, 'w'), cv.frect(7, 4, 8, 5, 'w')
        return cv

    def m_extent():
        cv = new()
        scurve(cv, 'k')
        cv.rect(1, 1, 14, 14, 'r')
        return cv

    def m_point_entity():
        cv = new()
        cv.bezier((1, 14), (5, 9), (10, 12), (14, 8), 'k')
        point(cv, 5, 3)
        cv.arrow(5, 4, 5, 10, 'B', 2), cv.arrow(5, 10, 5, 4, 'B', 2)
        return cv

    def m_angles():
        cv = new()
        angle_mark(cv, 8)
        return cv

    def m_volume():
        cv = new()
        cv.fpoly([(1, 12), (9, 14), (14, 9), (14, 5), (6, 3), (1, 6)], 't')
        cv.bezier((1, 6), (5, 2), (10, 7), (14, 5), 'b')
        cv.poly([(1, 6), (1, 12), (9, 14), (14, 9), (14, 5)], 'G')
        cv.line(9, 14, 9, 8, 'G', 1)
        return cv

    def m_two_points():
        cv = new()
        point(cv, 2, 12), point(cv, 13, 3)
        cv.line(3, 11, 12, 4, 'B', 0)
        cv.text(6, 10, '', 'B')
        return cv

    S['BM_IZM'] = [('Координаты точки', m_point), ('Сведения об объекте', m_info),
                   ('Габариты видимых объектов', m_extent), ('Расстояние от точки до объекта', m_point_entity),
                   ('Углы между отрезками', m_angles), ('Объём между поверхностью и плоскостью', m_volume),
                   ('Расстояние между точками', m_two_points)]

    # ---- BM_LINES ---------------------------------------------------------------
    def l_pairs():
        cv = new()
        cv.line(1, 5, 8, 1, 'k'), cv.line(6, 14, 14, 8, 'k')
        for x, y in ((1, 5), (8, 1), (6, 14), (14, 8)):
            point(cv, x, y)
        return cv

    def l_polyline():
        cv = new()
        pts = [(1, 13), (4, 4), (9, 11), (14, 2)]
        cv.poly(pts, 'k')
        for x, y in pts:
            point(cv, x, y)
        return cv

    def l_normal():
        cv = new()
        cv.bezier((1, 13), (5, 7), (10, 9), (15, 5), 'b')
        cv.line(8, 9, 5, 1, 'k')
        cv.rect(7, 7, 8, 8, 'r')
        return cv

    def l_tangent():
        cv = new()
        cv.bezier((1, 14), (4, 2), (10, 2), (14, 12), 'b')
        cv.line(1, 5, 14, 5, 'k')
        point(cv, 7, 5)
        return cv

    def l_point_set():
        cv = new()
        pts = [(2, 12), (5, 5), (9, 9), (13, 3)]
        cv.poly(pts, 'k', dash=0)
        for x, y in pts:
            cv.frect(x - 1, y - 1, x + 1, y + 1, 'r')
        cv.rect(0, 1, 15, 14, 'g')
        return cv

    def l_parallel():
        cv = new()
        cv.line(1, 12, 12, 1, 'b')
        cv.line(4, 15, 15, 4, 'k')
        cv.arrow(6, 7, 9, 10, 'B', 2)
        return cv

    def l_esc():
        cv = new()
        cv.rect(2, 4, 13, 11, 'd')
        cv.text(3, 5, 'ES', 'k')
        return cv

    def l_axes():
        cv = new()
        cv.circle(8, 3, 5, 'b', 2)
        cv.line(3, 3, 3, 13, 'b'), cv.line(13, 3, 13, 13, 'b')
        cv.arc(8, 13, 5, 180, 360, 'b', 2)
        cv.line(8, 0, 8, 15, 'r', 2)
        return cv

    def l_spline_poly():
        cv = new()
        cv.bezier((1, 6), (4, 0), (9, 14), (14, 6), 'l')
        cv.poly([(1, 6), (4, 3), (7, 6), (10, 9), (14, 6)], 'k')
        return cv

    S['BM_LINES'] = [('Отрезки по парам точек', l_pairs), ('Ломаная по точкам', l_polyline),
                     ('Отрезок по нормали', l_normal), ('Отрезок по касательной', l_tangent),
                     ('Ломаная через выбранные точки', l_point_set), ('Параллельный отрезок', l_parallel),
                     ('Состояние клавиши Esc', l_esc), ('Оси поверхностей вращения', l_axes),
                     ('Сплайны в ломаные', l_spline_poly)]

    # ---- BM_CURVES ---------------------------------------------------------------
    def c_spline():
        cv = new()
        scurve(cv)
        for x, y in ((1, 12), (6, 7), (10, 9), (14, 3)):
            point(cv, x, y)
        return cv

    def c_arc3():
        cv = new()
        cv.arc(8, 11, 6, 0, 180, 'k')
        for x, y in ((2, 11), (8, 5), (14, 11)):
            point(cv, x, y)
        return cv

    def c_circle3():
        cv = new()
        cv.circle(8, 8, 6, 'k')
        for x, y in ((2, 8), (12, 4), (12, 12)):
            point(cv, x, y)
        return cv

    def c_circle_cr():
        cv = new()
        cv.circle(8, 8, 6, 'k')
        point(cv, 8, 8)
        cv.line(8, 8, 13, 5, 'B')
        return cv

    def c_project_view():
        cv = new()
        patch(cv, ((1, 13), (9, 15), (14, 9), (6, 7)), iso=False)
        cv.bezier((2, 2), (5, 0), (9, 5), (13, 2), 'k')
        cv.bezier((4, 11), (6, 9), (9, 12), (11, 10), 'r')
        for x in (4, 11):
            cv.line(x, 4, x, 8, 'g', 1)
        return cv

    def c_project():
        cv = new()
        patch(cv, ((1, 13), (9, 15), (14, 9), (6, 7)), iso=False)
        cv.bezier((2, 3), (5, 0), (9, 6), (13, 2), 'k')
        cv.bezier((4, 11), (6, 9), (9, 12), (11, 10), 'r')
        cv.arrow(7, 4, 7, 9, 'b', 2)
        return cv

    def c_sections():
        cv = new()
        patch(cv, iso=False)
        for x in (5, 10):
            cv.line(x, 0, x, 15, 'g')
        cv.line(5, 5, 5, 11, 'r'), cv.line(10, 4, 10, 12, 'r')
        return cv

    def c_intersect():
        cv = new()
        patch(cv, ((0, 6), (8, 2), (15, 6), (8, 10)), iso=False)
        cv.fpoly([(6, 1), (10, 1), (10, 14), (6, 14)], 'C')
        cv.poly([(6, 1), (10, 1), (10, 14), (6, 14)], 'c', True)
        cv.line(6, 5, 10, 7, 'r'), cv.line(6, 6, 10, 8, 'r')
        return cv

    def c_uv_line():
        cv = new()
        patch(cv)
        cv.bezier((3, 11), (6, 8), (8, 10), (11, 5), 'r')
        point(cv, 3, 11, 'k'), point(cv, 11, 5, 'k')
        return cv

    def c_formula():
        cv = new()
        cv.text(1, 1, 'F', 'B')
        cv.bezier((1, 14), (5, 4), (9, 16), (14, 6), 'k')
        cv.text(6, 1, 'T', 'g')
        return cv

    S['BM_CURVES'] = [('Сплайн по точкам', c_spline), ('Дуги по трём точкам', c_arc3),
                      ('Окружности по трём точкам', c_circle3), ('Окружность по центру и радиусу', c_circle_cr),
                      ('Проекция кривых по направлению взгляда', c_project_view),
                      ('Проекция кривой на поверхность', c_project), ('Сечения плоскостями через отрезки', c_sections),
                      ('Пересечение поверхностей', c_intersect), ('Кривая на поверхности по двум точкам', c_uv_line),
                      ('Кривая по формулам', c_formula)]

    # ---- BM_CRVUTL ------------------------------------------------------------------
    def u_wrap():
        cv = new()
        cv.arc(8, 16, 9, 20, 160, 'b')
        cv.arc(8, 16, 6, 30, 150, 'r')
        cv.line(1, 3, 14, 3, 'k')
        return cv

    def u_develop():
        cv = new()
        cv.arc(8, 11, 6, 0, 180, 'b')
        cv.line(1, 14, 15, 14, 'r')
        cv.arrow(8, 7, 8, 12, 'g', 2)
        return cv

    def u_offset():
        cv = new()
        cv.bezier((1, 12), (5, 2), (10, 14), (14, 4), 'k')
        cv.bezier((1, 8), (5, -2), (10, 10), (14, 0), 'b')
        return cv

    def u_chain():
        cv = new()
        cv.bezier((1, 12), (5, 2), (10, 14), (14, 4), 'l')
        for t in range(8):
            tt = t / 7
            u = 1 - tt
            x = u ** 3 * 1 + 3 * u * u * tt * 5 + 3 * u * tt * tt * 10 + tt ** 3 * 14
            y = u ** 3 * 12 + 3 * u * u * tt * 2 + 3 * u * tt * tt * 14 + tt ** 3 * 4
            cv.dot(x, y, 'r')
        return cv

    def u_approx():
        cv = new()
        cv.poly([(1, 12), (4, 5), (7, 9), (10, 4), (14, 8)], 'l')
        cv.bezier((1, 12), (4, 2), (9, 11), (14, 8), 'b')
        return cv

    def u_spline_set():
        cv = new()
        cv.bezier((1, 12), (4, 2), (9, 11), (14, 4), 'b')
        for x, y in ((1, 12), (5, 6), (9, 8), (14, 4)):
            cv.frect(x - 1, y - 1, x + 1, y + 1, 'r')
        cv.rect(0, 1, 15, 14, 'g')
        return cv

    def u_edges():
        cv = new()
        patch(cv, fill='t', edge='C', iso=False)
        cv.poly([(1, 11), (9, 14), (14, 5)], 'r')
        return cv

    S['BM_CRVUTL'] = [('Навернуть кривые на поверхность', u_wrap), ('Развернуть кривую на плоскость', u_develop),
                      ('Эквидистанта кривой', u_offset), ('Кривая в цепочку точек', u_chain),
                      ('Аппроксимация сплайнами', u_approx), ('Сплайн через выбранные точки', u_spline_set),
                      ('Кривые по краям поверхностей', u_edges)]

    # ---- BM_SURF ------------------------------------------------------------------------
    def s_settings():
        cv = new()
        patch(cv)
        gear(cv, 11, 11)
        return cv

    def s_ruled():
        cv = new()
        cv.bezier((1, 4), (5, 0), (9, 6), (14, 2), 'k')
        cv.bezier((1, 13), (5, 9), (9, 15), (14, 11), 'k')
        for t in (0.0, 0.33, 0.66, 1.0):
            x = 1 + 13 * t
            cv.line(x, 3 + (1 if 0 < t < 1 else 0), x, 12, 'C')
        return cv

    def s_extrude():
        cv = new()
        cv.bezier((1, 12), (4, 9), (7, 14), (10, 11), 'k')
        cv.bezier((5, 5), (8, 2), (11, 7), (14, 4), 'b')
        cv.line(1, 12, 5, 5, 'C'), cv.line(10, 11, 14, 4, 'C')
        cv.arrow(6, 11, 10, 4, 'r', 2)
        return cv

    def s_revolve():
        cv = new()
        cv.line(8, 0, 8, 15, 'g', 2)
        cv.circle(8, 4, 6, 'b', 2)
        cv.circle(8, 12, 4, 'b', 1.5)
        cv.line(2, 4, 4, 12, 'k'), cv.line(14, 4, 12, 12, 'k')
        return cv

    def s_net():
        cv = new()
        for y in (3, 8, 13):
            cv.bezier((1, y), (5, y - 3), (10, y + 3), (14, y), 'k')
        for x in (2, 8, 13):
            cv.line(x, 2, x, 13, 'b')
        return cv

    def s_bezier_net():
        cv = new()
        s_ = s_net()
        cv.paste(s_, 0, 0)
        cv.frect(12, 11, 15, 15, 'w'), cv.text(12, 11, 'B', 'r')
        return cv

    def s_bridge():
        cv = new()
        patch(cv, ((0, 10), (5, 12), (5, 5), (0, 3)), iso=False)
        patch(cv, ((10, 12), (15, 10), (15, 3), (10, 5)), iso=False)
        cv.bezier((5, 5), (7, 3), (8, 3), (10, 5), 'r')
        cv.bezier((5, 12), (7, 10), (8, 10), (10, 12), 'r')
        return cv

    def s_fillet():
        cv = new()
        cv.fpoly([(1, 1), (4, 1), (4, 8), (8, 12), (15, 12), (15, 15), (1, 15)], 't')
        cv.line(4, 1, 4, 7, 'b'), cv.line(9, 12, 15, 12, 'b')
        cv.arc(9, 7, 5, 180, 270, 'r')
        return cv

    def s_fillet2():
        cv = s_fillet()
        cv.text(10, 2, 'R', 'B'), cv.text(10, 7, '', 'B')
        cv.dot(14, 2, 'B'), cv.dot(14, 4, 'B')
        return cv

    def s_offset():
        cv = new()
        cv.bezier((1, 14), (5, 8), (10, 12), (14, 8), 'b')
        cv.bezier((1, 9), (5, 3), (10, 7), (14, 3), 'r')
        for x in (4, 10):
            cv.line(x, 11, x, 6, 'g', 1)
        return cv

    def s_curve_fillet():
        cv = new()
        patch(cv, ((0, 13), (9, 15), (15, 9), (6, 7)), iso=False)
        cv.bezier((2, 3), (6, 0), (10, 5), (14, 2), 'k')
        cv.bezier((2, 3), (3, 8), (5, 10), (5, 11), 'r')
        cv.bezier((14, 2), (14, 6), (13, 8), (12, 9), 'r')
        return cv

    def s_taper():
        cv = new()
        cv.line(1, 14, 14, 14, 'k')
        cv.fpoly([(4, 14), (6, 3), (10, 3), (12, 14)], 't')
        cv.poly([(4, 14), (6, 3), (10, 3), (12, 14)], 'b')
        cv.arc(4, 14, 4, 0, 78, 'B')
        return cv

    def s_approx():
        cv = new()
        patch(cv)
        cv.text(11, 10, 'B', 'r')
        return cv

    def s_ball_corner():
        cv = new()
        cv.fpoly([(0, 0), (4, 0), (4, 15), (0, 15)], 't')
        cv.fpoly([(4, 11), (15, 11), (15, 15), (4, 15)], 't')
        cv.fcircle(9, 6, 4, 'C')
        cv.circle(9, 6, 4, 'b')
        cv.line(4, 0, 4, 11, 'b'), cv.line(4, 11, 15, 11, 'b')
        return cv

    S['BM_SURF'] = [('Параметры отображения поверхностей', s_settings), ('Линейчатая поверхность', s_ruled),
                    ('Поверхность выдавливания', s_extrude), ('Поверхность вращения', s_revolve),
                    ('Поверхность по сети кривых', s_net), ('Поверхность Безье по сети кривых', s_bezier_net),
                    ('(не используется)', new), ('Переходная поверхность', s_bridge),
                    ('Скругление поверхностей', s_fillet), ('Скругление двумя радиусами', s_fillet2),
                    ('Эквидистантная поверхность', s_offset), ('Скругление между кривой и поверхностью', s_curve_fillet),
                    ('Поверхности с уклоном', s_taper), ('Аппроксимация поверхности', s_approx),
                    ('Шаровой угол трёх поверхностей', s_ball_corner)]
    return S
