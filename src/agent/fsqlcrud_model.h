#pragma once
// The table-access matrix apart from its window and its server: the captured statement texts
// it keeps, the literal masker that folds statements differing only in numbers and strings,
// the list that drops repeats, the table filter, and the classification of plan rows into
// create, read, update and delete accesses.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The statement a captured TextData stands for, or nullopt when it is none the matrix takes
// (a procedure call, a batch that starts with a blank, a comment or WITH). A text wrapped in a
// DECLARE (a parameterised statement as drivers send it) is cut out and its quotes
// unescaped; a text with WHERE is masked when `mask` is on.
[[nodiscard]] std::optional<QString> CrudStatementText(const QString& raw, bool mask);

// Every number outside comments, strings and quoted identifiers becomes one "0" and every
// single-quoted string empty; a digit right after an ASCII letter or digit is part of a name.
// One pass, linear in the text.
[[nodiscard]] QString MaskLiterals(QStringView text);

// Statements in the order first seen, each once: a text equal to one held, ignoring case,
// is dropped and the first spelling stays.
class CrudStatementList {
public:
    // True when the text was appended.
    bool add(const QString& text);
    [[nodiscard]] const QStringList& texts() const { return m_texts; }
    [[nodiscard]] qsizetype size() const { return m_texts.size(); }

private:
    void grow();

    QStringList m_texts;
    // Open addressing over the case-folded hashes: slot = index in m_texts + 1, 0 empty.
    std::vector<size_t> m_hashes;
    std::vector<qsizetype> m_slots;
};

// The checked tables; empty means every table.
class CrudTableFilter {
public:
    CrudTableFilter() = default;
    explicit CrudTableFilter(const QStringList& names) : m_names(names) {}
    [[nodiscard]] const QStringList& names() const { return m_names; }
    [[nodiscard]] bool isEmpty() const { return m_names.isEmpty(); }
    [[nodiscard]] bool allows(const QString& table) const;

private:
    QStringList m_names;
};

// One row of the matrix: one access of one table by one statement.
struct CrudRow {
    QString table;   // upper case
    QString c;
    QString r;       // "*", or "F" for a full table scan
    QString u;
    QString d;
    QString sql;
    bool operator==(const CrudRow&) const = default;
};

// The columns of a tabular plan row that the classification reads.
struct CrudPlanRow {
    QString stmtText;        // column 0
    QString definedValues;   // column 7
    QString type;            // column 15: "SELECT", "INSERT", ... or "PLAN_ROW"
    QString physicalOp;      // the column named PhysicalOp
};
// A plan row from its values in column order and the column names.
[[nodiscard]] CrudPlanRow crudPlanRow(const QStringList& values, const QStringList& columnNames);

// Classifies the plan rows of one statement, in the order the server returns them.
class CrudClassifier {
public:
    CrudClassifier(const QString& statement, const CrudTableFilter& filter);
    [[nodiscard]] QList<CrudRow> classify(const CrudPlanRow& row);
    [[nodiscard]] const QString& statementType() const { return m_statementType; }

private:
    [[nodiscard]] QString tableOfStatement(const QString& rowType) const;

    QString m_statement;
    QString m_upper;
    const CrudTableFilter& m_filter;
    QString m_statementType;
};
