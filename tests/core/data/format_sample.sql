/*
   Order maintenance script
   Creates the reporting objects and refreshes the monthly totals.
*/
USE [Sales]
GO
SET NOCOUNT ON;
GO
-- drop the old view first
IF OBJECT_ID(N'dbo.vOrderTotals', N'V') IS NOT NULL
    DROP VIEW dbo.vOrderTotals;
GO
CREATE VIEW dbo.vOrderTotals
AS
select o.CustomerID, c.Name as CustomerName, sum(d.Qty * d.Price) as Total, count(distinct o.OrderID) as Orders
from dbo.Orders o
inner join dbo.OrderDetails d on d.OrderID = o.OrderID
left outer join dbo.Customers c on c.CustomerID = o.CustomerID
where o.Status <> 'X' and o.OrderDate >= '20200101'
group by o.CustomerID, c.Name
having sum(d.Qty * d.Price) > 0;
GO
CREATE PROCEDURE dbo.usp_RefreshTotals
    @Month date,
    @Region nvarchar(40) = N'東京'
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @From date = DATEFROMPARTS(YEAR(@Month), MONTH(@Month), 1);
    DECLARE @Msg nvarchar(200);

    delete from dbo.MonthlyTotals where [Month] = @From and Region = @Region;

    insert into dbo.MonthlyTotals ([Month], Region, CustomerID, Total)
    select @From, @Region, t.CustomerID, t.Total
    from dbo.vOrderTotals t
    where t.Total between 100 and 100000 -- ignore tiny and huge customers
      and t.CustomerID not in (select CustomerID from dbo.Blocked where Reason like '%fraud%');

    update m set m.Rank = r.Rnk, m.Note = 'It''s "ranked"'
    from dbo.MonthlyTotals m
    join (select CustomerID, rank() over (order by Total desc) as Rnk from dbo.MonthlyTotals) r on r.CustomerID = m.CustomerID
    where m.[Month] = @From;

    SET @Msg = N'Refreshed ' + CONVERT(nvarchar(20), @@ROWCOUNT) + N' rows
for region ' + @Region;
    PRINT @Msg;
END
GO
select top (10) a.Name, b.[Order Date], 'tab	inside' as Note /* inline
   comment over two lines */ , -1 as Minus, 10 / 2 as Half
from dbo.A a, dbo.B b
where a.ID = b.ID or (a.ID is null and b.ID != 0)
order by a.Name desc, 2;
exec dbo.usp_RefreshTotals @Month = '20240101', @Region = N'大阪';
IF OBJECT_ID('tempdb..#Config') IS NOT NULL DROP TABLE #Config

CREATE TABLE #Config ([Name] nvarchar(max),
                      [Value] nvarchar(max))

INSERT INTO #Config ([Name], [Value]) VALUES('CreateJobs', @CreateJobs)
INSERT INTO #Config ([Name], [Value]) VALUES('DatabaseName', DB_NAME(DB_ID()))
GO
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[JobLog]') AND type in (N'U'))
BEGIN
  ------------------------------------------------------------
  --// Check the requirements                             //--
  ------------------------------------------------------------

  SET NOCOUNT ON
  SET @EndMessage = 'Outcome: ' + CASE WHEN @Execute = 'N' THEN 'Not run' ELSE 'Failed' END
  RAISERROR(@EndMessage,10,1) WITH NOWAIT

  UPDATE dbo.JobLog
  SET EndTime = @EndTime,
      ErrorNumber = CASE WHEN @Execute = 'N' THEN NULL ELSE @Error END -- none when not run
  WHERE ID = @ID
END
GO
CREATE NONCLUSTERED INDEX IX_Orders_Open ON dbo.Orders (OrderDate) INCLUDE (CustomerID) WHERE Status = 'O';
GO
CREATE STATISTICS ST_Orders_Region ON dbo.Orders (Region) WHERE Region <> N'東京'
GO
select OrderID from dbo.Orders where OrderDate between '20240101' and '20241231' and Status <> 'X';
GO
