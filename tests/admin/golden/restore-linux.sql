use [master]
go
RESTORE DATABASE [Sales]
FROM DISK = N'/var/opt/mssql/data/Sales.bak'
WITH FILE = 1,  STANDBY = N'/var/opt/mssql/data/ROLLBACK_UNDO_Sales.bak', MOVE N'Sales' TO N'/var/opt/mssql/data/Sales.mdf', MOVE N'Sales_log' TO N'/var/opt/mssql/data/Sales_log_0.ldf', NOUNLOAD, STATS = 10
go