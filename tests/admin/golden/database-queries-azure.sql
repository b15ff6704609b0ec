-- db.qrySyogo
select collation_name from sys.databases where name = :NAME
-- db.qryOption
SELECT 
'' AS [FileStream], dfo.directory_name AS [DirectoryName], dfo.non_transacted_access_desc AS [NonTransactedAccess],
'' AS [ServiceBroker], case dtb.is_broker_enabled when '0' then 'OFF' else 'ON' end AS [BrokerEnabled], case dtb.is_honor_broker_priority_on when '0' then 'OFF' else 'ON' end AS [HonorBrokerPriority], dtb.service_broker_guid AS [ServiceBrokerGuid],
'' AS [カーソル], case dtb.is_cursor_close_on_commit_on when '0' then 'OFF' else 'ON' end AS [CursorCloseOnCommit], case dtb.is_local_cursor_default when '0' then 'GLOBAL' else 'LOCAL' end AS [LocalCursorDefault],
'' AS [コンテインメント], case dtb.containment when '0' then '0' else '1' end AS [Containment], dtb.two_digit_year_cutoff AS [TwoDigitYearCutoff], case dtb.is_transform_noise_words_on when '0' then 'OFF' else 'ON' end AS [TransformNoiseWords], dtb.default_fulltext_language_lcid AS [DefaultFulltextLanguageLcid], dtb.default_language_lcid AS [DefaultLanguageLcid], case dtb.is_nested_triggers_on when '0' then 'OFF' else 'ON' end AS [NestedTriggers],
'' AS [その他], case dtb.is_ansi_null_default_on when '0' then 'OFF' else 'ON' end AS [AnsiNullDefault], case dtb.is_ansi_nulls_on when '0' then 'OFF' else 'ON' end AS [AnsiNulls], case dtb.is_ansi_padding_on when '0' then 'OFF' else 'ON' end AS [AnsiPadding], case dtb.is_ansi_warnings_on when '0' then 'OFF' else 'ON' end AS [AnsiWarnings],
case dtb.snapshot_isolation_state when '0' then 'OFF' else 'ON' end AS [SnapshotIsolationState],
case dtb.is_concat_null_yields_null_on when '0' then 'OFF' else 'ON' end AS [ConcatNullYieldsNull],
case dtb.is_read_committed_snapshot_on when '0' then 'OFF' else 'ON' end AS [ReadCommittedSnapshot],
case dtb.is_parameterization_forced when '0' then 'SIMPLE' else 'FORCED' end AS [ParameterizationForced], case dtb.is_quoted_identifier_on when '0' then 'OFF' else 'ON' end AS [QuotedIdentifiersEnabled], case dtb.is_recursive_triggers_on when '0' then 'OFF' else 'ON' end AS [RecursiveTriggersEnabled], case dtb.is_arithabort_on when '0' then 'OFF' else 'ON' end AS [Arithabort], case dtb.is_trustworthy_on when '0' then 'OFF' else 'ON' end AS [Trustworthy], case dtb.is_numeric_roundabort_on when '0' then 'OFF' else 'ON' end AS [NumericRoundabort], case dtb.is_date_correlation_on when '0' then 'OFF' else 'ON' end AS [DateCorrelation], case dtb.is_db_chaining_on when '0' then 'OFF' else 'ON' end AS [DbChaining],
'' AS [自動], case dtb.is_auto_shrink_on when '0' then 'OFF' else 'ON' end AS [AutoShrink], case dtb.is_auto_close_on when '0' then 'OFF' else 'ON' end AS [AutoClose], case dtb.is_auto_update_stats_on when '0' then 'OFF' else 'ON' end AS [AutoUpdateStatistics], case dtb.is_auto_create_stats_on when '0' then 'OFF' else 'ON' end AS [AutoCreateStatistics], case dtb.is_auto_update_stats_async_on when '0' then 'OFF' else 'ON' end AS [AutoUpdateStatsAsync], '' AS [状態], case dtb.user_access when '0' then 'MULTI_USER' when '1' then 'SINGLE_USER' else 'RESTRICTED_USER' end AS [UserAccess], dtb.state_desc AS [StateDesc],
case dtb.is_encrypted when '0' then 'OFF' else 'ON' end AS [Encrypted],
case dtb.is_read_only when '0' then 'READ_WRITE' else 'READ_ONLY' end AS [ReadOnly], '' AS [復旧],
case dtb.page_verify_option when '0' then 'NONE' when '1' then 'TORN_PAGE_DETECTION' else 'CHECKSUM' end AS [PageVerify],
dtb.target_recovery_time_in_seconds  AS [TargetRecoveryTimeInSeconds],
case dtb.is_fulltext_enabled when '0' then 'OFF' else 'ON' end AS [FulltextIndex], dtb.recovery_model AS [RecoveryModel], dtb.compatibility_level AS [cmptlevel] FROM  master.sys.databases AS dtb
LEFT OUTER JOIN sys.database_filestream_options dfo ON dfo.database_id = dtb.database_id
WHERE dtb.name = :dbname
-- db.qryfilegroup
select  gp.groupid ,gp.groupname ,filegroupproperty(filegroup_name(gp.groupid), 'IsDefault') def ,filegroupproperty(filegroup_name(gp.groupid), 'IsReadOnly') readonly ,fl.cnt from  sysfilegroups gp left outer join (select  groupid ,count(*) cnt from  sysfiles group by groupid) fl on  gp.groupid = fl.groupid
-- db.logins
select loginname from master..syslogins where loginname not like'%##%' 
-- db.collations
select * from ::fn_helpcollations()
-- db.serverCollation
select serverproperty('collation')
-- db.fullTextInstalled
select serverproperty('IsFullTextInstalled')
-- db.rootDir
declare @SmoRoot nvarchar(512)
exec master.dbo.xp_instance_regread N'HKEY_LOCAL_MACHINE', N'SOFTWARE\Microsoft\MSSQLServer\Setup', N'SQLPath', @SmoRoot OUTPUT
select @SmoRoot
-- db.languages
select alias from sys.syslanguages order by alias
-- db.languageAlias
select alias from sys.syslanguages where lcid = :LCID
-- db.languageLcid
select lcid from sys.syslanguages where alias = :ALIAS
-- db.fileGroupNames
select groupname from sysfilegroups
-- db.fileGroupReadOnly
SELECT convert(bit, (status & 0x08)) FROM sysfilegroups WHERE groupname = :NAME
-- db.qryDataFile in Sales
use Sales
select  fileid ,filegroup_name(groupid) group_name ,size ,maxsize ,growth ,case when status <= 100000 then 1 else 2 end    persentgrowth ,name ,filename ,fileproperty(name, 'IsLogFile') filekind from  sysfiles
-- db.vardecimal Sales
exec sp_db_vardecimal_storage_format N'Sales'
-- db.azureCollation Sales
select databasepropertyex(N'Sales', 'collation')
-- db.qryDataFile in o'neil
use [o'neil]
select  fileid ,filegroup_name(groupid) group_name ,size ,maxsize ,growth ,case when status <= 100000 then 1 else 2 end    persentgrowth ,name ,filename ,fileproperty(name, 'IsLogFile') filekind from  sysfiles
-- db.vardecimal o'neil
exec sp_db_vardecimal_storage_format N'o''neil'
-- db.azureCollation o'neil
select databasepropertyex(N'o''neil', 'collation')
-- db.qryDataFile in a]b
use [a]]b]
select  fileid ,filegroup_name(groupid) group_name ,size ,maxsize ,growth ,case when status <= 100000 then 1 else 2 end    persentgrowth ,name ,filename ,fileproperty(name, 'IsLogFile') filekind from  sysfiles
-- db.vardecimal a]b
exec sp_db_vardecimal_storage_format N'a]b'
-- db.azureCollation a]b
select databasepropertyex(N'a]b', 'collation')
