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
    const QString spid = QString::number(v.spid);
    const QString rscType = QString::number(v.rscType);
    const QString reqMode = QString::number(v.reqMode);
    const QString blocked = QString::number(v.blocked);
    const QString waitTime = QString::number(v.waitTime);
    return LockRows().row({spid, v.login, v.host, v.program, v.object, rscType, reqMode, blocked, waitTime, v.database});
}

LockRowTexts LockRows::row(const LockRowCells& c)
{
    const auto nonZero = [](QStringView number) {
        const qint64 n = number.toLongLong();
        return n ? QString::number(n) : QString();
    };
    // Sized once and assigned in place: appending text by text costs more than the lookups.
    QStringList texts(9);
    QString* t = texts.data();
    t[0] = m_login.text(c.login);
    t[1] = m_database.text(c.database);
    t[2] = m_host.text(c.host);
    t[3] = m_program.text(c.program);
    t[4] = m_object.text(c.object);
    t[5] = m_rscType.get(c.rscType, [](QStringView code) { return lockResourceTypeText(code.toInt()); });
    t[6] = m_reqMode.get(c.reqMode, [](QStringView code) { return lockRequestModeText(code.toInt()); });
    t[7] = m_blocked.get(c.blocked, nonZero);
    t[8] = m_waitTime.get(c.waitTime, nonZero);
    return {m_caption.get(c.spid, [](QStringView spid) { return sessionCaption(spid.toInt()); }), std::move(texts)};
}
