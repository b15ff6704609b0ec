#pragma once
// Small modal input dialogs built in code. They live here rather than beside the message
// boxes because the value box of InputCopyOwner is the program's number control.
#include "core/widgets/qvsub_msg.h"

#include <QString>
#include <QStringList>

// Asks one value (a record count, a line number, the name of a pasted copy), optionally a
// destination owner picked from owners, and the options of checks. On OK value, owner (only
// when owners is not empty) and the check variables take the dialog's values and the result
// is true; otherwise nothing changes. numberOnly asks digits only, at most 9 of them.
bool InputCopyOwner(const QString& caption, const QString& prompt, QString& value,
                    const TCheckList& checks, const QStringList& owners, QString& owner,
                    bool numberOnly);

// Asks the source and destination database names of a database copy; on OK both take the
// texts entered and the result is true, otherwise nothing changes.
bool InputCopyDatabases(const QString& caption, const QString& prompt, QString& source,
                        QString& dest);
