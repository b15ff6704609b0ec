SELECT O.[id]
      ,D.[qty]
  FROM [orders] O
      ,[details] D
--
SELECT *
  FROM [orders]
--
INSERT INTO [orders]
       ([id]
       ,[Name])
VALUES ()
--
INSERT INTO [hist].[orders]
       ([id]
       ,[Name])
VALUES ()
--
INSERT INTO [orders]
VALUES ()
--
UPDATE HIST.ORDERS
   SET ID =
      ,"Name" =
