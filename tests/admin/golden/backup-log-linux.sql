BACKUP LOG [Sales]
TO DISK = N'/var/opt/mssql/data/Sales.bak'
WITH NAME = N'Sales-トランザクション ログ  バックアップ', NOINIT, NOFORMAT, SKIP, NOREWIND, NOUNLOAD, STATS = 10
go
declare @backupSetId as int
select @backupSetId = position from msdb..backupset where database_name = N'Sales' and backup_set_id = (select max(backup_set_id) from msdb..backupset where database_name = N'Sales')
if @backupSetId is null raiserror(N'検証に失敗しました。データベース "Sales" のバックアップ情報が見つかりません。', 16, 1)
RESTORE VERIFYONLY FROM DISK = N'/var/opt/mssql/data/Sales.bak' WITH FILE = @backupSetId, NOUNLOAD, NOREWIND
go