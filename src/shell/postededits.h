#pragma once
// The edits a connection's open transaction holds (AutoTran's, or the user's own BEGIN TRAN):
// every record a data frame wrote into it, whichever road posted it (leaving the row, the
// commit button, a close, a SQL window's Run), kept until a commit or rollback ends the
// transaction. When the transaction ends in a way the program did not make itself, each is
// judged by what the server holds of its row: committed, typed again in its grid, or named, by
// the road that met the end or by the connection's catch-up, so that none goes without its
// name and none is written twice. A write that committed by itself (no transaction open) is
// not kept: the server holds it. A record's writes in one transaction are one kept write: a new
// record edited again holds its latest values, one deleted again leaves nothing, and an
// existing row edited and deleted is one delete of the row as the user first saw it.
#include "shell/typededits.h"

#include <QString>
#include <QStringList>

#include <vector>

class Connection;

namespace PostedEdits {

// The connection's edits are kept from now on (its data module's life); Forget drops them.
void Track(const Connection& connection);
void Forget(const Connection& connection);

// The last write on the connection went into a transaction the server still holds open, as
// the write's own step asked the server (@@TRANCOUNT) and the program's levels say.
[[nodiscard]] bool HeldOpen(const Connection& connection);

// How a transaction ended, as far as the program can know it.
enum class End {
    Committed,   // a batch of nothing but COMMIT statements ended it without an error
    Unknown,     // anything else (a failure, a trigger, a procedure, a mixed batch): each
                 // kept edit is judged by reading its row (TypeAgainTaken)
};
// The transaction counted `serial` (Connection::transactionsEnded while it was open) ended.
void Ended(const Connection& connection, quint64 serial, End how);

// What the judging of kept edits found, each edit named once.
struct Judged {
    QStringList committed;   // the server holds what was written
    QStringList retyped;     // the server holds what the user saw: typed again in its grid
    QStringList lost;        // taken back, but not to be typed again: named with why
    // Neither, or a row that could not be read: named with the values seen, typed and held,
    // never typed again on a guess.
    QStringList unsure;
    [[nodiscard]] bool empty() const
    {
        return committed.isEmpty() && retyped.isEmpty() && lost.isEmpty() && unsure.isEmpty();
    }
    // Something the user must hear of: a write that did not stay as written.
    [[nodiscard]] bool anyUndone() const { return !retyped.isEmpty() || !lost.isEmpty() || !unsure.isEmpty(); }
};
// Each edit written in a transaction that ended in a way the program cannot know, not judged
// yet, is judged by reading its row again by its key in a statement of its own: the row holds
// what was written -> committed; it holds what the user saw (for a new record: no such row)
// -> taken back, and typed again onto its own row; anything else, or a row that cannot be read
// -> named with the values seen, typed and held. Without a key, where an equal row could
// answer for the user's, the rows holding the values written and replaced are counted instead
// and compared with the counts taken just after the writes: a count that fits neither the
// write held nor it taken back, or both, names it as not confirmed.
// An edit whose window went, whose result was replaced by another statement's, or whose grid
// holds another edit being typed is named as lost instead of typed again.
void TypeAgainTaken(Connection& connection, Judged& judged);
// After statements that may have rolled back to a savepoint (a ROLLBACK that left
// @@TRANCOUNT as it was): each edit kept in the transaction still open is judged the same
// way; one the server still holds stays kept (and is not named), one whose row cannot be read
// is named and stays kept, the others go as above.
void JudgeOpen(Connection& connection, Judged& judged);

// The lines of a box for what the judging found; empty for nothing.
[[nodiscard]] QString TakenBackText(const Judged& judged);

} // namespace PostedEdits
