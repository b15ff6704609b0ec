#pragma once
// Code assist on a connection window's session: what the editor frame, and every window
// that holds an editor directly, run when their editor asks for it.
class QObject;
class QString;
class TfrmObject;
class TqvMemo;

// Shows code assist in memo on owner's connection: names resolve in dataBase and in the
// connection's default schema (read now), the list follows owner's server version; the
// popup goes into host at the caret's x, y. Nothing happens while memo has a popup open or
// the option is off. A failed catalog read reaches the caller.
void ShowConnectionCodeAssist(TqvMemo& memo, QObject* host, TfrmObject& owner, const QString& dataBase, int x, int y);
