INSERT INTO [dbo].[W]
 ([first column name here],[second column name that is much longer still],
[n])
 VALUES(N'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',N'bbbbbbbbbbbbbbbbbbbbbbbb',1
)
go
INSERT INTO [dbo].[W]
 ([first column name here],[second column name that is much longer still],
[n])
 VALUES(N'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',N'bbbbbbbbbbbbbbbbbbbbbbbbb',
12)
go
