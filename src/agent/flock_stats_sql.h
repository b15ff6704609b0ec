#pragma once
// The lock statistics from trace files, without widgets: the statistics and detail
// statements over the chosen files, the names a detail read looks for, how a detail record
// matches them, and the texts of the numbers.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Which events the statistics count (the radio buttons).
enum class LockStatsKind { All, LockOnly, DeadlockOnly };

// Per object and kind of event over the files (bare names in serverFolder, as the server
// reads them), most frequent first; without showSystem the system objects are left out,
// from version 9 judged in each object's own database (a batch: the server's own objects
// of the readable databases are read first).
[[nodiscard]] QString lockStatsSql(const QString& serverFolder, const QStringList& files, LockStatsKind kind,
                                   bool showSystem, int version);
// Every statement and lock event of the files, newest first.
[[nodiscard]] QString lockDetailSql(const QString& serverFolder, const QStringList& files, int version);

// A duration in microseconds as whole milliseconds with thousands commas ("1,234").
[[nodiscard]] QString lockMillisecondsText(qint64 microseconds);

// One statistics row as the list holds it: the object and whether it counts deadlocks.
struct LockStatsRowKey {
    QString objectName;
    bool deadlock = false;
};
// The names a detail read looks for, upper-cased: for a deadlock row every deadlock row's
// object but "(不明)", else the row's own.
[[nodiscard]] QStringList lockDetailNames(const LockStatsRowKey& selected, const QList<LockStatsRowKey>& rows);
// Whether a detail record belongs to the names: its object is one of them, or its statement
// without comments, up to the first ";", contains one, case aside.
[[nodiscard]] bool lockDetailMatches(const QString& objectName, const QString& textData, const QStringList& names);

// The same for many records against one set of names (a read holds millions): a statement
// that holds none of the names anywhere is passed over without stripping its comments.
class LockDetailMatcher {
public:
    explicit LockDetailMatcher(QStringList names);
    [[nodiscard]] bool matches(QStringView objectName, QStringView textData) const;

private:
    QStringList m_names;
    // A name with a blank or a line break: the comment-free text can hold it where the text
    // as read does not ("a/**/b" reads "a b", lines are joined by CR LF).
    bool m_stripAlways = false;
};

// The clipboard text of "SQLをコピー": each statement as read with a line "go" after it,
// every line ended by CR LF; statements blank on their one line are passed over.
[[nodiscard]] QString lockSqlCopyText(const QStringList& oneLineTexts, const QStringList& rawTexts);
