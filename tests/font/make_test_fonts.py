#!/usr/bin/python3
"""Writes the invented test faces into a folder (usage: make_test_fonts.py OUT_DIR).

Every glyph is a plain box; advances are whole multiples of 100 units at 1000 units per em, so a
face drawn at 20 pixels advances 2 pixels per 100 units, exactly.
  vtr_macroman.ttf  only a Mac Roman cmap (platform 1, encoding 0): "A", e-acute, trade mark
  vtr_gap.ttf       monospaced (500) Latin capitals without "Q"
  vtr_fill.ttf      monospaced (800) Latin capitals, "Q" among them
  vtr_mono.ttf      monospaced (500) printable ASCII, the space included
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable


def box(advance):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((advance - 50, 700))
    pen.lineTo((advance - 50, 0))
    pen.closePath()
    return pen.glyph()


def build(path, family, glyphs, cmap, mac_only=False):
    """glyphs: name -> advance; cmap: code -> name."""
    order = [".notdef"] + [g for g in glyphs if g != ".notdef"]
    advances = dict(glyphs)
    advances.setdefault(".notdef", 500)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({} if mac_only else cmap)
    fb.setupGlyf({g: box(advances[g]) for g in order})
    fb.setupHorizontalMetrics({g: (advances[g], 50) for g in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    # No glyph names: FreeType would otherwise make a Unicode map of its own from them.
    fb.setupPost(keepGlyphNames=not mac_only)
    if mac_only:
        sub = CmapSubtable.newSubtable(6)
        sub.platformID, sub.platEncID, sub.language = 1, 0, 0
        sub.cmap = dict(cmap)
        fb.font["cmap"].tables = [sub]
    fb.save(path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # Mac Roman 0x8E is e-acute, 0xAA the trade mark sign.
    build(os.path.join(out, "vtr_macroman.ttf"), "Veraviri Roman",
          {"A": 600, "eacute": 700, "trademark": 900}, {0x41: "A", 0x8E: "eacute", 0xAA: "trademark"},
          mac_only=True)
    capitals = [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    build(os.path.join(out, "vtr_gap.ttf"), "Veraviri Gap",
          {c: 500 for c in capitals if c != "Q"}, {ord(c): c for c in capitals if c != "Q"})
    build(os.path.join(out, "vtr_fill.ttf"), "Veraviri Fill",
          {c: 800 for c in capitals}, {ord(c): c for c in capitals})
    printable = {"uni%04X" % c: c for c in range(0x20, 0x7F)}
    build(os.path.join(out, "vtr_mono.ttf"), "Veraviri Mono",
          {name: 500 for name in printable}, {code: name for name, code in printable.items()})


if __name__ == "__main__":
    main()
