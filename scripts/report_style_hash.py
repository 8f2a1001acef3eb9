#!/usr/bin/env python3
"""The Content-Security-Policy source for the caregiver's report's one <style> block.

The report's whole style sheet is the raw string R"css(...)css" in record/progress_report.cpp;
a page that shows the report under a policy allows that block by its SHA-256 hash.

  report_style_hash.py SOURCE            prints 'sha256-<base64>'
  report_style_hash.py SOURCE --css      prints the style sheet itself, byte for byte
"""
import base64
import hashlib
import sys

OPEN = 'R"css('
CLOSE = ')css"'


def style_sheet(source_path):
    with open(source_path, encoding="utf-8") as source:
        text = source.read()
    start = text.find(OPEN)
    if start < 0 or text.find(OPEN, start + 1) >= 0:
        sys.exit(f"{source_path}: expected exactly one {OPEN} literal")
    start += len(OPEN)
    end = text.find(CLOSE, start)
    if end < 0:
        sys.exit(f"{source_path}: the {OPEN} literal is not closed")
    return text[start:end]


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != "--css"):
        sys.exit(__doc__)
    css = style_sheet(sys.argv[1])
    if len(sys.argv) == 3:
        sys.stdout.buffer.write(css.encode("utf-8"))
        return
    digest = hashlib.sha256(css.encode("utf-8")).digest()
    print("'sha256-" + base64.b64encode(digest).decode("ascii") + "'")


if __name__ == "__main__":
    main()
