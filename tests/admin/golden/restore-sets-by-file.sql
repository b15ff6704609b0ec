use [master]
go
RESTORE DATABASE [Sales]
FROM DISK = N'/bak/full.bak'
WITH FILE = 1, NORECOVERY, MOVE N'Sales' TO N'/var/opt/mssql/data/Sales_new.mdf', MOVE N'Sales_log' TO N'/var/opt/mssql/data/Sales_log_0.ldf', NOUNLOAD, STATS = 10
go
RESTORE DATABASE [Sales]
FROM DISK = N'/bak/diff.bak'
WITH FILE = 1, RECOVERY, MOVE N'Sales' TO N'/var/opt/mssql/data/Sales_new.mdf', MOVE N'Sales_log' TO N'/var/opt/mssql/data/Sales_log_0.ldf', NOUNLOAD, STATS = 10
go