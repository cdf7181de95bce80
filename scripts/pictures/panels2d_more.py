"""Buttons of the 2D machining panels, utilities, texts and punching."""
from motifs import *


def strips(done):
    S = {}

    def part(cv, c='k'):
        cv.poly([(2, 13), (2, 3), (9, 3), (13, 7), (13, 13)], c, True)

    # ---- BM_2D_MILL ----------------------------------------------------------------------
    def m_paths():
        cv = new()
        zigzag(cv, 2, 3, 13, 12)
        return cv

    def m_contour():
        cv = new()
        part(cv)
        cv.poly([(4, 11), (4, 5), (8, 5), (11, 8), (11, 11)], 'r', True)
        return cv

    def m_equidistant():
        cv = new()
        part(cv)
        cv.poly([(0, 15), (0, 1), (10, 1), (15, 6), (15, 15)], 'r', True)
        return cv

    def m_marking():
        cv = new()
        text_a(cv, 2, 5, 'r')
        cv.line(10, 13, 14, 5, 'r')
        cutter(cv, 12, 4, tip='flat', h=3)
        return cv

    def m_cutting():
        cv = new()
        part(cv, 'k')
        cv.line(0, 8, 15, 8, 'r'), cv.line(0, 9, 15, 9, 'r')
        return cv

    def m_pocket_offset():
        cv = new()
        cv.rect(1, 2, 14, 13, 'k'), cv.rect(3, 4, 12, 11, 'r'), cv.rect(5, 6, 10, 9, 'r')
        return cv

    def m_pocket_zigzag():
        cv = new()
        cv.rect(1, 2, 14, 13, 'k')
        zigzag(cv, 3, 4, 12, 11, 'r', 2)
        return cv

    def m_drilling():
        cv = new()
        cv.fpoly([(0, 15), (0, 10), (15, 10), (15, 15)], 's')
        cv.frect(6, 10, 9, 14, '.')
        cv.frect(6, 1, 9, 9, 'g'), cv.fpoly([(6, 10), (9, 10), (7.5, 12)], 'g')
        cv.line(6, 3, 9, 5, 'w'), cv.line(6, 6, 9, 8, 'w')
        return cv

    def m_engrave3d():
        cv = new()
        cv.fpoly([(0, 15), (0, 9), (15, 9), (15, 15)], 's')
        cv.fpoly([(4, 9), (7, 13), (10, 9)], '.')
        cv.poly([(0, 9), (4, 9), (7, 13), (10, 9), (15, 9)], 'n')
        cv.fpoly([(5, 1), (9, 1), (9, 5), (7, 9), (5, 5)], 'g')
        return cv

    def m_lathe_rough():
        cv = new()
        cv.frect(0, 6, 15, 15, 's'), cv.line(0, 14, 15, 14, 'g', 2)
        cv.poly([(0, 9), (6, 9), (8, 12), (15, 12)], 'n')
        for y in (7, 8):
            cv.line(0, y, 14, y, 'r')
        cv.fpoly([(11, 0), (15, 0), (15, 4), (13, 5)], 'd')
        return cv

    def m_lathe_finish():
        cv = new()
        cv.frect(0, 9, 15, 15, 's'), cv.line(0, 14, 15, 14, 'g', 2)
        cv.poly([(0, 9), (6, 9), (8, 12), (15, 12)], 'n')
        cv.poly([(0, 8), (6, 8), (8, 11), (15, 11)], 'r')
        cv.fpoly([(11, 0), (15, 0), (15, 4), (13, 5)], 'd')
        return cv

    def m_tp_transform():
        cv = new()
        zigzag(cv, 1, 9, 6, 14, 'g', 2)
        zigzag(cv, 9, 1, 14, 6, 'r', 2)
        cv.arrow(5, 9, 10, 6, 'b', 2)
        return cv

    def m_edm(axes):
        def f():
            cv = new()
            part(cv, 'k')
            if axes == 2:
                cv.line(7, 0, 7, 15, 'o')
            else:
                cv.line(5, 0, 9, 15, 'o')
            cv.text(10, 0, str(axes), 'B')
            return cv
        return f

    def m_punch():
        cv = new()
        cv.frect(5, 0, 10, 6, 'd'), cv.frect(6, 7, 9, 9, 'k')
        cv.frect(0, 11, 15, 13, 'b')
        cv.frect(6, 11, 9, 13, '.')
        return cv

    def m_apt():
        cv = new()
        page(cv, 2, 1, 12, 14)
        cv.text(4, 3, 'G', 'r')
        for y in (8, 11):
            cv.line(4, y, 9, y, 'b')
        return cv

    S['BM_2D_MILL'] = [('Траектории', m_paths), ('Фрезерование по контуру', m_contour),
                       ('Фрезерование с эквидистантой', m_equidistant), ('Маркировка', m_marking), ('Резка', m_cutting),
                       ('Карман: выборка по эквидистантам', m_pocket_offset), ('Карман: выборка зигзагом', m_pocket_zigzag),
                       ('Сверление', m_drilling), ('Гравировка 3D', m_engrave3d), ('Токарная черновая', m_lathe_rough),
                       ('Токарная чистовая по контуру', m_lathe_finish), ('Преобразование траекторий', m_tp_transform),
                       ('Электроэрозия, 2 оси', m_edm(2)), ('Электроэрозия, 4 оси', m_edm(4)), ('Вырубка', m_punch),
                       ('APT и УП', m_apt)]

    # ---- BM_2D_UTIL -------------------------------------------------------------------------
    def u_offset(label=None, c='r'):
        def f():
            cv = new()
            cv.rect(4, 4, 11, 11, 'k')
            cv.poly([(1, 3), (3, 1), (12, 1), (14, 3), (14, 12), (12, 14), (3, 14), (1, 12)], c, True)
            if label:
                cv.text(5, 5, label, 'B')
            return cv
        return f

    def u_hatch():
        cv = new()
        cv.rect(1, 1, 14, 14, 'k')
        for k in range(-12, 14, 3):
            cv.line(max(2, 2 + k), max(2, 2 - k), min(13, 13 + k), min(13, 13 - k), 'b') if False else None
        for k in range(0, 26, 3):
            x0, y0 = 2 + k, 2
            pts = []
            for s in range(0, 12):
                x, y = x0 - s, y0 + s
                if 2 <= x <= 13 and 2 <= y <= 13:
                    cv.dot(x, y, 'b')
        return cv

    def u_stock():
        cv = new()
        cv.frect(1, 3, 14, 12, 's'), cv.rect(1, 3, 14, 12, 'n')
        cv.poly([(4, 10), (4, 5), (9, 5), (11, 7), (11, 10)], 'k', True)
        return cv

    def u_lathe_insert():
        cv = new()
        cv.fpoly([(2, 12), (8, 2), (14, 12)], 'g'), cv.poly([(2, 12), (8, 2), (14, 12)], 'd', True)
        cv.fcircle(8, 8, 1.5, 'w')
        return cv

    def u_leads():
        cv = new()
        cv.line(1, 13, 14, 13, 'k')
        cv.arc(6, 8, 5, 180, 270, 'r'), cv.line(1, 8, 1, 2, 'r')
        return cv

    def u_union():
        cv = new()
        cv.fcircle(6, 8, 5, 'C'), cv.fcircle(10, 8, 5, 'C')
        cv.arc(6, 8, 5, 50, 310, 'b'), cv.arc(10, 8, 5, -130, 130, 'b')
        return cv

    def u_subtract():
        cv = new()
        cv.fcircle(6, 8, 5, 'C'), cv.fcircle(10, 8, 5, '.')
        cv.arc(6, 8, 5, 50, 310, 'b'), cv.arc(10, 8, 5, 130, 230, 'b')
        cv.arc(10, 8, 5, 0, 360, 'l')
        cv.arc(10, 8, 5, 130, 230, 'b')
        return cv

    def u_intersect():
        cv = new()
        cv.circle(6, 8, 5, 'l'), cv.circle(10, 8, 5, 'l')
        cv.fpoly([(8, 4), (10, 6), (10, 10), (8, 12), (6, 10), (6, 6)], 'C')
        cv.arc(6, 8, 5, -50, 50, 'b'), cv.arc(10, 8, 5, 130, 230, 'b')
        return cv

    S['BM_2D_UTIL'] = [('Эквидистанта контуров', u_offset()), ('Штриховка', u_hatch),
                       ('Эквидистанта на величину', u_offset('D')), ('Эквидистанта на радиус фрезы', u_offset('R')),
                       ('Контур токарной пластины', u_lathe_insert), ('Подвод и отвод', u_leads),
                       ('Заготовка вокруг объектов', u_stock), ('Объединение контуров', u_union),
                       ('Вычитание контуров', u_subtract), ('Пересечение контуров', u_intersect)]

    # ---- BM_2D_PATH: toolpath transformations of the 2D panel -----------------------------------------
    def ptp(cv, x, y, c):
        zigzag(cv, x, y, x + 5, y + 5, c, 2)

    def pt_scale():
        cv = new()
        ptp(cv, 1, 9, 'g')
        zigzag(cv, 1, 1, 14, 14, 'r', 4)
        return cv

    def pt_move():
        cv = new()
        ptp(cv, 1, 9, 'g'), ptp(cv, 9, 1, 'r')
        cv.arrow(5, 9, 10, 6, 'b', 2)
        return cv

    def pt_mirror():
        cv = new()
        cv.line(8, 0, 8, 15, 'g', 2)
        ptp(cv, 1, 5, 'g'), ptp(cv, 10, 5, 'r')
        return cv

    def pt_rotate():
        cv = new()
        ptp(cv, 1, 9, 'g')
        cv.arc(7, 14, 9, 20, 80, 'b'), ptp(cv, 9, 2, 'r')
        return cv

    def pt_copies():
        cv = new()
        ptp(cv, 1, 1, 'g')
        for x, y in ((9, 2), (3, 10), (10, 10)):
            cv.xmark(x, y, 'k')
        ptp(cv, 9, 9, 'r')
        return cv

    S['BM_2D_PATH'] = [('Масштаб траектории', pt_scale), ('Сдвиг траектории', pt_move), ('Зеркало траектории', pt_mirror),
                       ('Поворот траектории', pt_rotate), ('Копии траектории в точки', pt_copies)]

    # ---- BM_2D_TEXT ----------------------------------------------------------------------------
    def tx_font():
        cv = new()
        text_a(cv, 1, 3, 'k'), text_a(cv, 8, 5, 'b')
        return cv

    def tx_params():
        cv = new()
        text_a(cv, 1, 3, 'k')
        gear(cv, 11, 11)
        return cv

    def tx_new():
        cv = new()
        text_a(cv, 1, 3, 'k'), cv.line(10, 3, 10, 12, 'r'), cv.line(9, 3, 11, 3, 'r'), cv.line(9, 12, 11, 12, 'r')
        return cv

    def tx_change_font():
        cv = new()
        text_a(cv, 1, 3, 'l'), text_a(cv, 8, 3, 'k')
        cv.arrow(5, 13, 10, 13, 'r', 2)
        return cv

    def tx_edit():
        cv = new()
        text_a(cv, 1, 3, 'k')
        pencil(cv, 8, 4)
        return cv

    def tx_move():
        cv = new()
        text_a(cv, 1, 6, 'k')
        cv.arrow(8, 10, 14, 4, 'r', 2)
        return cv

    def tx_apply():
        cv = new()
        cv.text(1, 2, 'AB', 'k'), cv.text(1, 9, 'AB', 'b')
        gear(cv, 12, 11)
        return cv

    def tx_spacing():
        cv = new()
        cv.text(1, 4, 'A', 'k'), cv.text(11, 4, 'B', 'k')
        cv.arrow(7, 12, 4, 12, 'r', 2), cv.arrow(8, 12, 11, 12, 'r', 2)
        return cv

    def tx_to_lines():
        cv = new()
        cv.poly([(1, 13), (4, 3), (7, 13)], 'k'), cv.line(2, 9, 6, 9, 'k')
        cv.xmark(1, 13, 'r'), cv.xmark(4, 3, 'r'), cv.xmark(7, 13, 'r')
        cv.arrow(9, 8, 14, 8, 'b', 2)
        return cv

    def tx_file():
        cv = new()
        page(cv, 1, 1, 10, 14)
        text_a(cv, 3, 4, 'k')
        cv.arrow(10, 8, 15, 8, 'b', 2)
        return cv

    S['BM_2D_TEXT'] = [('Текущий шрифт', tx_font), ('Параметры текста', tx_params), ('Текст', tx_new),
                       ('Сменить шрифт текстов', tx_change_font), ('Изменить строку текста', tx_edit),
                       ('Переместить текст', tx_move), ('Применить параметры к текстам', tx_apply),
                       ('Интервалы между символами', tx_spacing), ('Текст в линии', tx_to_lines),
                       ('Тексты из файла', tx_file)]

    # ---- BM_2D_PUNCH -----------------------------------------------------------------------------
    def sheet(cv):
        cv.frect(0, 1, 15, 14, 'l'), cv.rect(0, 1, 15, 14, 'g')

    def pu_points():
        cv = new()
        sheet(cv)
        for x, y in ((3, 4), (11, 5), (7, 11)):
            cv.fcircle(x, y, 1.5, 'w'), cv.circle(x, y, 1.5, 'd')
        return cv

    def pu_rect_nibble():
        cv = new()
        sheet(cv)
        for x in range(2, 14, 3):
            cv.rect(x, 6, x + 2, 9, 'd')
        return cv

    def pu_round_nibble():
        cv = new()
        sheet(cv)
        for x in range(3, 14, 3):
            cv.circle(x, 8, 1.5, 'd')
        return cv

    def pu_grid():
        cv = new()
        sheet(cv)
        for x in (3, 7, 11):
            for y in (4, 8, 12):
                cv.frect(x - 1, y - 1, x, y, 'w'), cv.dot(x, y, 'd')
        return cv

    def pu_clear():
        cv = new()
        sheet(cv)
        cv.rect(3, 4, 12, 11, 'd')
        for y in (5, 7, 9):
            cv.line(4, y, 11, y, 'g')
        return cv

    def pu_set():
        cv = new()
        sheet(cv)
        cv.rect(2, 6, 4, 9, 'd'), cv.circle(8, 8, 1.5, 'd'), cv.rect(11, 5, 13, 10, 'd')
        return cv

    S['BM_2D_PUNCH'] = [('Пробивка в точках', pu_points), ('Высечка прямоугольным пуансоном', pu_rect_nibble),
                        ('Высечка круглым пуансоном', pu_round_nibble), ('Пробивка сеткой', pu_grid),
                        ('Выборка прямоугольным пуансоном', pu_clear), ('Высечка набором пуансонов', pu_set)]
    return S
