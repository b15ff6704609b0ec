/*
 * Builds the SQL texts of the index adviser and settles its small rules without a widget or a
 * connection; the one piece of state is the history position in AdviserHistoryWalk. Names that go
 * into a statement arrive raw and are bracketed here, while the catalog queries take them as
 * parameters. Texts that are given a database start with its use line. AdviserTypeSql and
 * AdviserIndexSql are given none and read the session's current database, so a switch has to come
 * before them.
 */
#include "agent/findexadviser_sql.h"

#include "core/qvsub_text.h"
#include "shell/shell_sql.h"
#include "sqleditor/fsqllog_model.h"

using namespace Qt::StringLiterals;

QString IndexAdviserDropSql(const ServerKind& server, const QString& database, const QString& schema,
                            const QString& table, const QString& index)
{
    // The arg call with several strings fills its markers in one pass, so a name that itself holds
    // "%2" is not expanded again.
    if (server.azure)
        return Use(database) + u" drop index %1 on %2.%3"_s.arg(BracketRawName(index), BracketRawName(schema),
                                                               BracketRawName(table));
    return Use(database) + u" drop index %1.%2.%3"_s.arg(BracketRawName(schema), BracketRawName(table),
                                                       BracketRawName(index));
}

QString IndexAdviserDropQuestion(bool used)
{
    if (used)
        return u"インデックスを削除しますか？"_s;
    return u"このインデックスが他のSQLで使用される場合もありますが、\nインデックスを削除しますか？"_s;
}

int AdviserColCount(std::optional<int> stored)
{
    if (!stored)
        return 2;
    // A stored 0 or -3 becomes 1, and 5 stays 5.
    return *stored < 2 ? 1 : *stored;
}

bool AdviserColCountRefused(const QString& text)
{
    return text == u"0"_s;
}

AdviserHistoryWalk::Step AdviserHistoryWalk::previous(qsizetype entries)
{
    // The oldest entry is entries - 1: with 3 entries, calls walk from -1 to 0, 1, 2 and then
    // change nothing. An empty history compares -1 >= -1 and stops at once.
    if (m_log >= entries - 1)
        return Step::Nothing;
    ++m_log;
    return Step::Load;
}

AdviserHistoryWalk::Step AdviserHistoryWalk::next()
{
    if (m_log < 0)
        return Step::Nothing;
    --m_log;
    // Stepping back from entry 0 gives -1 and Empty; a further call is stopped by the test above
    // and leaves the position alone.
    return m_log >= 0 ? Step::Load : Step::Empty;
}

std::optional<AdviserLogChoice> AdviserLogChoiceOf(const QString& answer, const QStringList& history,
                                                   const QStringList& favorites)
{
    bool ok = false;
    // "H12" gives 12; an empty answer, a bare letter or "H-1" ends in nullopt below.
    const int index = answer.mid(1).toInt(&ok);
    if (!ok || index < 0)
        return std::nullopt;
    // value() yields an empty string past the end of the list, so a choice can carry a position
    // without a file name.
    if (answer.startsWith(u'H'))
        return AdviserLogChoice{index, history.value(index)};
    if (answer.startsWith(u'F'))
        return AdviserLogChoice{index, ParseFavoriteLine(favorites.value(index)).fileName};
    return std::nullopt;
}

QString AdviserDefaultSchemaSql(const ServerKind& server, const QString& database)
{
    return Use(database) + VerStr(server, 9, u" select default_schema_name from sys.database_principals where name = "
                                             u"user_name()"_s,
                                  u" select user"_s);
}

AdviserPaneHeights AdviserPaneSplit(AdviserPaneHeights heights, int sqlBottom, int newIndexTop)
{
    if (sqlBottom < newIndexTop)
        return heights;
    // Heights 301, 100 and 201 become 151, 350 and 101: the halves round down, the giving pane
    // keeps the odd pixel, and the sum stays 602.
    const int fromSql = heights.sql / 2;
    const int fromNew = heights.newIndex / 2;
    return {heights.sql - fromSql, heights.index + fromSql + fromNew, heights.newIndex - fromNew};
}

bool IsAdviserIndexNode(int level, const QString& text)
{
    return level == 1 && text != QStringView(kNoIndexMarker);
}

namespace {

// One place for the object name the catalog texts look up: quotename keeps a name holding
// ".", "]" or a blank a single part.
constexpr char16_t kAdviserObjectId[] = u"object_id(quotename(:OWNER) + N'.' + quotename(:TABLENAME))";

// Key and included columns differ just in the is_included_column value. The table lookup stands
// before the index name, which fixes the parameter order as schema, table, index.
QString adviserIndexColumnSql(bool included)
{
    return u" select b.name from sys.index_columns a ,sys.columns b , sys.indexes c "
           u" where a.object_id = b.object_id "
           u"   and b.object_id = c.object_id "
           u"   and a.column_id = b.column_id "
           u"   and a.index_id  = c.index_id "
           u"   and a.is_included_column = %1 "
           u"   and a.object_id = %2 "
           u"   and c.name      = :IDXNAME"_s.arg(included ? u"1"_s : u"0"_s, QString::fromUtf16(kAdviserObjectId));
}

} // namespace

QString AdviserTypeSql(const ServerKind& server)
{
    return u"select xtype from sysobjects where "_s + VerStr(server, 9, u"schema_name(uid)"_s, u"user_name(uid)"_s) +
           u" = :OWNER collate database_default and name = :NAME"_s;
}

// Both branches return the same four columns in the same order, so one reader serves either server
// kind.
QString AdviserIndexSql(const ServerKind& server)
{
    const QString objectId = QString::fromUtf16(kAdviserObjectId);
    if (server.azure)
        return u"select schema_name(b.uid) ,a.name, indexproperty(a.object_id, a.name, N'IsUnique'), "
               u"indexproperty(a.object_id, a.name, N'IsDisabled') from sys.indexes a inner join sysobjects b on "
               u"a.object_id = b.id where a.object_id = "_s +
               objectId + u" and a.name not like N'_WA_Sys%' "_s;
    return u"select "_s + VerStr(server, 9, u"schema_name(b.uid)"_s, u"user_name(b.uid)"_s) +
           u", a.name, indexproperty(a.id, a.name, N'IsUnique'), "
           u"indexproperty(a.id, a.name, N'IsDisabled')                                 "
           u"from sysindexes as a inner join sysobjects as b on b.id = a.id               "
           u"where a.id = "_s +
           objectId +
           u"        "
           u"  and a.name not like N'_WA_Sys%'                                          "_s;
}

// The last parameter is called :IDXNAME in one branch and :INDEX_NAME in the other; what both keep
// is the order schema, table, index.
QString AdviserKeyColumnSql(const ServerKind& server, const QString& database)
{
    if (server.version >= 9)
        return Use(database) + adviserIndexColumnSql(false);
    return Use(database) + u"select b.name from dbo.sysindexes a, dbo.syscolumns b, dbo.sysindexkeys c "
                           u"where a.id    = b.id "
                           u" and b.id    = c.id "
                           u" and a.indid = c.indid "
                           u" and b.colid = c.colid "
                           u" and b.id    = "_s +
           QString::fromUtf16(kAdviserObjectId) + u" "
                                                  u" and a.name  = :INDEX_NAME "_s;
}

QString AdviserIncludedColumnSql(const QString& database)
{
    return Use(database) + adviserIndexColumnSql(true);
}

QString AdviserColumnLookupSql(const QString& database)
{
    return Use(database) + u"select name from syscolumns where id = object_id(quotename(:OWNER) + N'.' + "
                           u"quotename(:NAME))    and name      = :COLUMN_NAME"_s;
}

QString AdviserTestIndexSql(const QString& database, const QString& schema, const QString& table,
                            const QString& index, const QString& columns)
{
    // Names as the trees hold them (raw), quoted the way the drop that follows quotes them.
    return u"%1\r\ncreate index %2\r\non %3.%4(%5)"_s.arg(Use(database), BracketRawName(index), BracketRawName(schema),
                                                        BracketRawName(table), columns);
}

QStringList AdviserCreateIndexScript(const QString& database, const QString& schema, const QString& table,
                                     const QString& index, const QString& columns)
{
    QString use = Use(database);
    // Each list entry is one script line, so the line ends that Use may bring are cut; "go" then
    // follows directly on its own line. An empty use line is left out together with its "go".
    while (use.endsWith(u'\n') || use.endsWith(u'\r'))
        use.chop(1);
    QStringList script;
    if (!use.isEmpty())
        script << use << u"go"_s;
    script << u"CREATE INDEX "_s + BracketRawName(index)
           << u"ON %1.%2(%3)"_s.arg(BracketRawName(schema), BracketRawName(table), columns) << u"go"_s;
    return script;
}
