#pragma once
// The index adviser window's rules apart from its widgets: the drop statement and its
// question, the column limit as stored and as typed, the walk through the SQL history, the
// entry the history dialog's answer names, the default-schema read for code assist, and the
// split of the window's height between its three panes.
#include <QString>
#include <QStringList>

#include <optional>

struct ServerKind;

// The marker node of a table without indexes.
inline constexpr char16_t kNoIndexMarker[] = u"(インデックスがありません)";

// Drops an index found in the catalog: on Azure "drop index name on schema.table", else
// "drop index schema.table.name", after the database's use line; names are catalog names.
[[nodiscard]] QString IndexAdviserDropSql(const ServerKind& server, const QString& database, const QString& schema,
                                          const QString& table, const QString& index);
// The question before it: an index the analysed statement does not use may still serve others.
[[nodiscard]] QString IndexAdviserDropQuestion(bool used);

// GUI\INDEXADVISER ColCount read back: 2 when nothing is stored, below 2 reads as 1.
[[nodiscard]] int AdviserColCount(std::optional<int> stored);
// The column limit field's text is refused exactly when it is "0".
[[nodiscard]] bool AdviserColCountRefused(const QString& text);
inline constexpr char16_t kColCountMessage[] = u"作成するインデックス列の上限数は1以上の整数で入力して下さい。";
// Asked before a test commits: the commit ends the transaction with whatever else it holds.
inline constexpr char16_t kTestCommitQuestion[] =
    u"テスト用インデックスの作成と削除を確定するためコミットします。\n"
    u"未確定の変更があれば、それもすべてコミットされます。\nよろしいですか？";

// FLog over the SQL window's history: -1 is the user's own text, 0 the newest entry.
class AdviserHistoryWalk {
public:
    enum class Step { Nothing, Load, Empty };
    [[nodiscard]] int position() const { return m_log; }
    void setPosition(int log) { m_log = log; }
    // 前: one older entry while there is one.
    Step previous(qsizetype entries);
    // 次: one newer entry; past the newest the editor is emptied.
    Step next();

private:
    int m_log = -1;
};

// The history dialog's answer ("H" or "F" + index): the position it sets and the file to
// load (a favourite's file is its line up to and including the first ".SQL"); nullopt for
// any other answer.
struct AdviserLogChoice {
    int position = -1;
    QString fileName;
};
[[nodiscard]] std::optional<AdviserLogChoice> AdviserLogChoiceOf(const QString& answer, const QStringList& history,
                                                                 const QStringList& favorites);

// The default schema of the session's user in database, for code assist.
[[nodiscard]] QString AdviserDefaultSchemaSql(const ServerKind& server, const QString& database);

// Heights of the statement, index and proposal panes: when the statement pane reaches the
// proposal pane, each gives half its height to the index pane.
struct AdviserPaneHeights {
    int sql = 0;
    int index = 0;
    int newIndex = 0;
};
[[nodiscard]] AdviserPaneHeights AdviserPaneSplit(AdviserPaneHeights heights, int sqlBottom, int newIndexTop);

// Whether a node of the current-index tree is an index the popup may open or drop.
[[nodiscard]] bool IsAdviserIndexNode(int level, const QString& text);

// ---- the analysis' catalog texts ------------------------------------------------------
// Every text names the table by object_id(quotename(:OWNER) + N'.' + quotename(:TABLENAME)),
// so a schema or table name holding ".", "]" or a blank still finds its object.

// The type letters of schema.name, run after the table's database's use line.
[[nodiscard]] QString AdviserTypeSql(const ServerKind& server);
// The table's indexes: schema, name, IsUnique, IsDisabled (statistics left out), in the
// database the type lookup switched to.
[[nodiscard]] QString AdviserIndexSql(const ServerKind& server);
// The key columns of one index, in database; parameters schema, table, index by position.
[[nodiscard]] QString AdviserKeyColumnSql(const ServerKind& server, const QString& database);
// Its included columns (servers from 9 on), in the table's database.
[[nodiscard]] QString AdviserIncludedColumnSql(const QString& database);
// Whether a table has a column of a name, in database (the proposals' claim of a bare token).
[[nodiscard]] QString AdviserColumnLookupSql(const QString& database);
// The temporary index of a proposal's cost test, in database.
[[nodiscard]] QString AdviserTestIndexSql(const QString& database, const QString& schema, const QString& table,
                                          const QString& index, const QString& columns);
// The script that creates a proposal: the use line, "go", CREATE INDEX … ON …(columns), "go".
[[nodiscard]] QStringList AdviserCreateIndexScript(const QString& database, const QString& schema,
                                                   const QString& table, const QString& index, const QString& columns);
