#pragma once
// The edits a connection's open transaction holds (AutoTran's, or the user's own BEGIN TRAN):
// every record a data frame wrote into it, whichever road posted it (leaving the row, the
// commit button, a close, a SQL window's Run), kept until a commit or rollback ends the
// transaction. When the server ends it instead, they went with it: each is typed again in its
// grid or named as lost, by the road that met the end or by the connection's catch-up, so that
// none goes without its name. A write that committed by itself (no transaction open) is not
// kept: the server holds it.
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

// How a transaction the server ended left the edits kept in it.
enum class End {
    Committed,    // the user's own COMMIT: the server holds them
    TakenBack,    // the server rolled the transaction back: they are to be typed again
    Unsure,       // a batch ended it, and the server does not say whether it committed first
};
// The transaction counted `serial` (Connection::transactionsEnded while it was open) ended.
void Ended(const Connection& connection, quint64 serial, End how);

// Each edit the server's end took back and no road told yet is typed again in its grid (named
// in `retyped`) or named in `lost` with why it cannot be: its window is gone, its result was
// replaced by another statement's, or the grid holds another edit being typed.
void TypeAgainTaken(const Connection& connection, QStringList& retyped, QStringList& lost);
// The edits a batch's end may have rolled back, not typed again (the server may hold them):
// their names, each once.
[[nodiscard]] QStringList TakeUnsure(const Connection& connection);

// The lines of a box for what TypeAgainTaken and TakeUnsure gave; empty for nothing.
[[nodiscard]] QString TakenBackText(const QStringList& retyped, const QStringList& lost,
                                    const QStringList& unsure = {});

} // namespace PostedEdits
