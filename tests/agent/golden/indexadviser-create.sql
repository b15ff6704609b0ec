use [Sales DB]

create index [idx_Order]]s]
on [my schema].[Order]]s](a, [b c])
-- script
use [Sales DB]
go
CREATE INDEX [idx a.b]
ON [my schema].[Order]]s](a, [b c])
go
