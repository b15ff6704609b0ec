-- t varchar/1, w nchar/6, i INTEGER/9, d numeric/12, f float/12, b bit/16, n varchar/1, bin BLOB/21, g varchar/1
INSERT INTO [dbo].[v]
 VALUES('it''s',N'日本語',-42,12.5,0.1,1,NULL,0x00FF10,'6F9619FF-8B86-D011-B42D-00C04FC964FF'
)
go
INSERT INTO [dbo].[v]
 VALUES('',N'',0,-0.25,1E300,0,NULL,NULL,NULL)
go
