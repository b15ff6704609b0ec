-- source, trimmed
use [Sales]
go
CREATE PROCEDURE [dbo].[p]
@a int as
select @a
go
-- source of a copy
use [Sales]
go
CREATE PROCEDURE [hr].[p 2]
@a int as
select @a
go
-- empty trigger text
use [Sales]
go

go
-- drop procedure
use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[My.Proc]'))
DROP PROCEDURE [dbo].[My.Proc]
go
-- drop function
use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[f''x]'))
DROP FUNCTION [dbo].[f'x]
go
-- drop trigger
use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[x]]y].[trg]'))
DROP TRIGGER [x]]y].[trg]
go
-- drop view
use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[v]'))
DROP VIEW [dbo].[v]
go
-- procedure template
CREATE PROCEDURE [dbo].[GetList] /* (@引数, @引数...) */
AS
BEGIN
  RETURN;
END 
go
-- function template
CREATE FUNCTION [dbo].[f] (/*@引数, @引数...*/)
RETURNS int -- 戻り値のデータ型
AS
BEGIN
  DECLARE @variable int;
  RETURN @variable;
END 
go
-- trigger on a table
CREATE TRIGGER [dbo].[trgAudit]
ON [dbo].[Orders]
FOR INSERT             /* FOR or AFTER *//* INSERT or UPDATE or DELETE */ 
AS
BEGIN
  /* 実行するSQL */
  SELECT 1 ;
END
go
-- trigger without a table
CREATE TRIGGER [dbo].[trgAudit]
ON [dbo].[/*参照先テーブル*/]
FOR INSERT             /* FOR or AFTER *//* INSERT or UPDATE or DELETE */ 
AS
BEGIN
  /* 実行するSQL */
  SELECT 1 ;
END
go
-- view template
CREATE VIEW [dbo].[v] AS
SELECT
