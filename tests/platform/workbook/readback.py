"""Reads an .xlsx back for the workbook tests and prints what they check as JSON.

Usage: readback.py FILE.xlsx

Cell values come through openpyxl (an independent reader); "parts" maps every zip
entry to the SHA-256 of its uncompressed bytes, for byte-identity checks.
"""
import hashlib
import json
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl
from openpyxl.utils.escape import unescape

path = sys.argv[1]
out = {"parts": {}}
with zipfile.ZipFile(path) as z:
    for name in z.namelist():
        out["parts"][name] = hashlib.sha256(z.read(name)).hexdigest()
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    book = ET.fromstring(z.read("xl/workbook.xml"))
    out["names"] = sorted([n.get("name"), n.get("localSheetId"), n.text]
                          for n in book.findall("m:definedNames/m:definedName", ns))

wb = openpyxl.load_workbook(path)
out["sheets"] = wb.sheetnames
out["active"] = wb.sheetnames.index(wb.active.title)
out["data"] = {}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            v = c.value
            cells[c.coordinate] = {
                "v": unescape(v) if isinstance(v, str) else v,
                "raw": v if isinstance(v, str) else None,
                "type": type(v).__name__,
                "bold": bool(c.font.b),
                "italic": bool(c.font.i),
                "fill": c.fill.fgColor.rgb if c.fill.fill_type else None,
                "border": c.border.left.style,
                "fmt": c.number_format,
                "quote": bool(c.quotePrefix),
                "align": c.alignment.horizontal,
            }
    out["data"][ws.title] = {
        "cells": cells,
        "merges": sorted(str(r) for r in ws.merged_cells.ranges),
        "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth},
        "heights": {str(k): d.height for k, d in ws.row_dimensions.items() if d.height},
        "print_area": ws.print_area,
        "print_titles": ws.print_title_rows,
        "images": len(ws._images),
        "validations": sorted(str(d.sqref) for d in ws.data_validations.dataValidation),
        "cf": sorted(str(r.sqref) for r in ws.conditional_formatting),
        "selected": ws.sheet_view.tabSelected,
        "active_cell": ws.sheet_view.selection[0].activeCell if ws.sheet_view.selection else None,
    }
print(json.dumps(out, ensure_ascii=False, default=str))
