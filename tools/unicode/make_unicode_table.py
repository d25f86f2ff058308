#!/usr/bin/env python3
"""Writes src/base/unicode_table.cpp: the case data behind base/unicode.h, from the Unicode Character Database
that this Python carries (unicodedata.unidata_version). The table must come out byte for byte as checked in;
scripts/test runs this with --check.

  make_unicode_table.py            rewrite the table
  make_unicode_table.py --check    exit 1 when the checked-in table differs from what this makes

LOWER holds each code point whose lower case is one other code point (lower cases of several code points are
left out, as in the simple mapping). CASED is the letters of the categories Lu, Ll and Lt; CASE_IGNORABLE the
categories Mn, Me, Cf, Lm and Sk and the word-break middles listed below.
"""
import argparse
import pathlib
import sys
import unicodedata

TABLE = pathlib.Path(__file__).resolve().parents[2] / "src" / "base" / "unicode_table.cpp"
PER_LINE = 6


def lower_pairs():
    pairs = []
    for cp in range(0x110000):
        c = chr(cp)
        low = c.lower()
        if len(low) == 1 and low != c:
            pairs.append((cp, ord(low)))
    return pairs


def is_cased(c):
    return unicodedata.category(c) in ("Lu", "Ll", "Lt")


# The word-break apostrophes, full stops and colons (MidLetter, MidNumLet, Single_Quote) that the table holds:
# those of the Latin, Latin-1 and General Punctuation blocks. Unicode lists further ones in other scripts'
# blocks (U+0387, U+055F, U+05F4 and the small and full-width forms); the table has never held them.
WORD_BREAK_MIDDLES = (0x27, 0x2E, 0x3A, 0xB7, 0x2018, 0x2019, 0x2024, 0x2027)


def is_case_ignorable(c):
    return unicodedata.category(c) in ("Mn", "Me", "Cf", "Lm", "Sk") or ord(c) in WORD_BREAK_MIDDLES


def ranges(test):
    out = []
    start = None
    for cp in range(0x110001):
        inside = cp < 0x110000 and not 0xD800 <= cp <= 0xDFFF and test(chr(cp))
        if inside and start is None:
            start = cp
        elif not inside and start is not None:
            out.append((start, cp - 1))
            start = None
    return out


def block(name, kind, items):
    lines = [f"const {kind} {name}[] = {{"]
    for i in range(0, len(items), PER_LINE):
        row = " ".join(f"{{0x{a:X}, 0x{b:X}}}," for a, b in items[i:i + PER_LINE])
        lines.append("    " + row)
    lines.append("};")
    lines.append(f"const std::size_t {name}_COUNT = sizeof({name}) / sizeof({name}[0]);")
    return "\n".join(lines)


def table_text():
    parts = [
        f"// Unicode case data, generated from the Unicode Character Database (version {unicodedata.unidata_version}).",
        "// Sorted by code point so that lookups can binary-search; only code points whose lower case differs are listed.",
        "// Written by tools/unicode/make_unicode_table.py; change that, not this file.",
        '#include "base/unicode_internal.h"',
        "",
        "namespace base::unicode_table {",
        "",
        block("LOWER", "LowerPair", lower_pairs()),
        "",
        block("CASED", "Range", ranges(is_cased)),
        "",
        block("CASE_IGNORABLE", "Range", ranges(is_case_ignorable)),
        "",
        "}  // namespace base::unicode_table",
        "",
    ]
    return "\n".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the checked-in table instead of writing")
    args = parser.parse_args()
    text = table_text()
    if args.check:
        if TABLE.read_text() != text:
            print(f"{TABLE} differs from what {pathlib.Path(__file__).name} makes "
                  f"(Unicode {unicodedata.unidata_version}); run it without --check", file=sys.stderr)
            return 1
        return 0
    TABLE.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
