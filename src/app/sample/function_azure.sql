-- Sample (Azure SQL Database): a schema-bound inline table-valued function.
CREATE FUNCTION dbo.ufn_OrdersBetween (@from date, @to date)
RETURNS TABLE
WITH SCHEMABINDING
AS
RETURN
  SELECT o.id, o.customer, o.ordered, o.total
  FROM dbo.Orders AS o
  WHERE o.ordered >= @from AND o.ordered < @to;
go
