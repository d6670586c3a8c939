"""Writes the desktop smoke test's front cover: an A4 page with a Korean
title at the top and the publisher at the bottom, as text (cairo embeds
NanumGothic with its Unicode map). Usage: front_pdf.py OUT.pdf"""
import sys

import cairo

surface = cairo.PDFSurface(sys.argv[1], 595, 842)
cr = cairo.Context(surface)
cr.select_font_face("NanumGothic")
for text, size, x, baseline in (("한국의 책", 40, 80, 200), ("큐빌출판사", 16, 80, 780)):
    cr.set_font_size(size)
    cr.move_to(x, baseline)
    cr.show_text(text)
surface.finish()
