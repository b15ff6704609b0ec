#pragma once
// The query builder's two directions without widgets: a design (boxes, joins, grid rows)
// written as the statement the formatter lays out, and a statement read back into the
// tables to add and the grid rows and joins to show.
#include "core/qvsub_parser.h"
#include "sqleditor/qvsqlbld_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A box as the statement names it.
struct TqvDesignTable {
    QString prefix;      // GetDatabase + GetSchema: "[db].[schema]." or empty
    QString tableName;   // as entered; a derived table "( ... )" is written as it stands
    QString alias;       // the alias reader value (the table name when none was typed)
    QString refName;     // GetRefName: the qualifier of the box's columns
};

struct TqvDesignJoin {
    int from = 0;   // indexes into the tables
    int to = 0;
    QString fromColumn;
    QString toColumn;
    TqvSQLBuildConnectType type = ctEQ;
};

// A grid row: its gcCount cells (shorter rows read as empty cells).
using TqvDesignRow = QStringList;

struct TqvDesign {
    TqvSQLType type = sqltSelect;
    QString viewName;
    QList<TqvDesignTable> tables;
    QList<TqvDesignJoin> joins;
};

// The box's name in FROM, INSERT INTO, UPDATE and DELETE FROM.
[[nodiscard]] QString DesignTableText(const TqvDesignTable& table);

// The statement of the design, one clause item a line (lines joined by CR LF): the text
// the formatter gets. rows are the grid's rows below its header; their sort directions and
// positions are rewritten (positions renumbered 1, 2, ... in sort order).
[[nodiscard]] QString DesignStatement(const TqvDesign& design, QList<TqvDesignRow>& rows);

// What the parser read of the last batch of a text.
struct TqvParsedDesign {
    TqvSQLType type = sqltNone;
    QString viewName;
    QList<TqvParseItem> tables;   // names freed of double quotes, aliases as written
    TqvParseList items;
    TqvParseList orderBy;
    QStringList where;
    QStringList groupBy;
    QStringList having;
};

// Splits text at lines reading exactly "go" (any case, not trimmed), strips each batch's
// comments up to its first ";" and parses it strictly; the last batch with a statement
// wins. None when no batch holds text. A statement the parser refuses throws its
// ESQLParseError carrying message.
[[nodiscard]] std::optional<TqvParsedDesign> ParseDesignText(const QString& text, const QString& message);

// A box as the reader matches columns against it: its alias and its column list.
struct TqvDesignBox {
    QString alias;
    QStringList columns;
};

struct TqvDesignJoinRead {
    int from = 0;   // indexes into the boxes
    int to = 0;
    QString fromColumn;   // as the box lists them
    QString toColumn;
    TqvSQLBuildConnectType type = ctEQ;
    TqvSQLBuildJoinType join = jtInner;
};

struct TqvDesignRead {
    QList<TqvDesignRow> rows;   // below the header, without the empty entry row
    QList<TqvDesignJoinRead> joins;
};

// The grid rows and joins of a parsed statement over the boxes its tables became.
[[nodiscard]] TqvDesignRead DesignFromParse(const TqvParsedDesign& parsed, const QList<TqvDesignBox>& boxes);
