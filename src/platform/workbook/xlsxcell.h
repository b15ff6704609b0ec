#pragma once
// Cell values, rectangles and the text rules of a sheet cell.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <optional>
#include <variant>
#include <vector>

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxCellText = 32767;   // UTF-16 units, as the format counts them

// What one cell receives. A string stays a string: "=1+1" is never a formula and "007"
// never the number 7. A string that starts with an apostrophe follows the spreadsheet
// convention for typed-in text: the apostrophe only marks the cell as text and is not
// part of the value (a report guards a comment starting with "=" that way). Data whose
// own text may start with an apostrophe goes through verbatim() and keeps it.
class CellValue {
public:
    CellValue() = default;
    CellValue(int v) : m_value(qint64(v)) {}
    CellValue(qint64 v) : m_value(v) {}
    CellValue(double v) : m_value(v) {}
    CellValue(const QString& s) : m_value(s) {}
    CellValue(const char16_t* s) : m_value(QString::fromUtf16(s)) {}

    static CellValue verbatim(const QString& s)
    {
        CellValue v(s);
        v.m_verbatim = true;
        return v;
    }

    // A date as a report writes it: `text` in a cell whose format shows a date (the form's
    // cell was laid out for a date), so the sheet holds a real date it can sort and compute
    // with; the text itself in any other cell, as the form's author laid that one out for text.
    static CellValue date(QDate date, const QString& text)
    {
        CellValue v(text);
        v.m_verbatim = true;
        v.m_julianDay = date.isValid() ? qint32(date.toJulianDay()) : 0;
        return v;
    }

    // A database's text of an integer or exact decimal ("-12.50", "9007199254740993"). A
    // spreadsheet keeps numbers as doubles and shows 15 digits, so the value becomes a number
    // only where that holds it exactly: an integer within ±(2^53 − 1), a decimal of at most
    // 15 significant digits. Any other value keeps its text, right-aligned like a number, so
    // no digit is lost on the way out. Text that is no such number stays plain text.
    static CellValue exactNumber(QStringView text);

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isVerbatim() const { return m_verbatim; }
    bool isRightAligned() const { return m_rightAligned; }
    // The date of date(); an invalid date for every other value.
    QDate date() const { return m_julianDay ? QDate::fromJulianDay(m_julianDay) : QDate(); }
    const std::variant<std::monostate, qint64, double, QString>& value() const { return m_value; }

private:
    std::variant<std::monostate, qint64, double, QString> m_value;
    bool m_verbatim = false;
    bool m_rightAligned = false;
    qint32 m_julianDay = 0;   // in the padding after the flags: a cell costs no more
};

// A rows x columns block of values, written into a rectangle in one call.
class CellArray {
public:
    CellArray(int rows, int columns)
        : m_rows(rows), m_columns(columns), m_cells(size_t(rows) * size_t(columns)) {}
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    CellValue& at(int row, int column) { return m_cells[size_t(row) * size_t(m_columns) + size_t(column)]; }
    const CellValue& at(int row, int column) const
    {
        return m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    }

private:
    int m_rows;
    int m_columns;
    std::vector<CellValue> m_cells;
};

// Rows and columns count from 1, as on the sheet; both ends are inside.
struct CellRect {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;
    bool contains(int row, int column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    bool within(const CellRect& o) const
    {
        return top >= o.top && bottom <= o.bottom && left >= o.left && right <= o.right;
    }
    bool intersects(const CellRect& o) const
    {
        return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
    }
    bool operator==(const CellRect&) const = default;
};

// "A", "Z", "AA" ... for 1, 26, 27 ...
QString columnName(int column);
// "B3" for (3, 2).
QString cellName(int row, int column);
// "A1" or "A1:C4"; an empty rect on failure is reported through ok.
CellRect parseRange(QStringView ref, bool* ok);
QString rangeName(const CellRect& r);

// Throws WorkbookError::CellRange unless the cell lies on the sheet.
void checkCell(int row, int column);

// Text as the cell's XML character data: markup escaped, characters XML 1.0 cannot carry
// (and carriage return, which XML readers fold into line feeds) as _xHHHH_, a literal
// "_xHHHH_" in the text protected by escaping its underscore, and text past the cell
// limit cut with a visible marker.
QByteArray cellTextXml(const QString& text);
QString cutCellText(const QString& text);
inline constexpr char16_t kCutMarker[] = u"…(以下省略)";

// The serial number a sheet stores for a date and time in the 1900 date system (1 is
// 1900-01-01, with the phantom 1900-02-29 that spreadsheets count); nullopt for dates before
// 1900 or after 9999, which a sheet cannot hold as dates.
std::optional<double> dateSerial(QDate date, QTime time = QTime(0, 0));
// A time of day as the fraction of a day a sheet stores.
double timeSerial(QTime time);
// The sheet's number format for a Qt date or time pattern ("yyyy/MM/dd HH:mm:ss" gives
// "yyyy/mm/dd hh:mm:ss"): day, month, year, hour, minute, second, millisecond and AM/PM
// fields are translated, other text is kept as quoted literal text.
QString dateNumberFormat(const QString& qtPattern);
