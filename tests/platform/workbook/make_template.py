"""Writes the hand-made form workbook the workbook tests start from.

Usage: make_template.py OUT.xlsx

Sheet "Form": a styled title row merged over A1:C1, a styled body block in rows 5-6
(merge A5:B5, row heights, a text-formatted column C, formulas in E5:E6 and a shared
formula in F5:F6), column widths, an image, a print area and print titles, a data
validation and a conditional format.
Sheet "Other": a value and two formulas naming sheet "Form".
"""
import io
import re
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.drawing.image import Image
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import Border, Font, PatternFill, Side
from openpyxl.worksheet.datavalidation import DataValidation
from PIL import Image as PILImage

wb = Workbook()
ws = wb.active
ws.title = "Form"
thin = Side(style="thin")
ws["A1"] = "テーブル定義"
ws["A1"].font = Font(bold=True, size=14)
ws.merge_cells("A1:C1")
ws["A3"] = "項目名"
ws["A3"].fill = PatternFill("solid", fgColor="FFFFFF00")
for row in (5, 6):
    for col in "ABCD":
        ws[f"{col}{row}"].border = Border(left=thin, right=thin, top=thin, bottom=thin)
ws["A5"] = "ここに名前"
ws["A5"].font = Font(italic=True)
ws["C5"].number_format = "@"
ws["E5"] = "=A5&C5"
ws["E6"] = "=SUM($C$5:C5)"
ws.merge_cells("A5:B5")
ws.row_dimensions[5].height = 30
ws.row_dimensions[6].height = 12
ws.column_dimensions["A"].width = 20
ws.column_dimensions["B"].width = 8
ws.print_area = "A1:D20"
ws.print_title_rows = "1:3"
dv = DataValidation(type="list", formula1='"Y,N"', allow_blank=True)
ws.add_data_validation(dv)
dv.add("D5:D6")
ws.conditional_formatting.add("C5:C6", CellIsRule(operator="greaterThan", formula=["10"],
                                                  fill=PatternFill("solid", bgColor="FFFF0000")))
png = io.BytesIO()
PILImage.new("RGB", (8, 8), (200, 30, 30)).save(png, format="PNG")
png.seek(0)
ws.add_image(Image(png), "F2")

other = wb.create_sheet("Other")
other["A1"] = "untouched"
other["A2"] = "=Form!A1"
other["A3"] = "='Form'!A5&\"Form!A1\""
out = io.BytesIO()
wb.save(out)

# openpyxl writes no shared formulas; the spreadsheet program does, so add one by hand.
SHARED = {
    "5": '<c r="F5"><f t="shared" ref="F5:F6" si="0">C5*2</f><v>0</v></c>',
    "6": '<c r="F6"><f t="shared" si="0"/><v>0</v></c>',
}
with zipfile.ZipFile(out) as src, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            text = data.decode("utf-8")
            for row, cell in SHARED.items():
                text = re.sub(r'(<row r="%s"[^>]*>.*?)(</row>)' % row, lambda m: m.group(1) + cell + m.group(2),
                              text, count=1, flags=re.S)
            data = text.encode("utf-8")
        dst.writestr(item, data)
