#!/usr/bin/env python3
"""Draws the pictures of the resource libraries: the bitmap strips of the
side-panel buttons (16 x 16 each) and writes them as resource scripts.

    python3 scripts/draw_pictures.py            # writes the files
    python3 scripts/draw_pictures.py --check    # fails when a file is stale

Run it after changing a picture and commit the written files with it.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, 'pictures'))

from canvas import bitmap_block  # noqa: E402
import panels3d, panels3d_more, panels2d, panels2d_more  # noqa: E402
import dialog_pictures  # noqa: E402

RES = os.path.join(HERE, '..', 'platform', 'res')

# The strips in the order of their indices; a strip's images are the
# buttons' image indices.
STRIPS = ['TOOLBAR1', 'BM_MAIN3D', 'BM_IZM', 'BM_POINTS', 'BM_MAIN2D', 'BM_MILL3D', 'BM_2D_POINTS', 'BM_2D_LINES',
          'BM_2D_ARC', 'BM_2D_CURVES', 'BM_LINES', 'BM_CURVES', 'BM_PLANES', 'BM_SURF', 'BM_CREPATH', 'BM_MODCRV',
          'BM_TRANS', 'BM_SHELL', 'BM_CRVUTL', 'BM_2D_CONT', 'BM_2D_DIM', 'BM_2D_MODIF', 'BM_2D_TRANS', 'BM_2D_MILL',
          'BM_2D_UTIL', 'BM_2D_PATH', 'BM_2D_PVIEW', 'BM_2D_TEXT', 'BM_MACRO', 'BM_BOUNDS', 'BM_APT', 'BM_2D_PUNCH']


def panel_strips():
    s = {}
    s.update(panels3d.strips())
    s.update(panels3d_more.strips())
    s.update(panels2d.strips({k: dict(v) for k, v in s.items()}))
    s.update(panels2d_more.strips(s))
    return s


def panels_file():
    s = panel_strips()
    out = ['# The pictures of the side-panel buttons: one strip of 16 x 16 images a',
           '# panel, in the order of the buttons\' image indices. Drawn by',
           '# scripts/draw_pictures.py; edit the drawing there and run it again.',
           'library zorres', '']
    for name in STRIPS[1:]:
        rows = s[name]
        out.append(bitmap_block(name, 16, 16, [f() for _, f in rows], [c for c, _ in rows]))
        out.append('')
    return '\n'.join(out)


def pictures_file(library, what, pictures):
    out = ['# %s. Drawn by scripts/draw_pictures.py; edit the drawing' % what,
           '# there and run it again.', 'library ' + library, '']
    for name, cv, comment in pictures:
        out.append('# ' + comment)
        out.append(bitmap_block(name, cv.w, cv.h, [cv], packed=cv.w > 16))
        out.append('')
    return '\n'.join(out)


def files():
    pics2d, core, post = dialog_pictures.files()
    return {os.path.join(RES, 'zorres', 'pictures_panels.zrc'): panels_file(),
            os.path.join(RES, 'zorres2d', 'pictures_operations.zrc'):
                pictures_file('zorres2d', 'The schematic pictures of the operation dialogs', pics2d),
            os.path.join(RES, 'zorres', 'pictures_buttons.zrc'):
                pictures_file('zorres', 'The pictures of the playback buttons', core),
            os.path.join(RES, 'postzor', 'pictures_buttons.zrc'):
                pictures_file('postzor', 'The pictures of the file list buttons', post)}


def main():
    check = '--check' in sys.argv
    stale = []
    for path, text in files().items():
        old = open(path, encoding='utf-8').read() if os.path.exists(path) else None
        if old != text:
            stale.append(path)
            if not check:
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(text)
    if check and stale:
        print('stale:', *stale)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
