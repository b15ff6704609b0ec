-- Sample: a stored procedure with an input, an output parameter and a result set.
CREATE PROCEDURE dbo.usp_OrdersOfCustomer
  @customer int,
  @total money OUTPUT
AS
BEGIN
  SET NOCOUNT ON;

  SELECT id, ordered, total
  FROM dbo.Orders
  WHERE customer = @customer
  ORDER BY ordered DESC;

  SELECT @total = ISNULL(SUM(total), 0)
  FROM dbo.Orders
  WHERE customer = @customer;

  RETURN 0;
END
go
