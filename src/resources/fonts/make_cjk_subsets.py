#!/usr/bin/python3
"""Makes the two single-face CJK fonts from Debian's NotoSansCJK-Regular.ttc.

JUCE loads only the first face of a collection, so each face is saved on its own,
and reduced to the characters an interface text needs, to keep the program small:
Latin, punctuation and symbols, kana for Japanese, and the ideographs of GB 2312
(Chinese) or JIS X 0208 (Japanese).

    apt-get install fonts-noto-cjk python3-fonttools
    /usr/bin/python3 make_cjk_subsets.py
"""
from fontTools import subset
from fontTools.ttLib import TTFont

COLLECTION = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"


def ranges(*pairs):
    return [cp for lo, hi in pairs for cp in range(lo, hi + 1)]


def encodable(codec, lo, hi):
    keep = []
    for cp in range(lo, hi + 1):
        try:
            chr(cp).encode(codec)
            keep.append(cp)
        except UnicodeEncodeError:
            pass
    return keep


COMMON = ranges((0x20, 0x7E), (0xA0, 0x17F), (0x2000, 0x206F), (0x20A0, 0x20CF), (0x2100, 0x214F),
                (0x2190, 0x21FF), (0x2460, 0x24FF), (0x25A0, 0x25FF), (0x3000, 0x303F), (0xFF00, 0xFFEF))

FACES = [
    # (face index in the collection, output file, characters)
    (2, "NotoSansCJKsc-Regular-Subset.otf", COMMON + encodable("gb2312", 0x4E00, 0x9FFF)),
    (0, "NotoSansCJKjp-Regular-Subset.otf",
     COMMON + ranges((0x3040, 0x30FF), (0x31F0, 0x31FF)) + encodable("shift_jis", 0x4E00, 0x9FFF)),
]

for index, output, characters in FACES:
    font = TTFont(COLLECTION, fontNumber=index)
    options = subset.Options()
    options.hinting = False          # JUCE draws outlines unhinted
    options.name_IDs = ["*"]         # keep the copyright and licence records
    options.name_languages = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)
    font.save(output)
    print(output, len(characters), "characters,", font["maxp"].numGlyphs, "glyphs")
