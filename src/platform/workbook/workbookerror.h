#pragma once
// The one error type of the workbook layer. Callers show what(); tests compare kind().
#include <QString>

#include <stdexcept>

class WorkbookError : public std::runtime_error {
public:
    enum class Kind {
        NotFound,        // the file or a sheet does not exist
        OldFormat,       // a binary .xls workbook
        Damaged,         // not a readable .xlsx package
        SheetName,       // a name the format refuses
        LastSheet,       // deleting the only sheet
        CellRange,       // a row or column outside the sheet
        Save,            // the file could not be written
    };

    WorkbookError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};
