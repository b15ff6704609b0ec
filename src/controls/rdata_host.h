#pragma once
// What the data frame asks of the window that hosts it. Hosts implement this instead of the
// frame knowing their classes: the frame's behaviour differs by the kind of host (column
// widths, binary fields, refresh before an export, the INSERT target, the cell editor).
#include <QString>
#include <QStringList>

#include <functional>

enum class TDataHostKind {
    Table,              // a table window's data page: widths kept, binary values editable
    View,               // a view window's data page: widths kept
    SQLWindow,          // the SQL window's result
    ObjectListResult,   // a further result tab, owned by the connection's object list window
    DataGenerator,      // the test-data generator's table
    Other,
};

struct TInsertTarget {
    QString schema;
    QString name;
    [[nodiscard]] bool isEmpty() const { return name.isEmpty(); }
};

class IDataFrameHost {
public:
    virtual ~IDataFrameHost() = default;
    [[nodiscard]] virtual TDataHostKind DataHostKind() const = 0;
    // The comment of the result's field i, for comment titles ("" when the host has none):
    // a table window's column grid, column 8, row i + 1; a view window's, column 5.
    [[nodiscard]] virtual QString FieldComment(int fieldIndex) const
    {
        Q_UNUSED(fieldIndex);
        return {};
    }
    // Fresh data before an export of a result that can be read again, done when it returns:
    // true when the host re-read it (a table or view window reloads its page); false leaves it
    // to the frame, which runs its own statement again (never the host's whole text).
    virtual bool RefreshBeforeExport() { return false; }
    // The table an INSERT script of the result writes into, schema and name apart so that each
    // is quoted on its own: a table or view window's object, the generator's schema box and
    // name box. Empty for other hosts (the target then comes from the statement).
    [[nodiscard]] virtual TInsertTarget InsertTarget() const { return {}; }
    // The columns that the table the host writes to fills itself (a computed column, a
    // period's start or end, an identity): they take no typing, as a SQL window's result
    // refuses them.
    // Hosts that name their own edit target say so; the others leave it to the dataset.
    [[nodiscard]] virtual QStringList ComputedFields() const { return {}; }
    // The type of field i as the object defines it, where the host's statement reads the
    // column as text (a table's date-time, time and sql_variant columns, cast to varchar):
    // a title click orders the values as values of that type, in the program, and a typed
    // value is checked against it; with its scale where the definition gives one
    // ("datetime2(3)"). "" where the field is read as it is stored.
    [[nodiscard]] virtual QString FieldTypeReadAsText(int fieldIndex) const
    {
        Q_UNUSED(fieldIndex);
        return {};
    }
    // How the host's statement reads field i's column where it reads it through an
    // expression of the column (a table's sql_variant, through a CASE on its base type): the
    // expression over a given reference of the column ("[v]", "inserted.[v]"), so that a row
    // a write reads back shows as the statement's rows do. Empty where the column is read as
    // it is.
    [[nodiscard]] virtual std::function<QString(const QString& column)> FieldRead(int fieldIndex) const
    {
        Q_UNUSED(fieldIndex);
        return {};
    }
};

[[nodiscard]] inline TDataHostKind DataHostKindOf(const IDataFrameHost* host)
{
    return host ? host->DataHostKind() : TDataHostKind::Other;
}

// Table and view results keep their users' column widths in a file per object.
[[nodiscard]] inline bool KeepsColumnWidths(TDataHostKind kind)
{
    return kind == TDataHostKind::Table || kind == TDataHostKind::View;
}

// Only a table's own data page edits binary large-object values.
[[nodiscard]] inline bool EditsBlobs(TDataHostKind kind)
{
    return kind == TDataHostKind::Table;
}

// The generator's table is filled by the generator: its cells open no editor.
[[nodiscard]] inline bool OpensCellEditor(TDataHostKind kind)
{
    return kind != TDataHostKind::DataGenerator;
}

// The generator's trial result comes from a scratch copy that is dropped once its rows are
// read: a title click orders the rows held instead of asking the server again.
[[nodiscard]] inline bool SortsOnClient(TDataHostKind kind)
{
    return kind == TDataHostKind::DataGenerator;
}
