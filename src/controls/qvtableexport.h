#pragma once
// The one table export of the result and monitoring windows: a table handed on as an .xlsx
// workbook or as clipboard text. Each window gives a TableSource (its list, its grid, or a
// table it gathered itself), a file stem and, where it needs them, column widths and rules.
#include "controls/rdata_export.h"
#include "controls/selectionloop_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;
class TqvListView;
class TqvStringGrid;
class Worksheet;

// What an export reads. A grid's row 0 is its header row and goes out as a row like the
// others (on the sheet; the clipboard leaves it out). A list's column captions head the
// sheet; its rows are the items, the caption in column 0, and a row's caption keeps its
// line breaks where the other cells lose them.
class TableSource {
public:
    enum class Kind { Grid, List };
    virtual ~TableSource() = default;
    [[nodiscard]] virtual Kind kind() const = 0;
    [[nodiscard]] virtual int columnCount() const = 0;
    [[nodiscard]] virtual int rowCount() const = 0;   // a grid's header row included
    [[nodiscard]] virtual QString header(int column) const = 0;
    [[nodiscard]] virtual QString cell(int row, int column) const = 0;
    // A column of counts, times or ids: a cell whose text is a number becomes a number on the
    // sheet, as a typed-in value would. Other text stays text ("007", "=1+1", dates).
    [[nodiscard]] virtual bool isNumeric(int /*column*/) const { return false; }
    // The cells of a row that its clipboard line holds.
    [[nodiscard]] virtual int rowLength(int /*row*/) const { return columnCount(); }
};

// A table a window gathered itself, as a list: captions and rows whose first cell is the
// row's caption. The sheet takes as many columns as there are captions (without captions, as
// the first row has cells); a clipboard line holds its row's own cells.
class ExportTable final : public TableSource {
public:
    ExportTable() = default;
    ExportTable(QStringList captions, std::vector<QStringList> rows)
        : captions(std::move(captions)), rows(std::move(rows))
    {
    }

    Kind kind() const override { return Kind::List; }
    int columnCount() const override;
    int rowCount() const override { return int(rows.size()); }
    QString header(int column) const override { return captions.value(column); }
    QString cell(int row, int column) const override { return rows[size_t(row)].value(column); }
    int rowLength(int row) const override { return int(rows[size_t(row)].size()); }

    QStringList captions;
    std::vector<QStringList> rows;
};

// A report list as it stands: `columns` of its columns (all of them by default), so a row's
// hidden sub-items (keys kept beyond the shown columns) never leave it. Right-aligned
// columns are numeric.
class ListViewSource final : public TableSource {
public:
    explicit ListViewSource(const TqvListView& list, int columns = -1);
    Kind kind() const override { return Kind::List; }
    int columnCount() const override { return m_columns; }
    int rowCount() const override;
    QString header(int column) const override;
    QString cell(int row, int column) const override;
    bool isNumeric(int column) const override;

private:
    const TqvListView& m_list;
    int m_columns;
};

// A string grid, its row 0 the header row; `numeric` names the columns of numbers.
class StringGridSource final : public TableSource {
public:
    explicit StringGridSource(const TqvStringGrid& grid, QList<int> numeric = {});
    Kind kind() const override { return Kind::Grid; }
    int columnCount() const override;
    int rowCount() const override;
    QString header(int column) const override { return cell(0, column); }
    QString cell(int row, int column) const override;
    bool isNumeric(int column) const override { return m_numeric.contains(column); }

private:
    const TqvStringGrid& m_grid;
    QList<int> m_numeric;
};

// The list's rows as a table of `columns` columns: the caption, then sub-items 1 to columns-1.
[[nodiscard]] ExportTable fromListView(const TqvListView& list, int columns);

struct ClipboardRules {
    bool header = false;              // the captions (a grid's row 0) as the first line
    bool replaceLineBreaks = true;    // a CR LF pair in a cell becomes one blank
};
struct ClipboardExport {
    QString text;
    int done = 0;                     // rows gathered
    bool cancelled = false;
};
// One line per row (a grid's from row 1), ended by CR LF (the last too), the cells joined by
// exactly one separator. A cell holding the separator, a double quote, a tab, or a CR or LF
// left after the line-break rule is put in double quotes (inner quotes doubled, CR LF and CR
// made LF), so it stays one field; other cells go out as they are. `cancelled` is polled and
// `progress` told (row k from 1 of n) before each row.
[[nodiscard]] ClipboardExport clipboardText(const TableSource& table, QChar separator, const ClipboardRules& rules = {},
                                            const LoopCancelled& cancelled = {}, const LoopProgress& progress = {});

struct GridWidths {
    QList<double> columnWidths;       // in characters, from column 1; 0 or none: the sheet's own
};
// From row 1: a grid's rows, or a list's captions and then its rows; every CR LF in a cell
// (a list row's caption apart) made one blank. Values are string cells, numbers only in the
// source's numeric columns. Rows go in blocks; `cancelled` is polled and `progress` told
// between blocks, and after a cancel the rows so far stay on the sheet.
TExportCount writeWorkbook(const TableSource& table, Worksheet& sheet, const GridWidths& widths = {},
                           const LoopCancelled& cancelled = {}, const LoopProgress& progress = {});

// The Excel export of a window: the save dialog on UniqueFileName(ExcelDir + stem + ".xlsx"),
// the sheet's row limit, a new workbook with the table (Esc keeps the rows so far and says
// so), saved atomically (its folder made first), the message, and ExcelDir set to the
// file's folder. Cancel ends it; a failure is shown and leaves ExcelDir and any older file as
// they were. True when a file was written.
bool ExportTableToExcel(QWidget* window, const TableSource& table, const QString& stem, const GridWidths& widths = {});

// The clipboard export of a window: the separator from PasteColumn (1 comma, else tab),
// the question when PasteDialog is on (anything but Yes changes nothing), PasteColumn
// stored as 1 or 0, the rows gathered with Esc and progress, the text on the clipboard (the
// rows so far after Esc), then the message. True when the clipboard was written.
bool CopyTableToClipboard(const TableSource& table, const ClipboardRules& rules = {});
