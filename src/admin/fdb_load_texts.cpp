/*
 * Builds the SQL statements that the loader runs, each returned as a key paired with its text.
 * Most are fixed; the collation and option texts depend on the server, and two take a database
 * name as a literal. Placeholders such as :NAME are left for the caller to bind. Statements on
 * sysfiles and sysfilegroups name no database, so they answer for the one the session is in. The
 * loader finds values by alias or column position, so neither may change on one side alone.
 */
#include "admin/fdb_load_texts.h"

#include "admin/admin_model.h"

#include <QStringList>

using namespace Qt::StringLiterals;

// Both forms return one column and take the one parameter :NAME, so the caller treats them alike.
// An unknown name gives no row, which is how the loader learns that the database is not there.
CatalogQuery dbCollationQuery(const ServerKind& server)
{
    if (server.azure)
        return {u"db.qrySyogo"_s, u"select collation_name from sys.databases where name = :NAME"_s};
    return {u"db.qrySyogo"_s, u"select DATABASEPROPERTYEX(name, N'collation')   from master.dbo.sysdatabases where name = :NAME"_s};
}

CatalogQuery dbDataFileQuery()
{
    // persentgrowth gives the growth kind as the file rows store it: 1 when growth counts pages, 2
    // when it is a percentage. filekind is 0 for a data file and 1 for a log. A log file belongs
    // to no filegroup, so its group_name is null. The loader looks the aliases up by name, so the
    // spelling persentgrowth has to stay as it is.
    const QStringList pieces = {
        u"select  fileid"_s, u",filegroup_name(groupid) group_name"_s, u",size"_s, u",maxsize"_s, u",growth"_s,
        u",case"_s, u"when status <= 100000 then"_s, u"1"_s, u"else"_s, u"2"_s, u"end    persentgrowth"_s,
        u",name"_s, u",filename"_s, u",fileproperty(name, 'IsLogFile') filekind"_s, u"from  sysfiles"_s,
    };
    return {u"db.qryDataFile"_s, pieces.join(u' ')};
}

CatalogQuery dbFileGroupQuery()
{
    // The files are counted per groupid in a subquery and joined from the outside, so that a
    // filegroup without files still gives a row, with a null count. Log files carry groupid 0,
    // which no filegroup has, and so drop out. The loader reads these columns by position: a new
    // one belongs at the end.
    const QStringList pieces = {
        u"select  gp.groupid"_s,
        u",gp.groupname"_s,
        u",filegroupproperty(filegroup_name(gp.groupid), 'IsDefault') def"_s,
        u",filegroupproperty(filegroup_name(gp.groupid), 'IsReadOnly') readonly"_s,
        u",fl.cnt"_s,
        u"from  sysfilegroups gp"_s,
        u"left outer join (select  groupid"_s,
        u",count(*) cnt"_s,
        u"from  sysfiles"_s,
        u"group by groupid) fl"_s,
        u"on  gp.groupid = fl.groupid"_s,
    };
    return {u"db.qryfilegroup"_s, pieces.join(u' ')};
}

namespace {

QString v8OptionText()
{
    // The mask leaves either 0 or the bit's own value, and the cast to bit turns a value other
    // than zero into 1: 4194304 becomes 1.
    QStringList items = {u"SELECT  CAST(dtb.status & 1 AS bit) AS [AutoClose]"_s,
                         u",CAST(dtb.status & 4194304 AS bit) AS [AutoShrink]"_s};
    // Each added line begins with its comma, so the list must already hold a first column when
    // this is called.
    const auto property = [&](const QString& function, const QString& name, const QString& alias) {
        items << u",CAST(%1(dtb.name, '%2') AS bit) AS [%3]"_s.arg(function, name, alias);
    };
    // The first text is the server's property name, the second the alias the loader asks for. They
    // often differ by more than the "Is", as with IsNullConcat and ConcatenateNullYieldsNull, so
    // the alias cannot be derived.
    const std::pair<const char16_t*, const char16_t*> exProperties[] = {
        {u"IsFulltextEnabled", u"FulltextIndex"},
        {u"IsAnsiNullDefault", u"AnsiNullDefault"},
        {u"IsAnsiNullsEnabled", u"AnsiNullsEnabled"},
        {u"IsAnsiPaddingEnabled", u"AnsiPaddingEnabled"},
        {u"IsAnsiWarningsEnabled", u"AnsiWarningsEnabled"},
        {u"IsArithmeticAbortEnabled", u"ArithmeticAbortEnabled"},
        {u"IsAutoCreateStatistics", u"AutoCreateStatistics"},
        {u"IsAutoUpdateStatistics", u"AutoUpdateStatistics"},
        {u"IsCloseCursorsOnCommitEnabled", u"CloseCursorsOnCommitEnabled"},
        {u"IsNullConcat", u"ConcatenateNullYieldsNull"},
        {u"IsNumericRoundAbortEnabled", u"NumericRoundAbortEnabled"},
        {u"IsQuotedIdentifiersEnabled", u"QuotedIdentifiersEnabled"},
    };
    for (const auto& [name, alias] : exProperties)
        property(u"DATABASEPROPERTYEX"_s, QString::fromUtf16(name), QString::fromUtf16(alias));
    property(u"DATABASEPROPERTY"_s, u"IsReadOnly"_s, u"ReadOnly"_s);
    property(u"DATABASEPROPERTYEX"_s, u"IsRecursiveTriggersEnabled"_s, u"RecursiveTriggersEnabled"_s);
    property(u"DATABASEPROPERTYEX"_s, u"IsLocalCursorsDefault"_s, u"LocalCursorsDefault"_s);
    // These turn words into the numbers the loader expects. Recovery uses 1 full, 2 bulk-logged
    // and 3 simple, the same numbers that recovery_model has in sys.databases, so one conversion
    // in the loader serves both option texts. Names not listed fall to the ELSE branch: full
    // recovery, multi user.
    items << u",CASE WHEN 1=DATABASEPROPERTYEX(dtb.name, 'IsTornPageDetectionEnabled') THEN 1 ELSE 0 END AS [PageVerify]"_s
          << u",CASE DATABASEPROPERTYEX(dtb.name, 'Recovery') WHEN 'SIMPLE' THEN 3 WHEN 'BULK_LOGGED' THEN 2 ELSE /*FULL*/ 1 END AS [RecoveryModel]"_s
          << u",CASE CONVERT(sysname,DATABASEPROPERTYEX(dtb.name, 'UserAccess')) WHEN 'SINGLE_USER' THEN 1 WHEN 'RESTRICTED_USER' THEN 2 ELSE /*MULTI_USER*/ 0 END AS [UserAccess]"_s
          << u",[cmptlevel]"_s << u"FROM  master.dbo.sysdatabases AS dtb"_s << u"WHERE  dtb.name = :dbname"_s;
    return items.join(u"\r\n"_s);
}

// "case dtb.<column> when '0' then 'OFF' else 'ON' end AS [<alias>],"
QString onOff(const QString& column, const QString& alias)
{
    // The text ends in a comma, so another column has to follow it in the select list. A null is
    // not equal to '0' and therefore reads as 'ON'.
    return u"case dtb.%1 when '0' then 'OFF' else 'ON' end AS [%2],"_s.arg(column, alias);
}

// A column with a blank text that stands ahead of the settings of its group. Like onOff it ends in
// a comma.
QString category(const QString& name)
{
    return u"'' AS [%1],"_s.arg(name);
}

QString v9OptionText(int version)
{
    // A piece of the statement and the lowest server version that knows its columns; older servers
    // would reject the whole statement over one unknown column.
    struct Step {
        int from;
        QStringList items;
    };
    // The order is that of the finished statement: select list, FROM, join, WHERE. That is why one
    // version number appears in several steps. The dfo columns at the top and the dfo join near
    // the end must both start from 11, as either needs the other. cmptlevel is the last column and
    // has no comma; a new column goes before it.
    const Step steps[] = {
        {11, {category(u"FileStream"_s), u"dfo.directory_name AS [DirectoryName],"_s,
              u"dfo.non_transacted_access_desc AS [NonTransactedAccess],"_s}},
        {10, {category(u"ServiceBroker"_s), onOff(u"is_broker_enabled"_s, u"BrokerEnabled"_s),
              onOff(u"is_honor_broker_priority_on"_s, u"HonorBrokerPriority"_s),
              u"dtb.service_broker_guid AS [ServiceBrokerGuid],"_s}},
        {9, {category(u"カーソル"_s), onOff(u"is_cursor_close_on_commit_on"_s, u"CursorCloseOnCommit"_s),
             u"case dtb.is_local_cursor_default when '0' then 'GLOBAL' else 'LOCAL' end AS [LocalCursorDefault],"_s}},
        {11, {category(u"コンテインメント"_s), u"case dtb.containment when '0' then '0' else '1' end AS [Containment],"_s,
              u"dtb.two_digit_year_cutoff AS [TwoDigitYearCutoff],"_s,
              onOff(u"is_transform_noise_words_on"_s, u"TransformNoiseWords"_s),
              u"dtb.default_fulltext_language_lcid AS [DefaultFulltextLanguageLcid],"_s,
              u"dtb.default_language_lcid AS [DefaultLanguageLcid],"_s,
              onOff(u"is_nested_triggers_on"_s, u"NestedTriggers"_s)}},
        {9, {category(u"その他"_s), onOff(u"is_ansi_null_default_on"_s, u"AnsiNullDefault"_s),
             onOff(u"is_ansi_nulls_on"_s, u"AnsiNulls"_s), onOff(u"is_ansi_padding_on"_s, u"AnsiPadding"_s),
             onOff(u"is_ansi_warnings_on"_s, u"AnsiWarnings"_s)}},
        {11, {onOff(u"snapshot_isolation_state"_s, u"SnapshotIsolationState"_s)}},
        {9, {onOff(u"is_concat_null_yields_null_on"_s, u"ConcatNullYieldsNull"_s)}},
        {11, {onOff(u"is_read_committed_snapshot_on"_s, u"ReadCommittedSnapshot"_s)}},
        {9, {u"case dtb.is_parameterization_forced when '0' then 'SIMPLE' else 'FORCED' end AS [ParameterizationForced],"_s,
             onOff(u"is_quoted_identifier_on"_s, u"QuotedIdentifiersEnabled"_s),
             onOff(u"is_recursive_triggers_on"_s, u"RecursiveTriggersEnabled"_s),
             onOff(u"is_arithabort_on"_s, u"Arithabort"_s), onOff(u"is_trustworthy_on"_s, u"Trustworthy"_s),
             onOff(u"is_numeric_roundabort_on"_s, u"NumericRoundabort"_s),
             onOff(u"is_date_correlation_on"_s, u"DateCorrelation"_s), onOff(u"is_db_chaining_on"_s, u"DbChaining"_s)}},
        {9, {category(u"自動"_s), onOff(u"is_auto_shrink_on"_s, u"AutoShrink"_s), onOff(u"is_auto_close_on"_s, u"AutoClose"_s),
             onOff(u"is_auto_update_stats_on"_s, u"AutoUpdateStatistics"_s),
             onOff(u"is_auto_create_stats_on"_s, u"AutoCreateStatistics"_s),
             onOff(u"is_auto_update_stats_async_on"_s, u"AutoUpdateStatsAsync"_s), category(u"状態"_s),
             u"case dtb.user_access when '0' then 'MULTI_USER' when '1' then 'SINGLE_USER' else 'RESTRICTED_USER' end AS [UserAccess],"_s,
             u"dtb.state_desc AS [StateDesc],"_s}},
        {10, {onOff(u"is_encrypted"_s, u"Encrypted"_s)}},
        {9, {u"case dtb.is_read_only when '0' then 'READ_WRITE' else 'READ_ONLY' end AS [ReadOnly],"_s, category(u"復旧"_s)}},
        {9, {u"case dtb.page_verify_option when '0' then 'NONE' when '1' then 'TORN_PAGE_DETECTION' else 'CHECKSUM' end AS [PageVerify],"_s}},
        {11, {u"dtb.target_recovery_time_in_seconds  AS [TargetRecoveryTimeInSeconds],"_s}},
        {9, {onOff(u"is_fulltext_enabled"_s, u"FulltextIndex"_s), u"dtb.recovery_model AS [RecoveryModel],"_s,
             u"dtb.compatibility_level AS [cmptlevel]"_s, u"FROM  master.sys.databases AS dtb"_s}},
        {11, {u"LEFT OUTER JOIN sys.database_filestream_options dfo ON dfo.database_id = dtb.database_id"_s}},
        {0, {u"WHERE dtb.name = :dbname"_s}},
    };
    QString text = u"SELECT "_s;
    // For version 10 the steps from 10, 9 and 0 are taken and those from 11 skipped. The WHERE
    // step has 0 and is therefore part of the text whatever the version.
    for (const Step& step : steps)
        if (version >= step.from)
            text += u"\r\n"_s + step.items.join(u' ');
    return text;
}

} // namespace

// Both texts bind the single parameter :dbname and share the aliases RecoveryModel, cmptlevel and
// FulltextIndex, which the loader reads for either kind of server.
CatalogQuery dbOptionQuery(const ServerKind& server)
{
    return {u"db.qryOption"_s, server.version <= 8 ? v8OptionText() : v9OptionText(server.version)};
}

// The filter leaves out names containing ##, the form SQL Server uses for its internal logins,
// which are no sensible owners.
CatalogQuery dbLoginsQuery()
{
    return {u"db.logins"_s, u"select loginname from master..syslogins where loginname not like'%##%' "_s};
}

// The function returns a name and a description; the name comes first and is the part the
// collation list needs.
CatalogQuery dbCollationsQuery()
{
    return {u"db.collations"_s, u"select * from ::fn_helpcollations()"_s};
}

CatalogQuery dbServerCollationQuery()
{
    return {u"db.serverCollation"_s, u"select serverproperty('collation')"_s};
}

// The server answers 1 when full-text search is installed, and the loader accepts only that as
// yes.
CatalogQuery dbFullTextInstalledQuery()
{
    return {u"db.fullTextInstalled"_s, u"select serverproperty('IsFullTextInstalled')"_s};
}

// The procedure hands its result back through an output variable, so the closing select is needed
// to turn it into a row. If the registry value cannot be found the variable stays null. The
// instance form of the procedure maps the general key to that of the connected instance. The _s
// after the last piece applies to the whole joined literal.
CatalogQuery dbRootDirQuery()
{
    return {u"db.rootDir"_s, u"declare @SmoRoot nvarchar(512)\r\n"
                             u"exec master.dbo.xp_instance_regread N'HKEY_LOCAL_MACHINE', "
                             u"N'SOFTWARE\\Microsoft\\MSSQLServer\\Setup', N'SQLPath', @SmoRoot OUTPUT\r\n"
                             u"select @SmoRoot"_s};
}

// The name is written into the text by NameLiteral instead of being bound, so the caller passes no
// values.
CatalogQuery dbAzureCollationQuery(const QString& currentDatabase)
{
    return {u"db.azureCollation"_s, u"select databasepropertyex(%1, 'collation')"_s.arg(NameLiteral(currentDatabase))};
}

CatalogQuery dbLanguagesQuery()
{
    return {u"db.languages"_s, u"select alias from sys.syslanguages order by alias"_s};
}

// Works against the dbLanguageLcidQuery below: id to alias here, alias to id there. The option row
// shows the alias while the database's setting is an id.
CatalogQuery dbLanguageAliasQuery()
{
    return {u"db.languageAlias"_s, u"select alias from sys.syslanguages where lcid = :LCID"_s};
}

CatalogQuery dbLanguageLcidQuery()
{
    return {u"db.languageLcid"_s, u"select lcid from sys.syslanguages where alias = :ALIAS"_s};
}

// The name is the procedure's argument, again as a literal. The loader picks the answer by the
// column name "Vardecimal State".
CatalogQuery dbVardecimalQuery(const QString& database)
{
    return {u"db.vardecimal"_s, u"exec sp_db_vardecimal_storage_format %1"_s.arg(NameLiteral(database))};
}

// Lists the filegroups of the session's current database, so the caller has to name the wanted one
// when opening it.
CatalogQuery dbFileGroupNamesQuery()
{
    return {u"db.fileGroupNames"_s, u"select groupname from sysfilegroups"_s};
}

// Masking gives 8 or 0 and the conversion to bit makes that 1 or 0. Like the names query it looks
// in the current database only.
CatalogQuery dbFileGroupReadOnlyQuery()
{
    return {u"db.fileGroupReadOnly"_s, u"SELECT convert(bit, (status & 0x08)) FROM sysfilegroups WHERE groupname = :NAME"_s};
}
