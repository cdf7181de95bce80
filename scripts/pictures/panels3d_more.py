"""Buttons of the 3D side panels, continued: shells, curve edits,
transformations, work planes, machining."""
from motifs import *


def strips():
    S = {}

    # ---- BM_SHELL ----------------------------------------------------------------
    def trim():
        cv = new()
        patch(cv, iso=False)
        cv.bezier((4, 3), (8, 6), (5, 10), (10, 13), 'r')
        cv.fpoly([(9, 13), (14, 5), (6, 2), (4, 3), (8, 6), (5, 10)], '.')
        cv.poly([(9, 14), (14, 5), (6, 2)], 'b')
        cv.bezier((4, 3), (8, 6), (5, 10), (10, 13), 'r')
        return cv

    def split():
        cv = new()
        patch(cv, ((0, 11), (6, 13), (8, 4), (3, 2)), iso=False)
        patch(cv, ((9, 13), (15, 10), (15, 3), (10, 4)), fill='C', iso=False)
        cv.line(8, 1, 9, 15, 'r')
        return cv

    def untrim():
        cv = new()
        patch(cv, fill='t', edge='C', iso=False)
        cv.fpoly([(3, 9), (9, 11), (11, 6), (6, 4)], 'w')
        cv.poly([(3, 9), (9, 11), (11, 6), (6, 4)], 'r', True)
        return cv

    def shell_pick():
        cv = new()
        patch(cv, ((1, 10), (7, 13), (8, 6), (2, 3)), iso=False)
        patch(cv, ((8, 6), (7, 13), (14, 10), (14, 3)), fill='C', iso=False)
        cv.arrow(13, 15, 10, 9, 'k', 2)
        return cv

    def shell_group():
        cv = new()
        patch(cv, ((1, 10), (7, 13), (8, 6), (2, 3)), iso=False)
        patch(cv, ((8, 6), (7, 13), (14, 10), (14, 3)), fill='C', iso=False)
        cv.rect(0, 1, 15, 14, 'g')
        return cv

    def shell_remove():
        cv = shell_group()
        redx(cv, 12, 12)
        return cv

    def explode():
        cv = new()
        patch(cv, ((0, 9), (5, 11), (6, 5), (1, 3)), iso=False)
        patch(cv, ((9, 12), (15, 10), (15, 4), (10, 5)), fill='C', iso=False)
        cv.arrow(7, 8, 3, 6, 'r', 2), cv.arrow(8, 8, 12, 8, 'r', 2)
        return cv

    def flip_faces():
        cv = new()
        patch(cv, iso=False)
        cv.arrow(7, 8, 7, 1, 'r', 2)
        cv.arrow(7, 8, 7, 15, 'b', 2)
        return cv

    def orient():
        cv = new()
        patch(cv, ((1, 10), (7, 13), (8, 6), (2, 3)), iso=False)
        patch(cv, ((8, 6), (7, 13), (14, 10), (14, 3)), fill='C', iso=False)
        cv.arrow(4, 8, 3, 2, 'r', 2), cv.arrow(11, 8, 13, 2, 'r', 2)
        return cv

    def flip_shell():
        cv = orient()
        cv.arc(8, 8, 6, 200, 340, 'G')
        return cv

    def trim_view():
        cv = trim()
        cv.line(2, 0, 2, 4, 'g', 1), cv.line(12, 0, 12, 4, 'g', 1)
        return cv

    S['BM_SHELL'] = [('Обрезать поверхность кривой', trim), ('Разрезать поверхность кривой', split),
                     ('Снять обрезку поверхности', untrim), ('Оболочка из указанных поверхностей', shell_pick),
                     ('Оболочка из выбранной группы', shell_group), ('Исключить поверхности из оболочки', shell_remove),
                     ('Разбить оболочку на поверхности', explode), ('Перевернуть поверхности оболочки', flip_faces),
                     ('Ориентация поверхностей оболочки', orient), ('Перевернуть оболочку', flip_shell),
                     ('Обрезать кривой по направлению взгляда', trim_view)]

    # ---- BM_MODCRV -----------------------------------------------------------------
    def ctrl_points():
        cv = new()
        pts = [(1, 13), (4, 3), (11, 3), (14, 13)]
        cv.poly(pts, 'l')
        cv.bezier(*pts, 'k')
        for x, y in pts:
            cv.frect(x - 1, y - 1, x + 1, y + 1, 'r')
        return cv

    def divide():
        cv = new()
        cv.bezier((1, 12), (4, 2), (9, 14), (14, 4), 'k')
        cv.line(8, 1, 6, 15, 'r')
        return cv

    def join2():
        cv = new()
        cv.bezier((1, 12), (3, 4), (6, 6), (8, 8), 'k')
        cv.bezier((8, 8), (10, 10), (12, 12), (14, 3), 'b')
        cv.frect(7, 7, 9, 9, 'r')
        return cv

    def extend():
        cv = new()
        cv.bezier((1, 13), (4, 4), (7, 4), (9, 7), 'k')
        cv.bezier((9, 7), (10, 9), (12, 10), (14, 10), 'b')
        cv.dot(9, 7, 'r')
        return cv

    def direction():
        cv = new()
        cv.bezier((1, 12), (4, 2), (9, 14), (14, 4), 'k')
        cv.arrow(11, 8, 14, 3, 'r', 3)
        cv.arrow(4, 7, 2, 11, 'b', 3)
        return cv

    def chain():
        cv = new()
        cv.line(1, 13, 5, 6, 'k'), cv.bezier((5, 6), (7, 2), (9, 2), (10, 6), 'b'), cv.line(10, 6, 14, 12, 'k')
        cv.frect(4, 5, 6, 7, 'r'), cv.frect(9, 5, 11, 7, 'r')
        return cv

    S['BM_MODCRV'] = [('Сдвинуть управляющие точки', ctrl_points), ('Разделить кривую кривой или точкой', divide),
                      ('Соединить две кривые', join2), ('Продлить кривую', extend),
                      ('Направление кривых', direction), ('Соединить цепочку кривых', chain)]

    # ---- BM_TRANS -----------------------------------------------------------------
    def shape(cv, x, y, c='b', s=1.0):
        cv.poly([(x, y), (x + 5 * s, y), (x + 5 * s, y - 3 * s), (x + 2 * s, y - 5 * s), (x, y - 5 * s)], c, True)

    def t_vector():
        cv = new()
        shape(cv, 1, 14, 'g'), shape(cv, 9, 7, 'b')
        cv.arrow(4, 11, 10, 5, 'r', 2)
        return cv

    def t_two_points():
        cv = t_vector()
        point(cv, 4, 11, 'k'), point(cv, 11, 4, 'k')
        return cv

    def t_align_plane():
        cv = new()
        shape(cv, 1, 14, 'g'), cv.poly([(9, 3), (14, 5), (12, 9), (8, 8)], 'b', True)
        point(cv, 1, 14), point(cv, 6, 14), point(cv, 9, 3, 'k'), point(cv, 14, 5, 'k')
        return cv

    def t_align_space():
        cv = t_align_plane()
        point(cv, 3, 9), point(cv, 12, 9, 'k')
        return cv

    def t_align_scale():
        cv = t_align_plane()
        cv.text(12, 11, 'S', 'r')
        return cv

    def t_align_space_scale():
        cv = t_align_space()
        cv.frect(11, 10, 15, 15, '.')
        cv.text(12, 11, 'S', 'r')
        return cv

    def t_rotate():
        cv = new()
        cv.line(8, 0, 8, 15, 'g', 2)
        shape(cv, 9, 13, 'b', 0.9)
        cv.arc(8, 5, 6, 200, 340, 'r', 2)
        cv.arrow(13, 6, 14, 4, 'r', 2)
        return cv

    def t_mirror():
        cv = new()
        cv.line(8, 0, 8, 15, 'g', 2)
        cv.poly([(1, 13), (6, 13), (6, 4)], 'b', True)
        cv.poly([(15, 13), (10, 13), (10, 4)], 'r', True)
        return cv

    def t_scale():
        cv = new()
        cv.rect(1, 9, 6, 14, 'g')
        cv.rect(1, 2, 13, 14, 'b')
        cv.arrow(5, 10, 11, 4, 'r', 2)
        return cv

    def t_scale_axis(letter):
        def f():
            cv = new()
            if letter == 'Y':
                cv.rect(1, 9, 6, 14, 'g'), cv.rect(1, 2, 6, 14, 'b'), cv.arrow(9, 12, 9, 3, 'r', 2)
            else:
                cv.rect(1, 8, 6, 13, 'g'), cv.rect(1, 8, 14, 13, 'b'), cv.arrow(4, 5, 13, 5, 'r', 2)
            cv.text(11 if letter == 'Y' else 1, 1 if letter != 'Y' else 1, letter, 'k')
            if letter == 'Z':
                cv.frect(8, 8, 14, 13, '.'), cv.poly([(1, 8), (4, 5), (9, 5), (6, 8)], 'b', True)
                cv.poly([(6, 8), (9, 5), (9, 10), (6, 13)], 'b', True)
            return cv
        return f

    def t_scale_dir():
        cv = new()
        cv.rect(1, 9, 6, 14, 'g')
        cv.poly([(1, 14), (6, 14), (13, 4), (8, 4)], 'b', True)
        point(cv, 3, 12, 'r'), point(cv, 12, 2, 'r')
        return cv

    S['BM_TRANS'] = [('Сдвиг на вектор', t_vector), ('Сдвиг по двум точкам', t_two_points),
                     ('Совмещение на плоскости', t_align_plane), ('Совмещение в пространстве', t_align_space),
                     ('Совмещение на плоскости с масштабом', t_align_scale),
                     ('Совмещение в пространстве с масштабом', t_align_space_scale), ('Поворот вокруг оси', t_rotate),
                     ('Зеркальное отражение', t_mirror), ('Масштаб', t_scale), ('Масштаб по X', t_scale_axis('X')),
                     ('Масштаб по Y', t_scale_axis('Y')), ('Масштаб по Z', t_scale_axis('Z')),
                     ('Масштаб по направлению', t_scale_dir)]

    # ---- BM_PLANES -----------------------------------------------------------------
    P = ((1, 12), (9, 14), (14, 7), (6, 5))

    def pl_base():
        cv = new()
        cv.fpoly(list(P), 'e')
        plane(cv, P)
        return cv

    def pl_2d():
        cv = pl_base()
        cv.line(4, 10, 9, 8, 'k'), cv.arc(10, 10, 2, 0, 180, 'k', 1)
        return cv

    def pl_rename():
        cv = pl_base()
        cv.frect(1, 0, 11, 6, 'w'), cv.rect(1, 0, 11, 6, 'd'), cv.text(2, 1, 'AB', 'k')
        return cv

    def pl_3points():
        cv = new()
        plane(cv, P)
        for x, y in ((3, 11), (9, 12), (8, 7)):
            point(cv, x, y)
        return cv

    def pl_delete_name():
        cv = pl_rename()
        redx(cv, 12, 12)
        return cv

    def pl_delete_pick():
        cv = pl_base()
        cv.arrow(14, 1, 9, 8, 'k', 2)
        redx(cv, 3, 3)
        return cv

    def pl_copy():
        cv = pl_base()
        cv.bezier((2, 1), (5, -1), (8, 4), (11, 1), 'k')
        cv.arrow(7, 2, 7, 9, 'r', 2)
        return cv

    def pl_line_view():
        cv = new()
        cv.fpoly([(4, 1), (11, 1), (11, 14), (4, 14)], 'e')
        cv.poly([(4, 1), (11, 1), (11, 14), (4, 14)], 'G', True)
        cv.line(4, 14, 11, 14, 'r'), cv.line(4, 13, 11, 13, 'r')
        return cv

    def pl_parallel():
        cv = new()
        plane(cv, ((1, 14), (9, 15), (14, 11), (6, 10)))
        cv.fpoly([(1, 7), (9, 8), (14, 4), (6, 3)], 'e')
        plane(cv, ((1, 7), (9, 8), (14, 4), (6, 3)))
        cv.arrow(7, 12, 7, 6, 'B', 2)
        return cv

    S['BM_PLANES'] = [('Черчение на плоскости', pl_2d), ('Переименовать плоскость', pl_rename),
                      ('Плоскость по трём точкам', pl_3points), ('Удалить плоскость по имени', pl_delete_name),
                      ('Удалить плоскости объектов', pl_delete_pick), ('Копировать объекты на плоскость', pl_copy),
                      ('Плоскость через отрезок перпендикулярно виду', pl_line_view),
                      ('Параллельная плоскость на расстоянии', pl_parallel)]

    # ---- BM_CREPATH: 3D strategies --------------------------------------------------
    def base_srf(cv):
        cv.fpoly([(0, 15), (0, 10), (4, 8), (8, 11), (12, 7), (15, 9), (15, 15)], 's')
        cv.poly([(0, 10), (4, 8), (8, 11), (12, 7), (15, 9)], 'n')

    def cr_curve_on_srf():
        cv = new()
        patch(cv, iso=False)
        cv.bezier((3, 11), (6, 6), (8, 11), (11, 5), 'r')
        cutter(cv, 11, 5, h=4)
        return cv

    def cr_3dcontour():
        cv = new()
        base_srf(cv)
        cv.poly([(0, 8), (4, 6), (8, 9), (12, 5), (15, 7)], 'r')
        cutter(cv, 8, 8, h=4)
        return cv

    def cr_path_on_srf():
        cv = new()
        patch(cv, iso=False)
        cv.poly([(3, 10), (6, 11), (10, 7), (8, 5), (5, 6), (3, 10)], 'r')
        return cv

    def cr_contour_path():
        cv = cr_3dcontour()
        cv.text(1, 1, 'P', 'B')
        return cv

    def cr_zlevel():
        cv = new()
        cv.fpoly([(2, 15), (5, 4), (10, 4), (13, 15)], 's')
        cv.poly([(2, 15), (5, 4), (10, 4), (13, 15)], 'n')
        for y in (6, 9, 12):
            x0 = 5 - (y - 4) * 3 / 11
            cv.line(x0 - 1, y, 15 - x0 + 1, y, 'r')
        return cv

    def cr_hatch():
        cv = new()
        base_srf(cv)
        for x in (2, 5, 8, 11, 14):
            cv.line(x, 1, x, 7, 'r')
        cv.poly([(2, 1), (5, 1)], 'r'), cv.poly([(8, 1), (11, 1)], 'r')
        cv.poly([(5, 7), (8, 7)], 'r'), cv.poly([(11, 7), (14, 7)], 'r')
        return cv

    def cr_equid():
        cv = new()
        base_srf(cv)
        cv.poly([(0, 7), (4, 5), (8, 8), (12, 4), (15, 6)], 'r')
        cv.poly([(0, 4), (4, 2), (8, 5), (12, 1), (15, 3)], 'r')
        return cv

    def between(k):
        def f():
            cv = new()
            cv.bezier((1, 2), (5, 0), (10, 4), (14, 2), 'G')
            cv.bezier((1, 13), (5, 11), (10, 15), (14, 13), 'G')
            for y in (5, 8, 11)[:3]:
                cv.bezier((2, y), (6, y - 2), (9, y + 2), (13, y), 'r')
            if k:
                cv.text(12, 5, str(k), 'B')
            return cv
        return f

    def cr_uv():
        cv = new()
        patch(cv, iso=False)
        for t in (0.2, 0.45, 0.7):
            cv.line(1 + 5 * t, 11 - 9 * t, 9 + 5 * t, 14 - 9 * t, 'r')
        return cv

    S['BM_CREPATH'] = [('Обработка вдоль кривой на поверхности', cr_curve_on_srf), ('3D-контур', cr_3dcontour),
                       ('Обработка по контуру на поверхности', cr_path_on_srf), ('3D-контур по траектории', cr_contour_path),
                       ('Послойная обработка по Z', cr_zlevel), ('Штриховая чистовая', cr_hatch),
                       ('Эквидистантная чистовая', cr_equid), ('Между границами: третий вариант', between(3)),
                       ('Между границами: второй вариант', between(2)), ('Обработка между двумя границами', between(0)),
                       ('Обработка поверхности по линиям UV', cr_uv)]

    # ---- BM_BOUNDS: machining boundaries ------------------------------------------
    def b_fillet(two):
        def f():
            cv = new()
            cv.fpoly([(0, 0), (5, 0), (5, 15), (0, 15)], 't')
            cv.fpoly([(5, 10), (15, 10), (15, 15), (5, 15)], 't')
            cv.line(5, 0, 5, 10, 'b'), cv.line(5, 10, 15, 10, 'b')
            cv.circle(9, 6, 3, 'g')
            cv.line(5, 2, 5, 10, 'r') if not two else cv.line(6, 2, 6, 9, 'r')
            cv.line(5, 10, 14, 10, 'r') if not two else cv.line(6, 9, 14, 9, 'r')
            if two:
                cv.text(11, 1, '2', 'B')
            return cv
        return f

    def b_shells():
        cv = new()
        patch(cv, ((0, 10), (7, 13), (8, 6), (1, 3)), iso=False)
        patch(cv, ((8, 6), (7, 13), (15, 10), (15, 3)), fill='C', iso=False)
        cv.line(8, 6, 7, 13, 'r'), cv.line(9, 6, 8, 13, 'r')
        return cv

    def b_slope():
        cv = new()
        cv.fpoly([(0, 15), (4, 4), (11, 4), (15, 15)], 't')
        cv.poly([(0, 15), (4, 4), (11, 4), (15, 15)], 'b')
        cv.line(2, 9, 13, 9, 'r')
        cv.arc(15, 15, 4, 100, 180, 'B')
        return cv

    def b_curve_srf():
        cv = new()
        patch(cv, iso=False)
        cv.bezier((2, 11), (6, 6), (9, 11), (12, 5), 'r')
        return cv

    def b_silhouette():
        cv = new()
        cv.fcircle(8, 9, 6, 't')
        cv.circle(8, 9, 6, 'r')
        cv.arc(8, 9, 6, 0, 180, 'b', 2)
        return cv

    def b_outline():
        cv = new()
        cv.fpoly([(2, 12), (5, 4), (11, 3), (14, 10), (9, 14)], 't')
        cv.poly([(2, 12), (5, 4), (11, 3), (14, 10), (9, 14)], 'r', True)
        cv.poly([(5, 4), (8, 8), (11, 3)], 'C'), cv.line(8, 8, 9, 14, 'C')
        return cv

    S['BM_BOUNDS'] = [('Граница скругления одним радиусом', b_fillet(False)),
                      ('Граница скругления двумя радиусами', b_fillet(True)),
                      ('Границы между поверхностями оболочек', b_shells), ('Границы по уклону', b_slope),
                      ('Граница по кривой на поверхности', b_curve_srf), ('Силуэтные границы', b_silhouette),
                      ('Очерковые кривые модели', b_outline)]

    # ---- BM_MACRO --------------------------------------------------------------------
    def mac_run():
        cv = new()
        page(cv, 1, 1, 10, 14)
        for y in (5, 8, 11):
            cv.line(3, y, 7, y, 'd')
        play(cv, 10, 9)
        return cv

    def mac_new():
        cv = new()
        page(cv, 1, 1, 10, 14)
        cv.frect(9, 8, 15, 9, 'G'), cv.frect(11, 6, 12, 11, 'G')
        return cv

    def mac_edit():
        cv = new()
        page(cv, 1, 1, 10, 14)
        for y in (5, 8, 11):
            cv.line(3, y, 7, y, 'd')
        pencil(cv, 8, 5)
        return cv

    def mac_delete():
        cv = new()
        page(cv, 1, 1, 10, 14)
        redx(cv, 11, 11)
        return cv

    S['BM_MACRO'] = [('Выполнить макрос', mac_run), ('Создать макрос', mac_new), ('Изменить макрос', mac_edit),
                     ('Удалить макросы', mac_delete)]

    # ---- BM_APT: machining programs -----------------------------------------------------
    def prog_page(cv):
        page(cv, 2, 1, 12, 14)
        for y in (5, 8, 11):
            cv.line(4, y, 9, y, 'b')

    def apt_new():
        cv = new()
        prog_page(cv)
        cv.frect(9, 10, 15, 11, 'G'), cv.frect(11, 8, 12, 13, 'G')
        return cv

    def apt_open():
        cv = new()
        folder(cv)
        prog_page_small = new()
        page(prog_page_small, 6, 0, 13, 9)
        cv.paste(prog_page_small, 0, 0)
        return cv

    def apt_editor():
        cv = new()
        prog_page(cv)
        cv.text(4, 2, 'APT', 'r')
        return cv

    def post_manager():
        cv = new()
        prog_page(cv)
        gear(cv, 11, 11)
        return cv

    def nc_editor():
        cv = new()
        page(cv, 2, 1, 12, 14)
        cv.text(3, 3, 'G1', 'r')
        cv.text(3, 9, 'X', 'b'), cv.line(7, 11, 10, 11, 'b')
        return cv

    S['BM_APT'] = [('Новая программа обработки', apt_new), ('Открыть программу обработки', apt_open),
                   ('Редактор APT-программ', apt_editor), ('Менеджер постпроцессоров', post_manager),
                   ('Редактор УП', nc_editor)]

    # ---- BM_2D_PVIEW: toolpaths (3D and 2D panels) ----------------------------------------
    def tp(cv, c='r'):
        zigzag(cv, 2, 3, 13, 12, c, 3)

    def tp_show():
        cv = new()
        tp(cv)
        cv.fcircle(12, 12, 3, 'w'), cv.circle(12, 12, 3, 'k'), cv.dot(12, 12, 'k')
        return cv

    def tp_merge():
        cv = new()
        zigzag(cv, 1, 1, 7, 6, 'r', 2), zigzag(cv, 1, 9, 7, 14, 'b', 2)
        cv.arrow(8, 4, 13, 7, 'k', 2), cv.arrow(8, 11, 13, 8, 'k', 2)
        return cv

    def tp_delete():
        cv = new()
        tp(cv)
        redx(cv, 11, 11)
        return cv

    def tp_comment():
        cv = new()
        tp(cv, 'l')
        cv.frect(4, 4, 15, 11, 'w'), cv.rect(4, 4, 15, 11, 'd')
        cv.line(6, 7, 13, 7, 'k'), cv.line(6, 9, 11, 9, 'k')
        return cv

    def tp_play():
        cv = new()
        tp(cv, 'l')
        cv.poly([(2, 3), (13, 3), (13, 6), (2, 6)], 'r')
        play(cv, 9, 10)
        return cv

    def tp_time():
        cv = new()
        tp(cv, 'l')
        clock(cv, 10, 10, 5)
        return cv

    def tp_simulate():
        cv = new()
        cv.fpoly([(1, 15), (1, 8), (15, 8), (15, 15)], 's')
        cv.fpoly([(5, 8), (5, 11), (11, 11), (11, 8)], '.')
        cv.poly([(1, 8), (5, 8), (5, 11), (11, 11), (11, 8), (15, 8)], 'n')
        cutter(cv, 8, 10, h=4)
        return cv

    S['BM_2D_PVIEW'] = [('Показать траекторию', tp_show), ('Объединить траектории', tp_merge),
                        ('Удалить траекторию', tp_delete), ('Комментарий траектории', tp_comment),
                        ('Просмотр траекторий', tp_play), ('Время обработки', tp_time),
                        ('Моделирование обработки', tp_simulate)]
    return S
