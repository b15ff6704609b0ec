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
    // As "%1".arg(spid, 8), written by hand: a list of thousands of processes makes one per row.
    char16_t digits[12];
    int n = 0;
    unsigned magnitude = spid < 0 ? 0u - unsigned(spid) : unsigned(spid);
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (spid < 0)
        digits[n++] = u'-';
    QString caption(std::max(n, 8), u' ');
    QChar* out = caption.data() + caption.size();
    for (int i = 0; i < n; ++i)
        *--out = QChar(digits[i]);
    return caption;
}

QString sessionOsUser(QStringView ntDomain, QStringView ntUser)
{
    const QStringView domain = ntDomain.trimmed();
    const QStringView user = ntUser.trimmed();
    if (domain.isEmpty())
        return user.toString();
    QString text;
    text.reserve(domain.size() + 1 + user.size());
    return text.append(domain).append(u'\\').append(user);
}

QString sessionProgram(QStringView programName)
{
    const QStringView name = programName.trimmed();
    qsizetype cut = -1;
    for (const QChar c : {u'/', u'\\', u':'})
        cut = std::max(cut, name.lastIndexOf(c));
    return name.sliced(cut + 1).toString();
}

SessionRowTexts sessionRowTexts(int spid, const QStringList& values)
{
    std::array<QStringView, SessionRows::kCells> cells;
    for (qsizetype i = 0; i < std::min<qsizetype>(values.size(), SessionRows::kCells); ++i)
        cells[size_t(i)] = values[i];
    return SessionRows().row(spid, cells);
}

SessionRowTexts SessionRows::row(int spid, const std::array<QStringView, kCells>& cells)
{
    // cells: status, loginame, dbname, nt_domain, nt_username, hostname, program_name, cmd
    // Sized once and assigned in place: appending text by text costs more than the lookups.
    QStringList texts(kCells - 1);
    QString* t = texts.data();
    t[0] = m_status.trimmed(cells[0]);
    t[1] = m_login.trimmed(cells[1]);
    t[2] = m_database.trimmed(cells[2]);
    t[3] = m_osUser.get(cells[3], cells[4], sessionOsUser);
    t[4] = m_host.trimmed(cells[5]);
    t[5] = m_program.get(cells[6], sessionProgram);
    t[6] = m_command.trimmed(cells[7]);
    return {sessionCaption(spid), std::move(texts)};
}

QString sessionStatementLine(const QString& eventText)
{
    QString line = eventText;
    return line.replace(u"\r\n"_s, u" "_s);
}
