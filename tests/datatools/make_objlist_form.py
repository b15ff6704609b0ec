"""Writes the object-list form whose creation date column is laid out for dates.

Usage: make_objlist_form.py OUT.xlsx

One sheet: the body row 3 with C3 formatted "yyyy/mm/dd" (the CDATE item) and D3 left
general (the UDATE item).
"""
import sys

from openpyxl import Workbook

wb = Workbook()
ws = wb.active
ws.title = "Form"
ws["C3"].number_format = "yyyy/mm/dd"
wb.save(sys.argv[1])
