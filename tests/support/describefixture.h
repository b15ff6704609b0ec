#pragma once
// SQL Server's answer to sp_describe_first_result_set with browse information, for fixtures
// built in code: the procedure's 39 columns in their order and types, and one row for each
// column of the described result (hidden key columns included, as the server adds them).
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <vector>

struct DescribedColumn {
    QString name;       // the result column's label
    QString type;       // "int", "nvarchar(10)", "decimal(10,2)", "datetime", "smalldatetime", "date", "datetime2(7)",
                        // "time(7)", "datetimeoffset(7)" or "sql_variant"
    QString table;      // source_table; empty for a column without a source (an expression)
    QString column;     // source_column
    bool key = false;   // part of the table's primary key
    bool identity = false;
    bool computed = false;
    bool hidden = false;   // added by the server to name the row, not in the result
    bool refused = false;  // a sourced column the server says it cannot update
};

inline QJsonArray describeResultColumns()
{
    struct Col { const char* name; const char* type; int size; bool nullable; };
    static const Col cols[] = {
        {"is_hidden", "bit", 0, false}, {"column_ordinal", "int", 0, false}, {"name", "sysname", 0, true},
        {"is_nullable", "bit", 0, false}, {"system_type_id", "int", 0, false},
        {"system_type_name", "nvarchar", 256, true}, {"max_length", "smallint", 0, false},
        {"precision", "tinyint", 0, false}, {"scale", "tinyint", 0, false}, {"collation_name", "sysname", 0, true},
        {"user_type_id", "int", 0, true}, {"user_type_database", "sysname", 0, true},
        {"user_type_schema", "sysname", 0, true}, {"user_type_name", "sysname", 0, true},
        {"assembly_qualified_type_name", "nvarchar", 4000, true}, {"xml_collection_id", "int", 0, true},
        {"xml_collection_database", "sysname", 0, true}, {"xml_collection_schema", "sysname", 0, true},
        {"xml_collection_name", "sysname", 0, true}, {"is_xml_document", "bit", 0, false},
        {"is_case_sensitive", "bit", 0, false}, {"is_fixed_length_clr_type", "bit", 0, false},
        {"source_server", "sysname", 0, true}, {"source_database", "sysname", 0, true},
        {"source_schema", "sysname", 0, true}, {"source_table", "sysname", 0, true},
        {"source_column", "sysname", 0, true}, {"is_identity_column", "bit", 0, true},
        {"is_part_of_unique_key", "bit", 0, true}, {"is_updateable", "bit", 0, true},
        {"is_computed_column", "bit", 0, true}, {"is_sparse_column_set", "bit", 0, true},
        {"ordinal_in_order_by_list", "smallint", 0, true}, {"order_by_list_length", "smallint", 0, true},
        {"order_by_is_descending", "smallint", 0, true}, {"tds_type_id", "int", 0, false},
        {"tds_length", "int", 0, false}, {"tds_collation_id", "int", 0, true},
        {"tds_collation_sort_id", "tinyint", 0, true},
    };
    QJsonArray out;
    for (const Col& c : cols) {
        QJsonObject o{{QStringLiteral("name"), QString::fromLatin1(c.name)},
                      {QStringLiteral("type"), QString::fromLatin1(c.type)},
                      {QStringLiteral("nullable"), c.nullable}};
        if (c.size > 0)
            o.insert(QStringLiteral("size"), c.size);
        out.append(o);
    }
    return out;
}

// The row SQL Server gives for one column; `ordinal` counts from 1.
inline QJsonArray describeResultRow(const DescribedColumn& c, int ordinal, const QString& database,
                                    const QString& schema)
{
    const QJsonValue null;
    // system_type_id, max_length, precision, scale of the few types the tests use
    int typeId = 56, length = 4, precision = 10, scale = 0;
    QJsonValue collation = null, collationId = null, sortId = null;
    if (c.type.startsWith(QStringLiteral("nvarchar("))) {
        typeId = 231;
        length = 2 * c.type.mid(9).chopped(1).toInt();
        precision = 0;
        collation = QStringLiteral("SQL_Latin1_General_CP1_CI_AS");
        collationId = 13632521;
        sortId = 52;
    } else if (c.type == QStringLiteral("datetime")) {
        typeId = 61, length = 8, precision = 23, scale = 3;
    } else if (c.type == QStringLiteral("smalldatetime")) {
        typeId = 58, length = 4, precision = 16, scale = 0;
    } else if (c.type == QStringLiteral("date")) {
        typeId = 40, length = 3, precision = 10, scale = 0;
    } else if (c.type == QStringLiteral("datetime2(7)")) {
        typeId = 42, length = 8, precision = 27, scale = 7;
    } else if (c.type == QStringLiteral("time(7)")) {
        typeId = 41, length = 5, precision = 16, scale = 7;
    } else if (c.type == QStringLiteral("datetimeoffset(7)")) {
        typeId = 43, length = 10, precision = 34, scale = 7;
    } else if (c.type == QStringLiteral("sql_variant")) {
        typeId = 98, length = 8016, precision = 0, scale = 0;
    } else if (c.type.startsWith(QStringLiteral("decimal("))) {
        const QStringList ps = c.type.mid(8).chopped(1).split(QLatin1Char(','));
        typeId = 106;
        precision = ps.value(0).toInt();
        scale = ps.value(1).toInt();
        length = precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
    }
    const bool sourced = !c.table.isEmpty();
    const auto orNull = [&](const QString& s) { return sourced ? QJsonValue(s) : null; };
    return QJsonArray{c.hidden, ordinal, c.name, !c.key, typeId, c.type, length, precision, scale, collation,
                      typeId, null, null, null, null, null, null, null, null, false, false, false,
                      null, orNull(database), orNull(schema), orNull(c.table), orNull(c.column),
                      c.identity, sourced ? QJsonValue(c.key) : null, sourced && !c.computed && !c.identity && !c.refused,
                      c.computed, false, null, null, null,
                      typeId, length, collationId, sortId};
}

inline QString describeResultSql()
{
    return QStringLiteral(
        "EXEC sp_describe_first_result_set @tsql = :TSQL, @params = NULL, @browse_information_mode = 1");
}

// An entry answering the description of `sql` run in `database`, its table in `schema`.
inline QJsonObject describeResultEntry(const QString& sql, const QString& database, const QString& schema,
                                       const std::vector<DescribedColumn>& columns)
{
    QJsonArray rows;
    int ordinal = 0;
    for (const DescribedColumn& c : columns)
        rows.append(describeResultRow(c, ++ordinal, database, schema));
    return QJsonObject{{QStringLiteral("sql"), describeResultSql()},
                       {QStringLiteral("params"), QJsonArray{sql}},
                       {QStringLiteral("columns"), describeResultColumns()},
                       {QStringLiteral("rows"), rows}};
}
