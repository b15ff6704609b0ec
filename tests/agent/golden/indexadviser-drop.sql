use [Sales DB]
 drop index [IX a.b] on dbo.[Order]]s]
use [Sales DB]
 drop index [my schema].[[T]]].[IX_T]]1]
