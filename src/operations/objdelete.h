#pragma once
// The object list's delete ("削除(&D)"), its database detach ("デタッチ(&T)") and its
// "ワークスペースに追加(&W)".
#include <QString>

class TfrmObject;
struct TqvListItem;

// Asks, then drops the selected objects pass after pass while a pass drops something (an
// object another selected one depends on goes in a later pass); dropped items leave the
// list. A failure that ends the batch reaches the caller; the closing message says what was
// dropped otherwise.
void DeleteExecute(TfrmObject& list);
// Asks, commits an open transaction, detaches database and rebuilds the tree. With AutoTran
// a transaction is open again afterwards, also when the detach failed; that failure then
// reaches the caller.
void DetachExecute(TfrmObject& list, const QString& database);
// The selected objects into the main window's workspace under the connection's label.
void AddWorkSpaceExecute(TfrmObject& list);

// The table of a constraint item: a constraint list (kindList) shows it; in a list of every
// kind the server names it. Server errors reach the caller.
[[nodiscard]] QString ConstraintTableOf(TfrmObject& list, const TqvListItem& item, bool kindList);

// Registers the three commands with the object list windows.
void InstallObjectDelete();
