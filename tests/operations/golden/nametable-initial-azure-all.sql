use [売上]
DECLARE @OWNER nvarchar(128), @OBJECT_NAME nvarchar(128), @OBJECT_TYPE nvarchar(30)
DECLARE CDATA CURSOR FOR
  SELECT schema_name(a.uid), a.name,
    CASE
      WHEN a.xtype IN ('U', 'S') THEN N'TABLE'
      WHEN a.xtype = 'V' THEN N'VIEW'
      WHEN a.xtype IN ('PK', 'UQ', 'F', 'C', 'D') THEN N'CONSTRAINT'
      WHEN a.xtype IN ('P', 'RF', 'X') THEN N'PROCEDURE'
      WHEN a.xtype IN ('FN', 'IF', 'TF') THEN N'FUNCTION'
      WHEN a.xtype = 'TR' THEN N'TRIGGER'
      WHEN a.xtype = 'SN' THEN N'SYNONYM'
      ELSE N'Unknown'
    END
  FROM dbo.sysobjects a
  UNION
  SELECT schema_name(o.schema_id), i.name, N'INDEX'
  FROM sys.indexes i JOIN sys.objects o ON o.object_id = i.object_id
  WHERE i.index_id > 0 AND i.is_hypothetical = 0 AND o.is_ms_shipped = 0
OPEN CDATA
FETCH NEXT FROM CDATA INTO @OWNER, @OBJECT_NAME, @OBJECT_TYPE
WHILE @@FETCH_STATUS = 0
BEGIN
  IF @OBJECT_TYPE <> N'Unknown'
    INSERT INTO [o'neil].[SCRIPTNAME] (DATABASE_NAME, OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME)
    VALUES (N'売上', @OWNER, @OBJECT_NAME, @OBJECT_TYPE, @OBJECT_NAME + '.sql')
  FETCH NEXT FROM CDATA INTO @OWNER, @OBJECT_NAME, @OBJECT_TYPE
END
CLOSE CDATA
DEALLOCATE CDATA
