#pragma once
// Connection profiles kept by older generations of the program, and their import into the
// logon dialog's profiles. A generation counts as present when its settings group
// "\Software\Tolvaris\<name>\DATABASE" exists.
#include "shell/flogon_model.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TOldProfile {
    QString Generation;   // the group it came from ("QVL2")
    QString UserID;
    QString Server;
    QString DataBase;
    QString Comment;
    QString Windows = QStringLiteral("0");

    [[nodiscard]] QString DisplayText() const;   // server, or server "." database
};

// The older groups in the order they are listed, each once.
[[nodiscard]] QStringList OldProfileGroups();

// Every profile of the older groups that exist. The first generation kept no comments.
[[nodiscard]] QList<TOldProfile> ScanOldProfiles();

// Copies the chosen profiles into DATABASE, each under a key that neither "Sort" nor an
// existing key uses, appended to "Sort" in order. A profile whose login and server[.database]
// already stand in logonList (exact comparison) is skipped. Old passwords were scrambled in
// a way this program does not read back: a profile comes without one and its password is
// asked at logon. Returns the keys written.
QStringList ImportOldProfiles(const QList<TOldProfile>& chosen, const QList<TLogonProfile>& logonList);
