#!/usr/bin/env python3
"""Reads an export file with an independent reader and prints what it read as one JSON document, so
that a test compares values, types and texts with what it wrote.

usage: file_readback.py KIND FILE [ENCODING]

  json       json.load of the whole file
  jsonlines  one json.loads per non-blank line, as a list
  onebyone   objects one after another, separated by commas and blanks, as a list
  csv        csv.reader (comma, double quotes), as a list of rows
  xml        xml.etree: {"tag", "attrib", "text", "children"} per element, from the root
  html       html.parser: {"caption", "title", "header": [...], "rows": [[...]], "tags_in_cells": [...]}
  xlsx       openpyxl: {"sheets": [{"name", "rows": [[cell, ...], ...]}]}
  xls        xlrd, the same shape
  dbf        dbfread: {"fields": [{"name", "type", "length", "decimals"}], "records": [[value, ...]]},
             a value ["i", digits], ["f", repr of the float], ["s", text], ["b", bool], ["d", "YYYY-MM-DD"],
             ["t", "YYYY-MM-DD HH:MM:SS.ffffff"] or null; ENCODING is the table's code page (default:
             the one its header names)
  make_xls   writes an Excel 97-2003 workbook of another producer (xlwt) to FILE: sheet "Data" with
             integers (RK cells), a float, a formula, a long text and a Boolean; sheet "Keep"
  make_xlsx  writes a workbook of another producer (openpyxl) to FILE: sheet "Data" with a bold
             heading, two rows, a formula and shared strings; sheet "Old"; sheet "Keep"

A cell is ["n", number], ["s", text] or null; text escapes of Office Open XML ("_x000D_") are undone
as the format defines. Text files are decoded with ENCODING (a Python codec name, default utf-8-sig).
Failures print their reason to stderr and exit 1."""
import json
import sys


def text_of(path, encoding):
    with open(path, "rb") as f:
        data = f.read()
    return data.decode(encoding or "utf-8-sig", errors="strict")


def read_json(path, encoding):
    return json.loads(text_of(path, encoding))


def read_jsonlines(path, encoding):
    text = text_of(path, encoding)
    if not text.endswith("\r\n"):
        raise ValueError("the last record does not end with CR LF")
    lines = text.split("\r\n")[:-1]
    return [json.loads(line) for line in lines]


def read_onebyone(path, encoding):
    text = text_of(path, encoding)
    decoder = json.JSONDecoder()
    items, pos = [], 0
    while True:
        while pos < len(text) and text[pos] in " \t\r\n":
            pos += 1
        if pos >= len(text):
            break
        if items:
            if text[pos] != ",":
                raise ValueError("records not separated by a comma at %d" % pos)
            pos += 1
            while pos < len(text) and text[pos] in " \t\r\n":
                pos += 1
        obj, pos = decoder.raw_decode(text, pos)
        items.append(obj)
    return items


def read_csv(path, encoding):
    import csv
    import io
    return [row for row in csv.reader(io.StringIO(text_of(path, encoding), newline=""))]


def read_xml(path, encoding):
    import xml.etree.ElementTree as ET

    def node(e):
        return {"tag": e.tag, "attrib": dict(e.attrib), "text": e.text or "",
                "children": [node(c) for c in e]}

    with open(path, "rb") as f:
        head = f.read(200)
    root = ET.parse(path).getroot()
    decl = ""
    for bom, name in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
        if head.startswith(bom):
            head = head[len(bom):].decode(name, errors="replace").encode("ascii", errors="replace")
            break
    if head.startswith(b"<?xml"):
        decl = head.split(b"?>")[0].decode("ascii", errors="replace") + "?>"
    return {"declaration": decl, "root": node(root)}


def read_html(path, encoding):
    from html.parser import HTMLParser

    class P(HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.out = {"caption": "", "title": "", "header": [], "rows": [], "tags_in_cells": []}
            self.cell = None
            self.where = None
            self.in_thead = False

        def handle_starttag(self, tag, attrs):
            if self.cell is not None:
                self.out["tags_in_cells"].append(tag)
                return
            if tag == "thead":
                self.in_thead = True
            elif tag == "tr" and not self.in_thead:
                self.out["rows"].append([])
            elif tag in ("td", "th"):
                self.cell = ""
                self.where = tag
            elif tag in ("caption", "title"):
                self.cell = ""
                self.where = tag

        def handle_endtag(self, tag):
            if tag == "thead":
                self.in_thead = False
            if self.cell is not None and tag == self.where:
                if tag == "th":
                    self.out["header"].append(self.cell)
                elif tag == "td":
                    self.out["rows"][-1].append(self.cell)
                else:
                    self.out[tag] = self.cell
                self.cell = None

        def handle_data(self, data):
            if self.cell is not None:
                self.cell += data

    p = P()
    p.feed(text_of(path, encoding))
    p.close()
    return p.out


def unescape_cell(text):
    from openpyxl.utils.escape import unescape
    return unescape(text)


def cell_of(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return ["b", value]
    if isinstance(value, (int, float)):
        return ["n", value]
    return ["s", unescape_cell(str(value))]


def read_xlsx(path, encoding):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    sheets = []
    for ws in wb.worksheets:
        rows = [[cell_of(c.value) for c in row] for row in ws.iter_rows()]
        if ws.max_row == 1 and ws.max_column == 1 and ws.cell(1, 1).value is None:
            rows = []
        bold = [c.coordinate for row in ws.iter_rows() for c in row if c.font is not None and c.font.b]
        sheets.append({"name": ws.title, "rows": rows, "bold": bold})
    return {"sheets": sheets}


def read_xls(path, encoding):
    import xlrd
    wb = xlrd.open_workbook(path)
    sheets = []
    for ws in wb.sheets():
        rows = []
        for r in range(ws.nrows):
            row = []
            for c in range(ws.ncols):
                cell = ws.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    row.append(["n", cell.value])
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    row.append(["s", cell.value])
                else:
                    row.append(None)
            rows.append(row)
        sheets.append({"name": ws.name, "rows": rows})
    return {"sheets": sheets}


def read_dbf(path, encoding):
    import datetime
    import dbfread

    def value(v):
        if v is None:
            return None
        if isinstance(v, bool):
            return ["b", v]
        if isinstance(v, int):
            return ["i", str(v)]
        if isinstance(v, float):
            return ["f", repr(v)]
        if isinstance(v, datetime.datetime):
            return ["t", v.strftime("%Y-%m-%d %H:%M:%S.%f")]
        if isinstance(v, datetime.date):
            return ["d", v.isoformat()]
        return ["s", str(v)]

    # dbfread asks a memo file of every table with a B field, yet Visual FoxPro's B (8 bytes) is a
    # double: only a table with memo fields must have one.
    t = dbfread.DBF(path, encoding=encoding or None, char_decode_errors="strict", ignore_missing_memofile=True)
    if t.memofilename is None and any(f.type in "MGP" or (f.type == "B" and f.length != 8) for f in t.fields):
        raise ValueError("missing memo file for " + path)
    fields = [{"name": f.name, "type": f.type, "length": f.length, "decimals": f.decimal_count}
              for f in t.fields]
    return {"fields": fields, "records": [[value(v) for v in r.values()] for r in t]}


def read_make_xlsx(path, encoding):
    import openpyxl
    from openpyxl.styles import Font
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["id", "name"])
    ws["A1"].font = Font(bold=True)
    ws.append([1, "one"])
    ws.append([2, "two"])
    ws["C1"] = "=SUM(A2:A3)"
    wb.create_sheet("Old").append(["old"])
    wb.create_sheet("Keep").append(["keep", 7])
    wb.save(path)
    return {}


def read_make_xlsx_lost_string(path, encoding):
    """The workbook of make_xlsx, damaged: cell B2 of "Data" names a shared string it lacks."""
    import re
    import zipfile
    read_make_xlsx(path, encoding)
    with zipfile.ZipFile(path) as z:
        parts = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == "xl/worksheets/sheet1.xml":
                data, n = re.subn(rb'<c r="B2".*?</c>', b'<c r="B2" t="s"><v>99</v></c>', data)
                assert n == 1, "no cell B2"
            z.writestr(info, data)
    return {}


def read_make_xls(path, encoding):
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Data")
    ws.write(0, 0, "id")
    ws.write(0, 1, "name")
    ws.write(1, 0, 1)
    ws.write(1, 1, "caf\u00e9 " + "\u65e5" * 9000)
    ws.write(2, 0, 2.5)
    ws.write(2, 1, True)
    ws.write(3, 0, xlwt.Formula("A2+A3"))
    wb.add_sheet("Keep").write(0, 0, "keep")
    wb.save(path)
    return {}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    encoding = sys.argv[3] if len(sys.argv) > 3 else ""
    try:
        result = globals()["read_" + kind](path, encoding)
    except Exception as e:  # the test shows the reader's complaint
        print("%s: %s" % (type(e).__name__, e), file=sys.stderr)
        return 1
    json.dump(result, sys.stdout, ensure_ascii=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
