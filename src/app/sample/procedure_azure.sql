-- Sample (Azure SQL Database): a procedure that runs in one database; no USE, no
-- three-part names across databases.
CREATE PROCEDURE dbo.usp_ArchiveOrders
  @before date
AS
BEGIN
  SET NOCOUNT ON;
  SET XACT_ABORT ON;

  BEGIN TRANSACTION;
    INSERT INTO dbo.OrdersArchive (id, customer, ordered, total)
    SELECT id, customer, ordered, total FROM dbo.Orders WHERE ordered < @before;

    DELETE FROM dbo.Orders WHERE ordered < @before;
  COMMIT TRANSACTION;
END
go
