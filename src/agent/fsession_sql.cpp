#include "agent/fsession_sql.h"

#include "core/qvsub_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kSessionDbName = u"case when dbid = 0 then db_name(2) else db_name(dbid) end"_s;

} // namespace

SessionView sessionViewOf(bool userDown, bool backgroundDown)
{
    if (userDown && backgroundDown)
        return SessionView::Both;
    return backgroundDown ? SessionView::Background : SessionView::User;
}

std::optional<QString> sessionDatabaseFilter(int index, const QString& text)
{
    if (index == 0 && text == QStringView(kAllDatabasesEntry))
        return std::nullopt;
    return text;
}

QString sessionListSql(SessionView view, const std::optional<QString>& database, int ownId)
{
    QString filter;
    if (database)
        filter = u" and %1 %2 N%3"_s.arg(kSessionDbName, view == SessionView::Background ? u"LIKE"_s : u"="_s,
                                         QuoteSQLString(*database));
    const QString notOwn = u"spid <> "_s + QString::number(ownId);
    QString where;
    switch (view) {
    case SessionView::User:
        where = u"status <> 'background'"_s + filter + u" and "_s + notOwn;
        break;
    case SessionView::Both:
        where = notOwn + filter;
        break;
    case SessionView::Background:
        where = u"status = 'background'"_s + filter + u" and "_s + notOwn;
        break;
    }
    return u"select spid, status, loginame, %1 dbname, nt_domain, nt_username, hostname, program_name, cmd "
           "from master..sysprocesses where %2"_s.arg(kSessionDbName, where);
}

QString sessionInputBufferSql(const QString& caption)
{
    return u"dbcc inputbuffer ("_s + caption + u')';
}

QString sessionKillSql(const QString& caption)
{
    bool ok = false;
    const int spid = caption.trimmed().toInt(&ok);
    return ok && spid > 0 ? u"KILL "_s + QString::number(spid) : QString();
}

QString sessionCaption(int spid)
{
    return u"%1"_s.arg(spid, 8);
}

QString sessionOsUser(const QString& ntDomain, const QString& ntUser)
{
    const QString domain = ntDomain.trimmed();
    return domain.isEmpty() ? ntUser.trimmed() : domain + u'\\' + ntUser.trimmed();
}

QString sessionProgram(const QString& programName)
{
    const QString name = programName.trimmed();
    qsizetype cut = -1;
    for (const QChar c : {u'/', u'\\', u':'})
        cut = std::max(cut, name.lastIndexOf(c));
    return name.mid(cut + 1);
}

SessionRowTexts sessionRowTexts(int spid, const QStringList& values)
{
    // values: status, loginame, dbname, nt_domain, nt_username, hostname, program_name, cmd
    const auto at = [&values](int i) { return values.value(i).trimmed(); };
    return {sessionCaption(spid),
            {at(0), at(1), at(2), sessionOsUser(values.value(3), values.value(4)), at(5), sessionProgram(values.value(6)),
             at(7)}};
}

QString sessionStatementLine(const QString& eventText)
{
    QString line = eventText;
    return line.replace(u"\r\n"_s, u" "_s);
}
