#pragma once
// The lock monitor's statement, its code texts and the texts of its rows, without widgets.
#include "platform/db/dbrowstore.h"

#include <QString>
#include <QStringList>

// The text of a lock's resource type (syslockinfo.rsc_type); an unknown code as its number.
[[nodiscard]] QString lockResourceTypeText(int rscType);
// The text of a lock's request mode (syslockinfo.req_mode); an unknown code as its number.
[[nodiscard]] QString lockRequestModeText(int reqMode);

// The current locks grouped by process, object, resource, mode and blocker, on a server of
// major version `version`; `filtered` adds the condition on the bound :DATABASE.
[[nodiscard]] QString lockListSql(int version, bool filtered);

// One row of the lock list from the statement's columns as read: the caption and the texts
// of the columns after it.
struct LockRowValues {
    int spid = 0;
    QString login, host, program, object, database;
    int rscType = 0;
    int reqMode = 0;
    int blocked = 0;
    qint64 waitTime = 0;
};
struct LockRowTexts {
    QString caption;
    QStringList subItems;
};
[[nodiscard]] LockRowTexts lockRowTexts(const LockRowValues& v);

// The text of one cell of the lock list (column 0 the caption) from the records of the
// list statement, as lockRowTexts makes it.
[[nodiscard]] QString lockCellText(const RowStore& rows, int row, int column);
