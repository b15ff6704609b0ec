-- Sample: a scalar function and an inline table-valued function.
CREATE FUNCTION dbo.ufn_OrderTotal (@order int)
RETURNS money
AS
BEGIN
  DECLARE @total money;
  SELECT @total = SUM(qty * price) FROM dbo.OrderLines WHERE order_id = @order;
  RETURN ISNULL(@total, 0);
END
go

CREATE FUNCTION dbo.ufn_RecentOrders (@days int)
RETURNS TABLE
AS
RETURN
  SELECT id, customer, ordered
  FROM dbo.Orders
  WHERE ordered >= DATEADD(day, -@days, CAST(GETDATE() AS date));
go
