#pragma once
// The lock monitor's statement, its code texts and the texts of its rows, without widgets.
#include "platform/db/dbsharedtexts.h"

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

// The same row from the statement's cells read in place (numbers as their text).
struct LockRowCells {
    QStringView spid, login, host, program, object, rscType, reqMode, blocked, waitTime, database;
};
// Makes the rows of one lock list as lockRowTexts does, sharing the texts the rows repeat
// (a process holds many locks, on few objects and databases) instead of making each again.
class LockRows {
public:
    [[nodiscard]] LockRowTexts row(const LockRowCells& c);

private:
    SharedTexts m_caption, m_login, m_database, m_host, m_program, m_object, m_rscType, m_reqMode, m_blocked,
        m_waitTime;
};
