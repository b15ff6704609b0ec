#pragma once
// An .xlsx workbook written directly: a blank one with a single sheet, or a template
// whose every part this layer does not edit (styles, theme, drawings and images, printer
// settings, data validations, conditional formats...) is saved back byte for byte.
//
// Sheets count from 0 in their tab order; rows and columns from 1, as on the sheet.
// Every failure is a WorkbookError. Sheet references stay valid until the sheet is
// deleted or the workbook destroyed.
#include "platform/workbook/worksheet.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct BookParts;
namespace pugi {
class xml_node;
}

class Workbook {
public:
    // A new workbook with one sheet, "Sheet1".
    Workbook();
    // Opens a template. Throws WorkbookError: NotFound, OldFormat (.xls), Damaged.
    explicit Workbook(const QString& path);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    int sheetCount() const;
    Worksheet& sheet(int index);                 // throws NotFound
    Worksheet& sheet(const QString& name);       // case-insensitive; throws NotFound
    Worksheet* findSheet(const QString& name);
    Worksheet& activeSheet();
    int indexOf(const Worksheet& sheet) const;
    void activate(Worksheet& sheet);

    // A blank sheet before the active one, which it becomes; named "SheetN".
    Worksheet& addSheet();
    // A copy of `source` placed before `before`: cells, column widths, row heights,
    // merges, conditional formats, validations, the sheet's own defined names (print
    // area, print titles) and its drawings. It gets a free name ("Name (2)") and becomes
    // the active sheet. Tables are not copied: their names must be unique in a workbook.
    Worksheet& copySheet(Worksheet& source, Worksheet& before);
    // The same, the copy named `name` at once (checked as setName checks it): no formula can
    // point at a sheet that did not exist, so, unlike a rename, no sheet is searched for
    // references, which a report of a thousand sheets would do a thousand times.
    Worksheet& copySheet(Worksheet& source, Worksheet& before, const QString& name);
    // Throws LastSheet for the only sheet.
    void deleteSheet(Worksheet& sheet);

    // Writes the workbook atomically: a temporary file in the target's folder is renamed
    // over `path` only once it is complete, so a failure leaves an existing file intact.
    // Do not delete the old file first. Missing folders are created. A ".xls" name is
    // refused (OldFormat): the content would not match what the extension promises.
    void saveAs(const QString& path);

private:
    friend class Worksheet;
    const QByteArray& partBytes(const QString& part) const;
    void sheetChanged();
    void recalculateOnLoad();
    void renameSheet(Worksheet& sheet, const QString& name);
    void checkSheetName(const QString& name, const Worksheet* self) const;
    quint32 quotedStyle(quint32 style);
    quint32 formattedStyle(quint32 style, const QString& numberFormat);
    quint32 rightAlignedStyle(quint32 style);
    // Whether the cell format `style` shows its number as a date (or a time).
    bool isDateStyle(quint32 style);
    void readStyles();
    quint32 deriveStyle(quint32 style, const QString& key, const std::function<void(pugi::xml_node&)>& change);
    void load();
    Worksheet& insertSheet(int at, const QString& name, const QString& part);

    std::unique_ptr<BookParts> m;
};
