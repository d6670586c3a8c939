"""Writes a source PDF of SETS cover sets for the browser tests: pages in
threes (front 216 x 303 mm, spine 10 x 303 mm, back 216 x 303 mm), each with
a noise picture of its own, so that a cover of them takes a while to compose
and write. Usage: /usr/bin/python3 big_source.py OUT.pdf SETS"""
import os
import sys

import cairo

MM = 72 / 25.4
SIDE = 160  # pixels of each page's picture


def main():
    out, sets = sys.argv[1], int(sys.argv[2])
    surface = cairo.PDFSurface(out, 216 * MM, 303 * MM)
    for n in range(sets):
        for width in (216, 10, 216):
            surface.set_size(width * MM, 303 * MM)
            picture = cairo.ImageSurface.create_for_data(
                bytearray(os.urandom(SIDE * SIDE * 4)), cairo.FORMAT_RGB24, SIDE, SIDE)
            ctx = cairo.Context(surface)
            ctx.scale(width * MM / SIDE, 303 * MM / SIDE)
            ctx.set_source_surface(picture)
            ctx.paint()
            surface.show_page()
    surface.finish()


main()
