#pragma once
// The SQL window's rules that need no widgets: which lines run, whether a batch is searched
// for parameters, how the bind-variable grid follows a statement's parameters, and the texts
// of the completion dialog, the elapsed time and the result pages.
#include "platform/db/dberror.h"
#include "platform/db/dbtypes.h"
#include "platform/db/dbunit.h"

#include <QString>
#include <QStringList>

// The text cut into lines at CR LF, LF or CR; the part after the last break is the last
// line, also when it is empty.
[[nodiscard]] QStringList SqlRunLines(const QString& text);

// Whether any batch of the run lines holds more than blanks and comments ("--" to the end
// of the line, "/* */" nested): a run without one sends nothing.
[[nodiscard]] bool HasStatementToRun(const QStringList& runLines);

// Parameters are looked for unless the batch's first six characters, in upper case, are
// "CREATE": a module's body holds its own ":" texts. A blank or a comment before CREATE
// leaves the search on.
[[nodiscard]] bool CreatesParams(const QString& batchText);

// A statement whose kind the data frame opens as a query.
[[nodiscard]] bool IsQueryKind(StatementKind kind);

// "処理時間(HH:MM:SS.Ms)：" and the time as hh:mm:ss.zzz (hours past 99 keep their digits).
[[nodiscard]] QString ElapsedTimeText(qint64 milliseconds);

// The completion dialog's text: the affected-row count when the server reported one or more.
[[nodiscard]] QString CompletionText(qint64 rowsAffected);

// The box of a run stopped at Esc: that the statement running may have been finished by the
// server before it took the stop, the statements it reported done before the stop by their
// counts, and where their work went as far as it is known: committed by itself only where no
// transaction was open before the batch or after it and nothing may have rolled it back, held
// by the open transaction, or possibly rolled back (StoppedWorkRiskOf); nothing is claimed
// where a transaction ended meanwhile or the server could not tell. `held` is the server's
// word on its transaction, added last.
[[nodiscard]] QString StoppedRunText(const QList<qint64>& finished, const StoppedBatch& batch, const QString& held);

// The page of the result set placed as number `index` (0-based) of a run: "結果", "結果2", ...
[[nodiscard]] QString ResultPageCaption(int index);
inline constexpr auto kMessagePageCaption = u"メッセージ";

// Whether an info message of a batch belongs on the messages page: a database switch is the
// session's own report, not the user's output.
[[nodiscard]] bool IsUserMessage(const DbMessage& message);

// The bind-variable grid, data rows only: parameter names and the values typed for them.
struct BindRows {
    QStringList names;
    QStringList values;
};

// The grid after a statement with `params` (not empty) was prepared. A row whose name
// changed loses its value; rows are added empty or cut to the parameter count. `changed`
// says the user must look at the grid before the statement may run: it was hidden, its
// row count changed, or a name changed.
struct BindPlan {
    BindRows rows;
    bool changed = false;
};
[[nodiscard]] BindPlan PlanBindGrid(const BindRows& shown, bool gridVisible, const QStringList& params);

// The size a typed value binds with as a wide string.
[[nodiscard]] int BindSize(const QString& value);
