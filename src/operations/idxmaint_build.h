#pragma once
// The object list's index maintenance ("インデックスの断片化解消"): the statements that
// reorganize, rebuild or defragment one index, the edition test that offers online rebuilds,
// the choice by the fragmentation thresholds, and the questions and closing messages.
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// One index as the index list shows it: the database, schema and table of its row and its
// caption. Every name is a catalog name, bracketed where it goes into SQL.
struct IndexTarget {
    QString database;
    QString schema;
    QString table;
    QString index;
};

enum class IndexAlter { Reorganize, Rebuild, RebuildOnline };

// "alter index [i] on [s].[t]" + " reorganize", " rebuild" or " rebuild with (online = on)".
[[nodiscard]] QString IndexAlterStatement(const IndexTarget& target, IndexAlter alter);
// The statement run at once: the use line of the index's database, then the statement, as
// one batch.
[[nodiscard]] QString IndexAlterBatch(const IndexTarget& target, IndexAlter alter);
// The statement collected for the preview: the use line with its "go" as one entry, the
// statement, and "go".
[[nodiscard]] QStringList IndexAlterScript(const IndexTarget& target, IndexAlter alter);

// Servers before 9: "DBCC INDEXDEFRAG ([db], N'[s].[t]', [i])". The table goes as a literal
// naming it with its schema, so a table outside the login's default schema is found.
[[nodiscard]] QString IndexDefragStatement(const IndexTarget& target);
// Servers before 9: the key columns of the index (:OWNER, :TABLENAME, :IDXNAME), after the
// use line of database. No row: the server keeps no keys for it and nothing is defragmented.
[[nodiscard]] QString IndexKeyColumnSql(const QString& database);

// The edition test of rebuilds from version 9.
[[nodiscard]] QString EditionIdSql();
// Enterprise, Developer, Enterprise Evaluation and Enterprise with core-based licensing:
// the editions that rebuild an index online.
[[nodiscard]] bool EditionRebuildsOnline(qint64 editionId);

// What the automatic run does with an index of fragmentation ratio (0.31 for 31 %) under the
// thresholds in whole per cent: rebuild from `rebuild`, else reorganize from `reorganize`,
// else nothing. A ratio equal to a threshold reaches it.
[[nodiscard]] std::optional<IndexAlter> ThresholdAlter(double ratio, int reorganize, int rebuild, bool online);

// A fragmentation cell that holds no number ("(権限がありません)"); what() is the user's text.
class FragmentTextError : public std::runtime_error {
public:
    explicit FragmentTextError(const QString& text);
};
// The fragmentation cell as a ratio; "." is the decimal point whatever the locale.
// Throws FragmentTextError for anything else.
[[nodiscard]] double FragmentRatio(const QString& text);

// The questions of the three commands and the captions of their online box.
[[nodiscard]] QString IndexReorganizeQuestion();
[[nodiscard]] QString IndexRebuildQuestion(int version);
[[nodiscard]] QString IndexThresholdQuestion(int reorganize, int rebuild);
[[nodiscard]] QString IndexRebuildOnlineCaption();
[[nodiscard]] QString IndexThresholdOnlineCaption();
// The closing messages.
[[nodiscard]] QString IndexReorganizeDoneText();
[[nodiscard]] QString IndexRebuildDoneText();
[[nodiscard]] QString IndexThresholdDoneText(int reorganize, int rebuild);
[[nodiscard]] QString IndexNoTargetText(int reorganize, int rebuild);
// The object name the preview shows for the collected script.
[[nodiscard]] QString IndexMaintenancePreviewName();
