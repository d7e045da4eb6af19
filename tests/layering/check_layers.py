#!/usr/bin/env python3
"""Fails when a source folder includes a higher layer, when Qt is included below the windows, or
when a database client's header is included outside the code that talks to that client.

Layers, lowest first: platform, app, db, transfer, gui. platform/ui (the form-library layer) sits
on platform and is, with gui, the only place that sees Qt.

Inside db and transfer every unit sits in the folder of its role (FOLDERS): a unit in a folder not
listed there, or at the top of transfer, is reported too, so that the map in HACKING.md stays true.

The folders of transfer form layers of their own, lowest first:
  base, table, read, write, file, options, run, session
A folder of such a layer (ORDERED) includes only its own folder and lower ones; an include of a
higher folder of the same layer is reported naming both folders.

The folders of db, lowest first:
  (top), dialect, catalog, logon, factory
the top holding the services they share, factory the kind tables, the object factories and what
works through them (the logon, a table mapped to another kind)."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
SRC = ROOT / "src"

ORDER = ["platform", "app", "db", "transfer", "gui"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT = re.compile(r"^(Q[A-Za-z]|Qt[A-Za-z]+/|Qsci/)")
CLIENT = re.compile(r"^(libpq-fe\.h|libpq/|mysql\.h|mariadb/|ibase\.h|firebird/|sql\.h|sqlext\.h|"
                    r"sqltypes\.h|sqlucode\.h|mongoc/|bson/|sqlite3\.h|libssh/|curl/)")
# Client headers live where the client is driven: the providers and the SSH connection.
CLIENT_HOMES = ("platform/dac/providers/", "platform/net/")
# The folders of a layer, lowest first where the layer is ORDERED; "" allows units at the layer's
# top (the services the whole layer shares).
FOLDERS = {
    "db": ("", "dialect", "catalog", "logon", "factory"),
    "transfer": ("base", "table", "read", "write", "file", "options", "run", "session"),
}
# The layers whose folders are in include order.
ORDERED = ("db", "transfer")


def folder_of(rel: str) -> str:
    parts = rel.split("/")
    return parts[1] if len(parts) > 2 else ""


def folder_fault(src_layer: str, src_folder: str, inc_layer: str, inc_folder: str) -> str:
    """Why src_folder of src_layer must not include inc_folder of inc_layer; "" when it may."""
    if src_layer != inc_layer or src_layer not in ORDERED:
        return ""
    order = FOLDERS[src_layer]
    if src_folder not in order or inc_folder not in order:
        return ""  # reported as a unit outside the layer's folders
    if order.index(inc_folder) <= order.index(src_folder):
        return ""
    def name(f: str) -> str:
        return f"{src_layer}/{f}" if f else f"the top of {src_layer}"
    return (f"{name(src_folder)} must not include {name(inc_folder)}: the folders of {src_layer}, "
            f"lowest first, are {', '.join(f or '(top)' for f in order)}")


def layer_of(rel: str) -> str:
    if rel.startswith("platform/ui/"):
        return "platform/ui"
    return rel.split("/", 1)[0] if "/" in rel else rel


def allowed(src_layer: str, inc_layer: str) -> bool:
    if src_layer == "main.cpp" or src_layer == "gui":
        return True
    if src_layer == "platform/ui":
        return inc_layer in ("platform", "platform/ui")
    if inc_layer == "platform/ui":
        return False
    if inc_layer not in ORDER or src_layer not in ORDER:
        return True
    return ORDER.index(inc_layer) <= ORDER.index(src_layer)


def main() -> int:
    faults = []
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".hpp", ".cc"):
            continue
        rel = path.relative_to(SRC).as_posix()
        src_layer = layer_of(rel)
        folder = folder_of(rel)
        if src_layer in FOLDERS:
            if folder not in FOLDERS[src_layer]:
                where = f"in folder {src_layer}/{folder}/" if folder else f"at the top of {src_layer}/"
                faults.append(f"{rel}: a unit {where}, which is none of the layer's folders "
                              f"({', '.join(f or '(top)' for f in FOLDERS[src_layer])})")
        text = path.read_text(encoding="utf-8", errors="replace")
        for kind, name in INCLUDE.findall(text):
            if kind == '"':
                if "/" not in name:
                    continue  # a file of the same folder
                inc_layer = layer_of(name)
                if not allowed(src_layer, inc_layer):
                    faults.append(f"{rel}: includes {name} ({src_layer} must not include {inc_layer})")
                why = folder_fault(src_layer, folder, inc_layer, folder_of(name))
                if why:
                    faults.append(f"{rel}: includes {name} ({why})")
            else:
                if QT.match(name) and src_layer not in ("gui", "platform/ui", "main.cpp"):
                    faults.append(f"{rel}: includes <{name}> (Qt only in gui/ and platform/ui/)")
                if CLIENT.match(name) and not (rel.startswith(CLIENT_HOMES) and path.suffix != ".h"):
                    faults.append(f"{rel}: includes <{name}> (client headers only in the .cpp files "
                                  f"of {', '.join(CLIENT_HOMES)})")
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} fault(s) in the layering", file=sys.stderr)
        return 1
    print("layering: every include goes down or sideways")
    return 0


if __name__ == "__main__":
    sys.exit(main())
