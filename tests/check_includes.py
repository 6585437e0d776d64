#!/usr/bin/env python3
"""The walls between korvid's folders: every `#include "folder/..."` line
under src/ must name a folder that the including folder may use (the
README's Layout section). Tests (`*_test.cc` and their helpers) build into
korvid_test, which links the whole program, and may include any folder.
Prints every include that runs the wrong way and exits 1; a folder missing
from the table fails too, so that a new one gets its place in it.

usage: check_includes.py [SRC_DIR]
"""
import os
import re
import sys

# Folder -> the folders its sources may include (itself always). Bottom first.
ALLOWED = {
    "render": set(),
    "arrlib": set(),
    "context": set(),
    "macros": {"context"},
    "hpgl": {"context", "render"},
    "fields": {"context", "macros", "hpgl", "arrlib"},
    "charts": {"context", "fields", "hpgl"},
    "driver": {"context", "macros", "hpgl", "fields", "charts", "arrlib", "render"},
    "": {"driver"},  # src/main.cc
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')


def is_test(name):
    return name.endswith("_test.cc") or re.search(r"test_util[^/]*\.h$", name) is not None


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src")
    wrong = []
    for root, _, files in os.walk(src):
        folder = os.path.relpath(root, src)
        folder = "" if folder == "." else folder.split(os.sep)[0]
        for name in sorted(files):
            if not name.endswith((".cc", ".h")):
                continue
            path = os.path.join(root, name)
            shown = os.path.relpath(path, os.path.join(src, ".."))
            if folder not in ALLOWED:
                wrong.append(f"{shown}: folder '{folder}' has no place in the include rules")
                continue
            if is_test(name):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m is None:
                        continue
                    target = m.group(1)
                    if target != folder and target not in ALLOWED[folder]:
                        wrong.append(f"{shown}:{number}: {folder or 'src'} may not include "
                                     f"{target}/ ({line.strip()})")
    for w in wrong:
        print(w)
    if wrong:
        print(f"{len(wrong)} include(s) run the wrong way")
        return 1
    print("includes keep the walls")
    return 0


if __name__ == "__main__":
    sys.exit(main())
