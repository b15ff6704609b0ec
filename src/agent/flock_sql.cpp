#include "agent/flock_sql.h"

#include "agent/fsession_sql.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<const char16_t*, 11> kResourceTypes = {
    u"", u"", u"DB", u"FILE", u"INDEX", u"TABLE", u"PAGE", u"KEY", u"EXTENT", u"RID", u"APPLICATION"};

// The intent modes read as the mode followed by "ｲﾝﾃﾝﾄ", intent exclusive included.
constexpr std::array<const char16_t*, 22> kRequestModes = {
    u"",          u"ｽｷｰﾏ安定度",   u"ｽｷｰﾏ修正",     u"共有",          u"更新", u"排他", u"共有ｲﾝﾃﾝﾄ", u"更新ｲﾝﾃﾝﾄ",
    u"排他ｲﾝﾃﾝﾄ", u"共有更新ｲﾝﾃﾝﾄ", u"共有排他ｲﾝﾃﾝﾄ", u"更新排他ｲﾝﾃﾝﾄ", u"BU",   u"S_S",  u"S_U",       u"I_N",
    u"I_S",       u"I_U",          u"I_X",          u"X_S",           u"X_U",  u"X_X"};

template <size_t N>
QString codeText(const std::array<const char16_t*, N>& table, int code, int first)
{
    if (code < first || code >= int(N))
        return QString::number(code);
    return QString::fromUtf16(table[size_t(code)]);
}

} // namespace

QString lockResourceTypeText(int rscType)
{
    return codeText(kResourceTypes, rscType, 1);
}

QString lockRequestModeText(int reqMode)
{
    return codeText(kRequestModes, reqMode, 0);
}

QString lockListSql(int version, bool filtered)
{
    // With one argument object_name resolves in the session's own database, so a lock in
    // another database would show another object's name; the lock's database names it.
    const QString object = version >= 9 ? u"object_name(l.rsc_objid, l.rsc_dbid)"_s : u"object_name(l.rsc_objid)"_s;
    // The wait is the process's, repeated on each of its lock records: the largest, not the
    // sum over the records a group folds together.
    return u"select l.req_spid, rtrim(p.loginame) as loginname, rtrim(p.hostname) as hostname, "
           "rtrim(p.program_name) as program_name, p.cmd, %1 as objectname, l.rsc_type, l.req_mode, p.blocked, "
           "max(p.waittime), db_name(rsc_dbid) "
           "from master.dbo.syslockinfo l with (NOLOCK) left outer join master.dbo.sysprocesses p on p.spid = l.req_spid "
           "%2"
           "group by l.req_spid, rtrim(p.loginame), rtrim(p.hostname), rtrim(p.program_name), p.cmd, %1, l.rsc_type, "
           "l.req_mode, p.blocked, db_name(rsc_dbid) "
           "order by l.req_spid "_s.arg(object, filtered ? u"where db_name(rsc_dbid) = :DATABASE "_s : QString());
}

LockRowTexts lockRowTexts(const LockRowValues& v)
{
    RowStore one;
    one.reset(11);
    for (const QString& cell : {QString::number(v.spid), v.login, v.host, v.program, QString(), v.object,
                                QString::number(v.rscType), QString::number(v.reqMode), QString::number(v.blocked),
                                QString::number(v.waitTime), v.database})
        one.appendCell(cell);
    one.endRow();
    LockRowTexts texts{lockCellText(one, 0, 0), {}};
    for (int column = 1; column < 10; ++column)
        texts.subItems.append(lockCellText(one, 0, column));
    return texts;
}

QString lockCellText(const RowStore& rows, int row, int column)
{
    // The record: req_spid, loginname, hostname, program_name, cmd (read, not shown),
    // objectname, rsc_type, req_mode, blocked, the wait, the database.
    const auto cell = [&rows, row](int i) { return rows.text(row, i); };
    const auto nonZero = [](QStringView number) {
        const qint64 n = number.toLongLong();
        return n ? QString::number(n) : QString();
    };
    switch (column) {
    case 0:
        return sessionCaption(cell(0).toInt());
    case 1:
        return cell(1).toString();
    case 2:
        return cell(10).toString();
    case 3:
        return cell(2).toString();
    case 4:
        return cell(3).toString();
    case 5:
        return cell(5).toString();
    case 6:
        return lockResourceTypeText(cell(6).toInt());
    case 7:
        return lockRequestModeText(cell(7).toInt());
    case 8:
        return nonZero(cell(8));
    case 9:
        return nonZero(cell(9));
    default:
        return {};
    }
}
