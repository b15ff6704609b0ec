/*
 * Builds the permission statements as text without running them. GrantStatements compares the
 * edited rows with one object's marks and has GrantStatementsOf write each difference.
 */
#include "security/fgrant_build.h"

using namespace Qt::StringLiterals;

QStringList GrantStatementsOf(GrantMark mark, const QString& privilege, const QString& object, const QString& grantee)
{
    // T-SQL accepts TO in a REVOKE as well, so one tail serves all states.
    const QString on = privilege + u" ON "_s + object + u" TO "_s + grantee;
    switch (mark) {
    case GrantMark::Granted:
        // A plain GRANT would leave an existing grant option in place, so the permission is
        // revoked first.
        return {u"REVOKE "_s + on + u" CASCADE"_s, u"GRANT "_s + on};
    case GrantMark::WithGrant:
        return {u"GRANT "_s + on + u" WITH GRANT OPTION"_s};
    case GrantMark::Denied:
        return {u"DENY "_s + on + u" CASCADE"_s};
    case GrantMark::None:
        break;
    }
    return {u"REVOKE "_s + on + u" CASCADE"_s};
}

QStringList GrantStatements(const GrantEdit& edit, const QStringList& objectPrivileges, const ObjectMarks& marks,
                            const QString& object, const QString& grantee)
{
    QStringList statements;
    for (const GrantGridRow& r : edit.rows()) {
        if (!r.touched || r.mixed || !objectPrivileges.contains(r.privilege))
            continue;
        const GrantMark wanted = GrantMarkOf(r.row);
        // A missing mark counts as None: a box ticked and cleared again sends nothing.
        if (marks.value(r.privilege, GrantMark::None) == wanted)
            continue;
        statements << GrantStatementsOf(wanted, r.privilege, object, grantee);
    }
    return statements;
}

QString RevokeListedSql(const QString& privilege, const QString& object, const QString& grantee)
{
    return u"REVOKE "_s + privilege + u" ON "_s + object + u" FROM "_s + grantee + u" CASCADE"_s;
}
