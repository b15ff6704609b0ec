"""Writes the small report form the report layout tests fill.

Usage: make_report_form.py OUT.xlsx

Sheet "Form": a title in A1, the body block in rows 4-6 (A4 bold, B5 filled, a thin
border on C6, A6:B6 merged), a fixed text "記入欄" on a filled D5 inside the body area,
column widths and a print area.
"""
import sys

from openpyxl import Workbook
from openpyxl.styles import Border, Font, PatternFill, Side

wb = Workbook()
ws = wb.active
ws.title = "Form"
ws["A1"] = "テーブル定義書"
ws["A4"].font = Font(bold=True)
ws["B5"].fill = PatternFill("solid", fgColor="FFFFFF00")
ws["C6"].border = Border(left=Side(style="thin"))
ws.merge_cells("A6:B6")
ws["D5"] = "記入欄"
ws["D5"].fill = PatternFill("solid", fgColor="FF00FF00")
ws.column_dimensions["A"].width = 20
ws.column_dimensions["D"].width = 11
ws.print_area = "A1:F30"
wb.save(sys.argv[1])
