#!/usr/bin/python3
"""Builds the program's built-in Korean face: a subset of Noto Sans CJK KR holding every
character that the game's sources and text files show, compiled into a C++ array. The second
game's story library (content/stories/) is left out: every first visit of the browser build
downloads this face, and the stories' syllables would add about a sixth to it for a game
that is not yet part of the program; that game gets a face of its own.

usage: make_builtin_face.py FONT_COLLECTION OUT_CPP OUT_TTF SOURCE_DIR...
"""
import pathlib
import subprocess
import sys
import tempfile

SOURCE_SUFFIXES = {".cpp", ".h", ".html", ".js", ".css", ".md", ".txt"}
# Printable ASCII, the Hangul compatibility jamo and a few marks, whether or not a source
# happens to use them today, so a small change of text never shows a missing glyph.
ALWAYS = [chr(c) for c in range(0x20, 0x7F)] + [chr(c) for c in range(0x3131, 0x318F)] + list("·…–—‘’“”×÷")


# Folders under a source folder whose text is not the first game's.
LEFT_OUT = {pathlib.PurePath("content/stories")}


def characters(dirs):
    chars = set(ALWAYS)
    for d in dirs:
        for path in sorted(pathlib.Path(d).rglob("*")):
            if any(path.is_relative_to(left) for left in LEFT_OUT):
                continue
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                chars.update(c for c in path.read_text(encoding="utf-8") if ord(c) >= 0x20)
    return "".join(sorted(chars))


def main():
    collection, out_cpp, out_ttf, *dirs = sys.argv[1:]
    with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8", delete=False) as f:
        f.write(characters(dirs))
        text_file = f.name
    subprocess.run(
        [sys.executable, "-m", "fontTools.subset", collection, "--font-number=1",
         f"--text-file={text_file}", f"--output-file={out_ttf}", "--no-hinting",
         "--layout-features=", "--name-IDs=*", "--notdef-outline", "--drop-tables+=GSUB,GPOS,GDEF,BASE,VORG"],
        check=True)
    data = pathlib.Path(out_ttf).read_bytes()
    rows = (",".join(str(b) for b in data[i:i + 32]) for i in range(0, len(data), 32))
    pathlib.Path(out_cpp).write_text(
        "// Generated from Noto Sans CJK KR (SIL Open Font License 1.1); do not edit.\n"
        "#include <cstddef>\n#include <cstdint>\n"
        "extern const std::uint8_t BUILTIN_FACE_DATA[];\nextern const std::size_t BUILTIN_FACE_SIZE;\n"
        f"const std::uint8_t BUILTIN_FACE_DATA[] = {{\n" + ",\n".join(rows) + "\n};\n"
        f"const std::size_t BUILTIN_FACE_SIZE = {len(data)};\n",
        encoding="utf-8")


if __name__ == "__main__":
    main()
