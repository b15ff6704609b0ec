#include "agent/findexadviser_sql.h"

#include "core/qvsub_text.h"
#include "shell/shell_sql.h"
#include "sqleditor/fsqllog_model.h"

using namespace Qt::StringLiterals;

QString IndexAdviserDropSql(const ServerKind& server, const QString& database, const QString& schema,
                            const QString& table, const QString& index)
{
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
    return *stored < 2 ? 1 : *stored;
}

bool AdviserColCountRefused(const QString& text)
{
    return text == u"0"_s;
}

AdviserHistoryWalk::Step AdviserHistoryWalk::previous(qsizetype entries)
{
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
    return m_log >= 0 ? Step::Load : Step::Empty;
}

std::optional<AdviserLogChoice> AdviserLogChoiceOf(const QString& answer, const QStringList& history,
                                                   const QStringList& favorites)
{
    bool ok = false;
    const int index = answer.mid(1).toInt(&ok);
    if (!ok || index < 0)
        return std::nullopt;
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
    const int fromSql = heights.sql / 2;
    const int fromNew = heights.newIndex / 2;
    return {heights.sql - fromSql, heights.index + fromSql + fromNew, heights.newIndex - fromNew};
}

bool IsAdviserIndexNode(int level, const QString& text)
{
    return level == 1 && text != QStringView(kNoIndexMarker);
}
