/*
 * Builds the T-SQL texts of the table-access matrix and runs nothing itself: the caller sends the
 * returned strings. The database and owner names go in bracketed or quoted, since the texts carry
 * no parameters.
 */
#include "agent/fsqlcrud_sql.h"

#include "core/qvsub_text.h"
#include "shell/shell_sql.h"

using namespace Qt::StringLiterals;

QString crudTableListSql(const ServerKind& server, const QString& database, const QString& owner, bool showSysObj)
{
    const QString d = BracketName(database);
    const QString quotedOwner = QuoteSQLString(owner);
    // The owner is a literal here, not a parameter: the text goes to the server as it stands.
    QString sql = Use(d) + TableNamesSql(server, d)
                  + VerStr(server, 9, u" and a.schema_id =schema_id(N"_s + quotedOwner + u")"_s,
                           u"and uid =user_id(N"_s + quotedOwner + u")"_s);
    if (!showSysObj)
        sql += SystemObjectFilterSql(server);
    return sql;
}

QString crudTraceReadSql(const QString& fileLiteral, const QString& database)
{
    // The 1 makes fn_trace_gettable read just the named file and none of its rollover files.
    // isnull counts an event without an Error value as one without an error.
    return u"select TextData                                             from ::fn_trace_gettable("_s + fileLiteral
           + u",1) "_s + u" where   DatabaseName = N"_s + QuoteSQLString(database)
           + u"   and  isnull(Error,0) = 0                                         "_s;
}

QString crudShowplanSql(bool on)
{
    return on ? u"set showplan_all on"_s : u"set showplan_all off"_s;
}
