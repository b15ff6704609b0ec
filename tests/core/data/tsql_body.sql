/*
    受注管理ツール: 夜間バッチ用スクリプト
    /* 入れ子のコメント: 旧版の説明 */
    Tabs	and   blanks	stay   as written here.
*/
USE [受注DB]
GO
SET ANSI_NULLS ON
SET QUOTED_IDENTIFIER ON
go
IF EXISTS (SELECT 1 FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[usp_CloseMonth]') AND type IN (N'P', N'PC'))
    DROP PROCEDURE [dbo].[usp_CloseMonth]
GO
CREATE PROCEDURE [dbo].[usp_CloseMonth]
    @Month date,
    @DryRun bit = 0,
    @Note nvarchar(200) = N'月次締め'
AS
BEGIN
    SET NOCOUNT ON
    DECLARE @Rows int = 0, @Total money, @Msg nvarchar(4000)
    DECLARE @Sql nvarchar(max)
    DECLARE @Log TABLE (Id int IDENTITY, Step sysname, Done datetime2 DEFAULT SYSDATETIME())

    BEGIN TRY
        BEGIN TRAN
        insert into @Log (Step)
        exec dbo.usp_LogStep @Name = 'start', @When = @Month
        select @Rows = count(*), @Total = sum(o.Amount)
        from dbo.Orders o with (nolock)
        where o.OrderMonth = @Month and o.Status <> 'X'
        set @Rows += 1
        set @Total *= 1.08
        set @Msg = N'件数: ' + cast(@Rows as nvarchar(20)) + N' / 合計: ' + convert(nvarchar(30), @Total)
        raiserror('Closing month [%s] for %d rows.', 10, 1, @Note, @Rows) with nowait

        if @DryRun = 1
            print 'dry run -- nothing written'
        else
        begin
            update o set o.Closed = 1, o.ClosedAt = getdate()
            from dbo.Orders o
            inner join dbo.Customers c on c.Id = o.CustomerId
            where o.OrderMonth = @Month
              and c.Kind in ('A', 'B')   -- only the two kinds that close monthly
            delete from dbo.Staging where LoadedAt < dateadd(day, -30, getdate())
        end

        ;with Ranked as (
            select CustomerId, Amount,
                   row_number() over (partition by CustomerId order by Amount desc) as Rn,
                   sum(Amount) over (partition by CustomerId) as CustTotal
            from dbo.Orders
            where OrderMonth = @Month
        ), Median as (
            select distinct CustomerId,
                   percentile_cont(0.5) within group (order by Amount) over (partition by CustomerId) as Med
            from Ranked
        )
        insert into dbo.MonthTop (CustomerId, Amount, Med)
        select r.CustomerId, r.Amount, m.Med
        from Ranked r join Median m on m.CustomerId = r.CustomerId
        where r.Rn <= 3
        group by r.CustomerId, r.Amount, m.Med
        having count(*) > 0
        order by r.CustomerId
        option (hash group, maxdop 1, recompile)

        merge dbo.MonthTotals as tgt
        using (select CustomerId, sum(Amount) as Amount from dbo.Orders where OrderMonth = @Month group by CustomerId) as src
        on tgt.CustomerId = src.CustomerId and tgt.[Month] = @Month
        when matched then update set tgt.Amount = src.Amount
        when not matched by target then insert (CustomerId, [Month], Amount) values (src.CustomerId, @Month, src.Amount)
        when not matched by source and tgt.[Month] = @Month then delete;

        declare cur cursor local fast_forward for
            select Id, Name from dbo.Customers where Active = 1 order by Name
        declare @Id int, @Name nvarchar(100)
        open cur
        fetch next from cur into @Id, @Name
        while @@fetch_status = 0
        begin
            set @Sql = N'update dbo.Customers set LastClose = @m where Id = @id; -- it''s dynamic
select ''done'' as [Result]'
            exec sp_executesql @Sql, N'@m date, @id int', @m = @Month, @id = @Id
            fetch next from cur into @Id, @Name
        end
        close cur
        deallocate cur

        if @@trancount > 0 commit
    END TRY
    BEGIN CATCH
        if @@trancount > 0 rollback tran
        declare @err nvarchar(4000) = error_message()
        raiserror(@err, 16, 1)
        return -1
    END CATCH

    select s.Step as [手順], s.Done, case when s.Id % 2 = 0 then 'even' else 'odd' end as Parity
    from @Log s
    order by s.Id
    offset 0 rows fetch next 50 rows only
END
GO
/* A comment /* nested */ and a trap: go
   go
*/
insert into dbo.Audit (Msg) values (N'締め処理を登録しました'), ('it''s done')
GO 3
grant execute on dbo.usp_CloseMonth to [Reporting Role]
go -- done
select [Order Id], "Quoted ""Name""", 0x1F as Flags, -1.5e-3 as Tiny, $12.50 as Price
from dbo.[Order Details] od
where od.[Order Id] between 10 and 20 or od.Note like N'%[%]%' escape '\'
waitfor delay '00:00:01'
label1:
    print 'at label'
    goto label2
label2:
    truncate table dbo.Staging
