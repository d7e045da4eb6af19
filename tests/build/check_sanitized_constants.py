#!/usr/bin/env python3
"""Compile-time checks hold in the sanitized build too.

A static_assert that calls a constexpr function can hold in the ordinary build and not be a constant
expression under -fsanitize=address,undefined (GCC then keeps the null checks of pointers, and a
comparison of a variable's address with null is no longer folded). The sanitized build is not part
of CI's run, so this check compiles the translation units holding such assertions with the
sanitizer flags, syntax only, with each unit's own command from compile_commands.json.

usage: check_sanitized_constants.py <source dir> <build dir>
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

CALLING_ASSERT = re.compile(r"static_assert\(\s*!?\s*[A-Za-z_][\w:]*(<[^>]*>)?\s*\(")
SANITIZER_FLAGS = ["-fsanitize=address,undefined", "-fno-sanitize-recover=all", "-fsyntax-only"]


def holds_calling_assert(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return CALLING_ASSERT.search(f.read()) is not None
    except OSError:
        return False


def syntax_command(entry):
    """The unit's compile command without its outputs, with the sanitizer flags."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD"):
            continue
        out.append(arg)
    return out + SANITIZER_FLAGS


def units(source_dir, entries):
    by_file = {os.path.realpath(os.path.join(e["directory"], e["file"])): e for e in entries}
    chosen = {}
    for folder in ("src", "tests"):
        for root, _, files in os.walk(os.path.join(source_dir, folder)):
            for name in files:
                path = os.path.realpath(os.path.join(root, name))
                if not name.endswith((".cpp", ".h")) or not holds_calling_assert(path):
                    continue
                # A header's assertions are compiled with its own unit.
                unit = path[:-2] + ".cpp" if name.endswith(".h") else path
                if unit in by_file:
                    chosen[unit] = by_file[unit]
                elif name.endswith(".cpp"):
                    print("not in compile_commands.json: " + path, file=sys.stderr)
    return chosen


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source_dir, build_dir = sys.argv[1], sys.argv[2]
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    chosen = units(source_dir, entries)
    if not chosen:
        print("no translation unit holds a static_assert that calls a function", file=sys.stderr)
        return 1

    def compile_unit(item):
        path, entry = item
        done = subprocess.run(syntax_command(entry), cwd=entry["directory"], capture_output=True, text=True)
        return path, done.returncode, done.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for path, rc, err in pool.map(compile_unit, sorted(chosen.items())):
            if rc != 0:
                failed += 1
                print("FAILED under the sanitizer flags: " + path + "\n" + err, file=sys.stderr)
    print("%d translation units compiled with %s, %d failed" % (len(chosen), " ".join(SANITIZER_FLAGS), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
