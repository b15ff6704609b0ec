#pragma once
// One sheet of a Workbook: its name, cells, merges, column widths and view.
//
// Cells are kept compactly (12 bytes each plus their text, already escaped for XML) and
// the sheet's XML is streamed to a file when the workbook is saved, so writing 100,000
// rows of 20 columns stays linear in time and memory. Everything in the sheet that this
// class does not edit (conditional formats, validations, page setup, drawings, cell
// formulas and rich text of a template) is carried through unchanged.
//
// Renaming or deleting a sheet updates the cell formulas and defined names that name it;
// formulas inside conditional formats and validations keep their text.
#include "platform/workbook/xlsxcell.h"

#include <QList>
#include <QString>

#include <memory>

class Workbook;
struct SheetData;
namespace pugi {
class xml_node;
}

class Worksheet {
public:
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    QString name() const { return m_name; }
    // Throws WorkbookError::SheetName for an empty name, more than 31 characters, any of
    // : \ / ? * [ ], an apostrophe at either end, or the name of another sheet (case-insensitive).
    void setName(const QString& name);
    int index() const;
    Workbook& workbook() const { return *m_book; }
    void activate();

    // One cell. An empty value clears the cell's value and keeps its style. A new cell
    // takes its row's or column's format, as a typed-in value would.
    void setCell(int row, int column, const CellValue& value);
    // values.rows() x values.columns() cells from (top, left).
    void setRange(int top, int left, const CellArray& values);
    // Every cell's value and formula goes, as clearing the sheet's contents does; cell
    // styles, merges, widths, formats and the rest of the sheet stay. The workbook is
    // marked to recalculate on opening, since formulas elsewhere may read what went.
    void clearValues();
    // Values, styles and merges of `from` to the same-sized block at (destTop, destLeft);
    // cells of the destination that `from` leaves blank are cleared, and the source rows'
    // heights and formats go with them. Relative references of formulas move with the
    // block, and the workbook is marked to recalculate when it is opened. Conditional
    // formats and validations of the block extend over the copy.
    void copyRange(const CellRect& from, int destTop, int destLeft);
    void merge(const CellRect& r);
    QList<CellRect> merges() const;
    // Width in characters of the default font's digits, as the column width dialog counts.
    void setColumnWidth(int column, double characters);
    // A number format ("@" for text, "0.00", ...) for a whole column or row: the cells
    // it holds now and the ones written into it later.
    void setColumnNumberFormat(int column, const QString& format);
    void setRowNumberFormat(int row, const QString& format);
    // Makes A1 the active cell and scrolls the view back to the top-left corner.
    void selectA1();

private:
    friend class Workbook;
    friend struct BookParts;
    Worksheet(Workbook* book, const QString& name, const QString& part);

    SheetData& data();
    void markDirty();
    void putCell(SheetData& d, int row, int column, const CellValue& value);
    void setMerges(const QList<CellRect>& merges);
    pugi::xml_node columnNode(int column);
    // Formulas naming `sheet` get `replacement` (with its "!") in its place.
    void renameSheetRefs(const QString& sheet, const QString& replacement);

    Workbook* m_book;
    QString m_name;
    QString m_part;                       // "xl/worksheets/sheet1.xml"
    QString m_relId;                      // its relationship in the workbook
    QString m_sheetId;
    int m_sheetNumber = 0;   // m_sheetId as a number, for the next free id
    std::unique_ptr<SheetData> m_data;    // parsed on first use
    bool m_dirty = false;
};
