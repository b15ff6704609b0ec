#pragma once
// The session monitor's statements and the texts of its process rows, without widgets.
#include <QString>

// Which processes the list shows: the user ones, the background ones or both.
enum class SessionView { User, Both, Background };

// The view of the two buttons; both up is not a view (a click never leaves them so).
[[nodiscard]] SessionView sessionViewOf(bool userDown, bool backgroundDown);

// The process list of `database` (empty: all databases), without the monitor's own
// process `ownId`.
[[nodiscard]] QString sessionListSql(SessionView view, const QString& database, int ownId);
// The last statement a process sent; `caption` is the row's caption as shown.
[[nodiscard]] QString sessionInputBufferSql(const QString& caption);
// "KILL <id>"; empty when the caption is not a process id.
[[nodiscard]] QString sessionKillSql(const QString& caption);

// The texts of one process row.
[[nodiscard]] QString sessionCaption(int spid);   // right-aligned in eight places
[[nodiscard]] QString sessionOsUser(const QString& ntDomain, const QString& ntUser);
[[nodiscard]] QString sessionProgram(const QString& programName);
// The event text of "dbcc inputbuffer" as one pane line.
[[nodiscard]] QString sessionStatementLine(const QString& eventText);
