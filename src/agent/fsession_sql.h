#pragma once
// The session monitor's statements and the texts of its process rows, without widgets.
#include "platform/db/dbrowstore.h"

#include <QString>
#include <QStringList>

#include <optional>

// Which processes the list shows: the user ones, the background ones or both.
enum class SessionView { User, Both, Background };

// The view of the two buttons; both up is not a view (a click never leaves them so).
[[nodiscard]] SessionView sessionViewOf(bool userDown, bool backgroundDown);

// The database box's first entry: no database condition.
inline constexpr char16_t kAllDatabasesEntry[] = u"(すべて)";
// The database the list is filtered on: none for the first entry "(すべて)", else the box's
// text, even an empty one (a database the box did not hold), which then matches nothing.
[[nodiscard]] std::optional<QString> sessionDatabaseFilter(int index, const QString& text);

// The process list of `database` (nullopt: all databases), without the monitor's own
// process `ownId`.
[[nodiscard]] QString sessionListSql(SessionView view, const std::optional<QString>& database, int ownId);
// The last statement a process sent; `caption` is the row's caption as shown. Empty when
// the caption is not a process id.
[[nodiscard]] QString sessionInputBufferSql(const QString& caption);
// "KILL <id>"; empty when the caption is not a process id.
[[nodiscard]] QString sessionKillSql(const QString& caption);

// The texts of one process row.
[[nodiscard]] QString sessionCaption(int spid);   // right-aligned in eight places
[[nodiscard]] QString sessionOsUser(QStringView ntDomain, QStringView ntUser);
[[nodiscard]] QString sessionProgram(QStringView programName);
// One row of the process list from the list statement's columns 1 to 8 (status to cmd) as
// read: the caption and the texts of the columns after it, each trimmed.
struct SessionRowTexts {
    QString caption;
    QStringList subItems;
};
[[nodiscard]] SessionRowTexts sessionRowTexts(int spid, const QStringList& values);

// The text of one cell of the process list (column 0 the caption, then status to command)
// from the records of the list statement, as sessionRowTexts makes it.
[[nodiscard]] QString sessionCellText(const RowStore& rows, int row, int column);
// The event text of "dbcc inputbuffer" as one pane line.
[[nodiscard]] QString sessionStatementLine(const QString& eventText);
