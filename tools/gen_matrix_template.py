"""Writes src/app/xlsdef/qvmatrix.xlsx, the template of the cross-reference matrix output.

Usage: /usr/bin/python3 tools/gen_matrix_template.py (Debian's python3-openpyxl)

One sheet: rows 1-2 hold the related objects' database and name turned upwards, columns 1-2
the selected objects' name and database; a bordered block of 60 rows by 30 columns (rows
3-62, columns 3-32) takes the marks, the size of the default block the program copies.
"""
import os

import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

ROWS, COLS = 60, 30
here = os.path.dirname(os.path.abspath(__file__))
target = os.path.join(here, "..", "src", "app", "xlsdef", "qvmatrix.xlsx")

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "MATRIX"
thin = Side(style="thin")
box = Border(left=thin, right=thin, top=thin, bottom=thin)
header_fill = PatternFill(fill_type="solid", fgColor="FFDDEBF7")
font = Font(name="MS Gothic", size=9)

for row in (1, 2):
    for col in range(1, COLS + 3):
        cell = ws.cell(row=row, column=col)
        cell.font = font
        cell.border = box
        if col >= 3:
            cell.alignment = Alignment(text_rotation=90, vertical="bottom", horizontal="center")
            cell.fill = header_fill
ws.row_dimensions[1].height = 60
ws.row_dimensions[2].height = 110

for row in range(3, ROWS + 3):
    for col in range(1, COLS + 3):
        cell = ws.cell(row=row, column=col)
        cell.font = font
        cell.border = box
        if col <= 2:
            cell.fill = header_fill
        else:
            cell.alignment = Alignment(horizontal="center", vertical="center")

ws.column_dimensions["A"].width = 28
ws.column_dimensions["B"].width = 12
for col in range(3, COLS + 3):
    ws.column_dimensions[openpyxl.utils.get_column_letter(col)].width = 3
ws.freeze_panes = "C3"
wb.save(target)
