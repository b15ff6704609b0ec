#pragma once
// Cell values, rectangles and the text rules of a sheet cell.
#include <QByteArray>
#include <QString>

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

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isVerbatim() const { return m_verbatim; }
    const std::variant<std::monostate, qint64, double, QString>& value() const { return m_value; }

private:
    std::variant<std::monostate, qint64, double, QString> m_value;
    bool m_verbatim = false;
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
